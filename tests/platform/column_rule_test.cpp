#include "column_rule.h"
#include "db.h"
#include "db_copy.h"
#include "db_row_check.h"
#include "errors.h"

#include <gtest/gtest.h>

namespace {

using columnrule::Breach;

// One value against one column, as a file past the program's rules may hold it.
struct Case {
    const char* declared;
    db::Value value;
    Breach breach; // what the rule says of the value stored in a column of that type
};

const Case kCases[] = {
    {"LONG", db::Value("xyz"), Breach::NotANumber},
    {"DOUBLE", db::Value(QStringLiteral("很多")), Breach::NotANumber},
    {"SHORT", db::Value(int64_t{99999}), Breach::OutOfRange},
    {"SHORT", db::Value(int64_t{-32768}), Breach::None},
    {"BYTE", db::Value(int64_t{300}), Breach::OutOfRange},
    {"BYTE", db::Value(int64_t{255}), Breach::None},
    {"BIT", db::Value(int64_t{2}), Breach::OutOfRange},
    {"BIT", db::Value(int64_t{1}), Breach::None},
    {"LONG", db::Value(1.5), Breach::Fraction},
    {"LONG", db::Value(2.0), Breach::None},
    {"LONG", db::Value(int64_t{2147483648}), Breach::OutOfRange},
    {"TEXT(20)", db::Value(QString(30, u'填')), Breach::TooWide},
    {"TEXT(20)", db::Value(QString(20, u'填')), Breach::None},
    {"TEXT(2)", db::Value(QStringLiteral("𠀀𠀀")), Breach::None}, // two characters outside the basic plane
    {"MEMO", db::Value(QString(300, u'x')), Breach::None},
    {"DATETIME", db::Value("2023-02-30 00:00:00"), Breach::NotADate},
    {"DATETIME", db::Value("not a date"), Breach::NotADate},
    {"DATETIME", db::Value("2023-02-28 23:59:59"), Breach::None},
    {"DOUBLE", db::Value(1e300), Breach::None},
    {"SINGLE", db::Value(1e300), Breach::OutOfRange},
};

Breach BreachOf(const columnrule::Rule& rule, const db::Value& v)
{
    if (v.isNull())
        return Breach::None;
    return v.isNumber() ? columnrule::CheckNumber(rule, v.toDouble()) : columnrule::CheckText(rule, v.toText());
}

TEST(ColumnRuleTest, EachValueAgainstItsColumn)
{
    for (const Case& c : kCases) {
        const columnrule::Rule rule = columnrule::OfDeclared(QString::fromUtf8(c.declared));
        EXPECT_EQ(BreachOf(rule, c.value), c.breach) << c.declared << " " << c.value.toText().toStdString();
    }
}

// The database layer refuses, as a refused row, what the rule refuses of a stored value, and its
// scan in SQL finds exactly those values (a value the column holds as it stands passes it).
TEST(ColumnRuleTest, ConversionAndScanAgreeWithTheRule)
{
    auto conn = db::Connection::OpenMemory();
    for (const Case& c : kCases) {
        const QString declared = QString::fromUtf8(c.declared);
        db::Column column;
        column.name = QStringLiteral("c");
        column.declare(declared);
        const QString what = declared + u' ' + c.value.toText();
        if (c.breach == Breach::None) {
            EXPECT_NO_THROW(db::ConvertForColumn(column, c.value, QStringLiteral("t"), db::Reading::Stored)) << what.toStdString();
        } else {
            try {
                db::ConvertForColumn(column, c.value, QStringLiteral("t"), db::Reading::Stored);
                ADD_FAILURE() << "stored: " << what.toStdString();
            } catch (const std::exception& e) {
                EXPECT_TRUE(db::IsRowRefusal(e)) << what.toStdString();
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("“c”"))) << e.what();
            }
        }
        // Bound as it is here, the value keeps its kind. A whole double in a whole-number column
        // breaks nothing but is converted, so the scan sends it to the row copy too.
        const columnrule::Rule rule = columnrule::OfDeclared(declared);
        const QString sql =
            QStringLiteral("SELECT %1 FROM (SELECT ? AS v)").arg(columnrule::HeldAsStoredSql(rule, QStringLiteral("v")));
        const bool held = conn->query(sql, {c.value}).field(0).toInt64() != 0;
        const bool converted = rule.whole && c.value.kind() == db::Value::Kind::Real;
        EXPECT_EQ(held, c.breach == Breach::None && !converted) << what.toStdString();
    }
}

// The scans look for the values that break the rule by the condition's negation: it finds every
// value the condition does not pass, a text that is no date at all too.
TEST(ColumnRuleTest, ScanNegationFindsEveryValueNotHeld)
{
    auto conn = db::Connection::OpenMemory();
    for (const Case& c : kCases) {
        const columnrule::Rule rule = columnrule::OfDeclared(QString::fromUtf8(c.declared));
        const QString sql = QStringLiteral("SELECT count(*) FROM (SELECT ? AS v) WHERE NOT %1")
                                .arg(columnrule::HeldAsStoredSql(rule, QStringLiteral("v")));
        const bool found = conn->query(sql, {c.value}).field(0).toInt64() != 0;
        const bool converted = rule.whole && c.value.kind() == db::Value::Kind::Real;
        EXPECT_EQ(found, c.breach != Breach::None || converted) << c.declared << " " << c.value.toText().toStdString();
    }
}

// The row copier's judgement of a stored value and its twin in SQL, over values as a file past the
// program's rules may store them (each written as SQL, so it keeps the kind the engine gives it).
// Where the scan is stricter it only sends the row to the row copy; a value the scan passes and the
// row copier would change would be stored unchanged by a copy in one statement.
TEST(ColumnRuleTest, TheRowCopierAndItsTwinInSqlJudgeAValueAlike)
{
    const struct Twin {
        const char* declared;
        const char* value; // an SQL expression
        bool held;         // by both
        bool scanStricter = false;
        bool rowFunctionStricter = false; // the append's row function, else as the row copier
    } cases[] = {
        {"LONG", "NULL", true},
        {"LONG", "2147483647", true},
        {"LONG", "2147483648", false},
        {"LONG", "2.0", false},
        {"LONG", "'12'", false},
        {"BYTE", "255", true},
        {"BYTE", "-1", false},
        {"BIT", "1", true},
        {"DOUBLE", "1.5", true},
        {"DOUBLE", "-7", true},
        {"DOUBLE", "9007199254740992", true},
        {"DOUBLE", "9007199254740993", true, true, true},
        {"DOUBLE", "9e999", false},
        {"DOUBLE", "-9e999", false},
        {"DOUBLE", "'1.5'", false},
        {"DOUBLE", "x'01'", false},
        {"SINGLE", "16777216", true},
        {"SINGLE", "16777217", true, true, true},
        {"SINGLE", "1.5", false},
        {"TEXT(2)", "'ab'", true},
        {"TEXT(2)", "'abc'", false},
        {"TEXT(2)", "'𠀀𠀀'", true},
        {"TEXT(2)", "12", false},
        // A NUL ends SQLite's length() but not the text: its characters count on past it.
        {"TEXT(6)", "char(0) || 'xxxxxxxxxxxx'", false},
        {"TEXT(6)", "'ab' || char(0) || 'cd'", true},
        {"TEXT(2)", "'文' || char(0)", true, true},
        {"TEXT(2)", "'文' || char(0) || '字'", false},
        {"TEXT(6)", "x'616263'", false},
        {"LONG", "x'3132'", false},
        {"DATETIME", "CAST('2024-02-29 23:59:59' AS BLOB)", false},
        {"MEMO", "'any length at all'", true},
        {"MEMO", "x'00'", false},
        {"DATETIME", "'2024-02-29 23:59:59'", true},
        {"DATETIME", "'2023-02-29 00:00:00'", false},
        {"DATETIME", "'2023-01-01 24:00:00'", false},
        {"DATETIME", "'2023-01-01'", false},
        {"DATETIME", "'0000-01-01 00:00:00'", false},
        {"DATETIME", "'0001-01-01 00:00:00'", true},
        {"DATETIME", "45000.5", false},
        {"LONGBINARY", "x'0102'", true},
        {"LONGBINARY", "'text'", true},
    };
    auto conn = db::Connection::OpenMemory();
    for (const Twin& c : cases) {
        const columnrule::Rule rule = columnrule::OfDeclared(QString::fromUtf8(c.declared));
        db::Statement row = conn->prepare(QStringLiteral("SELECT %1 AS v, %2 FROM (SELECT %1 AS v)")
                                              .arg(QString::fromUtf8(c.value), columnrule::HeldAsStoredSql(rule, QStringLiteral("v"))));
        ASSERT_TRUE(row.next()) << c.value;
        EXPECT_EQ(db::HeldAsStored(rule, row, 0), c.held) << c.declared << " " << c.value << ": the row copier";
        EXPECT_EQ(row.value(1).toInt64() != 0, c.held && !c.scanStricter) << c.declared << " " << c.value << ": the scan in SQL";
        db::PlannedColumn planned;
        planned.target.name = QStringLiteral("v");
        planned.target.declare(QString::fromUtf8(c.declared));
        const db::RowCheck check(*conn, {planned}, {false}, {QStringLiteral("v")});
        EXPECT_EQ(conn->query(QStringLiteral("SELECT %1 FROM (SELECT %2 AS v)").arg(check.sql(), QString::fromUtf8(c.value))).field(0).toInt64() != 0,
                  c.held && !c.rowFunctionStricter)
            << c.declared << " " << c.value << ": the row function";
    }
}

// Bytes are refused wherever a column holds text, numbers or dates, by name and why, however few.
TEST(ColumnRuleTest, ABlobIsRefusedWhereTextNumbersOrDatesBelong)
{
    const struct {
        const char* declared;
        const char* description; // empty: stored as it is
    } cases[] = {
        {"TEXT(6)", "类型不匹配：二进制数据（2字节）不能存入表“t”的字段“c”，该字段只存放文本。"},
        {"MEMO", "类型不匹配：二进制数据（2字节）不能存入表“t”的字段“c”，该字段只存放文本。"},
        {"LONG", "类型不匹配：二进制数据（2字节）不能存入表“t”的字段“c”，该字段只存放数字。"},
        {"DOUBLE", "类型不匹配：二进制数据（2字节）不能存入表“t”的字段“c”，该字段只存放数字。"},
        {"DATETIME", "类型不匹配：二进制数据（2字节）不能存入表“t”的字段“c”，该字段只存放日期。"},
        {"LONGBINARY", ""},
    };
    const db::Value bytes(QByteArray("12"));
    for (const auto& c : cases) {
        db::Column column;
        column.name = QStringLiteral("c");
        column.declare(QString::fromUtf8(c.declared));
        for (const db::Reading reading : {db::Reading::Assigned, db::Reading::Stored}) {
            QString refused;
            try {
                EXPECT_EQ(db::ConvertForColumn(column, bytes, QStringLiteral("t"), reading), bytes) << c.declared;
            } catch (const db::RowRefused& e) {
                EXPECT_EQ(e.number(), 13) << c.declared;
                refused = e.description();
            }
            EXPECT_EQ(refused, QString::fromUtf8(c.description)) << c.declared;
        }
    }
}

// A value given to a column (a box's text, another type's value) is converted as a field converts
// it; the same value stored in a column of the column's own type is refused.
TEST(ColumnRuleTest, AssignedFractionsRoundStoredOnesAreRefused)
{
    db::Column column;
    column.name = QStringLiteral("n");
    column.declare(QStringLiteral("LONG"));
    EXPECT_EQ(db::ConvertForColumn(column, db::Value("2.5")), db::Value(int64_t{2}));
    EXPECT_EQ(db::ConvertForColumn(column, db::Value(3.5)), db::Value(int64_t{4}));
    EXPECT_THROW(db::ConvertForColumn(column, db::Value(3.5), {}, db::Reading::Stored), db::RowRefused);
    EXPECT_THROW(db::ConvertForColumn(column, db::Value("2.5"), {}, db::Reading::Stored), db::RowRefused);
    column.declare(QStringLiteral("BIT"));
    EXPECT_EQ(db::ConvertForColumn(column, db::Value(-1)), db::Value(int64_t{1}));
    EXPECT_THROW(db::ConvertForColumn(column, db::Value(-1), {}, db::Reading::Stored), db::RowRefused);
    column.declare(QStringLiteral("TEXT(20)"));
    EXPECT_THROW(db::ConvertForColumn(column, db::Value(QString(21, u'x'))), db::RowRefused) << "a width holds for any value";
}

} // namespace
