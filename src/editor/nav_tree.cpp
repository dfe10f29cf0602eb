#include "nav_tree.h"

#include "errors.h"
#include "text_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace editor {

namespace {

[[noreturn]] void KeyNotUnique()
{
    throw platform::AppError(35602, platform::kAppSource, QStringLiteral("Key is not unique in collection"));
}

[[noreturn]] void NoSuchNode()
{
    throw platform::AppError(35600, platform::kAppSource, QStringLiteral("Index out of bounds"));
}

} // namespace

void NavTree::clear()
{
    // A tree is mostly rebuilt with about as many nodes as before: room for them is kept. Not for
    // the key index, which the builders of long lists leave empty (their keys arrive in order).
    const size_t previous = nodes_.size();
    nodes_.clear();
    serials_.clear();
    nextSerial_ = 1;
    top_.clear();
    keys_.clear();
    nodes_.reserve(previous);
    serials_.reserve(previous);
    indexed_ = 0;
    selected_ = 0;
    ++generation_;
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

void NavTree::placeUnder(int parent, int index, int row)
{
    std::vector<int>& siblings = parent == 0 ? top_ : at(parent).children;
    siblings.insert(siblings.begin() + row, index);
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
    // Compared as raw code units, which is what equality of two strings means, without the
    // general comparison's call per node.
    if (!key.isEmpty() && !nodes_.empty()) {
        const QString& last = nodes_.back().key;
        if (last.size() == key.size() &&
            std::memcmp(last.constData(), key.constData(), static_cast<size_t>(key.size()) * sizeof(QChar)) == 0)
            return 0;
    }
    return append(parent, key, text, tag, Taken::Vouched);
}

void NavTree::indexKeys() const
{
    for (int i = indexed_ + 1; i <= count(); ++i) {
        const QString& key = nodes_[static_cast<size_t>(i - 1)].key;
        if (!key.isEmpty() && !keys_.contains(key))
            keys_.insert(key, serials_[static_cast<size_t>(i - 1)]);
    }
    indexed_ = count();
}

int NavTree::indexOfSerial(int serial) const
{
    // A node never has a higher index than its serial number.
    const size_t bound = std::min(static_cast<size_t>(serial), serials_.size());
    if (bound == static_cast<size_t>(serial) && serials_[bound - 1] == serial)
        return serial;
    const auto end = serials_.begin() + static_cast<std::ptrdiff_t>(bound);
    return static_cast<int>(std::lower_bound(serials_.begin(), end, serial) - serials_.begin()) + 1;
}

int NavTree::append(int parent, const QString& key, const QString& text, const QString& tag, Taken taken)
{
    if (parent != 0)
        node(parent); // an unknown parent is refused before anything changes
    const int index = count() + 1;
    if (!key.isEmpty() && taken != Taken::Vouched) {
        indexKeys();
        // One look-up both tests and takes the key.
        int& slot = keys_[key];
        if (slot != 0) {
            if (taken == Taken::Refuse)
                KeyNotUnique();
            return 0;
        }
        slot = nextSerial_;
    }
    const int row = static_cast<int>(childrenOf(parent).size());
    nodes_.push_back(Node{key, text, tag, parent, row, {}});
    serials_.push_back(nextSerial_++);
    // Taken after the push, which may move the nodes.
    (parent == 0 ? top_ : at(parent).children).push_back(index);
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
    if (!key.isEmpty() && keys_.contains(key))
        KeyNotUnique();
    nodes_.push_back(Node{key, text, tag, parent, row, {}});
    serials_.push_back(nextSerial_++);
    const int index = count();
    if (!key.isEmpty())
        keys_.insert(key, serials_.back());
    indexed_ = index;
    placeUnder(parent, index, row);
    return index;
}

int NavTree::find(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    indexKeys();
    const int serial = keys_.value(key, 0);
    return serial == 0 ? 0 : indexOfSerial(serial);
}

void NavTree::setNode(int index, const QString& key, const QString& text, const QString& tag)
{
    indexKeys();
    Node& n = at(index);
    if (key != n.key) {
        if (!key.isEmpty() && keys_.contains(key))
            KeyNotUnique();
        if (!n.key.isEmpty())
            keys_.remove(n.key);
        if (!key.isEmpty())
            keys_.insert(key, serials_[static_cast<size_t>(index - 1)]);
    }
    n.key = key;
    n.text = text;
    n.tag = tag;
}

void NavTree::remove(int index)
{
    const Node& gone = node(index);
    if (!gone.children.empty())
        throw std::logic_error("NavTree::remove: the node has children");
    const int parent = gone.parent;
    const size_t row = static_cast<size_t>(gone.row);
    const size_t pos = static_cast<size_t>(index - 1);

    if (index <= indexed_) {
        const auto it = gone.key.isEmpty() ? keys_.cend() : keys_.constFind(gone.key);
        if (it != keys_.cend() && it.value() == serials_[pos])
            keys_.erase(it);
        --indexed_;
    }

    std::vector<int>& siblings = parent == 0 ? top_ : at(parent).children;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
    for (size_t r = row; r < siblings.size(); ++r)
        at(siblings[r]).row = static_cast<int>(r);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(pos));
    serials_.erase(serials_.begin() + static_cast<std::ptrdiff_t>(pos));

    const auto follow = [index](int& n) {
        if (n > index)
            --n;
    };
    for (int& n : top_)
        follow(n);
    // When every node is at the top level no node has a parent or children to follow: a long
    // flat list is left alone.
    if (top_.size() != nodes_.size()) {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            // A parent is always added before its children: only the nodes that moved can have
            // a parent that moved.
            if (i >= pos)
                follow(n.parent);
            for (int& child : n.children)
                follow(child);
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

int FindRegistrationNode(const NavTree& tree, const QString& number)
{
    for (int i = 1; i <= tree.count(); ++i) {
        if (QStringView(tree.node(i).key).right(13) == number)
            return i;
    }
    return 0;
}

int FindRegionNode(const NavTree& tree, int64_t regionCode)
{
    for (int i = 1; i <= tree.count(); ++i) {
        if (static_cast<int64_t>(textrules::Val(tree.node(i).key.right(6))) == regionCode)
            return i;
    }
    return 0;
}

int FindNewEntryNode(const NavTree& tree)
{
    for (int i = tree.count(); i >= 1; --i)
        if (tree.node(i).key.isEmpty() && tree.node(i).text == QStringLiteral("..."))
            return i;
    return 0;
}

// ---- The model over the tree

NavTreeModel::NavTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

NavTreeModel::Fill::Fill(NavTreeModel& model) : model_(model)
{
    model_.beginResetModel();
}

NavTreeModel::Fill::~Fill()
{
    model_.endResetModel();
    Q_EMIT model_.selectionSet(model_.tree_.selected());
}

void NavTreeModel::clear()
{
    Fill fill(*this);
    fill.tree().clear();
}

int NavTreeModel::add(int parent, const QString& key, const QString& text, const QString& tag)
{
    const int row = static_cast<int>(tree_.childrenOf(parent).size());
    if (!key.isEmpty() && tree_.find(key))
        return tree_.add(parent, key, text, tag); // refused before the view hears of it
    beginInsertRows(indexOf(parent), row, row);
    const int index = tree_.add(parent, key, text, tag);
    endInsertRows();
    return index;
}

int NavTreeModel::insertBefore(int before, const QString& key, const QString& text, const QString& tag)
{
    const NavTree::Node& sibling = tree_.node(before);
    if (!key.isEmpty() && tree_.find(key))
        return tree_.insertBefore(before, key, text, tag);
    beginInsertRows(indexOf(sibling.parent), sibling.row, sibling.row);
    const int index = tree_.insertBefore(before, key, text, tag);
    endInsertRows();
    return index;
}

void NavTreeModel::setNode(int index, const QString& key, const QString& text, const QString& tag)
{
    tree_.setNode(index, key, text, tag);
    const QModelIndex i = indexOf(index);
    Q_EMIT dataChanged(i, i);
}

void NavTreeModel::remove(int node)
{
    const NavTree::Node& gone = tree_.node(node);
    if (!gone.children.empty()) {
        tree_.remove(node); // refused before the view hears of it
        return;
    }
    if (tree_.selected() == node)
        select(0);
    beginRemoveRows(indexOf(gone.parent), gone.row, gone.row);
    tree_.remove(node);
    // A model index carries its node number, which every node after the removed one has just
    // given up for one less: the indexes the view keeps (current, expanded) follow, and the
    // removed node's are dropped. In rising order, so that no index takes a number another one
    // still holds.
    QModelIndexList kept = persistentIndexList();
    std::sort(kept.begin(), kept.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.internalId() < b.internalId(); });
    QModelIndexList from, to;
    for (const QModelIndex& i : kept) {
        const int n = nodeOf(i);
        if (n < node)
            continue;
        from << i;
        to << (n == node ? QModelIndex() : createIndex(i.row(), i.column(), static_cast<quintptr>(n - 1)));
    }
    changePersistentIndexList(from, to);
    endRemoveRows();
}

void NavTreeModel::select(int index)
{
    tree_.select(index);
    Q_EMIT selectionSet(index);
}

void NavTreeModel::swapTextAndTag()
{
    for (int i = 1; i <= tree_.count(); ++i) {
        const NavTree::Node n = tree_.node(i); // a copy: the node changes under it
        tree_.setNode(i, n.key, n.tag, n.text);
    }
    // One notice per level that has nodes.
    const auto notify = [this](int parent) {
        const auto& children = tree_.childrenOf(parent);
        if (!children.empty())
            Q_EMIT dataChanged(indexOf(children.front()), indexOf(children.back()));
    };
    notify(0);
    for (int i = 1; i <= tree_.count(); ++i)
        notify(i);
}

int NavTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<int>(index.internalId()) : 0;
}

QModelIndex NavTreeModel::indexOf(int node) const
{
    if (node < 1 || node > tree_.count())
        return {};
    return createIndex(tree_.node(node).row, 0, static_cast<quintptr>(node));
}

QModelIndex NavTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto& children = tree_.childrenOf(nodeOf(parent));
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex NavTreeModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
    return node == 0 ? QModelIndex() : indexOf(tree_.node(node).parent);
}

int NavTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(tree_.childrenOf(nodeOf(parent)).size());
}

int NavTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant NavTreeModel::data(const QModelIndex& index, int role) const
{
    const int node = nodeOf(index);
    if (node == 0)
        return {};
    const NavTree::Node& n = tree_.node(node);
    switch (role) {
    case Qt::DisplayRole:
        return n.text;
    case KeyRole:
        return n.key;
    case TagRole:
        return n.tag;
    default:
        return {};
    }
}

Qt::ItemFlags NavTreeModel::flags(const QModelIndex& index) const
{
    const int node = nodeOf(index);
    if (node < 1 || node > tree_.count())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return tree_.hasChildren(node) ? flags : flags | Qt::ItemNeverHasChildren;
}

} // namespace editor
