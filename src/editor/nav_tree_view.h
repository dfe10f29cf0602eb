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
#include <QAccessible>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace editor {

class NavTree;
class NavTreeModel;

// The rows a view shows of a tree: every top-level node and, under each expanded node whose
// ancestors are all expanded, its children. Kept as the expanded nodes only, so that finding the
// node of a row or the row of a node costs as many steps as there are expanded nodes, whatever the
// number of nodes.
class ShownRows {
public:
    // `expanded`: the expanded nodes, in any order; those under a collapsed node are kept out.
    void build(const NavTree& tree, const std::vector<int>& expanded);
    int count() const { return count_; }
    // The node on a row, 0 outside 0..count()-1.
    int nodeAt(int row) const;
    // The row of a node, -1 when it is not shown (an ancestor collapsed) or not in the tree.
    int rowOf(int node) const;
    // The node on the row after a shown node's, 0 after the last row: a walk down the rows that
    // costs the same on every row, however many nodes are expanded.
    int after(int node) const;
    // The rows shown under a shown node (0 when it is collapsed).
    int shownUnder(int node) const;

private:
    int measure(int node);
    const NavTree* tree_ = nullptr;
    // For each node with expanded shown children (0: the top level): their rows and nodes, by row.
    std::unordered_map<int, std::vector<std::pair<int, int>>> open_;
    // For each shown expanded node: the rows shown under it.
    std::unordered_map<int, int> extra_;
    int count_ = 0;
};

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
    // Expands every node with children (QTreeView's own would lay out every row).
    void expandAll();
    // Typed text finds the next shown row whose text begins with it, case aside, and clicks its
    // node as an arrow key does. Keys typed within the platform's keyboard-search interval of each
    // other make one text, searched from the current row on (the row found stays while it still
    // matches); the first key of a search starts on the row after the current one. A repeated
    // key is text like any other: registration numbers repeat digits. The search wraps.
    void keyboardSearch(const QString& search) override;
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
    // QTreeView's own would tell a screen reader of rows by its row items, which stay empty here;
    // these tell it of the rows placed here, and only while a reader listens.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class NavTreeAccessible;
    friend class NavRowAccessible;
    void showSelected(int node);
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
    void drawBranches(QPainter& painter, const QRect& rect, int node, int level, QStyle::State extra) const;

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
};

} // namespace editor
