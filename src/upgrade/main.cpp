#include "errors.h"
#include "help.h"
#include "help_window.h"
#include "frm_main.h"
#include "qt_dialogs.h"
#include "upgrade_run.h"
#include "ui_service.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    ui::kProgramTitle = "Veltrane";
    platform::kAppSource = "Veltrane";
    ui::UseFormFont();
    ui::InstallQtTranslation();
    ui::QtDialogs dialogs;
    ui::SetDialogs(&dialogs);
    help::InstallHelpWindow();
    help::SetApplicationHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html")));

    // Work copies of a run that was killed are removed at once, not only by the next run beside them.
    Module1::RemoveRecordedWorkCopies();
    Frm_Main window;
    ui::SetMainWidget(&window);
    window.show();
    const int code = QApplication::exec();
    ui::SetMainWidget(nullptr);
    ui::SetDialogs(nullptr);
    return code;
}
