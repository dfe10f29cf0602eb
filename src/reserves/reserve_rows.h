#pragma once
// The reserve-row editor's work on the database, without widgets: loading its grid from the
// registration's 质量 groups, the statements of a list choice, renumbering 显示序号 after rows
// move, deleting a row, and the code lists of its columns 2, 4 and 5.
#include "db.h"
#include "reserve_context.h"
#include "row_grid.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace reserves {

// Fills an emptied grid from the 质量 rows of the registration in 显示序号 order: each run of equal
// mineral, object, type, grade and average flag is one grid row. Answers the number of runs; runs
// past row 25 stay out of the grid and are never touched. Coal grades carry their brand list's mark
// while a reserve editor is open.
int LoadEditGrid(db::Connection& conn, RowGrid& grid, const QString& regNumber, bool reserveEditorOpen);
// Puts grid row r's codes, combination and order base (r × 100) into the context the quality and
// reserve dialogs open with.
void SetRowContext(ReserveContext& context, const RowGrid& grid, int row);

// The combination shown for a mineral: own rows first, then in 显示序号 order; empty code and name
// when the mineral has no 资源储量 row.
struct Combination {
    QString code;
    QString name;
};
Combination GetMineralCombination(const db::Connection& conn, const QString& regNumber, int32_t mineral);
// "有" when the row has own reserve rows, else empty.
QString HasReserveRecords(const db::Connection& conn, const QString& regNumber, int32_t mineral, int16_t statObject,
                          int32_t oreType, int16_t oreGrade);

// Sets 显示序号 of each grid row's own 质量 rows to row x 100 plus their line, in one transaction.
void RenumberQualityRows(db::Connection& conn, const RowGrid& grid);
// After a dialog wrote row r's group: its 质量 rows are the rows of its key now, no other row's.
void RefreshRowQualityIds(const db::Connection& conn, RowGrid& grid, int row, const QString& regNumber);

// Deletes row r's 质量 group (average: every average row of the mineral and object) and its own
// reserve rows, in one transaction; the caller reloads and renumbers.
void DeleteEditRow(db::Connection& conn, const RowGrid& grid, int row, const QString& regNumber);

// Writes a list choice for row r (0 combination, 1 ore type, 2 ore grade) in one transaction; the
// grid's codes are those before the change. A combination belongs to the mineral: every own reserve
// row of it changes, and so does every grid row of it. A type or grade changes the row's 质量 group
// and every own reserve row of its key, whatever their combination.
void ApplyListChoice(db::Connection& conn, RowGrid& grid, int row, int listIndex, int32_t code, const QString& name,
                     const QString& regNumber);

// List items: the combinations of cb01 表号 16 ("表内码. 名称", no blank item); the ore types and
// grades of a mineral after a blank item (coal: grades above 13 first).
QStringList CodeDictionaryItems(const db::Connection& conn, int16_t tableNo, const QString& table);
QStringList OreTypeItems(const db::Connection& conn, int32_t mineral);
QStringList OreGradeItems(const db::Connection& conn, int32_t mineral);

} // namespace reserves
