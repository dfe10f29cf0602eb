#include "nav_tree_view.h"

#include "nav_tree.h"
#include "nav_tree_accessible.h"
#include "program.h"
#include "whole_items.h"

#include <QApplication>
#include <QHeaderView>
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <unordered_set>

namespace editor {

void ShownRows::build(const NavTree& tree, const std::vector<int>& expanded)
{
    tree_ = &tree;
    open_.clear();
    extra_.clear();
    const std::unordered_set<int> marked(expanded.begin(), expanded.end());
    for (const int node : expanded) {
        bool shown = true;
        for (int p = tree.node(node).parent; p != 0 && shown; p = tree.node(p).parent)
            shown = marked.count(p) != 0;
        if (shown)
            open_[tree.node(node).parent].emplace_back(tree.node(node).row, node);
    }
    for (auto& [parent, children] : open_)
        std::sort(children.begin(), children.end());
    count_ = static_cast<int>(tree.topLevel().size());
    if (const auto top = open_.find(0); top != open_.end())
        for (const auto& [row, node] : top->second)
            count_ += measure(node);
}

int ShownRows::measure(int node)
{
    int extra = static_cast<int>(tree_->childrenOf(node).size());
    if (const auto it = open_.find(node); it != open_.end())
        for (const auto& [row, child] : it->second)
            extra += measure(child);
    extra_[node] = extra;
    return extra;
}

int ShownRows::nodeAt(int row) const
{
    if (!tree_ || row < 0 || row >= count_)
        return 0;
    int parent = 0;
    for (;;) {
        // Before each expanded child the rows are its siblings one for one; each expanded child
        // shifts the siblings after it by the rows shown under it.
        int shift = 0;
        int into = -1;
        if (const auto it = open_.find(parent); it != open_.end()) {
            for (const auto& [r, node] : it->second) {
                const int at = r + shift;
                if (row < at)
                    break;
                if (row == at)
                    return node;
                const int extra = extra_.at(node);
                if (row <= at + extra) {
                    into = node;
                    row -= at + 1;
                    break;
                }
                shift += extra;
            }
        }
        if (into < 0) {
            const auto children = tree_->childrenOf(parent);
            const int r = row - shift;
            return r >= 0 && r < static_cast<int>(children.size()) ? children[static_cast<size_t>(r)] : 0;
        }
        parent = into;
    }
}

int ShownRows::rowOf(int node) const
{
    if (!tree_ || node < 1 || node > tree_->count())
        return -1;
    const NavTree::Node& n = tree_->node(node);
    int row = n.row;
    if (const auto it = open_.find(n.parent); it != open_.end())
        for (const auto& [r, sibling] : it->second) {
            if (r >= n.row)
                break;
            row += extra_.at(sibling);
        }
    if (n.parent == 0)
        return row;
    if (extra_.count(n.parent) == 0)
        return -1; // under a collapsed node
    const int parentRow = rowOf(n.parent);
    return parentRow < 0 ? -1 : parentRow + 1 + row;
}

int ShownRows::after(int node) const
{
    if (!tree_ || node < 1 || node > tree_->count())
        return 0;
    // Depth first: an expanded node's first child, else the next sibling of the node or of its
    // nearest ancestor that has one.
    if (extra_.count(node) != 0 && tree_->hasChildren(node))
        return tree_->childrenOf(node).front();
    for (int n = node; n != 0; n = tree_->node(n).parent) {
        const NavTree::Node& nn = tree_->node(n);
        const auto siblings = tree_->childrenOf(nn.parent);
        if (nn.row + 1 < static_cast<int>(siblings.size()))
            return siblings[static_cast<size_t>(nn.row + 1)];
    }
    return 0;
}

int ShownRows::shownUnder(int node) const
{
    const auto it = extra_.find(node);
    return it == extra_.end() ? 0 : it->second;
}

NavTreeView::NavTreeView(QWidget* parent) : QTreeView(parent)
{
    InstallNavTreeAccessibility();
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
    const int indent = indentation() * (levelOf(node) + (rootIsDecorated() ? 1 : 0));
    return row.adjusted(indent, 0, 0, 0);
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

QModelIndex NavTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!model_)
        return {};
    executeDelayedItemsLayout();
    const int count = rows().count();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? rows().rowOf(model_->nodeOf(current)) : -1;
    if (row < 0)
        return model_->indexOf(rows().nodeAt(0));
    int to = row;
    switch (action) {
    case MoveNext:
    case MoveDown:
        to = std::min(row + 1, count - 1);
        break;
    case MovePrevious:
    case MoveUp:
        to = std::max(row - 1, 0);
        break;
    case MovePageUp:
        to = std::max(rowAtY(rowY(row) - viewport()->height()), 0);
        break;
    case MovePageDown: {
        const int below = rowAtY(rowY(row) + viewport()->height());
        to = below < 0 ? count - 1 : below;
        break;
    }
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model_->indexOf(rows().nodeAt(to));
}

void NavTreeView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || rect.isNull())
        return;
    const QModelIndex index = indexAt(rect.topLeft());
    if (index.isValid())
        selectionModel()->select(index, command);
    else if (command & QItemSelectionModel::Clear)
        selectionModel()->clear();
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

void NavTreeView::paintEvent(QPaintEvent* e)
{
    if (!model_)
        return;
    QPainter painter(viewport());
    const ShownRows& shown = rows();
    const int h = rowHeight();
    const int first = std::max(0, (e->rect().top() + verticalOffset()) / h);
    const int last = std::min(shown.count() - 1, (e->rect().bottom() + verticalOffset()) / h);
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    base.showDecorationSelected = true; // whole rows are selected
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const int width = columnWidth(0);
    const int x = -horizontalOffset();
    for (int row = first; row <= last && row < shown.count(); ++row) {
        const int node = shown.nodeAt(row);
        const QModelIndex index = model_->indexOf(node);
        const int level = levelOf(node);
        const int indent = indentation() * (level + (rootIsDecorated() ? 1 : 0));
        const int y = rowY(row);
        QStyleOptionViewItem opt = base;
        const bool selected = selectionModel()->isSelected(index);
        opt.state.setFlag(QStyle::State_Selected, selected);
        opt.state.setFlag(QStyle::State_HasFocus, focused && index == current);
        opt.state.setFlag(QStyle::State_MouseOver, node == hoverNode_);
        if (opt.state & QStyle::State_Enabled)
            opt.palette.setCurrentColorGroup(opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive);
        // The background of the indentation (the selection), then of the item without it: the
        // delegate paints the item's own.
        opt.rect = QRect(x, y, indent, h);
        if (style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this))
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
        const QStyle::State state = opt.state;
        opt.state &= ~QStyle::State_Selected;
        opt.rect = QRect(x + indent, y, width - indent, h);
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
        opt.state = state;
        if (indent > 0)
            drawBranches(painter, QRect(x, y, indent, h), node, level,
                         (isEnabled() ? QStyle::State_Enabled : QStyle::State_None) |
                             (focused ? QStyle::State_HasFocus : QStyle::State_None) |
                             (window()->isActiveWindow() ? QStyle::State_Active : QStyle::State_None) |
                             (selected ? QStyle::State_Selected : QStyle::State_None) |
                             (node == hoverNode_ ? QStyle::State_MouseOver : QStyle::State_None));
        itemDelegateForIndex(index)->paint(&painter, opt, index);
    }
}

void NavTreeView::drawBranches(QPainter& painter, const QRect& rect, int node, int level, QStyle::State extra) const
{
    // Innermost first: the node's own sign and line, then a line for each ancestor with siblings
    // below it, level by level outwards, as QTreeView draws them.
    const NavTree& tree = model_->tree();
    const int indent = indentation();
    const int outer = rootIsDecorated() ? 0 : 1;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    QRect primitive(rect.right() + 1, rect.top(), indent, rect.height());
    const auto moreSiblings = [&](int n) {
        const NavTree::Node& nn = tree.node(n);
        return nn.row + 1 < static_cast<int>(tree.childrenOf(nn.parent).size());
    };
    if (level >= outer) {
        primitive.moveLeft(primitive.left() - indent);
        opt.rect = primitive;
        const bool children = tree.hasChildren(node);
        opt.state = QStyle::State_Item | extra | (moreSiblings(node) ? QStyle::State_Sibling : QStyle::State_None) |
                    (children ? QStyle::State_Children : QStyle::State_None) |
                    (children && isExpanded(model_->indexOf(node)) ? QStyle::State_Open : QStyle::State_None);
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &painter, this);
    }
    int ancestor = tree.node(node).parent;
    for (--level; level >= outer && ancestor != 0; --level) {
        primitive.moveLeft(primitive.left() - indent);
        opt.rect = primitive;
        opt.state = extra | (moreSiblings(ancestor) ? QStyle::State_Sibling : QStyle::State_None);
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &painter, this);
        ancestor = tree.node(ancestor).parent;
    }
}

bool NavTreeView::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        int node = 0;
        if (e->type() != QEvent::HoverLeave && model_)
            node = model_->nodeOf(indexAt(static_cast<QHoverEvent*>(e)->position().toPoint()));
        if (node != hoverNode_) {
            // The whole rows, their indentation included.
            for (const int n : {hoverNode_, node})
                if (n != 0 && n <= model_->tree().count())
                    viewport()->update(rowRect(n));
            hoverNode_ = node;
        }
        break;
    }
    default:
        break;
    }
    return QTreeView::viewportEvent(e);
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
    pressTaken_ = true;
    setFocus(Qt::MouseFocusReason);
    e->accept();
    // The expand sign of an area expands it; the view moves no selection of its own for it.
    if (e->button() == Qt::LeftButton && index.isValid() && onExpandSign(index, pos)) {
        setExpanded(index, !isExpanded(index));
        return;
    }
    // Anywhere else on a row, its left margin included, the left button clicks the node; the other
    // buttons and the empty space below the nodes select nothing: the selection is always the node
    // the pages show.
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
    // The press of the double click clicked the node already (or expanded it, on its sign).
    if (e->button() == Qt::LeftButton && onNode(index, pos))
        setExpanded(index, !isExpanded(index));
    e->accept();
}

void NavTreeView::keyboardSearch(const QString& search)
{
    if (!model_ || search.isEmpty()) {
        typed_.clear();
        return;
    }
    const qint64 now = program::Now().toMSecsSinceEpoch();
    const qint64 since = now - typedAt_;
    const bool goesOn = !typed_.isEmpty() && since >= 0 && since <= QApplication::keyboardInputInterval();
    typedAt_ = now;
    if (goesOn)
        typed_ += search;
    else
        typed_ = search;
    executeDelayedItemsLayout();
    const ShownRows& shown = rows();
    if (shown.count() == 0)
        return;
    const NavTree& tree = model_->tree();
    const int current = currentIndex().isValid() ? model_->nodeOf(currentIndex()) : 0;
    const bool onRow = current != 0 && shown.rowOf(current) >= 0;
    int node = !onRow ? shown.nodeAt(0) : goesOn ? current : shown.after(current);
    // Each shown row once, read in place from the tree's texts.
    for (int seen = 0; seen < shown.count(); ++seen) {
        if (node == 0)
            node = shown.nodeAt(0);
        if (tree.node(node).textView().startsWith(typed_, Qt::CaseInsensitive)) {
            // The row selected already stays as it is; a current row the focus only put the cursor
            // on is clicked like any other.
            if (node != current || !selectionModel()->isSelected(currentIndex()))
                Q_EMIT nodeClicked(node);
            return;
        }
        node = shown.after(node);
    }
}

void NavTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus())
        tellRow(model_->nodeOf(current), QAccessible::Focus);
}

void NavTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive() || !model_)
        return;
    // One node at most is selected: the selection moved to it, or went.
    if (!selected.isEmpty())
        tellRow(model_->nodeOf(selected.first().topLeft()), QAccessible::Selection);
    else if (!deselected.isEmpty())
        tellRow(model_->nodeOf(deselected.first().topLeft()), QAccessible::SelectionRemove);
}

void NavTreeView::tellRow(int node, QAccessible::Event type)
{
    const int row = node > 0 && node <= model_->tree().count() ? rows().rowOf(node) : -1;
    if (row < 0)
        return; // not shown: a reader cannot reach it
    QAccessibleEvent event(this, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void NavTreeView::tellExpanded(int node, bool expanded, int rowsUnder)
{
    const int row = rows().rowOf(node);
    if (row < 0)
        return;
    if (rowsUnder > 0) {
        QAccessibleTableModelChangeEvent event(this, expanded ? QAccessibleTableModelChangeEvent::RowsInserted
                                                              : QAccessibleTableModelChangeEvent::RowsRemoved);
        event.setFirstRow(row + 1);
        event.setLastRow(row + rowsUnder);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface* item = list ? list->child(row) : nullptr) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    }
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
