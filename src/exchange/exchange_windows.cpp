/*
 * Registers four modal dialogs by name with shell::Windows(). The stored lambda builds the dialog
 * on its stack at each call, so every showing starts from a new object.
 */
#include "exchange_windows.h"

#include "data_export.h"
#include "data_import.h"
#include "region_dialogs.h"
#include "main_window_port.h"
#include "qt_dialogs.h"

namespace exchange {

namespace {
template <typename Dialog>
void add(const char* name)
{
    shell::Windows().add(QString::fromUtf8(name), [] {
        Dialog dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}
} // namespace

void RegisterWindows()
{
    add<DataExport>("DataExport");
    add<DataImport>("DataImport");
    add<DataExportXzq>("DataExportXzq");
    add<DataImportXzq>("DataImportXzq");
}

} // namespace exchange
