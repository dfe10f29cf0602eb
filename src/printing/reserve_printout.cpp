#include "form_page.h"
#include "print_surface.h"

namespace Module_PrintTable {

void PrintReserveTable(printer::Surface& target) { target.endDoc(); }

} // namespace Module_PrintTable
