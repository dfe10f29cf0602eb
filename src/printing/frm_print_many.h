#pragma once
// "批量打印": registration numbers moved into the right-hand list print one after another.
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QListView;
class QPushButton;
class QStringListModel;

namespace shell {
class DialogStatusScope;
}

class FrmPrintMany : public QDialog {
public:
    explicit FrmPrintMany(QWidget* parent = nullptr);
    ~FrmPrintMany() override;

    void Form_Load();
    void Check1_Click();
    void Check2_Click();
    void Check5_Click();
    // 0 ">", 1 "<", 2 ">>", 3 "<<".
    void Command3_Click(int index);
    void Command1_Click(); // "打 印"
    void Command2_Click(); // "取 消", or stop after the current registration while a batch runs

    std::array<QCheckBox*, 4> Check1{};
    QCheckBox *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr, *Check5 = nullptr;
    QListView *List1 = nullptr, *List2 = nullptr;
    QStringListModel *List1Items = nullptr, *List2Items = nullptr;
    std::array<QPushButton*, 4> Command3{};
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
    bool running() const { return running_; }
    // Closing while a batch runs only asks it to stop after the current registration.
    void done(int result) override;

private:
    std::unique_ptr<shell::DialogStatusScope> status_;
    bool running_ = false;
    bool stopRequested_ = false;
};
