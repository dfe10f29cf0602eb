/*
 * Empties the shared window registry and then calls the registration functions of the program's
 * modules one after another. RunQuenlow runs this before it creates the main window, because
 * TabMain::MDIForm_Load looks up each command's name in the registry and disables those it does
 * not find.
 */
#include "window_registration.h"

#include "about.h"
#include "coords_services.h"
#include "data_check.h"
#include "data_check_component.h"
#include "data_delete.h"
#include "data_import_all.h"
#include "data_modification.h"
#include "db_delete.h"
#include "exchange_windows.h"
#include "frm_clear_lx_pj.h"
#include "frm_code.h"
#include "frm_para.h"
#include "frm_print_select.h"
#include "frm_query.h"
#include "frm_sys_view.h"
#include "main_window_port.h"
#include "new_tab.h"
#include "overlap_print.h"
#include "frm_edit.h"
#include "frm_edit_over.h"
#include "reserve_grids.h"
#include "xml_import.h"

void RegisterAllWindows()
{
    // Clearing first lets a repeated call, such as a second RunQuenlow in one process, start from
    // an empty registry.
    shell::Windows().clear();
    shell::RegisterCodeBrowser();
    shell::RegisterParameters();
    shell::RegisterSystemOptions();
    shell::RegisterAboutBox();
    editor::RegisterWindows();
    editor::RegisterQueryDialog();
    coords::RegisterServices();
    reserves::RegisterServices();
    reserves::RegisterRowEditor();
    reserves::RegisterOverlapEditor();
    Module_PrintTable::RegisterWindows();
    Module_PrintTable::RegisterOverlapPrinter();
    checks::RegisterCheckers();
    checks::RegisterDataCheckLink();
    checks::RegisterOreCleanup();
    checks::RegisterRegionCodeModification();
    checks::RegisterDeletionByNumber();
    checks::RegisterDeletionByRegion();
    exchange_xml::RegisterXmlWindows();
    exchange_append::RegisterAppendImport();
    exchange::RegisterWindows();
}
