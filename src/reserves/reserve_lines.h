#pragma once
// The reserve-input dialog's data without widgets: the row set it edits (own reserves or one
// deduction key), its 63 boxes, the class-code lists and pairing, the checks and the writes.
#include "db.h"
#include "reserve_context.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace reserves {

constexpr int kReserveBoxCount = 63;
constexpr int kReserveLineCountDialog = 7;
using ReserveBoxes = std::array<QString, kReserveBoxCount>;

// Line L (1 to 7) starts at box 9 (L - 1): code, metal, ore of reserves, basic reserves, resources.
inline int ReserveLineBase(int line) { return 9 * (line - 1); }
inline bool IsReserveCodeBox(int box) { return box % 3 == 0; }
// The 资源储量 column a box shows (its tooltip).
QString ReserveBoxColumn(int box);
// 0 reserves, 1 basic reserves, 2 resources.
inline int ReserveCodeListOfBox(int box) { return (box % 9) / 3; }

// The row set: the registration's rows of one mineral, object, ore type and grade; own rows
// (扣矿区编号 Null) or those of one deduction key.
struct ReserveRowSet {
    QString regNumber;
    int32_t mineral = 0;
    int16_t statObject = 0;
    int32_t oreType = 0;
    int16_t oreGrade = 0;
    bool overlap = false;
    QString deductArea;
    QString deductClass;
};
// The set of the context's row: own rows, or in overlap mode those of its deduction key.
ReserveRowSet ContextReserveRowSet(const ReserveContext& context);

struct ReserveLoad {
    ReserveBoxes boxes;
    int rowCount = 0; // all stored rows of the set; the boxes show the first seven
};
ReserveLoad LoadReserveLines(const db::Connection& conn, const ReserveRowSet& set);

// Which quantity boxes the mineral's units allow: metal and ore present in cb06.
struct QuantityUnits {
    bool metal = false;
    bool ore = false;
};
QuantityUnits ReadQuantityUnits(const db::Connection& conn, int32_t mineral, int16_t statObject);
bool QuantityBoxEnabled(const QuantityUnits& units, int box);

// The three class-code lists without the codes their column already holds.
std::array<QStringList, 3> TypeCodeLists(const ReserveBoxes& boxes);
// Puts a chosen code into a code box and pairs 111/111b, 121/121b, 122/122b into the partner
// column; answers the boxes that got a code.
QList<int> ChooseReserveCode(ReserveBoxes& boxes, int box, const QString& code);
// The pair check's warning (reserves larger than their basic reserves), empty when it passes.
QString PairCheckMessage(const ReserveBoxes& boxes);

// The checks before a save: the pair check, a line with quantities but no code, a quantity that does
// not read as a number, nothing entered (no message), and, when the set holds more rows than the
// dialog shows, the question whether to drop them, asked through `ask`. A problem stops the save with
// its message for the window to show; `focusBox` is the box to focus or -1.
ui::Verdict ValidateReserveBoxes(const ReserveBoxes& boxes, int storedRows, int& focusBox, const ui::Ask& ask);

// Replaces the set's rows by the lines that have a code, in one transaction; in own mode a row with
// reserves keeps a 质量 row. Answers the rows written.
int SaveReserveLines(db::Connection& conn, const ReserveRowSet& set, const ReserveBoxes& boxes, int16_t orderBase,
                     int16_t combinationCode, const QString& combination);
// Deletes the set's rows (the rows a save replaces) in one transaction.
void DeleteReserveLines(db::Connection& conn, const ReserveRowSet& set);

} // namespace reserves
