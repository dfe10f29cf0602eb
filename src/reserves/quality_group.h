#pragma once
// The ore-quality dialog's data without widgets: which 质量 rows form the group it edits, what its
// 32 boxes show, what a save checks and writes, and the component and unit lists.
#include "db.h"
#include "reserve_context.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace reserves {

constexpr int kQualityBoxCount = 32;
constexpr int kQualityLineCount = 10;
using QualityBoxes = std::array<QString, kQualityBoxCount>;

// Box 0 and 1 describe the ore types and grades of an average record; line k (1 to 10) has its
// name, value and unit in boxes 3k - 1, 3k and 3k + 1.
inline int QualityNameBox(int line) { return 3 * line - 1; }
inline int QualityValueBox(int line) { return 3 * line; }
inline int QualityUnitBox(int line) { return 3 * line + 1; }
bool IsQualityValueBox(int box);
// The 质量 column a box shows (its tooltip).
QString QualityBoxColumn(int box);

// The group: the registration's rows of one mineral and statistic object, and either every
// average-content row or the rows of one ore type and grade (stored as decimal texts).
struct QualityGroupKey {
    QString regNumber;
    int32_t mineral = 0;
    int16_t statObject = 0;
    bool average = false;
    int32_t oreType = 0;
    int16_t oreGrade = 0;
};
// The group of the context's row.
QualityGroupKey ContextQualityGroup(const ReserveContext& context, bool average);

struct QualityLoad {
    QualityBoxes boxes;
    int rowCount = 0; // all stored rows of the group; the boxes show the first ten
};
QualityLoad LoadQualityGroup(const db::Connection& conn, const QualityGroupKey& key);

// The checks before a save, in order: the average-description reminder (the save goes on), an
// incomplete line, a value that does not read as a number (focus to its box), and, when the group
// holds more rows than the dialog shows, the question whether to drop them. The reminder and the
// question go through `ask`; a problem stops the save with its message for the window to show, and
// `focusBox` is the box to focus or -1.
ui::Verdict ValidateQualityBoxes(const QualityBoxes& boxes, bool average, int storedRows, int& focusBox,
                                 const ui::Ask& ask);

// Replaces the group's rows by the filled lines in one transaction; answers the rows written.
// A group left without rows keeps a placeholder row while the row has own reserves.
int SaveQualityGroup(db::Connection& conn, const QualityGroupKey& key, const QualityBoxes& boxes, int16_t orderBase);
// Deletes the group's rows in one transaction, with the same placeholder rule.
void DeleteQualityGroup(db::Connection& conn, const QualityGroupKey& key, int16_t orderBase);

// Own reserve rows (扣矿区编号 Null) of a registration's mineral, object, ore type and grade.
bool HasOwnReserveRows(const db::Connection& conn, const QString& regNumber, int32_t mineral, int16_t statObject,
                       int32_t oreType, int16_t oreGrade);
// Adds the empty 质量 row that keeps a row with reserves but without components in the editors,
// unless the ordinary group already has a row. Runs inside the caller's transaction.
void EnsurePlaceholderQualityRow(db::Connection& conn, const QString& regNumber, int32_t mineral, int16_t statObject,
                                 int32_t oreType, int16_t oreGrade, int16_t orderBase);

// The drop button's lists: an empty first item, then the mineral's components ("symbol（name）") or
// units, in the order of their first row in cb04.
QStringList ComponentListItems(const db::Connection& conn, int32_t mineral);
QStringList UnitListItems(const db::Connection& conn, int32_t mineral);
// What a chosen component item puts into the name box: the text before "（".
QString ComponentNameOfItem(const QString& item);
// Whether box i offers the drop button: row 1's name and unit, a name under a filled name, a unit
// beside a filled name.
bool QualityDropButtonOffered(const QualityBoxes& boxes, int box);

} // namespace reserves
