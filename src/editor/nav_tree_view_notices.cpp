// What the navigation view tells a listening screen reader: focus, selection and open/close, sent
// only while one listens. What the reader sees of the rows is nav_tree_accessible.cpp, which Qt finds
// through the factory the navigation panel installs; the view does not call it.
#include "nav_tree.h"
#include "nav_tree_view.h"

#include <QAccessible>

namespace editor {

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

void NavTreeView::focusInEvent(QFocusEvent* e)
{
    QTreeView::focusInEvent(e);
    if (!QAccessible::isActive())
        return;
    // Qt tells a reader that the list has the focus once the list has taken it, which a reader
    // speaks as the list's empty name: the row the cursor is on is told after it, unless a move told
    // one meanwhile (a click on a row, a registration loaded). So the focus that comes back from a
    // question or a box ends on the registration's row.
    focusTold_ = 0;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QModelIndex current = currentIndex();
            if (hasFocus() && model_ && current.isValid() && model_->nodeOf(current) != focusTold_)
                tellRow(model_->nodeOf(current), QAccessible::Focus);
        },
        Qt::QueuedConnection);
}

void NavTreeView::tellRow(int node, QAccessible::Event type)
{
    const int row = node > 0 && node <= model_->tree().count() ? rows().rowOf(node) : -1;
    if (row < 0)
        return; // not shown: a reader cannot reach it
    if (type == QAccessible::Focus)
        focusTold_ = node;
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

} // namespace editor
