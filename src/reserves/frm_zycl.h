#pragma once
// The reserve-input dialog: up to seven reserve lines of one reserve row, own or of a deduction key.
#include "reserve_guard.h"
#include "reserve_lines.h"

#include "asking_dialog.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class FrmZycl : public ui::AskingDialog {
public:
    FrmZycl(const reserves::ReserveContext& context, QWidget* parent = nullptr);

    // The row it edits, as opened (the average box changes its ore type and grade).
    const reserves::ReserveContext& context() const { return context_; }
    // What it leaves for the editor; the editor reads it after the dialog has closed.
    reserves::ReserveOutcome& outcome() { return outcome_; }

    void Form_Load();
    void LoadReserves();
    void EnableQuantityBoxes();
    void RefreshTypeCodeLists();
    bool ValidateReserves();
    void SaveReserves();
    void DeleteReserves();
    void CheckKn5Numeric(int index);

    void Command1_Click(int index);
    void Kn5Data_GotFocus(int index);
    void Command5_Click();
    void List2_Click(int index);
    void Kn5Data_Change(int index);
    void Form_Click();

    std::array<QLineEdit*, reserves::kReserveBoxCount> Kn5Data{};
    QGroupBox* Frame6 = nullptr;
    std::array<QPushButton*, 3> Command1{};
    QPushButton* Command5 = nullptr;
    std::array<QListWidget*, 3> List2{};
    int OpenCodeList = 0;

protected:
    bool mayClose() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    reserves::ReserveContext context_;
    reserves::ReserveOutcome outcome_;
    // After a write through WriteRows: true when written; a write given up shows the stored rows.
    bool writtenHere(reserves::WriteOutcome outcome);
    reserves::ReserveBoxes boxes() const;
    bool loading_ = false;
    int storedRows_ = 0;
};
