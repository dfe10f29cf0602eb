#include "quenlow_main.h"

#include "program_start.h"
#include "program_state.h"
#include "qt_print_surface.h"
#include "startup.h"
#include "tab_main.h"
#include "window_registration.h"

#include <QApplication>
#include <memory>

int RunQuenlow(int argc, char* argv[], const std::function<void(TabMain&)>& started)
{
    QApplication app(argc, argv);
    const ui::ProgramStart start("Quenlow");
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
    if (started)
        started(*mainWindow);
    const int code = QApplication::exec();
    mainWindow.reset();
    // The registration database closes while the application still stands, after every window that
    // held a statement on it.
    MAINBAS::vars.AdoConn.reset();
    return code;
}
