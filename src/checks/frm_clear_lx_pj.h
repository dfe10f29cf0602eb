#pragma once
// "清理错误的矿石类型和品级": gives empty ore types and grades their mineral's default code and merges
// the rows that then agree (the work is in ore_cleanup.h).
#include <QDialog>
#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

class FrmClearLX_PJ : public QDialog {
public:
    explicit FrmClearLX_PJ(QWidget* parent = nullptr);

    void Form_Load();
    // "清理" (0) and "退出" (1).
    void Command1_Click(int index);
    void CleanReserveTable();
    void CleanQualityTable();

    QProgressBar* progressBar() const { return ProgressBar1; }

private:
    void buildControls();
    void advance();

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    std::array<QPushButton*, 2> Command1{};
};

namespace checks {
// Makes the clean-up reachable under "FrmClearLX_PJ".
void RegisterOreCleanup();
} // namespace checks
