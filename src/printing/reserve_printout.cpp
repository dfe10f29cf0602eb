#include "form_page.h"
#include "print_surface.h"
#include "print_table.h"
#include "reserve_table_print.h"

namespace Module_PrintTable {

// The second page's table of the job's registration, from the connection the form reads through.
void PrintReserveTable(printer::Surface& target, const PrintJob& job)
{
    if (job.conn && !PrintReserveTable(target, *job.conn, job.regNumber))
        state.PrintoutError = true;
    target.endDoc();
}

} // namespace Module_PrintTable
