// The navigation tree view's rows placed from the tree: the model it shows, the expanded nodes,
// the rows' geometry and scrolling. Its painting is in nav_tree_view_paint.cpp, its keys and mouse
// in nav_tree_view_input.cpp, what it tells a screen reader in nav_tree_view_notices.cpp.
#include "nav_tree_view.h"

#include "nav_tree.h"
#include "whole_items.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>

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
    searchEnd_.setSingleShot(true);
    connect(&searchEnd_, &QTimer::timeout, this, [this] { searchTimedOut(); });
    // QTreeView keeps the expanded nodes and tells each change; the shown rows follow.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        expanded_.emplace_back(index);
        if (expandingAll_)
            return;
        rowsChanged();
        if (QAccessible::isActive())
            tellExpanded(model_->nodeOf(index), true, rows().shownUnder(model_->nodeOf(index)));
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        // The rows it hid, counted while they are still placed.
        const int hidden = QAccessible::isActive() ? rows().shownUnder(model_->nodeOf(index)) : 0;
        expanded_.erase(std::remove(expanded_.begin(), expanded_.end(), QPersistentModelIndex(index)), expanded_.end());
        rowsChanged();
        if (QAccessible::isActive())
            tellExpanded(model_->nodeOf(index), false, hidden);
    });
}

void NavTreeView::setNavModel(NavTreeModel* model)
{
    model_ = model;
    expanded_.clear();
    rowsDirty_ = true;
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
    // The shown rows change with every row inserted or removed (QTreeView lays its rows out again
    // after a removal and an insertion at the top level only); node numbers move with them.
    const auto changing = [this] {
        rowsDirty_ = true;
        hoverNode_ = 0;
        // A row a held search found is a node number that moves too: the search is over.
        found_ = 0;
        searchEnd_.stop();
    };
    for (const auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
        connect(model, signal, this, changing);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, changing);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this, changing] {
            changing();
            scheduleDelayedItemsLayout();
        });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this, changing] {
        expanded_.clear(); // as QTreeView forgets them
        changing();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [rows](const QModelIndex& from, const QModelIndex& to) { rows(from.parent(), from.row(), to.row()); });
    fitColumn({});
}

const ShownRows& NavTreeView::rows() const
{
    if (rowsDirty_ && model_) {
        std::vector<int> nodes;
        nodes.reserve(expanded_.size());
        for (const QPersistentModelIndex& index : expanded_)
            if (index.isValid())
                nodes.push_back(model_->nodeOf(index));
        rows_.build(model_->tree(), nodes);
        rowsDirty_ = false;
    }
    return rows_;
}

void NavTreeView::rowsChanged()
{
    rowsDirty_ = true;
    updateGeometries();
    viewport()->update();
}

void NavTreeView::expandAll()
{
    if (!model_)
        return;
    expandingAll_ = true;
    for (int i = 1; i <= model_->tree().count(); ++i)
        if (model_->tree().hasChildren(i))
            expand(model_->indexOf(i));
    expandingAll_ = false;
    rowsChanged();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void NavTreeView::doItemsLayout()
{
    // No row is laid out: only the rows' height is measured, from the first row as QTreeView does
    // with rows of one height.
    rowsDirty_ = true;
    if (model_ && model_->tree().count() > 0)
        rowHeight_ = indexRowSizeHint(model_->indexOf(model_->tree().topLevel().front()));
    QAbstractItemView::doItemsLayout();
}

int NavTreeView::rowHeight() const
{
    return rowHeight_ > 0 ? rowHeight_ : fontMetrics().height();
}

int NavTreeView::levelOf(int node) const
{
    int level = 0;
    for (int p = model_->tree().node(node).parent; p != 0; p = model_->tree().node(p).parent)
        ++level;
    return level;
}

int NavTreeView::verticalOffset() const
{
    return verticalScrollMode() == ScrollPerItem ? verticalScrollBar()->value() * rowHeight()
                                                 : verticalScrollBar()->value();
}

int NavTreeView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int NavTreeView::rowAtY(int y) const
{
    const int from = y + verticalOffset();
    const int row = from / rowHeight();
    return from >= 0 && row < rows().count() ? row : -1;
}

void NavTreeView::updateGeometries()
{
    // QTreeView's would count its (empty) row items; the header is hidden.
    QAbstractItemView::updateGeometries();
    const QSize viewportSize = viewport()->size();
    const int h = rowHeight();
    const int count = model_ ? rows().count() : 0;
    int inView = viewportSize.height() / h;
    QScrollBar* v = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        if (count > 0)
            inView = std::max(1, inView);
        v->setRange(0, std::max(0, count - inView));
        v->setPageStep(inView);
        v->setSingleStep(1);
    } else {
        v->setRange(0, std::max(0, count * h - viewportSize.height()));
        v->setPageStep(viewportSize.height());
        v->setSingleStep(std::max(viewportSize.height() / (inView + 1), 2));
    }
    int width = viewportSize.width();
    const QSize most = maximumViewportSize();
    if (most.width() >= header()->length() && v->maximum() <= 0)
        width = most.width();
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setPageStep(width);
    hbar->setRange(0, std::max(header()->length() - width, 0));
    hbar->setSingleStep(std::max(width / 2, 2));
}

void NavTreeView::scrollContentsBy(int dx, int dy)
{
    header()->setOffset(horizontalScrollBar()->value()); // the column's place follows
    if (verticalScrollMode() == ScrollPerItem)
        dy *= rowHeight();
    QAbstractItemView::scrollContentsBy(dx, dy);
}

QRect NavTreeView::rowRect(int node) const
{
    const int row = rows().rowOf(node);
    if (row < 0)
        return {};
    return QRect(-horizontalOffset(), rowY(row), columnWidth(0), rowHeight());
}

QRect NavTreeView::visualRect(const QModelIndex& index) const
{
    if (!model_ || index.model() != model_)
        return {};
    const int node = model_->nodeOf(index);
    const QRect row = rowRect(node);
    if (row.isNull())
        return {};
    return row.adjusted(indentOf(levelOf(node)), 0, 0, 0);
}

QModelIndex NavTreeView::indexAt(const QPoint& point) const
{
    if (!model_)
        return {};
    const int row = rowAtY(point.y());
    const int x = point.x() + horizontalOffset();
    if (row < 0 || x < 0 || x >= columnWidth(0))
        return {};
    return model_->indexOf(rows().nodeAt(row));
}

void NavTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!model_ || !index.isValid() || index.model() != model_)
        return;
    executeDelayedItemsLayout();
    // A node under a collapsed node is shown by expanding its ancestors.
    for (QModelIndex parent = index.parent(); parent.isValid() && state() == NoState && itemsExpandable();
         parent = parent.parent())
        if (!isExpanded(parent))
            expand(parent);
    updateGeometries();
    const int row = rows().rowOf(model_->nodeOf(index));
    if (row < 0)
        return;
    const QRect area = viewport()->rect();
    const int h = rowHeight();
    QScrollBar* v = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int top = v->value();
        if (hint == EnsureVisible && row >= top && row < top + v->pageStep()) {
            // shown already
        } else if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
            v->setValue(row);
        } else {
            // At the bottom, or in the middle with a preference for the row above.
            const int y = hint == PositionAtCenter ? area.height() / 2 + h - 1 : area.height();
            v->setValue(y > h ? row - y / h + 1 : row);
        }
    } else {
        const QRect rect = rowRect(model_->nodeOf(index));
        if (hint == EnsureVisible && area.contains(rect)) {
            viewport()->update(rect);
        } else {
            const bool above = hint == EnsureVisible && (rect.top() < area.top() || area.height() < rect.height());
            const bool below = hint == EnsureVisible && rect.bottom() > area.bottom() && rect.height() < area.height();
            int value = v->value();
            if (hint == PositionAtTop || above)
                value += rect.top();
            else if (hint == PositionAtBottom || below)
                value += rect.bottom() - area.height() + 1;
            else if (hint == PositionAtCenter)
                value += rect.top() - (area.height() - rect.height()) / 2;
            v->setValue(value);
        }
    }
    // Sideways: the column's start, or its end when it is cut on the right.
    const int width = columnWidth(0);
    if (hint == PositionAtCenter)
        horizontalScrollBar()->setValue(-(area.width() - width) / 2);
    else if (-horizontalOffset() < 0 || width > area.width())
        horizontalScrollBar()->setValue(0);
    else if (-horizontalOffset() + width > area.width())
        horizontalScrollBar()->setValue(width - area.width());
}

QRegion NavTreeView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        // A range of many rows is shown whole by repainting the viewport.
        if (range.height() > 1)
            return area;
        const QRect row = rowRect(model_->nodeOf(range.topLeft()));
        if (row.intersects(area))
            region += row;
    }
    return region;
}

void NavTreeView::showSelected(int node)
{
    const QModelIndex index = model_->indexOf(node);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // A view off screen has nothing to scroll yet (its viewport's size is not settled): it is
    // scrolled once it is shown.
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

} // namespace editor
