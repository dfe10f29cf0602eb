#include "qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {
ModalOpener g_opener;
QPointer<QWidget> g_main;
} // namespace

int QtDialogs::msgBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(MainWidget());
    box.setWindowTitle(title);
    box.setText(prompt);
    switch (IconOf(style)) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct ButtonChoice {
        const char* text;
        QMessageBox::ButtonRole role;
        int answer;
    };
    std::vector<ButtonChoice> choices;
    switch (ButtonsOf(style)) {
    case vbOKCancel:
        choices = {{"确定", QMessageBox::AcceptRole, vbOK}, {"取消", QMessageBox::RejectRole, vbCancel}};
        break;
    case vbAbortRetryIgnore:
        choices = {{"终止", QMessageBox::RejectRole, vbAbort}, {"重试", QMessageBox::AcceptRole, vbRetry}, {"忽略", QMessageBox::AcceptRole, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {{"是", QMessageBox::YesRole, vbYes}, {"否", QMessageBox::NoRole, vbNo}, {"取消", QMessageBox::RejectRole, vbCancel}};
        break;
    case vbYesNo:
        choices = {{"是", QMessageBox::YesRole, vbYes}, {"否", QMessageBox::NoRole, vbNo}};
        break;
    case vbRetryCancel:
        choices = {{"重试", QMessageBox::AcceptRole, vbRetry}, {"取消", QMessageBox::RejectRole, vbCancel}};
        break;
    default:
        choices = {{"确定", QMessageBox::AcceptRole, vbOK}};
        break;
    }
    std::vector<QPushButton*> buttons;
    for (const auto& c : choices)
        buttons.push_back(box.addButton(QString::fromUtf8(c.text), c.role));
    const int def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    if (def < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[static_cast<size_t>(def)]);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i].answer;
    // Closed with Esc or the close box: the cancel answer where there is one.
    for (const auto& c : choices)
        if (c.answer == vbCancel)
            return vbCancel;
    return choices.back().answer == vbNo ? vbNo : choices.front().answer;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(MainWidget(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& filter, bool mustExist)
{
    if (mustExist)
        return QFileDialog::getOpenFileName(MainWidget(), title, folder, filter);
    QFileDialog dialog(MainWidget(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::saveFile(const QString& title, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(MainWidget(), title, proposedPath, filter);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(MainWidget(), title, folder);
}

void QtDialogs::restorePointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

int showModal(QDialog& dialog)
{
    if (g_opener)
        return g_opener(dialog);
    return dialog.exec();
}

ModalOpener SetModalOpener(ModalOpener opener)
{
    ModalOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

void SetMainWidget(QWidget* widget) { g_main = widget; }
QWidget* MainWidget() { return g_main.data(); }

WaitPointer::WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitPointer::~WaitPointer() { restore(); }

void WaitPointer::restore()
{
    if (active_)
        QApplication::restoreOverrideCursor();
    active_ = false;
}

void InstallFontSubstitutes()
{
    // Ming and Kai faces with half-width Latin, as the form's boxes and cells were sized for; Noto
    // CJK where they are missing.
    const QStringList noto = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    const QStringList ming = QStringList{QStringLiteral("AR PL UMing CN")} + noto;
    QFont::insertSubstitutions(QStringLiteral("宋体"), ming);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), ming);
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), QStringList{QStringLiteral("AR PL UKai CN")} + noto);
}

} // namespace ui
