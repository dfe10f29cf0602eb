#pragma once
#include <QString>
#include <functional>

namespace help {

// Opens the help file at its contents, or at `section` (a page of the help folder, optionally with
// "#anchor"), when the help file exists; does nothing otherwise.
void Open(const QString& path, const QString& section = {});
// What shows the help: the program's help window once it is installed; tests replace it. It gets
// the file to show, with "#anchor" where a section names one. Empty: the desktop's opener.
void SetOpener(std::function<void(const QString&)> opener);

// The application's help file: F1 in any window opens it (see the help window).
void SetApplicationHelpFile(const QString& path);
QString ApplicationHelpFile();

// Closes the help window, when one is open.
void Close();
void SetCloser(std::function<void()> closer);

} // namespace help
