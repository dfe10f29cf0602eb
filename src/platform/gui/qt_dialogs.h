#pragma once
// The dialogs service on real windows, and the one way modal windows are opened.
#include "ui_service.h"

#include <functional>

class QDateTime;
class QDialog;
class QFileDialog;
class QFileInfo;
class QLocale;
class QMessageBox;
class QWidget;

namespace ui {

class QtDialogs final : public Dialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter, bool mustExist) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;
    void restorePointer() override;
};

// A message box's text: plain text, drawn with its underscores and descenders whole.
void SetMessageText(QMessageBox& box, const QString& prompt);

// Opens a dialog modally and answers its result. A test replaces the opener to act on the open dialog.
int showModal(QDialog& dialog);
using ModalOpener = std::function<int(QDialog&)>;
ModalOpener SetModalOpener(ModalOpener opener); // empty: real modal loop; answers the previous one

// The window that message boxes and dialogs belong to.
void SetMainWidget(QWidget* widget);
QWidget* MainWidget();

// The hourglass for the length of a piece of work; restore() gives the arrow back early, before a message.
class WaitPointer {
public:
    WaitPointer();
    ~WaitPointer();
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
    void restore();

private:
    bool active_ = true;
};

// The form's fonts (宋体, 楷体_GB2312) are drawn with the installed CJK font.
void InstallFontSubstitutes();

// The windows' font: the form's face and size (宋体 9), which the dialogs' places were measured in;
// every label keeps room for its ink (KeepLabelInkWhole).
void UseFormFont();

// Loads Qt's Chinese translation (qtbase_zh_CN from Qt's translations folder) for Qt's own dialogs;
// false when it is not installed.
bool InstallQtTranslation();

// File pickers start in the folder last used for that kind of file, kept in the program folder's
// dialogs.ini, else in the program folder. The kind is the extension of the filter's first pattern.
QString FileKind(const QString& filter);
QString LastFolder(const QString& kind); // empty when none was kept or it is gone
// Where a picker starts: a path with its folder as given; a bare file name in the folder used last.
QString StartPath(const QString& kind, const QString& proposed);
void RememberFolder(const QString& kind, const QString& chosen);

// The program's file pickers are Qt's own dialog in Chinese whatever the environment's locale: the
// file list's captions, sizes, types ("文件夹", "MDB 文件") and dates ("2026/3/7 9:05") in Chinese,
// and its columns sized to show them whole.
void PrepareFileDialog(QFileDialog& dialog);
QLocale ChineseLocale();
QString FileSizeText(qint64 bytes);
QString FileTypeText(const QFileInfo& info);
QString FileDateText(const QDateTime& when);

} // namespace ui
