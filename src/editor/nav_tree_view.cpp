#include "nav_tree_view.h"

#include "nav_tree.h"
#include "whole_items.h"

#include <QHeaderView>
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QStyleOptionViewItem>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace editor {

NavTreeView::NavTreeView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    // Whole node texts; a scroll bar when they are wider than the panel.
    ui::ShowItemsWhole(this);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void NavTreeView::setNavModel(NavTreeModel* model)
{
    model_ = model;
    setModel(model);
    connect(model, &NavTreeModel::selectionSet, this, [this](int node) { showSelected(node); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { fitColumn({}); });
    const auto rows = [this](const QModelIndex& parent, int first, int last) {
        const auto children = model_->tree().childrenOf(model_->nodeOf(parent));
        if (first < 0 || last < first || last >= static_cast<int>(children.size()))
            return;
        fitColumn(children.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, rows);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [rows](const QModelIndex& from, const QModelIndex& to) { rows(from.parent(), from.row(), to.row()); });
    fitColumn({});
}

void NavTreeView::changeEvent(QEvent* e)
{
    QTreeView::changeEvent(e);
    if (e->type() == QEvent::FontChange && model_) {
        advances_.clear();
        fitColumn({});
    }
}

void NavTreeView::fitColumn(std::span<const int> nodes)
{
    if (!model_)
        return;
    const int width = columnWidthFor(nodes);
    // A fill measures from nothing; a node added or changed later only widens the column.
    if (nodes.empty() || width > header()->sectionSize(0))
        header()->resizeSection(0, width);
}

int NavTreeView::columnWidthFor(std::span<const int> nodes) const
{
    const NavTree& tree = model_->tree();
    if (tree.count() == 0)
        return 0;
    // Each character's advance, summed, bounds a text's width without laying it out; the widest
    // node by that bound is then laid out as the view draws it (delegate and indentation).
    const QFontMetrics metrics(font());
    if (advances_.empty())
        advances_.assign(0x10000, -1);
    const auto bound = [&](QStringView text) {
        int w = 0;
        for (const QChar c : text) {
            int& a = advances_[c.unicode()];
            if (a < 0)
                a = metrics.horizontalAdvance(c);
            w += a;
        }
        return w;
    };
    const int step = indentation();
    int widest = 0, widestBound = -1, widestLevel = 0;
    const auto measure = [&](int i) {
        const NavTree::Node& n = tree.node(i);
        int level = 0;
        for (int p = n.parent; p != 0; p = tree.node(p).parent)
            ++level;
        const int b = bound(n.textView()) + step * level;
        if (b > widestBound) {
            widestBound = b;
            widest = i;
            widestLevel = level;
        }
    };
    if (nodes.empty())
        for (int i = 1; i <= tree.count(); ++i)
            measure(i);
    else
        for (const int i : nodes)
            measure(i);
    const QModelIndex index = model_->indexOf(widest);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int laidOut = itemDelegateForIndex(index)->sizeHint(option, index).width();
    const int textWidth = metrics.horizontalAdvance(tree.node(widest).text());
    // The larger of the text as laid out and its bound, so that a kerned or shaped text never clips.
    const int slack = std::max(0, widestBound - step * widestLevel - textWidth);
    return laidOut + slack + step * (widestLevel + (rootIsDecorated() ? 1 : 0));
}

void NavTreeView::showSelected(int node)
{
    const QModelIndex index = model_->indexOf(node);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Scrolling lays out every row the view has not laid out since a removal; a view off screen
    // has nothing to scroll yet and is scrolled once it is shown.
    if (isVisible())
        scrollTo(index);
    else
        scrollOnShow_ = true;
}

void NavTreeView::showEvent(QShowEvent* e)
{
    QTreeView::showEvent(e);
    if (scrollOnShow_) {
        scrollOnShow_ = false;
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    }
}

bool NavTreeView::onNode(const QModelIndex& index, const QPoint& pos) const
{
    // Left of the node's own rectangle lie the indentation and the expand sign, which only expand.
    return index.isValid() && pos.x() >= visualRect(index).left();
}

bool NavTreeView::onExpandSign(const QModelIndex& index, const QPoint& pos) const
{
    const int left = visualRect(index).left();
    return model_->hasChildren(index) && pos.x() < left && pos.x() >= left - indentation();
}

void NavTreeView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // The expand sign of an area expands it; the view moves no selection of its own for it.
    pressTaken_ = !(e->button() == Qt::LeftButton && index.isValid() && onExpandSign(index, pos));
    if (!pressTaken_) {
        QTreeView::mousePressEvent(e);
        return;
    }
    // Anywhere else on a row, its left margin included, the left button clicks the node; the other
    // buttons and the empty space below the nodes select nothing: the selection is always the node
    // the pages show.
    setFocus(Qt::MouseFocusReason);
    e->accept();
    if (e->button() == Qt::LeftButton && index.isValid())
        Q_EMIT nodeClicked(model_->nodeOf(index));
}

void NavTreeView::mouseMoveEvent(QMouseEvent* e)
{
    // Dragging over the nodes must not move the selection.
    if (e->buttons() != Qt::NoButton) {
        e->accept();
        return;
    }
    QTreeView::mouseMoveEvent(e);
}

void NavTreeView::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressTaken_) {
        pressTaken_ = false;
        e->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(e);
}

void NavTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && onExpandSign(index, pos)) {
        QTreeView::mouseDoubleClickEvent(e);
        return;
    }
    // The press of the double click clicked the node already.
    if (e->button() == Qt::LeftButton && onNode(index, pos))
        setExpanded(index, !isExpanded(index));
    e->accept();
}

void NavTreeView::keyPressEvent(QKeyEvent* e)
{
    CursorAction action;
    switch (e->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (currentIndex().isValid())
            setExpanded(currentIndex(), e->key() == Qt::Key_Right);
        e->accept();
        return;
    default:
        QTreeView::keyPressEvent(e);
        return;
    }
    e->accept();
    const QModelIndex next = moveCursor(action, e->modifiers());
    if (next.isValid())
        Q_EMIT nodeClicked(model_->nodeOf(next));
}

} // namespace editor
