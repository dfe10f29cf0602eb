#include "errors.h"
#include "frm_main.h"
#include "qt_dialogs.h"
#include "ui_service.h"

#include <QApplication>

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

    Frm_Main window;
    ui::SetMainWidget(&window);
    window.show();
    const int code = QApplication::exec();
    ui::SetMainWidget(nullptr);
    ui::SetDialogs(nullptr);
    return code;
}
