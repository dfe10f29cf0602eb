#include "nav_tree_view.h"

#include "nav_tree.h"
#include "whole_items.h"

#include <QHeaderView>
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
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void NavTreeView::setNavModel(NavTreeModel* model)
{
    model_ = model;
    setModel(model);
    connect(model, &NavTreeModel::selectionSet, this, [this](int node) { showSelected(node); });
}

void NavTreeView::showSelected(int node)
{
    const QModelIndex index = model_->indexOf(node);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool NavTreeView::onNode(const QModelIndex& index, const QPoint& pos) const
{
    // Left of the node's own rectangle lie the indentation and the expand sign, which only expand.
    return index.isValid() && pos.x() >= visualRect(index).left();
}

void NavTreeView::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    pressTaken_ = e->button() == Qt::LeftButton && onNode(index, e->position().toPoint());
    if (!pressTaken_) {
        QTreeView::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    e->accept();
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
    const QModelIndex index = indexAt(e->position().toPoint());
    if (onNode(index, e->position().toPoint())) {
        setExpanded(index, !isExpanded(index));
        e->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(e);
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
