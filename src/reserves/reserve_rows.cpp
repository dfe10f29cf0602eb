/*
 * Fills the edit grid from a registration's 质量 rows, one grid row for each run of rows with the
 * same codes, and carries edits of a grid row back to 质量 and 资源储量. LoadEditGrid leaves codes and
 * rowids in the RowGrid, and later calls find their database rows through them: groupWhere builds
 * its key from the codes, RenumberQualityRows goes by the rowids. The codes in the grid must
 * therefore still be the stored ones when a row is changed or deleted. SetRowContext passes a
 * row's key on to the reserve dialog, and the last functions build the choice lists.
 */
#include "reserve_rows.h"

#include "code_lookups.h"
#include "db.h"
#include "db_read.h"
#include "field_helpers.h"
#include "quality_group.h"
#include "text_rules.h"

#include <map>

namespace reserves {

namespace {

// In a grid without a quality mark column no row counts as an average, and groupWhere then uses
// the full key with type and grade.
bool isAverage(const RowGrid& grid, int row)
{
    return grid.markColumnQuality() > 0 && grid.text(row, grid.markColumnQuality()) == QString::fromUtf8(kAverageMark);
}

// Row r's 质量 group by its codes.
QString groupWhere(const RowGrid& grid, int row, const QString& regNumber, db::Params& params)
{
    params = {regNumber, grid.code(row, 1), grid.code(row, 3)};
    if (isAverage(grid, row))
        return QStringLiteral("\"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND \"均值标识\"<>0");
    // Type and grade are bound as text for 质量, whereas the statements on 资源储量 bind the same codes
    // as numbers.
    params.push_back(QString::number(grid.code(row, 4)));
    params.push_back(QString::number(grid.code(row, 5)));
    return QStringLiteral("\"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND \"矿石类型\"=? AND \"矿石品级\"=? "
                          "AND \"均值标识\"=0");
}

} // namespace

// Answers the number of runs, which can exceed kGridRows; a larger result tells the caller that
// some groups are not shown. Rowids are appended, so the grid must come in without old ones.
int LoadEditGrid(db::Connection& conn, RowGrid& grid, const QString& regNumber, bool reserveEditorOpen)
{
    // The grid's look-ups read one state of the file and take its lock once.
    const db::ReadTransaction reading(conn);
    db::Statement st = conn.prepare(QStringLiteral(
        "SELECT \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\", \"均值标识\", \"组分名\", rowid FROM \"质量\" "
        "WHERE \"登记号\"=? ORDER BY \"显示序号\", rowid"));
    st.bind({regNumber});
    QString prevMineral, prevType, prevGrade;
    int64_t prevStat = 0;
    bool prevAverage = false;
    bool first = true;
    int runs = 0;
    std::map<int32_t, Combination> combinations;
    while (st.next()) {
        const db::Value mineralV = st.value(0), statV = st.value(1), averageV = st.value(4);
        const QString mineral = mineralV.toText(), type = st.value(2).toText(), grade = st.value(3).toText();
        const int64_t stat = statV.toInt64();
        // A Null average flag takes over the flag of the row before, so it does not start a new
        // run by itself. On the first row it counts as false.
        const bool average = averageV.isNull() ? prevAverage : averageV.toBool();
        // Only the row directly before is compared: groups in the order A, A, B, A give three grid
        // rows, the second A apart from the first.
        const bool starts = first || mineral != prevMineral || type != prevType || grade != prevGrade ||
                            stat != prevStat || average != prevAverage;
        first = false;
        prevMineral = mineral, prevType = type, prevGrade = grade, prevStat = stat, prevAverage = average;
        if (starts) {
            ++runs;
            // Runs past the grid are still counted, but their cells and rowids are skipped. The
            // previous values are already updated above, so the counting stays right.
            if (runs > kGridRows)
                continue;
            const int r = runs;
            const int32_t m = static_cast<int32_t>(textrules::Val(mineral));
            const int16_t s = static_cast<int16_t>(stat);
            grid.setText(r, 1, KCUTIL::GetMineralName(conn, m));
            grid.setText(r, 3, KCUTIL::GetCalcObjectLabel(conn, m, s));
            grid.setCode(r, 1, m);
            grid.setCode(r, 3, s);
            // The combination belongs to the mineral: read once for all its rows.
            auto known = combinations.find(m);
            if (known == combinations.end())
                known = combinations.emplace(m, GetMineralCombination(conn, regNumber, m)).first;
            const Combination& comb = known->second;
            grid.setText(r, 2, comb.name);
            grid.setCode(r, 2, static_cast<int32_t>(textrules::Val(comb.code)));
            // An average row has no type, grade or reserve mark of its own; its codes in columns 4
            // and 5 are left as they were.
            if (average) {
                grid.setText(r, 6, QString::fromUtf8(kAverageMark));
            } else {
                const int32_t t = static_cast<int32_t>(textrules::Val(type));
                const int32_t g = static_cast<int32_t>(textrules::Val(grade));
                grid.setText(r, 4, KCUTIL::GetOreTypeName(conn, m, t));
                grid.setText(r, 5, KCUTIL::GetOreGradeName(conn, m, g, reserveEditorOpen));
                grid.setCode(r, 4, t);
                grid.setCode(r, 5, g);
                // Only the first 质量 row of the run decides this mark; a component name on a later
                // row does not change it.
                grid.setText(r, 6, st.value(5).toText().isEmpty() ? QString() : QString::fromUtf8(kHaveMark));
                grid.setText(r, 7, HasReserveRecords(conn, regNumber, m, s, t, static_cast<int16_t>(g)));
            }
        }
        // Every row of the run is recorded, not just the first, so that a renumbering moves the
        // whole group.
        if (runs <= kGridRows)
            grid.qualityRowids[runs].push_back(st.value(6).toInt64());
    }
    return runs;
}

void SetRowContext(ReserveContext& context, const RowGrid& grid, int r)
{
    context.EditRowMineralCode = grid.code(r, 1);
    context.EditRowStatObject = static_cast<int16_t>(grid.code(r, 3));
    context.EditRowOreType = grid.code(r, 4);
    context.EditRowOreGrade = static_cast<int16_t>(grid.code(r, 5));
    context.EditRowCombinationCode = static_cast<int16_t>(grid.code(r, 2));
    context.EditRowCombination = grid.text(r, 2);
    context.EditRowOrderBase = static_cast<int16_t>(r * 100);
}

// IS NOT NULL sorts as 0 for own rows and 1 for deduction rows, so a deduction row supplies the
// combination only when the mineral has no own row. Without rows both parts are empty.
Combination GetMineralCombination(const db::Connection& conn, const QString& regNumber, int32_t mineral)
{
    const auto rs =
        conn.query(QStringLiteral("SELECT \"矿产组合码\", \"矿产组合\" FROM \"资源储量\" WHERE \"登记号\"=? AND "
                                  "\"矿产代码\"=? ORDER BY (\"扣矿区编号\" IS NOT NULL), \"显示序号\", rowid LIMIT 1"),
                   {regNumber, mineral});
    if (rs.empty())
        return {};
    return {rs.row(0)[0].toText(), rs.row(0)[1].toText()};
}

QString HasReserveRecords(const db::Connection& conn, const QString& regNumber, int32_t mineral, int16_t statObject,
                          int32_t oreType, int16_t oreGrade)
{
    return HasOwnReserveRows(conn, regNumber, mineral, statObject, oreType, oreGrade) ? QString::fromUtf8(kHaveMark)
                                                                                      : QString();
}

// Gives the 质量 rows the order of the grid while keeping their place within the group. A row
// numbered 203 whose group now stands in grid row 5 becomes 5 * 100 + 3 = 503. Running it again
// changes nothing.
void RenumberQualityRows(db::Connection& conn, const RowGrid& grid)
{
    db::Transaction tx(conn);
    db::Statement st =
        conn.prepare(QStringLiteral("UPDATE \"质量\" SET \"显示序号\" = ? * 100 + (\"显示序号\" % 100) WHERE rowid=?"));
    for (int r = 1; r <= kGridRows; ++r) {
        if (!grid.hasMineral(r))
            continue;
        for (int64_t id : grid.qualityRowids[r])
            st.run({r, static_cast<int64_t>(id)});
    }
    tx.commit();
}

// Reads the group again by the row's codes, for use after rows were added or the codes changed.
void RefreshRowQualityIds(const db::Connection& conn, RowGrid& grid, int row, const QString& regNumber)
{
    db::Params params;
    const QString where = groupWhere(grid, row, regNumber, params);
    const auto rs = conn.query(QStringLiteral("SELECT rowid FROM \"质量\" WHERE ") + where, params);
    QList<int64_t> ids;
    for (size_t i = 0; i < rs.rowCount(); ++i)
        ids << rs.row(i)[0].toInt64();
    // An id must belong to one grid row only. If it stayed in a second row as well,
    // RenumberQualityRows would update it twice and the lower grid row would decide its number.
    for (int r = 1; r <= kGridRows; ++r)
        for (int64_t id : ids)
            grid.qualityRowids[r].removeAll(id);
    grid.qualityRowids[row] = ids;
}

// Removes the row's 质量 group and its own reserves in one transaction; reserves under a deduction
// key stay.
void DeleteEditRow(db::Connection& conn, const RowGrid& grid, int row, const QString& regNumber)
{
    db::Params params;
    const QString where = groupWhere(grid, row, regNumber, params);
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM \"质量\" WHERE ") + where, params);
    const bool average = isAverage(grid, row);
    // An average row has no type or grade, so its reserves are looked for under 0 and 0.
    conn.execute(QStringLiteral("DELETE FROM \"资源储量\" WHERE \"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND "
                                "\"矿石类型\"=? AND \"矿石品级\"=? AND \"扣矿区编号\" IS NULL"),
                 {regNumber, grid.code(row, 1), grid.code(row, 3), average ? 0 : grid.code(row, 4),
                  average ? 0 : grid.code(row, 5)});
    tx.commit();
}

// List 0 sets the combination, list 1 the ore type, and any other index the grade.
void ApplyListChoice(db::Connection& conn, RowGrid& grid, int row, int listIndex, int32_t code, const QString& name,
                     const QString& regNumber)
{
    if (listIndex == 0) {
        // Code 0 leaves the combination alone; for type and grade it is written like any other
        // code.
        if (code == 0)
            return;
        db::Transaction tx(conn);
        // A combination belongs to the mineral, so this reaches its own reserve rows of every
        // object, type and grade, and setCombination below does the same in the grid. The grid
        // follows after the commit, so a failed write leaves it as it was.
        conn.updateRows(QStringLiteral("资源储量"),
                        {{QStringLiteral("矿产组合码"), code}, {QStringLiteral("矿产组合"), name}},
                        QStringLiteral("\"登记号\"=? AND \"矿产代码\"=? AND \"扣矿区编号\" IS NULL"),
                        {regNumber, grid.code(row, 1)});
        tx.commit();
        grid.setCombination(grid.code(row, 1), code, name);
        return;
    }
    const QString column = listIndex == 1 ? QStringLiteral("矿石类型") : QStringLiteral("矿石品级");
    db::Params params;
    // Both updates look for the old codes, which they replace. The grid must not hold the new code
    // yet, or neither would find its rows; this function leaves columns 4 and 5 to the caller.
    const QString where = groupWhere(grid, row, regNumber, params);
    db::Transaction tx(conn);
    conn.updateRows(QStringLiteral("质量"), {{column, QString::number(code)}}, where, params);
    // Every own reserve row of the key follows, whatever its combination, so none is left behind.
    conn.updateRows(QStringLiteral("资源储量"), {{column, code}},
                    QStringLiteral("\"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND \"矿石类型\"=? AND "
                                   "\"矿石品级\"=? AND \"扣矿区编号\" IS NULL"),
                    {regNumber, grid.code(row, 1), grid.code(row, 3), grid.code(row, 4), grid.code(row, 5)});
    tx.commit();
}

QStringList CodeDictionaryItems(const db::Connection& conn, int16_t tableNo, const QString& table)
{
    QStringList items;
    // The empty first item lets the clerk choose nothing; table 16 offers no such choice.
    if (tableNo != 16)
        items << QString();
    // A table name cannot be bound as a parameter, so it is quoted into the text. Entries with
    // code 0 are left out.
    const auto rs = conn.query(QStringLiteral("SELECT \"表内码\", \"名称\" FROM ") + db::QuoteIdentifier(table) +
                                   QStringLiteral(" WHERE \"表号\"=? AND \"表内码\"<>0 ORDER BY \"表内码\""),
                               {static_cast<int>(tableNo)});
    for (size_t i = 0; i < rs.rowCount(); ++i)
        items << rs.row(i)[0].toText() + QStringLiteral(". ") + rs.row(i)[1].toText();
    return items;
}

// Each item starts with its code and a dot, after an empty first item. Sorting by rowid keeps the
// order of the code table.
QStringList OreTypeItems(const db::Connection& conn, int32_t mineral)
{
    QStringList items{QString()};
    const auto rs =
        conn.query(QStringLiteral("SELECT \"矿石类型\", \"矿石类型名称\" FROM \"cb02\" WHERE \"矿产代码\"=? "
                                  "ORDER BY rowid"),
                   {mineral});
    for (size_t i = 0; i < rs.rowCount(); ++i)
        items << textrules::GeneralNumber(rs.row(i)[0].toDouble()) + QStringLiteral(". ") + rs.row(i)[1].toText();
    return items;
}

QStringList OreGradeItems(const db::Connection& conn, int32_t mineral)
{
    QStringList items{QString()};
    const QString sql = QStringLiteral("SELECT \"矿石品级\", \"矿石品级名称\" FROM \"cb03\" WHERE \"矿产代码\"=? ");
    const auto add = [&](const db::Recordset& rs) {
        for (size_t i = 0; i < rs.rowCount(); ++i)
            items << textrules::GeneralNumber(rs.row(i)[0].toDouble()) + QStringLiteral(". ") + rs.row(i)[1].toText();
    };
    if (mineral == 11001) { // coal: the newer brands above 13 first
        // For whole-number grades the two queries cover everything without overlap: 12, 13, 14, 15
        // are listed as 14, 15, 12, 13.
        add(conn.query(sql + QStringLiteral("AND \"矿石品级\">13 ORDER BY \"矿石品级\""), {mineral}));
        add(conn.query(sql + QStringLiteral("AND \"矿石品级\"<14 ORDER BY \"矿石品级\""), {mineral}));
    } else {
        add(conn.query(sql + QStringLiteral("ORDER BY rowid"), {mineral}));
    }
    return items;
}

} // namespace reserves
