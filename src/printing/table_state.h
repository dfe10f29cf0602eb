#pragma once
// The ruled-table engine's state while a printout fills its table (print_table.h); a print job
// holds one (print_job.h).
#include <QString>
#include <array>
#include <cstdint>

namespace Module_PrintTable {

// The engine's state while a printout fills its table; a print job holds it.
struct TableState {
    float CellX1 = 0, CellY1 = 0, CellX2 = 0, CellY2 = 0;
    // Top, right, bottom, left: 1 draws the edge.
    std::array<uint8_t, 4> CellBorders{};
    // Centring counts every character as wide as "中" (true) or as "1" (false).
    bool CellCharWidthBase = false;
    QString PrintFontName;
    float PrintFontSize = 0;
    bool PrintFontBold = false;
    // True while the first page of a table printout is being filled.
    bool FirstTableBlock = false;
    int16_t ContinuationPage = 0;
    float TableLeft = 0;
    // A printout of the current page showed an error box: the print command does not end with "输出完毕!".
    bool PrintoutError = false;

    void setBorders(uint8_t top, uint8_t right, uint8_t bottom, uint8_t left) { CellBorders = {top, right, bottom, left}; }
};

} // namespace Module_PrintTable
