#pragma once
// "打印登记表单": which pages of the shown registration to print, and whether its number prints.
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QPushButton;

namespace shell {
class DialogStatusScope;
}

class FrmPrintSelect : public QDialog {
public:
    explicit FrmPrintSelect(QWidget* parent = nullptr);
    ~FrmPrintSelect() override;

    void Form_Load();
    void Check1_Click();
    void Check2_Click();
    // 0 "打印", 1 "取消".
    void Command1_Click(int index);

    std::array<QCheckBox*, 4> Check1{};
    QCheckBox* Check2 = nullptr;
    std::array<QPushButton*, 2> Command1{};

private:
    std::unique_ptr<shell::DialogStatusScope> status_;
};

namespace Module_PrintTable {
// Registers the print dialogs with the main window's commands.
void RegisterWindows();
} // namespace Module_PrintTable
