#pragma once
// The reserves table of the second page as plain data: its column layout, the header captions, the
// body rows built from a registration's 质量 and 资源储量 rows, and which equal neighbouring cells
// merge. Nothing here touches a widget; the grids only paint what these functions compute.
#include "db.h"

#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace reserves {

constexpr int kColumnCount = 10;
constexpr int kReserveLineCount = 6;

// Layout in twips; millimetres turn into twips at 1440/25.4 a millimetre.
int MillimetresToTwips(double millimetres);
constexpr int kHeaderRowTwips = 397;                     // 7 mm
constexpr double kBodyHeightTwips = 60 * 1440.0 / 25.4; // 60 mm, kept unrounded
constexpr int kBodyRowMinTwips = 1000;                   // as the page was designed

// Width of a column in twips (567, 567, 794, 1417, then 454 and 1077 three times: 7938 in all).
int ColumnWidthTwips(int column);
// Body alignment of a column: left and vertically centred for the statistic object, the quality text
// and the resource quantities; centred both ways for the others. The header is centred throughout.
Qt::Alignment BodyAlignment(int column);

using CellRow = std::array<QString, kColumnCount>;
using CellRows = std::vector<CellRow>;

// The two header rows; a caption that spans both rows or two columns is repeated in each of its cells.
CellRows HeaderCells();

// A block of equal neighbouring cells shown as one.
struct CellSpan {
    int row = 0;
    int column = 0;
    int rowCount = 1;
    int columnCount = 1;
    bool operator==(const CellSpan&) const = default;
};

// The merged blocks of a grid, in row and then column order; single cells are not listed.
// Equal cells merge down a column whose merging is allowed; then, where rows may merge, equal cells
// not already in a column block merge along the row, a lower row only under a block of the row above.
std::vector<CellSpan> MergedCells(const CellRows& cells, const std::array<bool, kColumnCount>& mergeColumns,
                                  bool mergeRows);
// The header merges in both rows and every column; the body only down its first four columns.
std::vector<CellSpan> HeaderSpans();
std::vector<CellSpan> BodySpans(const CellRows& body);

// A body row appended as one text: cells separated by tabs, text after the tenth cell ignored.
CellRow SplitRowText(const QString& text);

// What the table takes from a group's reserves: the leading text (mineral name, combination and
// statistic-object caption, each followed by a tab) and up to six reserve lines, each the cells 4 to 9
// of one body row, every cell followed by a tab; an empty line makes no row.
struct ReserveSums {
    QString leading;
    std::array<QString, kReserveLineCount> lines;
};

// Fills `sums` for one group of quality rows of a registration, from its own reserve lines (those
// without a deduction key): for an average-content group the sums per class code of every own line
// of the mineral and statistic object, otherwise the group's own lines of its ore type and grade one
// by one. Empties `sums` first. A failure, an ore type or grade of an ordinary group that is not a
// number among them, goes to `failed` (the window shows the standard error box) and leaves `sums` as
// far as it got.
using ErrorSink = std::function<void(const std::exception&)>;
void GetReserveSums(const db::Connection& conn, const QString& regNumber, int32_t mineralCode, int16_t statObject,
                    bool average, const QString& oreType, const QString& oreGrade, ReserveSums& sums,
                    const ErrorSink& failed);

// Appends the body rows of a registration's table to `rows`, one block per group of quality rows in
// display order. A group's own failure to read its reserves goes to `failed` and the table goes on;
// any other failure throws, leaving the rows appended so far. Coal grades carry their brand list's
// mark while a reserve editor is open.
void BuildReserveBody(const db::Connection& conn, const QString& regNumber, CellRows& rows,
                      const ErrorSink& failed, bool reserveEditorOpen);

} // namespace reserves
