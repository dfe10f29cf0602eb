#pragma once
// The window of the prompt about an imported registration whose number is taken: its text given,
// its answer (prompted_import.h) kept for the caller.
#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace exchange {

class FrmMsgbox : public QDialog {
public:
    explicit FrmMsgbox(const QString& ImportPromptText, QWidget* parent = nullptr);
    void Form_Load(const QString& ImportPromptText);
    void Command1_Click(int index);

    // Cancel until a button is clicked, so that closing the window cancels.
    int16_t ImportPromptAnswer = 4;

    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 3> Command1{};
};

// Shows the prompt modally and returns its answer; closing the window cancels.
int16_t AskClashPrompt(const QString& ImportPromptText);

} // namespace exchange
