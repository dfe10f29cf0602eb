#pragma once
// "数据修改": replaces one region code by another in the kind tables (the work is in region_code_change.h).
#include "region_code_change.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class DataModification : public QDialog {
public:
    explicit DataModification(QWidget* parent = nullptr);

    void Form_Load();
    void Combo1_Click();
    // 1 when the key passes, -1 when it is discarded (with a beep).
    static int DigitsOnlyKey(int key);
    // Whether a character typed into a code box passes.
    bool FilterKey(int key) const;
    void KeyUp(QLineEdit* box);
    // "确定" (0) and "退出" (1).
    void Command1_Click(int index);
    QString ValidateInputs();

    data_modification::Scope scope() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    bool fieldChosen() const;
    data_modification::CodeLookups lookups() const;

    QComboBox* Combo1 = nullptr;
    QLineEdit* txtReplaced = nullptr;
    QLineEdit* txtReplace = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 2> Command1{};
    // The box and key of the last press: a release runs KeyUp only for a key pressed in that box, so
    // the release of the key that closed a message box does not open it again.
    QObject* pressedIn_ = nullptr;
    int pressedKey_ = 0;
};

namespace checks {
// Makes the region-code modification reachable under "DataModification".
void RegisterRegionCodeModification();
} // namespace checks
