#include "form_page.h"
#include "print_surface.h"
#include "print_table.h"
#include "program_state.h"
#include "reserve_table_print.h"

namespace Module_PrintTable {

// The second page's table of the registration the editor shows, from the program's database.
void PrintReserveTable(printer::Surface& target)
{
    if (MAINBAS::vars.AdoConn && !PrintReserveTable(target, *MAINBAS::vars.AdoConn, myvbs::vars.CurrentRegNumber))
        state.PrintoutError = true;
    target.endDoc();
}

} // namespace Module_PrintTable
