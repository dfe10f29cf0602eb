/*
 * Turns mineral, ore and vocabulary codes into the names, unit texts and list items that the
 * windows show. The lookups run a parameterised query on the caller's connection and read the
 * first row, with rowid ordering so that duplicates give the same answer each time. The list
 * builders walk a whole result instead and put an empty item first. Captions and labels are
 * assembled from one cb06 row, read once into CalcObjectTexts. Nothing is cached, so each call
 * sees the tables as they are.
 */
#include "code_lookups.h"

#include <optional>

#include "db.h"
#include "errors.h"
#include "field_helpers.h"
#include "text_rules.h"

namespace KCUTIL {

namespace {

const QString kLineFeed = QStringLiteral("\n");

db::Recordset ask(const db::Connection& conn, const QString& sql, const db::Params& params = {})
{
    return conn.query(sql, params);
}

db::Value number(int64_t n) { return db::Value(n); }

// Blanks only: the line feeds of a caption stay.
QString trimBlanks(const QString& text)
{
    // QString::trimmed would also remove line feeds. Here "  t", made from an empty name and the
    // unit t, becomes "t", while line breaks at either end survive.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

// The statistic-object row of a mineral; the table's own order decides between duplicates.
db::Recordset calcObjectRow(const db::Connection& conn, int32_t mineralCode, int16_t statObject)
{
    return ask(conn, QStringLiteral("SELECT \"计算对象名称\",\"金属量单位\",\"矿石量单位\",\"计算单位标识\" FROM \"cb06\" "
                              "WHERE \"矿产代码\"=? AND \"统计对象\"=? ORDER BY rowid"),
               {number(mineralCode), number(statObject)});
}

db::Recordset mineralRows(const db::Connection& conn, int32_t mineralCode)
{
    // No statistic object is given, so a mineral with several objects yields several rows.
    // GetMineralUnitText reads the first of them and HasSeveralCalcObjects counts them.
    return ask(conn, QStringLiteral("SELECT \"矿产代码\",\"统计对象\",\"金属量单位\",\"矿石量单位\",\"计算对象名称\" FROM \"cb06\" "
                              "WHERE \"矿产代码\"=? ORDER BY rowid"),
               {number(mineralCode)});
}

// An unknown code gives an empty text rather than an error, so callers cannot tell a missing row
// from an empty name.
QString firstText(const db::Recordset& rs, const QString& column) { return rs.empty() ? QString() : FieldText(rs, column); }

db::Recordset vocabularyRows(const db::Connection& conn, int16_t tableNo, const QString& table)
{
    // A table name cannot be a bound parameter, so it is quoted into the statement. Rows whose 表内码
    // is 0 or null fail the condition and stay out of the lists.
    return ask(conn, QStringLiteral("SELECT * FROM ") + db::QuoteIdentifier(table) +
                   QStringLiteral(" WHERE \"表号\"=? AND \"表内码\"<>0 ORDER BY \"表内码\", rowid"),
               {number(tableNo)});
}

} // namespace

QString GetMineralName(const db::Connection& conn, int32_t mineralCode)
{
    return firstText(ask(conn, QStringLiteral("SELECT \"矿产名称\" FROM \"cb06\" WHERE \"矿产代码\"=? ORDER BY rowid"),
                         {number(mineralCode)}),
                     QStringLiteral("矿产名称"));
}

QString GetOreTypeName(const db::Connection& conn, int32_t mineralCode, int32_t oreType)
{
    return firstText(ask(conn, QStringLiteral("SELECT \"矿石类型\",\"矿石类型名称\" FROM \"cb02\" "
                                        "WHERE \"矿产代码\"=? AND \"矿石类型\"=? ORDER BY rowid"),
                         {number(mineralCode), number(oreType)}),
                     QStringLiteral("矿石类型名称"));
}

QString GetOreGradeName(const db::Connection& conn, int32_t mineralCode, int32_t oreGrade, bool reserveEditorOpen)
{
    const db::Recordset rs = ask(conn, QStringLiteral("SELECT \"矿石品级\",\"矿石品级名称\" FROM \"cb03\" "
                                                "WHERE \"矿产代码\"=? AND \"矿石品级\"=? ORDER BY rowid"),
                                 {number(mineralCode), number(oreGrade)});
    // Returning early keeps the brand suffix off a grade that does not exist; without this an
    // unknown coal grade would show as a bare "(58牌号)" or "(86牌号)".
    if (rs.empty())
        return {};
    return WithCoalBrand(FieldText(rs, QStringLiteral("矿石品级名称")), mineralCode, oreGrade, reserveEditorOpen);
}

// Works on a name the caller already has, without a query. Other minerals, and coal when
// reserveEditorOpen is false, get the name back unchanged.
QString WithCoalBrand(const QString& gradeName, int32_t mineralCode, int32_t oreGrade, bool reserveEditorOpen)
{
    // Coal keeps two brand lists side by side: grades 1 to 13 the older, 14 on the newer.
    if (reserveEditorOpen && mineralCode == 11001)
        return gradeName + (oreGrade <= 13 ? QStringLiteral("(58牌号)") : QStringLiteral("(86牌号)"));
    return gradeName;
}

QString GetCodeName(const db::Connection& conn, int32_t code)
{
    // Looks the entry up by 代码 alone, not by the pair of 表号 and 表内码 that the vocabulary lists are
    // built from.
    return firstText(ask(conn, QStringLiteral("SELECT \"名称\" FROM \"cb01\" WHERE \"代码\"=? ORDER BY rowid"), {number(code)}),
                     QStringLiteral("名称"));
}

namespace {
// The texts of a statistic object's cb06 row that its caption and label are made of.
struct CalcObjectTexts {
    // metal and ore are the unit texts, and either may be empty. metalUnit is the row's 计算单位标识
    // flag and says nothing about whether metal has a text.
    QString name, metal, ore;
    bool metalUnit = false;
};

std::optional<CalcObjectTexts> calcObjectTexts(const db::Connection& conn, int32_t mineralCode, int16_t statObject)
{
    const db::Recordset rs = calcObjectRow(conn, mineralCode, statObject);
    // Having no value marks a missing row, as opposed to a row whose texts are all empty.
    if (rs.empty())
        return std::nullopt;
    return CalcObjectTexts{FieldText(rs, QStringLiteral("计算对象名称")), FieldText(rs, QStringLiteral("金属量单位")),
                           FieldText(rs, QStringLiteral("矿石量单位")),
                           textrules::Val(FieldText(rs, QStringLiteral("计算单位标识"))) != 0};
}
} // namespace

QString GetCalcObjectCaption(const db::Connection& conn, int32_t mineralCode, int16_t statObject)
{
    const auto o = calcObjectTexts(conn, mineralCode, statObject);
    if (!o)
        return {};
    return CalcObjectCaptionOf(o->name, o->metal, o->ore, o->metalUnit);
}

// For the name X with units 吨 and 千吨, metalAndOre false gives "X  千吨" and ignores the metal unit.
// With it true, X, 吨, a rule and 千吨 stand on four lines. With it true and one unit empty, the
// other follows the name on a single line.
QString CalcObjectCaptionOf(const QString& name, const QString& metalUnit, const QString& oreUnit, bool metalAndOre)
{
    QString caption;
    if (!metalAndOre) {
        caption = name + QStringLiteral("  ") + oreUnit;
    } else if (!metalUnit.isEmpty() && !oreUnit.isEmpty()) {
        const QString units = metalUnit + kLineFeed + QStringLiteral("──") + kLineFeed + oreUnit;
        // An empty name must not add its line feed, because trimBlanks would leave that blank
        // first line in place.
        caption = name.isEmpty() ? units : name + kLineFeed + units;
    } else {
        caption = name + QStringLiteral("  ") + (metalUnit.isEmpty() ? oreUnit : metalUnit);
    }
    // When the name or the unit is empty, the two separating blanks are left at one end and are
    // removed here.
    return trimBlanks(caption);
}

QString GetCalcObjectLabel(const db::Connection& conn, int32_t mineralCode, int16_t statObject)
{
    const auto o = calcObjectTexts(conn, mineralCode, statObject);
    if (!o)
        return {};
    // Unlike the caption, the label does not look at the flag: both units are shown whenever both
    // have a text. X with 吨 and 千吨 gives X on one line and "吨/千吨" on the next.
    if (!o->metal.isEmpty() && !o->ore.isEmpty())
        return trimBlanks(o->name + kLineFeed + o->metal + u'/' + o->ore);
    return trimBlanks(o->name + QStringLiteral("  ") + (o->metal.isEmpty() ? o->ore : o->metal));
}

QString GetMineralUnitText(const db::Connection& conn, int32_t mineralCode)
{
    const db::Recordset rs = mineralRows(conn, mineralCode);
    if (rs.empty())
        return {};
    // Units come from the mineral's first row by rowid, even when its other statistic objects use
    // different ones.
    const QString metal = FieldText(rs, QStringLiteral("金属量单位"));
    const QString ore = FieldText(rs, QStringLiteral("矿石量单位"));
    if (!metal.isEmpty() && !ore.isEmpty())
        return metal + u'/' + ore;
    return metal.isEmpty() ? ore : metal;
}

bool HasSeveralCalcObjects(const db::Connection& conn, int32_t mineralCode) { return GetRecordCount(mineralRows(conn, mineralCode)) > 1; }

bool UsesMetalUnit(const db::Connection& conn, int32_t mineralCode, int16_t statObject)
{
    const db::Recordset rs = calcObjectRow(conn, mineralCode, statObject);
    // A missing row counts as using the metal unit, whereas an existing row with a flag of 0
    // answers false. Callers that need to know whether the row exists must ask separately.
    if (rs.empty())
        return true;
    return textrules::Val(FieldText(rs, QStringLiteral("计算单位标识"))) != 0;
}

QStringList CodeListItems(const db::Connection& conn, int16_t tableNo, const QString& table)
{
    db::Recordset rs = vocabularyRows(conn, tableNo, table);
    // The empty first item stands for no choice, so list positions are shifted by one and are not
    // codes. The others read like "3. name", the form that reserves::ParseListItem splits at its
    // first dot.
    QStringList items{QString()};
    for (; !rs.eof(); rs.moveNext())
        items << FieldText(rs, QStringLiteral("表内码")) + QStringLiteral(". ") + FieldText(rs, QStringLiteral("名称"));
    return items;
}

QStringList CodeNameItems(const db::Connection& conn, int16_t tableNo, const QString& table)
{
    // Uses the same query as CodeListItems, so for the same table and number both lists hold the
    // same entry at the same position. A change to the filter or the order has to stay in
    // vocabularyRows to keep that true.
    db::Recordset rs = vocabularyRows(conn, tableNo, table);
    QStringList items{QString()};
    for (; !rs.eof(); rs.moveNext())
        items << FieldText(rs, QStringLiteral("名称"));
    return items;
}

QStringList CodeAndNameItems(const db::Connection& conn, const QString& codeColumn, const QString& nameColumn, const QString& table)
{
    // There is no filter here, so a row with code 0 is listed too. Sorting by rowid after the code
    // fixes the order of rows that share a code.
    db::Recordset rs = ask(conn, QStringLiteral("SELECT * FROM ") + db::QuoteIdentifier(table) + QStringLiteral(" ORDER BY ") +
                           db::QuoteIdentifier(codeColumn) + QStringLiteral(", rowid"));
    QStringList items{QString()};
    for (; !rs.eof(); rs.moveNext())
        items << FieldText(rs, codeColumn) + QStringLiteral(". ") + FieldText(rs, nameColumn);
    return items;
}

QStringList ColumnItems(const db::Connection& conn, const QString& column, const QString& table)
{
    // Values are not made distinct: a value stored in three rows appears three times, next to each
    // other because of the sorting.
    db::Recordset rs = ask(conn, QStringLiteral("SELECT * FROM ") + db::QuoteIdentifier(table) + QStringLiteral(" ORDER BY ") +
                           db::QuoteIdentifier(column) + QStringLiteral(", rowid"));
    QStringList items{QString()};
    for (; !rs.eof(); rs.moveNext())
        items << FieldText(rs, column);
    return items;
}

} // namespace KCUTIL
