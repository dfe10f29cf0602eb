#pragma once
// "行政区数据导出" and "行政区数据导入", with the drop-down tree of the regions a database holds.
#include "db.h"
#include "main_window_port.h"

#include <QDialog>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace exchange {

// The drop-down region tree: hidden until shown, hidden again by a double click or when it loses the focus.
class RegionTreeView : public QTreeWidget {
public:
    explicit RegionTreeView(QWidget* parent);
    // Replaces the nodes by the tree of the database's codes; nothing is asked of the database per node.
    void rebuild(const db::Connection& conn, bool allKinds);
    QTreeWidgetItem* node(const QString& key) const;
    // A click on a node: its code and its text.
    std::function<void(const QString& code, const QString& text)> picked;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::map<QString, QTreeWidgetItem*> keys_;
};

// A region code box takes a code no longer than the form's box of 查明.行政区代码 (blanks around it
// aside, as the code is read without them): typing stops at the code's last character and a longer
// paste is not taken, so no refusal repeats a pasted page. A code set from the tree is left as it is.
void LimitRegionCodeBox(QLineEdit* box);

// The controls both region dialogs share: code and name boxes, the tree button, the kind options and the tree.
struct RegionControls {
    std::array<QLineEdit*, 2> Text2{};
    QPushButton* Command1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    RegionTreeView* TreeView2 = nullptr;
    bool allKinds() const;
    void build(QWidget* dialog, QWidget* frame, int treeLeft, int treeTop);
    void showTree();
};

} // namespace exchange

class DataExportXzq : public QDialog {
public:
    explicit DataExportXzq(QWidget* parent = nullptr);
    ~DataExportXzq() override;
    void Form_Load();
    void Form_Unload();
    void LoadExportRegionTree();
    void Option1_Click();
    void Command1_Click();
    void Command3_Click();
    void Command2_Click(int index);
    void done(int result) override;

    exchange::RegionControls region;
    QLineEdit* Text1 = nullptr;
    QProgressBar* PBar = nullptr;
    std::array<QPushButton*, 2> Command2{};

private:
    void mousePressEvent(QMouseEvent* e) override;
    std::optional<shell::DialogStatusScope> status_;
};

class DataImportXzq : public QDialog {
public:
    explicit DataImportXzq(QWidget* parent = nullptr);
    ~DataImportXzq() override;
    void Form_Load();
    void Form_Unload();
    void LoadImportRegionTree();
    void Option1_Click();
    void Command1_Click();
    void Command4_Click();
    void Command2_Click(int index);
    void done(int result) override;

    exchange::RegionControls region;
    QLineEdit* Text1 = nullptr;
    QProgressBar* PBar = nullptr;
    std::array<QPushButton*, 2> Command2{};
    db::ConnectionPtr ImportFileConn;

private:
    void mousePressEvent(QMouseEvent* e) override;
    std::optional<shell::DialogStatusScope> status_;
};
