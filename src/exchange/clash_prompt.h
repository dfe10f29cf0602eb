#pragma once
// The window of the prompt about an imported registration whose number is taken: its text and the
// answer are prompt_vars (prompted_import.h).
#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace exchange {

class FrmMsgbox : public QDialog {
public:
    explicit FrmMsgbox(QWidget* parent = nullptr);
    void Form_Load();
    void Command1_Click(int index);

    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 3> Command1{};
};

// Shows the prompt modally. The answer is set to cancel first, so closing the window cancels.
void AskClashPrompt();

} // namespace exchange
