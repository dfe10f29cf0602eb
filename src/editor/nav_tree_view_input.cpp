// The navigation tree view's keys and mouse: a click or a key on a row only reports its node
// (nodeClicked); the expand sign and Left/Right expand; typed text finds a row.
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "program.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace editor {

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
    endSearch(false);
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
        endSearch(false);
        return;
    }
    const qint64 now = program::Now().toMSecsSinceEpoch();
    const qint64 since = now - typedAt_;
    const bool goesOn = !typed_.isEmpty() && since >= 0 && since <= QApplication::keyboardInputInterval();
    // A held search whose interval ran out before its timer came ends first, with its own row.
    if (!goesOn && found_ != 0)
        endSearch(true);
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
            if (node == current && selectionModel()->isSelected(currentIndex()))
                return;
            if (found_ != 0 || (searchHold_ && searchHold_())) {
                // Its click would ask, and the question would take the keys typed after it: the
                // row waits with the cursor on it until the clerk stops typing.
                found_ = node;
                const QModelIndex index = model_->indexOf(node);
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                scrollTo(index);
                searchEnd_.start(QApplication::keyboardInputInterval());
                return;
            }
            Q_EMIT nodeClicked(node);
            return;
        }
        node = shown.after(node);
    }
}

void NavTreeView::searchTimedOut()
{
    if (found_ == 0)
        return;
    // The program's clock decides, as it does for the keys: one a test fixes ends no search.
    const qint64 since = program::Now().toMSecsSinceEpoch() - typedAt_;
    const int interval = QApplication::keyboardInputInterval();
    if (since >= 0 && since <= interval) {
        searchEnd_.start(static_cast<int>(interval - since) + 1);
        return;
    }
    endSearch(true);
}

void NavTreeView::endSearch(bool choose)
{
    typed_.clear();
    searchEnd_.stop();
    const int found = std::exchange(found_, 0);
    if (found == 0)
        return;
    if (choose)
        Q_EMIT nodeClicked(found);
    // The cursor goes back to the node selected, unless the click selected the row found.
    if (model_) {
        const int selected = model_->tree().selected();
        if (selected == 0 || currentIndex() != model_->indexOf(selected))
            showSelected(selected);
    }
}

void NavTreeView::focusOutEvent(QFocusEvent* e)
{
    // The clerk left the list: what a held search found is not loaded behind the clerk's back.
    endSearch(false);
    QTreeView::focusOutEvent(e);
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
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // A held search ends at once: Enter clicks the row found, Escape goes back.
        if (found_ == 0) {
            QTreeView::keyPressEvent(e);
            return;
        }
        e->accept();
        endSearch(e->key() != Qt::Key_Escape);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        endSearch(false);
        if (currentIndex().isValid())
            setExpanded(currentIndex(), e->key() == Qt::Key_Right);
        e->accept();
        return;
    default:
        QTreeView::keyPressEvent(e);
        return;
    }
    e->accept();
    // A move goes on from the row a held search found, which it replaces.
    const QModelIndex next = moveCursor(action, e->modifiers());
    endSearch(false);
    if (next.isValid())
        Q_EMIT nodeClicked(model_->nodeOf(next));
}

} // namespace editor
