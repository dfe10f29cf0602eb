/*
 * Builds and runs the SQL that fills empty ore types and grades with default codes and merges the
 * rows that then agree. defaultCodeStatements puts the defaults of each mineral into two temp
 * tables, and tableSteps turns a CleanupTable into the statements for 资源储量 or 质量. Affected rows
 * are moved to a work table, updated there and inserted back in groups, so the order of the steps
 * is fixed. RunBatch carries out the list for one table, and RunCleanup does both tables in one
 * transaction.
 */
#include "ore_cleanup.h"

#include "text_rules.h"
#include "run_transaction.h"

namespace clear_lx_pj {

namespace {

// Describes one table to tableSteps. Rows are deleted and inserted again, so a column left out of
// columns loses its value, and each column except 显示序号 has to be in keys or in sums to survive the
// merge.
struct CleanupTable {
    const char* table;
    const char* work;
    // Column list with declared types, in the table's order.
    std::vector<std::pair<const char*, const char*>> columns;
    // The columns a merged row keeps from its group, in the table's order.
    std::vector<const char*> keys;
    // Totalled over the group. Empty for 质量, where 组分值 is a key, so its rows merge only when their
    // values agree too.
    std::vector<const char*> sums;
    // Finished SQL conditions, used both on the table and on the work table. The outer parentheses
    // of the two empty conditions matter: steps 12 and 13 append an AND, which would otherwise
    // bind to the last OR part alone.
    const char* emptyType;
    const char* emptyGrade;
    // Picks untouched rows that may now equal a filled one. Grade 30 counts only for mineral
    // 11001, the one whose default it is.
    const char* defaultCoded;
    bool textCodes;
};

const CleanupTable& reserveCleanup()
{
    static const CleanupTable table{
        "资源储量",
        "TEMP_QL_ZYCL",
        {{"登记号", "TEXT(13)"}, {"矿产代码", "LONG"}, {"统计对象", "SHORT"}, {"矿石类型", "LONG"},
         {"矿石品级", "LONG"}, {"储量类型", "TEXT(10)"}, {"金属量1", "DOUBLE"}, {"矿石量1", "DOUBLE"},
         {"基础储量类型", "TEXT(10)"}, {"金属量2", "DOUBLE"}, {"矿石量2", "DOUBLE"}, {"资源量类型", "TEXT(10)"},
         {"金属量3", "DOUBLE"}, {"矿石量3", "DOUBLE"}, {"矿产组合码", "SHORT"}, {"矿产组合", "TEXT(50)"},
         {"原登记号", "TEXT(13)"}, {"显示序号", "LONG"}, {"扣矿区编号", "TEXT(9)"}, {"扣登记分类编号", "TEXT(4)"}},
        {"登记号", "矿产代码", "统计对象", "矿石类型", "矿石品级", "储量类型", "基础储量类型", "资源量类型",
         "矿产组合码", "矿产组合", "原登记号", "扣矿区编号", "扣登记分类编号"},
        {"金属量1", "矿石量1", "金属量2", "矿石量2", "金属量3", "矿石量3"},
        R"(("矿石类型" IS NULL OR "矿石类型" = 0))",
        R"(("矿石品级" IS NULL OR "矿石品级" = 0))",
        R"(("矿石类型" IN (70000, 70010) OR "矿石品级" IN (32, 500) OR ("矿石品级" = 30 AND "矿产代码" = 11001)))",
        false,
    };
    return table;
}

// In 质量 the codes are text and only rows that are not average rows (均值标识 false or Null) count.
const CleanupTable& qualityCleanup()
{
    static const CleanupTable table{
        "质量",
        "TEMP_QL_ZL",
        {{"登记号", "TEXT(13)"}, {"矿产代码", "LONG"}, {"统计对象", "SHORT"}, {"矿石类型", "TEXT(255)"},
         {"矿石品级", "TEXT(255)"}, {"组分名", "TEXT(50)"}, {"组分值", "DOUBLE"}, {"组分单位", "TEXT(20)"},
         {"均值标识", "BIT"}, {"显示序号", "LONG"}},
        {"登记号", "矿产代码", "统计对象", "矿石类型", "矿石品级", "组分名", "组分值", "组分单位", "均值标识"},
        {},
        R"((COALESCE("均值标识", 0) = 0 AND ("矿石类型" IS NULL OR "矿石类型" = '0' OR trim("矿石类型") = '')))",
        R"((COALESCE("均值标识", 0) = 0 AND ("矿石品级" IS NULL OR "矿石品级" = '0' OR trim("矿石品级") = '')))",
        R"(("矿石类型" IN ('70000', '70010') OR "矿石品级" IN ('32', '500') OR ("矿石品级" = '30' AND "矿产代码" = 11001)))",
        true,
    };
    return table;
}

// Quotes a name as an SQL identifier; the name itself must hold no double quote, as none is
// doubled here.
QString q(const char* name) { return QStringLiteral("\"%1\"").arg(QString::fromUtf8(name)); }

// wrap is applied to each quoted name: "SUM(%1)" gives SUM("金属量1"), SUM("矿石量1") and so on. An
// empty list gives an empty text, which tableSteps has to allow for.
QString joined(const std::vector<const char*>& names, const QString& wrap = QStringLiteral("%1"))
{
    QStringList out;
    for (const char* n : names)
        out << wrap.arg(q(n));
    return out.join(QStringLiteral(", "));
}

QString columnList(const CleanupTable& s)
{
    std::vector<const char*> names;
    for (const auto& c : s.columns)
        names.push_back(c.first);
    return joined(names);
}

QString columnDecls(const CleanupTable& s)
{
    QStringList out;
    for (const auto& [name, type] : s.columns)
        out << q(name) + u' ' + QString::fromUtf8(type);
    return out.join(QStringLiteral(", "));
}

// Statements 1 to 7: the default ore type of each mineral of cb02 and the default grade of each
// mineral of cb03. The count becomes the default in one CASE, so 70010 (32) cannot be mistaken for
// a count afterwards.
QStringList defaultCodeStatements()
{
    // The temp. prefix keeps the DROP and the updates off a table of the same name in the database
    // itself.
    const QString lx = QStringLiteral(R"(temp."TEMP_QLLX")");
    const QString pj = QStringLiteral(R"(temp."TEMP_QLPJ")");
    // COUNT skips Nulls: a mineral with one type in cb02 gets 70010, one with three or with only a
    // Null gets 70000. Grades work alike with 32 and 500. The update to 30 for mineral 11001 must
    // stay last, since the statement before it would turn 30 into 500.
    return {
        QStringLiteral(R"(DROP TABLE IF EXISTS %1; CREATE TEMP TABLE "TEMP_QLLX" ("DM" LONG, "LX" LONG); )"
                       R"(INSERT INTO %1 ("DM", "LX") SELECT "矿产代码", COUNT("矿石类型") FROM "cb02" GROUP BY "矿产代码")")
            .arg(lx),
        QStringLiteral(R"(UPDATE %1 SET "LX" = CASE WHEN "LX" = 1 THEN 70010 ELSE 70000 END)").arg(lx),
        // Every row statement 2 did not give 70010 has 70000 already; kept as the rule's own statement.
        QStringLiteral(R"(UPDATE %1 SET "LX" = 70000 WHERE "LX" NOT IN (70000, 70010))").arg(lx),
        QStringLiteral(R"(DROP TABLE IF EXISTS %1; CREATE TEMP TABLE "TEMP_QLPJ" ("DM" LONG, "PJ" LONG); )"
                       R"(INSERT INTO %1 ("DM", "PJ") SELECT "矿产代码", COUNT("矿石品级") FROM "cb03" GROUP BY "矿产代码")")
            .arg(pj),
        QStringLiteral(R"(UPDATE %1 SET "PJ" = CASE WHEN "PJ" = 1 THEN 32 ELSE 500 END)").arg(pj),
        QStringLiteral(R"(UPDATE %1 SET "PJ" = 500 WHERE "PJ" NOT IN (32, 500))").arg(pj),
        QStringLiteral(R"(UPDATE %1 SET "PJ" = 30 WHERE "DM" = 11001)").arg(pj),
    };
}

// The kind, not the SQL text, is what makes RunBatch treat a drop differently from the other
// statements.
CleanupStep drop(const QString& table)
{
    return {CleanupStep::Kind::DropWorkTable, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table)};
}

// Each copy is followed by its delete before the next copy, so a row with both type and grade
// empty moves once, in steps 8 and 9, and step 10 no longer finds it. Both updates then run over
// the whole work table and fill both of its fields. A row whose mineral has no default keeps its
// empty code and still goes back in step 16.
std::vector<CleanupStep> tableSteps(const CleanupTable& s)
{
    const QString table = q(s.table);
    const QString work = QStringLiteral("temp.") + q(s.work);
    const QString cols = columnList(s);
    const QString emptyType = QString::fromUtf8(s.emptyType);
    const QString emptyGrade = QString::fromUtf8(s.emptyGrade);
    const QString defaultCoded = QString::fromUtf8(s.defaultCoded);
    // The four-argument arg() fills all places in one pass; %2 puts the same column list on both
    // sides, so values pair by name whatever the table's physical order.
    const QString copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4");
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2");
    // The default as the column holds it: a number, or its decimal digits as text.
    const QString lxValue = s.textCodes ? QStringLiteral(R"(CAST(d."LX" AS TEXT))") : QStringLiteral(R"(d."LX")");
    const QString pjValue = s.textCodes ? QStringLiteral(R"(CAST(d."PJ" AS TEXT))") : QStringLiteral(R"(d."PJ")");

    QString merged = joined(s.keys) + QStringLiteral(", ") + joined(s.sums);
    QString aggregates = joined(s.keys) + QStringLiteral(", ") + joined(s.sums, QStringLiteral("SUM(%1)"));
    // With no sums, the separator added above would meet the next one and leave two commas in a
    // row, which is a syntax error.
    if (s.sums.empty()) {
        merged = joined(s.keys);
        aggregates = joined(s.keys);
    }
    // Not a key, so rows that differ only in 显示序号 still merge; of 3 and 8 the merged row keeps 8.
    merged += QStringLiteral(", \"显示序号\"");
    aggregates += QStringLiteral(", MAX(\"显示序号\")");

    // Take two reserve rows alike in the other keys, one with a Null type and 金属量1 of 5, the other
    // with 70010 and 7. If the mineral's default is 70010, step 12 gives it to the first, step 14
    // brings in the second, and step 16 writes one row with 12.
    const QStringList statements{
        // 8, 9: rows with an empty type.
        QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TEMP TABLE %2 (%3); ")
                .arg(work, q(s.work), columnDecls(s)) +
            copy.arg(work, cols, table, emptyType),
        remove.arg(table, emptyType),
        // 10, 11: rows with an empty grade.
        copy.arg(work, cols, table, emptyGrade),
        remove.arg(table, emptyGrade),
        // 12, 13: the mineral's defaults, where it has one.
        QStringLiteral(R"(UPDATE %1 SET "矿石类型" = (SELECT %2 FROM temp."TEMP_QLLX" d WHERE d."DM" = %4."矿产代码") )"
                       R"(WHERE %3 AND "矿产代码" IN (SELECT "DM" FROM temp."TEMP_QLLX"))")
            .arg(work, lxValue, emptyType, q(s.work)),
        QStringLiteral(R"(UPDATE %1 SET "矿石品级" = (SELECT %2 FROM temp."TEMP_QLPJ" d WHERE d."DM" = %4."矿产代码") )"
                       R"(WHERE %3 AND "矿产代码" IN (SELECT "DM" FROM temp."TEMP_QLPJ"))")
            .arg(work, pjValue, emptyGrade, q(s.work)),
        // 14, 15: rows already carrying a default code join them.
        copy.arg(work, cols, table, defaultCoded),
        remove.arg(table, defaultCoded),
        // 16: back, one row per group (GROUP BY puts Nulls together; SUM of Nulls only is Null).
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 GROUP BY %5")
            .arg(table, merged, aggregates, work, joined(s.keys)),
    };
    std::vector<CleanupStep> steps;
    for (const QString& sql : statements)
        steps.push_back({CleanupStep::Kind::Statements, sql});
    // 17 to 19.
    steps.push_back(drop(work));
    // The defaults go with each batch, so the next batch has to build them again from cb02 and
    // cb03.
    steps.push_back(drop(QStringLiteral(R"(temp."TEMP_QLLX")")));
    steps.push_back(drop(QStringLiteral(R"(temp."TEMP_QLPJ")")));
    return steps;
}

} // namespace

// A selector with the value 1 picks 资源储量, any other 质量. Both lists start with the seven default
// statements, so a batch does not depend on the one before it.
std::vector<CleanupStep> BuildCleanupSteps(const QString& selector)
{
    std::vector<CleanupStep> all;
    for (const QString& sql : defaultCodeStatements())
        all.push_back({CleanupStep::Kind::Statements, sql});
    for (CleanupStep& step : tableSteps(textrules::Val(selector) == 1 ? reserveCleanup() : qualityCleanup()))
        all.push_back(std::move(step));
    return all;
}

// The same SQL in the same order, but without the kinds, so drops can no longer be told apart
// except by their text.
QStringList BuildCleanupStatements(const QString& selector)
{
    QStringList out;
    for (const CleanupStep& step : BuildCleanupSteps(selector))
        out << step.sql;
    return out;
}

// Opens no transaction: an exception ends the batch before its remaining steps and drops, and
// undoing the work is up to the caller's transaction. step may be empty; otherwise it is called
// after each of the 19 steps, once that step has succeeded.
void RunBatch(db::Connection& conn, const QString& selector, const std::function<void()>& step)
{
    for (const CleanupStep& s : BuildCleanupSteps(selector)) {
        if (s.kind == CleanupStep::Kind::DropWorkTable)
            db::BesideThePulse([&] { conn.executeScript(s.sql); }, &conn, "drop");
        else
            conn.executeScript(s.sql);
        if (step)
            step();
    }
}

// The whole clean-up without the dialog; step is called 38 times, and the commit is reached only
// after both batches.
void RunCleanup(db::Connection& conn, const std::function<void()>& step)
{
    db::RunTransaction tx(conn);
    RunBatch(conn, QStringLiteral("1"), step);
    RunBatch(conn, QStringLiteral("2"), step);
    tx.commit();
}

} // namespace clear_lx_pj
