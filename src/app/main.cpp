#include "errors.h"
#include "help_window.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "qt_print_surface.h"
#include "startup.h"
#include "tab_main.h"
#include "window_registration.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenlow"));
    ui::kProgramTitle = "Quenlow";
    platform::kAppSource = "Quenlow";
    ui::UseFormFont();
    ui::InstallQtTranslation();
    ui::QtDialogs dialogs;
    ui::SetDialogs(&dialogs);
    help::InstallHelpWindow();
    printer::InstallQtPrinters();
    RegisterAllWindows();

    std::unique_ptr<TabMain> mainWindow;
    const bool running = myvbs::Main([&] {
        mainWindow = std::make_unique<TabMain>();
        mainWindow->MDIForm_Load();
        mainWindow->showMaximized();
    });
    if (!running)
        return 0;
    const int code = QApplication::exec();
    mainWindow.reset();
    ui::SetDialogs(nullptr);
    return code;
}
