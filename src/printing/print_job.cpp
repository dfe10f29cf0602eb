/*
 * Maps editor page positions to sheet twips and counts the printers; the registration number
 * choice is a function-local static handed out by reference, so writing through it sets it for the
 * run.
 */
#include "print_job.h"

#include "printers.h"
#include "text_rules.h"

namespace printing {

PrintJob::PrintJob() : PrinterCount(static_cast<int16_t>(printers::Names().size())) {}

int32_t PrintJob::PageX(int32_t x) const { return textrules::ToLong(static_cast<double>(PrintScaleX) * x + 800); }

int32_t PrintJob::PageY(int32_t y) const { return textrules::ToLong(static_cast<double>(PrintScaleY) * y + 1200); }

} // namespace printing

namespace Module_PrintTable {

bool& RegNumberChoice()
{
    static bool choice = false;
    return choice;
}

} // namespace Module_PrintTable
