#pragma once
// A tree view of the navigation panel. A click or an arrow key on a node only reports the node: the
// view's selection follows the model's selected node, which the panel's handlers set, so a handler
// that keeps the registration on screen leaves the selection where it was.
#include <QTreeView>
#include <span>
#include <vector>

namespace editor {

class NavTreeModel;

class NavTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit NavTreeView(QWidget* parent = nullptr);
    void setNavModel(NavTreeModel* model);
    NavTreeModel* navModel() const { return model_; }

Q_SIGNALS:
    // The user clicked the node, or moved onto it with the keyboard.
    void nodeClicked(int node);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString&) override {}
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void showSelected(int node);
    // The column's width: wide enough for the whole text of every node (indentation included),
    // measured once per fill from the font's metrics and only widened by a node added or changed
    // later, never measured again row by row while the list changes (a removal, a scroll).
    // `nodes` empty: every node, after a fill.
    void fitColumn(std::span<const int> nodes);
    int columnWidthFor(std::span<const int> nodes) const;
    mutable std::vector<int> advances_; // per UTF-16 unit in the view's font, -1 until measured
    bool onNode(const QModelIndex& index, const QPoint& pos) const;
    bool onExpandSign(const QModelIndex& index, const QPoint& pos) const;

    NavTreeModel* model_ = nullptr;
    bool pressTaken_ = false;
    bool scrollOnShow_ = false; // the selection was set while the view was hidden
};

} // namespace editor
