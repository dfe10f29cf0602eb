#pragma once
// The two coordinate grids of the editor's coordinates page, Area_Flex(0) for the mining-right
// boundary and Area_Flex(1) for the reserve-calculation range. Row 0 holds the headings (shown in the
// grid's header, which stays in view) and column 0 the row numbers; rows 1 to AreaRowCount are the
// data rows and the last row is the empty append row, so row numbers are those the messages name.
#include "coord_rows.h"
#include "program_state.h"

#include <QString>
#include <cstdint>

class QTableWidget;

namespace editor {
class PagesView;
} // namespace editor

namespace coords {

// Cell text, the empty text for a cell never written or outside the grid.
QString CellText(const QTableWidget& grid, int row, int col);
// Writes a cell; heading cells and the number column are fixed cells the user does not edit.
void SetCellText(QTableWidget& grid, int row, int col, const QString& text);
// Every row 340 twips high, the heading row 300.
void SetAreaRowHeights(QTableWidget& grid);
// Headings of columns 2 and 3 for degrees or plane coordinates.
void SetCoordHeadings(QTableWidget& grid, bool degrees);
// The data rows 1 to Rows - 2, and writing them back.
CoordRows ReadDataRows(const QTableWidget& grid);
void WriteDataRows(QTableWidget& grid, const CoordRows& rows);

// Number of data rows of a grid, as the editor's form variable AreaRowCount keeps it.
int16_t AreaRowCount(const QTableWidget& grid);
void SetAreaRowCount(QTableWidget& grid, int16_t count);

// Lays out Area_Flex(index) afresh (heading row and one empty row) and loads GridCoordText into it
// when that is not empty; the first call also ties Check1(index) to Check1_Click.
void InitAreaGrid(editor::PagesView& pages, int index, const QString& GridCoordText);
// Loads GridCoordText into Area_Flex(index) and decides from row 1 between degrees and plane
// coordinates, setting Check1(index) to match; an empty text or one without a line feed loads nothing.
void LoadAreaGridText(editor::PagesView& pages, int index, const QString& GridCoordText);
// The headings of Area_Flex(index) follow Check1(index); the cells stay as they are.
void Check1_Click(editor::PagesView& pages, int index);

} // namespace coords

namespace KCUTIL {

// Sets text to the grid's stored string (see coords::BoundaryStringOfRows); empty natures of ring
// ends become "1" in the grid. The corners' extent goes into extent (left as it was without corners).
void GridToCoordString(QTableWidget& grid, QString& text, myvbs::CoordExtent& extent);
// What the check of a grid found: whether it passes, and whether it completed rows (the 性质 of ring
// ends), which the map then draws as rings.
struct CoordGridCheck {
    bool passes = false;
    bool completed = false;
};
// Checks the grid before a save (see coords::ValidateCoordRows); `degrees` tells whether it holds
// degrees (Check1 of the grid). mode is 0 from the editor's validation and changes nothing.
CoordGridCheck ValidateCoordGrid(QTableWidget& grid, int mode, bool degrees);

} // namespace KCUTIL
