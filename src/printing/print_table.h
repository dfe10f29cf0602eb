#pragma once
// The small engine the ruled printouts (reserves table, overlap list) build their tables with: a
// cell that prints a text inside a rectangle and draws the chosen edges, text wrapping by
// characters, and the column header of the reserves table.
#include "table_state.h"

#include <QString>
#include <array>
#include <cstdint>

namespace printer {
class Surface;
}
namespace printing {
struct PrintJob;
}

namespace Module_PrintTable {

inline constexpr int16_t kAlignLeft = 0;
inline constexpr int16_t kAlignCentre = 4;

// Centimetres to twips, rounded half to even (0.6 -> 340, 21 -> 11906).
int16_t CmToTwips(float cm);

// Prints the text inside the rectangle (alignment 0 from its top-left corner, 4 centred) and the
// edges whose switch is 1. A text with line feeds is printed line by line and consumed.
void PrintCell(printer::Surface& printer, TableState& state, float x1, float y1, float x2, float y2, QString& text,
               int16_t align, const std::array<uint8_t, 4>& borders);
// PrintCell on the state's current cell.
void PrintCurrentCell(printer::Surface& printer, TableState& state, QString text, int16_t align);

// Parts the separator divides the text into (occurrences + 1; an empty text gives 1).
int16_t CountParts(const QString& text, const QString& separator);

// Breaks the text by characters where a line grows at least as wide as `width` twips.
void WrapToWidth(printer::Surface& printer, float width, const QString& text, int16_t& lineCount, QString& wrapped);

// Prints the text with its top-left corner at (x, y), setting the font first when it differs from
// the one the state remembers.
void PrintTextAt(printer::Surface& printer, TableState& state, const QString& fontName, float fontSize, bool bold,
                 int32_t x, int32_t y, const QString& text);

// The thirteen cells of the reserves-table column header: on the form's page (continuation 0) under
// the page's own fields, else with its top at 2 cm. On return CellY2 is the header's bottom edge.
void PrintTableHeader(printer::Surface& printer, printing::PrintJob& job, int16_t continuation);
// The header's cells from an origin; the overlap list gives its own fourth heading.
void PrintHeaderCells(printer::Surface& printer, TableState& state, int32_t x0, int32_t y0,
                      const QString& fourthHeading, int16_t fourthNarrowing = 0);
// How much the reserves table, starting at x0, is narrowed in its fourth column so that its right edge
// stays inside the second page's frame (Shape1(0)) at the printing scale; 0 when it fits.
int16_t ReserveTableNarrowing(const printing::PrintJob& job, int32_t x0);

} // namespace Module_PrintTable
