#pragma once
// "登记库DJK数据检查": the SQL checker's window. The run itself is in sql_check.h.
#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;

class FrmCheckData : public QDialog {
public:
    explicit FrmCheckData(QWidget* parent = nullptr);

    void Form_Load();
    void Command2_Click(int index);

    // In order from left to right: 必填数据项检查, 平衡检查 (never enabled), 数值逻辑检查, 数据一致性检查.
    std::array<QCheckBox*, 4> Check1{};
    std::array<QPushButton*, 3> Command2{};

private:
    void buildControls();
    void run();

    QString dbPath_;
};
