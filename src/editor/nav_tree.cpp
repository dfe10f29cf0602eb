// The navigation tree's storage: its nodes in the order added, their places among their
// siblings, and the changes to them. Its texts are in nav_tree_texts.cpp, its key index in
// nav_tree_keys.cpp, its model for a view in nav_tree_model.cpp.
#include "nav_tree.h"

#include "errors.h"
#include "messages.h"
#include "nav_tree_parts.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace editor {

using navtree::KeyNotUnique;
using navtree::KeyView;
using navtree::NoSuchNode;

// A first build of a long list pays for every page of nodes it touches.
static_assert(sizeof(NavTree::Node) <= 40);

void navtree::KeyNotUnique()
{
    throw platform::AppError(platform::err::kKeyNotUnique, platform::kAppSource, platform::msg::KeyNotUnique({}));
}

void navtree::NoSuchNode()
{
    throw platform::AppError(platform::err::kIndexOutOfBounds, platform::kAppSource, platform::msg::IndexOutOfBounds());
}

NavTree::NavTree(const NavTree& other)
    : nodes_(other.nodes_), serials_(other.serials_), nextSerial_(other.nextSerial_), top_(other.top_),
      lists_(other.lists_), counting_(other.counting_), keySlots_(other.keySlots_), keysUsed_(other.keysUsed_),
      keysRemoved_(other.keysRemoved_), indexed_(other.indexed_),
      selected_(other.selected_), generation_(other.generation_), outOfTurn_(other.outOfTurn_)
{
    // The copied nodes still point at the other tree's texts: each gets its own.
    for (Node& n : nodes_)
        layTexts(n, n.textView(), n.tagView(), n.ownKey());
}

NavTree& NavTree::operator=(const NavTree& other)
{
    if (this != &other)
        *this = NavTree(other);
    return *this;
}

void NavTree::clear()
{
    // A tree is mostly rebuilt with about as many nodes as before: room for them and their texts
    // is kept. Not for the key index, which the builders of long lists leave empty (their keys
    // arrive in order).
    nodes_.clear();
    texts_.reset();
    serials_.clear();
    nextSerial_ = 1;
    top_.clear();
    lists_.clear();
    outOfTurn_ = false;
    keySlots_ = {};
    keysUsed_ = 0;
    keysRemoved_ = 0;
    indexed_ = 0;
    selected_ = 0;
    ++generation_;
}

void NavTree::reserve(int nodes, int topLevel)
{
    const auto n = static_cast<size_t>(std::max(0, nodes));
    // A list of 100,000 registrations fills 4 MB of nodes: its first build would spend a fifth of
    // its time in page faults, were they not in large pages (the allocator's).
    nodes_.reserve(n);
    top_.reserve(static_cast<size_t>(std::max(0, topLevel)));
    // A registration number is 13 units, kept once as the text and tag of its node; an area's code
    // and name are a little longer but come once for many numbers.
    constexpr size_t kUnitsPerNode = 14;
    constexpr size_t kMostUnits = size_t{1} << 24; // 32 MB: beyond, the blocks come as they fill
    texts_.reserve(std::min(n * kUnitsPerNode, kMostUnits));
}

NavTree::Node& NavTree::at(int index)
{
    if (index < 1 || index > count())
        NoSuchNode();
    return nodes_[static_cast<size_t>(index - 1)];
}

const NavTree::Node& NavTree::node(int index) const
{
    if (index < 1 || index > count())
        NoSuchNode();
    return nodes_[static_cast<size_t>(index - 1)];
}

std::span<const int> NavTree::childrenOf(int parent) const
{
    if (parent == 0)
        return top_;
    const Node& n = node(parent);
    if (n.list() >= 0)
        return lists_[static_cast<size_t>(n.list())];
    if (n.childCount_ == 0)
        return {};
    if (counting_.size() < static_cast<size_t>(n.firstChild_ - 1 + n.childCount_))
        countToLast();
    return {counting_.data() + (n.firstChild_ - 1), static_cast<size_t>(n.childCount_)};
}

void NavTree::countToLast() const
{
    // Made once for the nodes there are: a span given out stays valid until the tree changes.
    counting_.reserve(nodes_.size());
    for (int i = static_cast<int>(counting_.size()) + 1; i <= count(); ++i)
        counting_.push_back(i);
}

std::vector<int>& NavTree::listOf(Node& n)
{
    if (n.list() < 0) {
        std::vector<int> run(static_cast<size_t>(n.childCount_));
        for (int i = 0; i < n.childCount_; ++i)
            run[static_cast<size_t>(i)] = n.firstChild_ + i;
        lists_.push_back(std::move(run));
        n.firstChild_ = -static_cast<int>(lists_.size()); // list lists_.size() - 1
        outOfTurn_ = true;
    }
    return lists_[static_cast<size_t>(n.list())];
}

void NavTree::placeUnder(int parent, int index, int row)
{
    std::vector<int>& siblings = parent == 0 ? top_ : listOf(at(parent));
    siblings.insert(siblings.begin() + row, index);
    if (parent != 0)
        ++at(parent).childCount_;
    for (size_t r = static_cast<size_t>(row); r < siblings.size(); ++r)
        at(siblings[r]).row = static_cast<int>(r);
}

int NavTree::add(int parent, const QString& key, const QString& text, const QString& tag)
{
    return append(parent, key, text, tag, Taken::Refuse);
}

int NavTree::addIfNew(int parent, const QString& key, const QString& text, const QString& tag)
{
    return append(parent, key, text, tag, Taken::Skip);
}

int NavTree::addInOrder(int parent, const QString& key, const QString& text, const QString& tag)
{
    if (!key.isEmpty() && !nodes_.empty() && KeyView(nodes_.back()) == KeyView(0, key))
        return 0;
    return append(parent, key, text, tag, Taken::Vouched);
}

int NavTree::addInOrder(int parent, char16_t prefix, KeyFrom from, QStringView text, QStringView tag)
{
    Q_ASSERT(from != KeyFrom::Own);
    const QStringView rest = from == KeyFrom::Text ? text : tag;
    if (prefix == 0 && rest.isEmpty()) // no key
        return addInOrder(parent, QString(), text.toString(), tag.toString());
    if (!nodes_.empty() && KeyView(nodes_.back()) == KeyView(prefix, rest))
        return 0;
    if (parent != 0)
        node(parent); // an unknown parent is refused before anything changes
    // Vouched for: indexed at the first look-up.
    Node& n = push(parent);
    keepTexts(n, text, tag, {});
    n.prefix_ = prefix;
    n.keyFrom_ = from;
    return count();
}

NavTree::Node& NavTree::push(int parent)
{
    const int index = count() + 1;
    int row = 0;
    if (parent == 0) {
        row = static_cast<int>(top_.size());
        top_.push_back(index);
    } else {
        Node& p = at(parent);
        row = p.childCount_;
        if (p.list() < 0 && (p.childCount_ == 0 || p.firstChild_ + p.childCount_ == index)) {
            if (p.childCount_ == 0) {
                p.firstChild_ = index;
                if (index != parent + 1)
                    outOfTurn_ = true;
            }
        } else {
            listOf(p).push_back(index);
        }
        ++p.childCount_;
    }
    if (!serials_.empty())
        serials_.push_back(nextSerial_);
    ++nextSerial_;
    Node& n = nodes_.emplace_back();
    n.parent = parent;
    n.row = row;
    return n;
}

int NavTree::append(int parent, const QString& key, const QString& text, const QString& tag, Taken taken)
{
    if (parent != 0)
        node(parent); // an unknown parent is refused before anything changes
    const int index = count() + 1;
    if (!key.isEmpty() && taken != Taken::Vouched) {
        indexKeys();
        if (keyed(0, key) != 0) {
            if (taken == Taken::Refuse)
                KeyNotUnique();
            return 0;
        }
    }
    Node& n = push(parent);
    keepTexts(n, text, tag, key);
    if (!key.isEmpty() && taken != Taken::Vouched)
        keyAdd(0, key, serialOf(index));
    if (indexed_ == index - 1 && (key.isEmpty() || taken != Taken::Vouched))
        indexed_ = index;
    return index;
}

int NavTree::insertBefore(int before, const QString& key, const QString& text, const QString& tag)
{
    const Node& sibling = node(before);
    const int parent = sibling.parent;
    const int row = sibling.row;
    indexKeys();
    if (!key.isEmpty() && keyed(0, key) != 0)
        KeyNotUnique();
    Node& n = nodes_.emplace_back();
    n.parent = parent;
    n.row = row;
    keepTexts(n, text, tag, key);
    if (!serials_.empty())
        serials_.push_back(nextSerial_);
    ++nextSerial_;
    const int index = count();
    if (!key.isEmpty())
        keyAdd(0, key, serialOf(index));
    indexed_ = index;
    placeUnder(parent, index, row);
    return index;
}

void NavTree::setNode(int index, const QString& key, const QString& text, const QString& tag)
{
    indexKeys();
    Node& n = at(index);
    const QString old = n.key();
    const int serial = serialOf(index);
    if (key != old && !key.isEmpty() && keyed(0, key) != 0)
        KeyNotUnique();
    // The index reads the key from the node: the old key leaves it before the node changes.
    if (key != old && !old.isEmpty())
        keyRemove(0, old, serial);
    keepTexts(n, text, tag, key);
    if (key != old && !key.isEmpty())
        keyAdd(0, key, serial);
}

void NavTree::swapTextAndTag()
{
    for (Node& n : nodes_) {
        // The texts stay in their room: the node reads it from the tag's place on.
        if (n.text_ != nullptr) {
            n.text_ += n.tagAt_;
            n.tagAt_ = -n.tagAt_;
        }
        std::swap(n.textSize_, n.tagSize_);
        if (n.keyFrom_ != KeyFrom::Own)
            n.keyFrom_ = n.keyFrom_ == KeyFrom::Text ? KeyFrom::Tag : KeyFrom::Text;
    }
}

void NavTree::remove(int index)
{
    const Node& gone = node(index);
    if (gone.childCount_ != 0)
        throw std::logic_error("NavTree::remove: the node has children");
    const int parent = gone.parent;
    const size_t row = static_cast<size_t>(gone.row);
    const size_t pos = static_cast<size_t>(index - 1);

    if (index <= indexed_) {
        if (gone.hasKey())
            keyRemove(gone.keyPrefix(), gone.keyRest(), serialOf(index));
        --indexed_;
    }

    if (parent != 0 && at(parent).list() < 0) {
        // A run stays a run, one shorter: the siblings after the node move up one row.
        Node& p = at(parent);
        for (int i = index + 1; i < p.firstChild_ + p.childCount_; ++i)
            --at(i).row;
        if (--p.childCount_ == 0)
            p.firstChild_ = 0;
    } else {
        if (parent != 0)
            --at(parent).childCount_;
        std::vector<int>& siblings = parent == 0 ? top_ : listOf(at(parent));
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
        for (size_t r = row; r < siblings.size(); ++r)
            at(siblings[r]).row = static_cast<int>(r);
    }
    if (serials_.empty()) {
        // The serial numbers part from the indexes from now on.
        serials_.resize(nodes_.size());
        for (size_t i = 0; i < serials_.size(); ++i)
            serials_[i] = static_cast<int>(i) + 1;
    }
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(pos));
    serials_.erase(serials_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (serials_.empty())
        nextSerial_ = 1; // no node left, and the key index holds none: numbered afresh

    const auto follow = [index](int& n) {
        if (n > index)
            --n;
    };
    for (int& n : top_)
        follow(n);
    // When every node is at the top level no node has a parent or children to follow: a long
    // flat list is left alone.
    if (top_.size() != nodes_.size()) {
        // While every parent's children are one run right after it, a parent before the removed
        // node has its run before it too: only the nodes after it have numbers to follow.
        for (size_t i = outOfTurn_ ? 0 : pos; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            // A parent is always added before its children: only the nodes that moved can have
            // a parent that moved.
            if (i >= pos)
                follow(n.parent);
            if (n.list() >= 0) {
                for (int& child : lists_[static_cast<size_t>(n.list())])
                    follow(child);
            } else if (n.childCount_ != 0) {
                // A run after the node moves down whole; one that held it keeps its first index.
                follow(n.firstChild_);
            }
        }
    }
    if (selected_ == index)
        selected_ = 0;
    else
        follow(selected_);
    ++generation_;
}

void NavTree::select(int index)
{
    if (index != 0)
        node(index);
    selected_ = index;
}

} // namespace editor
