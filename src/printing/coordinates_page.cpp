#include "form_page.h"

namespace Module_PrintTable {

void PrintCoordinateGrids(printer::Surface&, FormSource&) {}
void PrintCoordinateContinuation(printer::Surface&, FormSource&) {}

} // namespace Module_PrintTable
