#pragma once
// Names, captions and units of the codes that registrations store, read from the code tables of the
// connection given; and the item texts of the code lists. Nothing is cached: each call asks again.
// Failures (a missing table or column) throw platform::AppError to the caller.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace db {
class Connection;
} // namespace db

namespace KCUTIL {

// Each lookup gives the empty text when the code is absent.
// cb06.矿产名称 of the mineral.
QString GetMineralName(const db::Connection& conn, int32_t mineralCode);
// cb02.矿石类型名称 of the mineral's ore type.
QString GetOreTypeName(const db::Connection& conn, int32_t mineralCode, int32_t oreType);
// cb03.矿石品级名称 of the mineral's ore grade; while a reserve editor is open, coal (11001) grades
// get "(58牌号)" up to 13 and "(86牌号)" from 14, telling the older brand list from the newer.
QString GetOreGradeName(const db::Connection& conn, int32_t mineralCode, int32_t oreGrade, bool reserveEditorOpen);
// cb01.名称 of the first row with this 代码, whatever its 表号.
QString GetCodeName(const db::Connection& conn, int32_t code);
// The reserves table's statistic-object cell: name and units, the units on lines of their own when
// the object counts both metal and ore.
QString GetCalcObjectCaption(const db::Connection& conn, int32_t mineralCode, int16_t statObject);
// The caption GetCalcObjectCaption makes of a cb06 row's name, units and 计算单位标识 (not 0: true).
QString CalcObjectCaptionOf(const QString& name, const QString& metalUnit, const QString& oreUnit, bool metalAndOre);
// A cb03 grade name as GetOreGradeName gives it while a reserve editor is open or not.
QString WithCoalBrand(const QString& gradeName, int32_t mineralCode, int32_t oreGrade, bool reserveEditorOpen);
// The reserve editors' statistic-object cell: name, then "metal/ore" on a line of its own.
QString GetCalcObjectLabel(const db::Connection& conn, int32_t mineralCode, int16_t statObject);
// Units of the mineral's first statistic object: "metal/ore", or the one that is set.
QString GetMineralUnitText(const db::Connection& conn, int32_t mineralCode);

// True when cb06 holds more than one statistic object for the mineral.
bool HasSeveralCalcObjects(const db::Connection& conn, int32_t mineralCode);
// False only when cb06 has the row and its 计算单位标识 reads as 0 (counted in ore alone).
bool UsesMetalUnit(const db::Connection& conn, int32_t mineralCode, int16_t statObject);

// Item texts of the code lists, each list beginning with the empty item. Table and column names are
// the calling window's constants, never typed text.
// "表内码. 名称" of one cb01-style vocabulary, entry 0 (the vocabulary's own title) left out.
QStringList CodeListItems(const db::Connection& conn, int16_t tableNo, const QString& table);
// "名称" of the same rows.
QStringList CodeNameItems(const db::Connection& conn, int16_t tableNo, const QString& table);
// "code. name" of every row of a table, ordered by the code column.
QStringList CodeAndNameItems(const db::Connection& conn, const QString& codeColumn, const QString& nameColumn, const QString& table);
// One column of every row of a table, ordered by it.
QStringList ColumnItems(const db::Connection& conn, const QString& column, const QString& table);

} // namespace KCUTIL
