// The navigation tree view's painting: each shown row with its branch lines, and the column's
// width measured for the widest node.
#include "nav_tree.h"
#include "nav_tree_view.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace editor {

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
    QStyleOptionViewItem branch;
    initViewItemOption(&branch);
    const QStyle::State viewState = (isEnabled() ? QStyle::State_Enabled : QStyle::State_None) |
                                    (focused ? QStyle::State_HasFocus : QStyle::State_None) |
                                    (window()->isActiveWindow() ? QStyle::State_Active : QStyle::State_None);
    for (int row = first; row <= last && row < shown.count(); ++row) {
        const int node = shown.nodeAt(row);
        const QModelIndex index = model_->indexOf(node);
        const int level = levelOf(node);
        const int indent = indentOf(level);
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
            drawBranches(painter, branch, QRect(x, y, indent, h), node, level,
                         viewState | (selected ? QStyle::State_Selected : QStyle::State_None) |
                             (node == hoverNode_ ? QStyle::State_MouseOver : QStyle::State_None));
        itemDelegateForIndex(index)->paint(&painter, opt, index);
    }
}

void NavTreeView::drawBranches(QPainter& painter, QStyleOptionViewItem& opt, const QRect& rect, int node, int level,
                               QStyle::State extra) const
{
    // Innermost first: the node's own sign and line, then a line for each ancestor with siblings
    // below it, level by level outwards, as QTreeView draws them.
    const NavTree& tree = model_->tree();
    const int indent = indentation();
    const int outer = rootIsDecorated() ? 0 : 1;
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
    return laidOut + slack + indentOf(widestLevel);
}

} // namespace editor
