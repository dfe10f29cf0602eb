#include "nav_tree.h"

#include "errors.h"
#include "text_rules.h"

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
    // A tree is mostly rebuilt with about as many nodes as before: room for them is kept.
    const size_t previous = nodes_.size();
    nodes_.clear();
    top_.clear();
    keys_.clear();
    nodes_.reserve(previous);
    keys_.reserve(static_cast<qsizetype>(previous));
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
    if (!key.isEmpty() && !nodes_.empty() && nodes_.back().key == key)
        return 0;
    return append(parent, key, text, tag, Taken::Vouched);
}

void NavTree::indexKeys() const
{
    for (int i = indexed_ + 1; i <= count(); ++i) {
        const QString& key = nodes_[static_cast<size_t>(i - 1)].key;
        if (!key.isEmpty() && !keys_.contains(key))
            keys_.insert(key, i);
    }
    indexed_ = count();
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
        slot = index;
    }
    const int row = static_cast<int>(childrenOf(parent).size());
    nodes_.push_back(Node{key, text, tag, parent, row, {}});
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
    const int index = count();
    if (!key.isEmpty())
        keys_.insert(key, index);
    indexed_ = index;
    placeUnder(parent, index, row);
    return index;
}

int NavTree::find(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    indexKeys();
    return keys_.value(key, 0);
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
            keys_.insert(key, index);
    }
    n.key = key;
    n.text = text;
    n.tag = tag;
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

} // namespace editor
