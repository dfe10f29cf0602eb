#pragma once
// "参数设置": the office's province code, the registration database the program works on, and the
// attached statistics database.
#include "db.h"
#include "main_window_port.h"

#include <QDialog>
#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class FrmPara : public QDialog {
public:
    explicit FrmPara(QWidget* parent = nullptr);
    ~FrmPara() override;

    void Form_Load();
    void Form_Unload();
    // "确 定" (0) and "退  出" (1).
    void Command2_Click(int index);
    // The province list: "..." shows it, a click copies an item, a double click copies and hides.
    void Command1_Click();
    void List1_Click();
    void List1_DblClick();
    // The registration database and the statistics database, chosen with the file dialog.
    void Command3_Click();
    void Command4_Click();

    void LoadProvinceList();
    void ReadProvinceFromDb();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildControls();

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QListWidget* List1 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QPushButton* Command3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPlainTextEdit* txtTJK = nullptr;
    QPushButton* Command4 = nullptr;
    std::array<QPushButton*, 2> Command2{};

    std::optional<shell::DialogStatusScope> status_;
    // The newly chosen registration database, open from its test until the dialog closes.
    db::ConnectionPtr testConn_;
};

namespace shell {
// Makes the parameters dialog reachable under "FrmPara".
void RegisterParameters();
} // namespace shell
