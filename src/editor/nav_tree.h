#pragma once
// The two trees of the navigation panel as data: nodes with a key unique within their tree, a
// text, a tag and a parent, numbered from 1 in the order they were added. The selected node is
// kept here, apart from clicks: selecting a node from code never loads anything, and the handlers
// that load read the selected node, not the node that was clicked.
#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace editor {

class NavTree {
public:
    struct Node {
        QString key; // empty: no key
        QString text;
        QString tag;
        int parent = 0;            // 0: top level
        int row = 0;               // position among its siblings
        std::vector<int> children; // node indexes, in row order
    };

    // Removes every node and the selection.
    void clear();
    // Adds a node as the last child of `parent` (0: top level) and answers its index. A key that
    // another node of the tree already has is refused (AppError 35602); many nodes may have none.
    int add(int parent, const QString& key, const QString& text, const QString& tag);
    // The same, but a key that is taken adds nothing and answers 0.
    int addIfNew(int parent, const QString& key, const QString& text, const QString& tag);
    // For keys that arrive sorted (a list read in key order): a key equal to the key of the node
    // added just before adds nothing and answers 0. The caller vouches that no other key repeats;
    // the keys are then indexed only when a look-up needs them.
    int addInOrder(int parent, const QString& key, const QString& text, const QString& tag);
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
        return top_.size() != nodes_.size() && !n.children.empty();
    }
    const std::vector<int>& topLevel() const { return top_; }
    // Children of a node, or the top level for 0.
    const std::vector<int>& childrenOf(int parent) const { return parent == 0 ? top_ : node(parent).children; }

    // Changes a node in place; a new key must stay unique.
    void setNode(int index, const QString& key, const QString& text, const QString& tag);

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
    Node& at(int index);
    void placeUnder(int parent, int index, int row);
    enum class Taken { Refuse, Skip, Vouched };
    int append(int parent, const QString& key, const QString& text, const QString& tag, Taken taken);
    // Brings the key index up to the last node.
    void indexKeys() const;
    // The index of the node with this serial number, which must be in the tree.
    int indexOfSerial(int serial) const;

    std::vector<Node> nodes_; // index i is stored at i - 1
    // Each node's serial number, given in the order added and never changed: a removal moves the
    // indexes after it, but the key index, which holds serial numbers, stays as it is. Rising,
    // and equal to the index while nothing was removed.
    std::vector<int> serials_;
    int nextSerial_ = 1;
    std::vector<int> top_;
    mutable QHash<QString, int> keys_; // key: serial number
    mutable int indexed_ = 0;          // nodes 1 to indexed_ have their keys in keys_
    int selected_ = 0;
    int generation_ = 0;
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
