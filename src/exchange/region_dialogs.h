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

// The code box and the name box of a region window. The code box takes up to 12 characters (blanks
// around them aside, as the code is read without them), room for any code a clerk means and for the
// mistakes the region filter then refuses: a code is never cut into another one. A key past that is
// refused with a beep and a longer paste is refused whole. The name box is read-only: the tree fills
// it, and any other code put there brings the name of the region it selects, from the database
// `names` gives (none: no name), or nothing when it selects none.
inline constexpr int kLongestRegionCodeText = 12;
void ConnectRegionBoxes(QLineEdit* code, QLineEdit* name, std::function<const db::Connection*()> names);
// The region a question names: the code the filter uses in 【】 and the region's name in “”.
QString NamedRegion(const QString& codeText, const QString& name);

// The controls both region dialogs share: code and name boxes, the tree button, the kind options and the tree.
struct RegionControls {
    std::array<QLineEdit*, 2> Text2{};
    QPushButton* Command1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    RegionTreeView* TreeView2 = nullptr;
    bool allKinds() const;
    // `names`: the database whose cb08 names a typed code.
    void build(QWidget* dialog, QWidget* frame, int treeLeft, int treeTop, std::function<const db::Connection*()> names);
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
