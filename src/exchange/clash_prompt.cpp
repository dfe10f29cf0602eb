/*
 * Asks what to do with an imported registration whose number is taken, and hands the answer back
 * as a number. AskClashPrompt builds the window and runs it modally; a click on one of the three
 * buttons stores the answer in the dialog and closes it, and the caller's value is read from
 * there.
 */
#include "clash_prompt.h"

#include "dialog_parts.h"
#include "prompted_import.h"
#include "qt_dialogs.h"
#include "twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace exchange {

FrmMsgbox::FrmMsgbox(const QString& ImportPromptText, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmMsgbox"));
    setWindowTitle(QStringLiteral("数据导入提示"));
    using ui::SetTwipsGeometry;
    ui::SetFixedTwipsSize(this, 5400, 2100);
    ui::AddStandardIcon(this, QStyle::SP_MessageBoxQuestion, 240, 240, 480);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    SetTwipsGeometry(Label1, 900, 240, 4300, 900);
    Check1 = new QCheckBox(QStringLiteral("导入过程中不再提示"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    SetTwipsGeometry(Check1, 900, 1200, 3000, 255);
    const char* captions[] = {"覆盖", "不导入", "取消"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Keeps Enter from pressing a button that merely has the focus as the dialog's default,
        // since one of them overwrites data.
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 1500 + i * 1250, 1620, 1095, 345);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    Form_Load(ImportPromptText);
}

void FrmMsgbox::Form_Load(const QString& ImportPromptText)
{
    Label1->setText(ImportPromptText);
    ui::CenterOnScreen(this, 5490, 2505, ui::ScreenArea::Whole);
}

void FrmMsgbox::Command1_Click(int index)
{
    // The check box is read at the moment of the click, so one number carries both the choice and
    // whether to ask again.
    ImportPromptAnswer = PromptAnswerOf(index, Check1->isChecked());
    accept();
}

int16_t AskClashPrompt(const QString& ImportPromptText)
{
    // The dialog lives on the stack, so its answer is copied out before it is destroyed.
    FrmMsgbox dlg(ImportPromptText, ui::MainWidget());
    ui::showModal(dlg);
    return dlg.ImportPromptAnswer;
}

} // namespace exchange
