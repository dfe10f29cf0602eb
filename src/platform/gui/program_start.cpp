/*
 * Fills program-wide settings once at start; only the dialogs pointer is taken back at the end.
 */
#include "program_start.h"

#include "errors.h"
#include "help_window.h"

#include <QApplication>

namespace ui {

ProgramStart::ProgramStart(const char* name)
{
    QApplication::setApplicationName(QString::fromUtf8(name));
    kProgramTitle = name;
    platform::kAppSource = name;
    UseFormFont();
    InstallQtTranslation();
    SetDialogs(&dialogs_);
    help::InstallHelpWindow();
}

// The body runs before dialogs_ is destroyed, so no dangling pointer stays registered.
ProgramStart::~ProgramStart() { SetDialogs(nullptr); }

} // namespace ui
