#pragma once
// The overlap reserves editor's work on the database, without widgets: the registration's deduction
// keys, the grid of one key's rows, list choices, deleting a row, adding and changing a key, and the
// viewer's rows.
#include "db.h"
#include "reserve_table.h"
#include "row_grid.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace reserves {

// "扣矿区编号-扣登记分类编号" of every key of the registration, ordered by the two numbers.
QStringList OverlapKeyList(const db::Connection& conn, const QString& regNumber);
// Fills an emptied grid with the key's rows in 显示序号 order, a grid row per run of equal mineral,
// combination code and name, object, type and grade. Answers the number of runs (25 at most shown).
// Coal grades carry their brand list's mark while a reserve editor is open.
int LoadOverlapGrid(const db::Connection& conn, RowGrid& grid, const QString& regNumber, const QString& area,
                    const QString& cls, bool reserveEditorOpen);
// A list choice stored in the key's rows, in one transaction (a combination also in every grid row
// of the mineral).
void ApplyOverlapListChoice(db::Connection& conn, RowGrid& grid, int row, int listIndex, int32_t code,
                            const QString& name, const QString& regNumber, const QString& area, const QString& cls);
// Deletes the key's rows of a grid row.
void DeleteOverlapRow(db::Connection& conn, const RowGrid& grid, int row, const QString& regNumber, const QString& area,
                      const QString& cls);

// The key the add command makes of the boxes, or the message that refuses it (focus: 1 Text1, 2 Text2).
struct KeyInput {
    QString key;     // "area-class" when accepted
    QString area;    // the area number for the statistics check
    QString cls;     // the full class number
    QString message; // set when refused
    int focus = 0;
};
KeyInput NewOverlapKey(const QString& text1, const QString& text2, const QString& comboText, const QStringList& listed);
// The key "修 改" makes: the typed area and the chosen key's thousands digit before Text2; refused when
// no key is chosen, when it is not 9 digits, "-", 4 digits, or when it is listed already.
KeyInput ChangedOverlapKey(const QString& text1, const QString& text2, const QString& chosenArea,
                           const QString& chosenClass, const QStringList& listed);
// Re-keys the chosen key's rows in one transaction.
void ChangeOverlapKey(db::Connection& conn, const QString& regNumber, const QString& oldArea, const QString& oldClass,
                      const QString& newArea, const QString& newClass);

// The viewer's ten cells per row of the key, in 显示序号 order.
// While a reserve editor is open, coal grades carry their brand list's mark.
CellRows OverlapViewRows(const db::Connection& conn, const QString& regNumber, const QString& area, const QString& cls,
                         bool reserveEditorOpen);

// What the overlap printout prints: the key's rows of a registration on a connection (none when no
// database is open).
struct OverlapJob {
    db::Connection* conn = nullptr;
    QString regNumber;
    QString area;
    QString cls;
    bool reserveEditorOpen = false; // coal grades print with their brand list's mark
};
// The overlap printout (title, key line, header, the key's rows), filled in by the printing
// subsystem; answers whether the printout succeeded. Empty until then.
using OverlapPrinter = std::function<bool(const OverlapJob& job)>;
void SetOverlapPrinter(OverlapPrinter printer);
const OverlapPrinter& GetOverlapPrinter();

} // namespace reserves
