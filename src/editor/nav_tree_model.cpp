// The navigation tree shown in a tree view: every change to the tree told to the view.
#include "nav_tree.h"

#include <algorithm>

namespace editor {

// Serves the tree to Qt as a one-column item model whose indexes carry a node's number as their
// internal id. nodeOf() and indexOf() translate between the two, with 0 and the invalid index both
// standing for the root, and the reading methods go through them straight to tree_. add(),
// insertBefore() and remove() work out the row first and change tree_ between Qt's begin and end
// calls; a Fill object brackets a larger refill the same way. The selection lives in tree_ and is
// announced through selectionSet.
NavTreeModel::NavTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

NavTreeModel::Fill::Fill(NavTreeModel& model) : model_(model)
{
    model_.beginResetModel();
}

// The reset ends before the selection is announced, so that a listener looking up the selected
// node's index already finds the new rows.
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
    // A new child goes after its siblings, so its row is their count before the addition: with 3
    // children it gets row 3.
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
    // The new node takes the sibling's row and pushes the sibling down by one. Both values are
    // read before the tree changes.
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
    if (!tree_.childrenOf(node).empty()) {
        tree_.remove(node); // refused before the view hears of it
        return;
    }
    // Deselected while the node still has its number and its row, so that listeners to
    // selectionSet never act on a half-removed node.
    if (tree_.selected() == node)
        select(0);
    // `gone` refers into the tree, so its parent and row are used here, before the removal.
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
        // Removing node 3 drops its own index, then turns 4 into 3 and 5 into 4. The row stays as
        // it was, because endRemoveRows() moves up the later siblings' rows itself.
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
    tree_.swapTextAndTag();
    // One notice per level that has nodes.
    const auto notify = [this](int parent) {
        const auto& children = tree_.childrenOf(parent);
        // A leaf has no first or last child to name. The two corners of a notice must share a
        // parent, hence one notice for each group of siblings.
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
    // Node numbers start at 1, so 0, the parent of a top-level node, becomes the invalid index
    // that Qt takes for the root.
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
        return n.text();
    case KeyRole:
        return n.key();
    case TagRole:
        return n.tag();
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
    // Worked out on each call, so a leaf that gains a child loses the flag without further
    // bookkeeping.
    return tree_.hasChildren(node) ? flags : flags | Qt::ItemNeverHasChildren;
}

} // namespace editor
