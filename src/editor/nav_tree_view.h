#pragma once
// A tree view of the navigation panel. A click or an arrow key on a node only reports the node: the
// view's selection follows the model's selected node, which the panel's handlers set, so a handler
// that keeps the registration on screen leaves the selection where it was.
//
// The rows are placed from the model's NavTree, never laid out one by one: QTreeView keeps an item
// per shown row and lays every row out again after each inserted or removed row, which on a list of
// 100,000 registrations costs more than the deletion itself. Here a row's place follows from its
// node's place among its siblings and the few expanded nodes above it, so a removal, a scroll and a
// paint cost the same on a long list as on a short one. QTreeView's own row items stay empty; what
// reads them (its painting, geometry, cursor moves and scrolling) is done here.
#include "nav_tree_shown_rows.h"

#include <QAccessible>
#include <QPersistentModelIndex>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <span>
#include <vector>

namespace editor {

class NavTree;
class NavTreeModel;

class NavTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit NavTreeView(QWidget* parent = nullptr);
    void setNavModel(NavTreeModel* model);
    NavTreeModel* navModel() const { return model_; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    // Expands every node with children. It hides QTreeView::expandAll, which is not virtual and
    // would lay out every row: call it through a NavTreeView, never through a QTreeView pointer.
    void expandAll();
    // Typed text finds the next shown row whose text begins with it, case aside, and clicks its
    // node as an arrow key does. Keys typed within the platform's keyboard-search interval of each
    // other make one text, searched from the current row on (the row found stays while it still
    // matches); the first key of a search starts on the row after the current one. A repeated
    // key is text like any other: registration numbers repeat digits. The search wraps.
    // While the hold answers true (a click would ask a question), the row found only takes the
    // cursor, and is clicked once when the search ends: when no key came for the interval, or on
    // Enter. Another move, a click or leaving the list drops it.
    void keyboardSearch(const QString& search) override;
    void setSearchHold(std::function<bool()> hold) { searchHold_ = std::move(hold); }
    // The row a held search found, 0 when none waits.
    int searchFound() const { return found_; }
    // A click on the node by the clerk (or by an assistive tool acting for the clerk).
    void clickNode(int node) { Q_EMIT nodeClicked(node); }

Q_SIGNALS:
    // The user clicked the node, or moved onto it with the keyboard.
    void nodeClicked(int node);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // QTreeView's own would tell a screen reader of rows by its row items, which stay empty here;
    // these tell it of the rows placed here, and only while a reader listens.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class NavTreeAccessible;
    friend class NavRowAccessible;
    void showSelected(int node);
    // Ends the search going on; `choose`: the row a held search found is clicked.
    void endSearch(bool choose);
    // The search's interval ran out on the program's clock: a held search ends, else it waits on.
    void searchTimedOut();
    // Tells a screen reader of an event on a shown row.
    void tellRow(int node, QAccessible::Event type);
    // Tells a screen reader that a node opened or closed, with the rows shown under it.
    void tellExpanded(int node, bool expanded, int rowsUnder);
    // The column's width: wide enough for the whole text of every node (indentation included),
    // measured once per fill from the font's metrics and only widened by a node added or changed
    // later, never measured again row by row while the list changes (a removal, a scroll).
    // `nodes` empty: every node, after a fill.
    void fitColumn(std::span<const int> nodes);
    int columnWidthFor(std::span<const int> nodes) const;
    mutable std::vector<int> advances_; // per UTF-16 unit in the view's font, -1 until measured
    bool onNode(const QModelIndex& index, const QPoint& pos) const;
    bool onExpandSign(const QModelIndex& index, const QPoint& pos) const;

    // The shown rows, built again after the tree or the expanded nodes changed.
    const ShownRows& rows() const;
    void rowsChanged();
    int rowHeight() const;
    int levelOf(int node) const;
    // The row at a height in the viewport, -1 when none.
    int rowAtY(int y) const;
    int rowY(int row) const { return row * rowHeight() - verticalOffset(); }
    // The whole row of a node (its indentation included), in the viewport.
    QRect rowRect(int node) const;
    // The indentation of a row at this level (0: top), the root's decoration included.
    int indentOf(int level) const { return indentation() * (level + (rootIsDecorated() ? 1 : 0)); }
    // `branch`: the view's item option, made once per paint; its rectangle and state are set here.
    void drawBranches(QPainter& painter, QStyleOptionViewItem& branch, const QRect& rect, int node, int level,
                      QStyle::State extra) const;

    NavTreeModel* model_ = nullptr;
    bool pressTaken_ = false;
    bool scrollOnShow_ = false; // the selection was set while the view was hidden
    std::vector<QPersistentModelIndex> expanded_; // as QTreeView keeps them, told by its signals
    bool expandingAll_ = false;
    mutable ShownRows rows_;
    mutable bool rowsDirty_ = true;
    int rowHeight_ = 0;
    int hoverNode_ = 0;
    QString typed_;      // the text of the keyboard search going on
    qint64 typedAt_ = 0; // when its last key came, in ms
    std::function<bool()> searchHold_;
    int found_ = 0;      // the row a held search found, not clicked yet
    int focusTold_ = 0;  // the row a reader last heard has the focus, 0 since the view took it
    QTimer searchEnd_;   // runs while a held search waits
};

} // namespace editor
