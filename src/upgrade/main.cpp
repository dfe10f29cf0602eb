#include "frm_main.h"
#include "help.h"
#include "program_start.h"
#include "qt_dialogs.h"
#include "upgrade_run.h"
#include "ui_service.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const ui::ProgramStart start("Veltrane");
    help::SetApplicationHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html")));

    // Work copies of a run that was killed are removed at once, not only by the next run beside them.
    Module1::RemoveRecordedWorkCopies();
    Frm_Main window;
    ui::SetMainWidget(&window);
    window.show();
    const int code = QApplication::exec();
    ui::SetMainWidget(nullptr);
    return code;
}
