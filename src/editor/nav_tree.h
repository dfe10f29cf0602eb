#pragma once
// The two trees of the navigation panel as data: nodes with a key unique within their tree, a
// text, a tag and a parent, numbered from 1 in the order they were added. The selected node is
// kept here, apart from clicks: selecting a node from code never loads anything, and the handlers
// that load read the selected node, not the node that was clicked.
#include "large_pages.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QUtf8StringView>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace editor {

class NavTree {
public:
    // Where a node's key comes from. Nearly every key is the node's text or tag, whole or after one
    // letter ("B" and a registration number): such a key is kept as that letter and built only
    // when asked for.
    enum class KeyFrom : quint8 { Own, Text, Tag };

    // A node's texts are kept by the tree, in blocks it reuses from one rebuild to the next, so
    // that a list of 100,000 registrations is built and freed without a heap allocation per node.
    // A node read from the tree (also a copy) reads them while the tree is not cleared.
    // A node is 40 bytes: a first build of a long list pays for every page of nodes it touches.
    struct Node {
        int parent = 0; // 0: top level
        int row = 0;    // position among its siblings

        QString text() const { return textView().toString(); }
        QString tag() const { return tagView().toString(); }
        QStringView textView() const { return textSize_ != 0 ? QStringView(text_, textSize_) : QStringView(); }
        QStringView tagView() const
        {
            return tagSize_ != 0 ? QStringView(text_ + tagAt_, tagSize_) : QStringView();
        }
        // Empty: no key.
        QString key() const;
        bool hasKey() const { return keyFrom_ != KeyFrom::Own || ownKey_; }
        // The key without building it: its letter (0: none) followed by the rest.
        char16_t keyPrefix() const { return prefix_; }
        QStringView keyRest() const
        {
            return keyFrom_ == KeyFrom::Text ? textView() : keyFrom_ == KeyFrom::Tag ? tagView() : ownKey();
        }

    private:
        friend class NavTree;
        // A key of its own is kept after the texts, its length in the two units before it.
        QStringView ownKey() const;
        // The node's room in the tree's texts: the text, the tag at tagAt_ units from the text
        // (0: the same units as the text), then a key of its own. Null when all of them are empty.
        const char16_t* text_ = nullptr;
        int tagAt_ = 0;
        int textSize_ = 0;
        int tagSize_ = 0;
        // The children: the consecutive indexes from firstChild_ on, as builders add them, until
        // a child comes that does not follow; from then on the tree's list -firstChild_ - 1.
        int firstChild_ = 0;
        int childCount_ = 0;
        char16_t prefix_ = 0; // the letter before a derived key, 0 for none
        KeyFrom keyFrom_ = KeyFrom::Own;
        bool ownKey_ = false; // the key is kept after the texts
        int list() const { return firstChild_ < 0 ? -firstChild_ - 1 : -1; }
    };

    NavTree() = default;
    NavTree(const NavTree& other);
    NavTree(NavTree&&) noexcept = default;
    NavTree& operator=(const NavTree& other);
    NavTree& operator=(NavTree&&) noexcept = default;
    ~NavTree() = default;

    // Removes every node and the selection.
    void clear();
    // Makes room for this many nodes, `topLevel` of them at the top level, and for their texts
    // (a registration number's length each), so that the first build of a long list fills its
    // arrays once instead of moving them as they grow. Room already there is kept; room never
    // written to takes no memory.
    void reserve(int nodes, int topLevel);
    // Adds a node as the last child of `parent` (0: top level) and answers its index. A key that
    // another node of the tree already has is refused (AppError 35602); many nodes may have none.
    int add(int parent, const QString& key, const QString& text, const QString& tag);
    // The same, but a key that is taken adds nothing and answers 0.
    int addIfNew(int parent, const QString& key, const QString& text, const QString& tag);
    // For keys that arrive sorted (a list read in key order): a key equal to the key of the node
    // added just before adds nothing and answers 0. The caller vouches that no other key repeats;
    // the keys are then indexed only when a look-up needs them.
    int addInOrder(int parent, const QString& key, const QString& text, const QString& tag);
    // The same with the key `prefix` (0: none) followed by the text or the tag (`from`: Text or
    // Tag), which is not built until asked for. The texts are copied.
    int addInOrder(int parent, char16_t prefix, KeyFrom from, QStringView text, QStringView tag);
    // The same with the texts as UTF-8 (as SQLite hands them), decoded as QString::fromUtf8 decodes
    // them straight into the tree's own copies; a tag of the text's bytes is kept once.
    int addInOrder(int parent, char16_t prefix, KeyFrom from, QUtf8StringView text, QUtf8StringView tag);
    // Adds a node just before the sibling `before` (under the same parent).
    int insertBefore(int before, const QString& key, const QString& text, const QString& tag);

    int count() const { return static_cast<int>(nodes_.size()); }
    // Node by index, 1 to count(); another index throws AppError 35600.
    const Node& node(int index) const;
    // The node with this key, 0 when there is none (and always 0 for the empty key).
    int find(const QString& key) const;
    bool hasChildren(int index) const
    {
        const Node& n = node(index);
        // With every node at the top level none has children: a long flat list is not read.
        return top_.size() != nodes_.size() && n.childCount_ != 0;
    }
    const std::vector<int>& topLevel() const { return top_; }
    // Children of a node, or the top level for 0; valid until the tree changes.
    std::span<const int> childrenOf(int parent) const;

    // Changes a node in place; a new key must stay unique.
    void setNode(int index, const QString& key, const QString& text, const QString& tag);
    // Every node's text becomes its tag and its tag its former text; the keys stay.
    void swapTextAndTag();

    // Removes a node without children; a node with children is refused (std::logic_error) and
    // stays. The nodes after it move down one index, their keys and the selection with them; the
    // selection is cleared when it was the removed node.
    void remove(int index);

    // Grows by one at every clear() and remove(), which change node numbers, so that a caller
    // holding a node number can tell that it must find its node again.
    int generation() const { return generation_; }

    int selected() const { return selected_; }
    // 0 clears the selection.
    void select(int index);

private:
    // The texts of the nodes: blocks that never move while the tree holds them, filled one after
    // the other and kept at clear() for the next rebuild.
    class Texts {
    public:
        // Room for this many units, kept until reset(): one node's texts lie in one room, so that
        // the node finds them all from one pointer.
        char16_t* room(size_t size);
        // Gives back the last units of the room taken last.
        void giveBack(size_t size) { used_ -= size; }
        void reset();
        // Room for this many units in one block, made before the first text is kept: a first build
        // of a long list then fills one block instead of faulting in many small ones.
        void reserve(size_t units);

    private:
        // A long list's one block comes in large pages, the others from the heap.
        struct Free {
            size_t units;
            void operator()(char16_t* p) const { platform::LargePagesAllocator<char16_t>().deallocate(p, units); }
        };
        using Block = std::unique_ptr<char16_t[], Free>;
        static Block NewBlock(size_t units);
        std::vector<Block> blocks_;
        std::vector<size_t> sizes_;
        size_t block_ = 0; // the block being filled
        size_t used_ = 0;  // of that block
    };

    Node& at(int index);
    void placeUnder(int parent, int index, int row);
    enum class Taken { Refuse, Skip, Vouched };
    int append(int parent, const QString& key, const QString& text, const QString& tag, Taken taken);
    // Adds a node without texts or key under its parent and answers it; they are settled after.
    Node& push(int parent);
    // The node's texts and key, kept by this tree in one room; the key is kept derived from the
    // text or the tag where it can be.
    void keepTexts(Node& n, QStringView text, QStringView tag, QStringView key);
    // The same with the key settled: `ownKey` is kept after the texts when not empty.
    void layTexts(Node& n, QStringView text, QStringView tag, QStringView ownKey);
    // Makes counting_ reach the last node.
    void countToLast() const;
    // The node's children as a list of their own, made from their run the first time.
    std::vector<int>& listOf(Node& n);
    // Brings the key index up to the last node.
    void indexKeys() const;
    // The index of the node with this serial number, which must be in the tree.
    int indexOfSerial(int serial) const;

    // Index i is stored at i - 1. A long list's nodes fill large pages from the first on.
    std::vector<Node, platform::LargePagesAllocator<Node>> nodes_;
    Texts texts_;
    // Each node's serial number, given in the order added and never changed: a removal moves the
    // indexes after it, but the key index, which holds serial numbers, stays as it is. Rising.
    // Empty while nothing was removed: each node's serial number is then its index.
    std::vector<int> serials_;
    int nextSerial_ = 1;
    int serialOf(int index) const { return serials_.empty() ? index : serials_[static_cast<size_t>(index - 1)]; }
    std::vector<int> top_;
    // The children lists of the nodes whose children are not one run of indexes.
    std::vector<std::vector<int>> lists_;
    // 1, 2, 3, ...: a run of children is shown as a part of it. Made when children are first
    // asked for, as far as the last node, so that a build writes none of it.
    mutable std::vector<int> counting_;
    // The key index: the serial numbers of the keyed nodes, each in the slot its key hashes to (open
    // addressing, at most half of the slots taken or left by a removal). A key is read from its node
    // when compared, never kept a second time: a list of 300,000 numbers indexes in a few MB.
    int keyed(char16_t prefix, QStringView rest) const; // the serial number, 0 when none
    // The key must not be in the index yet, and the node must hold it already.
    void keyAdd(char16_t prefix, QStringView rest, int serial) const;
    // Nothing when the key is not in the index under that serial number.
    void keyRemove(char16_t prefix, QStringView rest, int serial);
    void rehashKeys() const;
    mutable std::vector<int> keySlots_; // 0: free, -1: left by a removal, else a serial number
    mutable size_t keysUsed_ = 0;
    mutable size_t keysRemoved_ = 0;
    mutable int indexed_ = 0; // nodes 1 to indexed_ have their keys in the index
    int selected_ = 0;
    int generation_ = 0;
    // Some children came out of turn: a run that does not start right after its parent, or a list.
    bool outOfTurn_ = false;
};

// The node whose key ends in the number (the whole key when it is shorter than 13 characters),
// first by index; 0 when none. A flat registration node (key: the number) and one under a mining
// area (key "B" and the number) both match; the "..." node (no key) matches the empty number.
int FindRegistrationNode(const NavTree& tree, const QString& number);
// The first node whose key's last six characters read as this region code; 0 when none.
int FindRegionNode(const NavTree& tree, int64_t regionCode);
// The new-registration node "...", 0 when the list has none.
int FindNewEntryNode(const NavTree& tree);

// A NavTree shown in a tree view. Every change goes through here so the view follows; builders
// fill the tree inside a Fill scope, which the view sees as one reset.
class NavTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int TagRole = Qt::UserRole + 1;

    explicit NavTreeModel(QObject* parent = nullptr);

    const NavTree& tree() const { return tree_; }

    // While it lives the tree may be changed freely through tree(); the view is reset at its end,
    // also when a builder failed half way.
    class Fill {
    public:
        explicit Fill(NavTreeModel& model);
        ~Fill();
        NavTree& tree() { return model_.tree_; }
        Fill(const Fill&) = delete;
        Fill& operator=(const Fill&) = delete;

    private:
        NavTreeModel& model_;
    };

    void clear();
    int add(int parent, const QString& key, const QString& text, const QString& tag);
    int insertBefore(int before, const QString& key, const QString& text, const QString& tag);
    void setNode(int index, const QString& key, const QString& text, const QString& tag);
    // NavTree::remove, told to the view as one removed row. A selected node is unselected first,
    // so that the view never moves its current row onto a neighbour of the removed one.
    void remove(int node);
    // Selects from code: the view shows it, no click handler runs.
    void select(int index);
    // Every node's text becomes its tag and its tag its former text.
    void swapTextAndTag();

    int nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(int node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A leaf says so (Qt::ItemNeverHasChildren): a view laying out a long list then asks nothing
    // more about it.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The selected node changed from code (0: none).
    void selectionSet(int node);

private:
    NavTree tree_;
};

} // namespace editor
