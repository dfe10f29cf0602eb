#include "program_state.h"
#include "qt_dialogs.h"
#include "startup.h"
#include "tab_main.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenlow"));
    ui::InstallFontSubstitutes();
    ui::QtDialogs dialogs;
    ui::SetDialogs(&dialogs);

    std::unique_ptr<TabMain> mainWindow;
    const bool running = myvbs::Main([&] {
        mainWindow = std::make_unique<TabMain>();
        ui::SetMainWidget(mainWindow.get());
        mainWindow->showMaximized();
    });
    if (!running)
        return 0;
    const int code = QApplication::exec();
    ui::SetDialogs(nullptr);
    return code;
}
