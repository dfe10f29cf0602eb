#pragma once
// The ore-quality dialog: up to ten components of one reserve row, or its average-content record.
#include "quality_group.h"
#include "reserve_guard.h"

#include "asking_dialog.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class FrmKszl : public ui::AskingDialog {
public:
    FrmKszl(const reserves::ReserveContext& context, QWidget* parent = nullptr);

    // The row it edits, as opened (the average box changes its ore type and grade).
    const reserves::ReserveContext& context() const { return context_; }
    // What it leaves for the editor; the editor reads it after the dialog has closed.
    reserves::ReserveOutcome& outcome() { return outcome_; }

    void Form_Load();
    void LoadQuality();
    bool ValidateQuality();
    void SaveQuality();
    void DeleteQuality();
    void LoadComponentList(int index);
    void CheckKn4Numeric(int index);

    void Command1_Click(int index);
    void Check1_Click();
    void Kn4Data_Change(int index);
    void Kn4Data_Click(int index);
    void Command2_Click();
    void List1_Click(int index);
    void Form_Click();

    QString boxText(int index) const;
    void setBoxText(int index, const QString& text);

    std::array<QWidget*, reserves::kQualityBoxCount> Kn4Data{};
    QCheckBox* Check1 = nullptr;
    std::array<QLabel*, 2> Label3{};
    std::array<QPushButton*, 3> Command1{};
    QPushButton* Command2 = nullptr;
    std::array<QListWidget*, 2> List1{};

protected:
    bool mayClose() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    reserves::ReserveContext context_;
    reserves::ReserveOutcome outcome_;
    reserves::QualityBoxes boxes() const;
    bool loading_ = false;
    // After a write through WriteRows: true when written; a write given up shows the stored rows.
    bool writtenHere(reserves::WriteOutcome outcome);
    int storedRows_ = 0;
    int32_t rowOreType_ = 0; // the row's own codes, brought back when 平均含量 is cleared again
    int16_t rowOreGrade_ = 0;
};
