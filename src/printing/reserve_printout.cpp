#include "form_page.h"
#include "print_job.h"
#include "print_surface.h"
#include "print_table.h"
#include "reserve_table_print.h"

namespace Module_PrintTable {

// The second page's table of the form's registration, from the connection the form reads through.
void PrintReserveTable(printer::Surface& target, printing::PrintJob& job, const FormRecord& record)
{
    if (record.conn && !PrintReserveTable(target, job, *record.conn, record.regNumber))
        job.TableState.PrintoutError = true;
    target.endDoc();
}

} // namespace Module_PrintTable
