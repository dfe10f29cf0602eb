#pragma once
// "数据删除" by region: deletes every registration of a province, city or county (the work is in
// region_delete.h).
#include "main_window_port.h"

#include <QDialog>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class DBDelete : public QDialog {
public:
    explicit DBDelete(QWidget* parent = nullptr);
    ~DBDelete() override;

    void Form_Load();
    void Form_Unload();
    // "...": shows the region tree below the code box.
    void Command1_Click();
    void TreeView2_NodeClick(QTreeWidgetItem* node);
    void HideTree();
    void Option1_Click(int index);
    // "删除" (0) and "退出" (1).
    void Command2_Click(int index);
    void LoadDeleteRegionTree();
    void DeleteRegionData();

    QTreeWidget* tree() const { return TreeView2; }
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(class QMouseEvent* event) override;

private:
    void buildControls();
    bool allKinds() const;

    std::array<QLineEdit*, 2> Text2{};
    QPushButton* Command1 = nullptr;
    QTreeWidget* TreeView2 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 2> Command2{};
    std::optional<shell::DialogStatusScope> status_;
};

namespace checks {
// Makes the deletion by region reachable under "DBDelete".
void RegisterDeletionByRegion();
} // namespace checks
