#pragma once
// One print command's state, made by the command (the print dialog's 打印, a batch, the overlap
// list) and handed by reference to everything that prints for it; it goes when the command ends.
#include "table_state.h"
#include "sketch_map.h"

#include <array>
#include <cstdint>

namespace printing {

struct PrintJob {
    // Counts the printers the collection offers now.
    PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Sheet twips per form twip across and down.
    float PrintScaleX = 1.2f;
    float PrintScaleY = 1.5f;
    int16_t PrinterCount = 0;
    // Whether the registration number box prints (打印登记号).
    bool PrintRegNumber = false;
    // -1 print, 0 skip: cover, first, second, coordinates page.
    std::array<int16_t, 4> PagesToPrint{};
    // The ruled tables' current cell, font and page.
    Module_PrintTable::TableState TableState;
    // The sketch map's frame as the last tag gave it, in form twips.
    coords::MapFrame MapFrame;
    // Whether a reserve editor was open when the command began: coal grades then print with their
    // brand list's mark.
    bool ReserveEditorOpen = false;
    // The printer's paper as it was before the command switched it.
    int16_t SavedPaperSize = 0;
    int16_t SavedOrientation = 0;

    // Sheet x and y of an editor page position: PrintScaleX × x + 800 and PrintScaleY × y + 1200, the
    // single-precision scale widened to double, rounded half to even.
    int32_t PageX(int32_t x) const;
    int32_t PageY(int32_t y) const;
};

} // namespace printing

namespace Module_PrintTable {
// The clerk's last choice of "打印登记号" in either print dialog, for the program run: both open with
// it, and a print command's job takes it from the dialog's box.
bool& RegNumberChoice();
} // namespace Module_PrintTable
