#pragma once
// A tree view of the navigation panel. A click or an arrow key on a node only reports the node: the
// view's selection follows the model's selected node, which the panel's handlers set, so a handler
// that keeps the registration on screen leaves the selection where it was.
#include <QTreeView>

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

private:
    void showSelected(int node);
    bool onNode(const QModelIndex& index, const QPoint& pos) const;

    NavTreeModel* model_ = nullptr;
    bool pressTaken_ = false;
};

} // namespace editor
