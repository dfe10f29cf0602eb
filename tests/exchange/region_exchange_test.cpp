/*
 * Checks export, import and whole copy by region through the functions themselves, without
 * windows. The base fixture fills the registration database with registrations spread over kinds
 * and regions, and a derived one adds an import file that overlaps it in part. Exports are judged
 * by the set of numbers they write, imports by single rows, and refusals by dumps taken before and
 * after. The longest test runs each import twice from equal copies, once row by row and once
 * set-wise, and demands the same outcome, with the row by row run as the reference.
 */
#include "exchange_fixture.h"
#include "errors.h"
#include "field_copy_rule.h"
#include "region_exchange.h"
#include "registration_db.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace exchange_testing;
using exchange::RegionFilter;
using testing_support::CountRegistrationRows;

// The first digit of a number goes with its kind, and the region codes split at province, city and
// county, so each filter level selects a different set. 1999999999999 has only a 报告 row: an orphan
// that belongs to no region.
class RegionExchangeTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        work = db::Connection::Open(copyTemplate(path(QStringLiteral("work.mdb"))));
        AddRegistration(*conn, QStringLiteral("1110000001001"), 110101);
        AddRegistration(*conn, QStringLiteral("1110000001002"), 110102);
        AddRegistration(*conn, QStringLiteral("1120000001001"), 120101);
        AddRegistration(*conn, QStringLiteral("2110000001001"), 110101);
        AddRegistration(*conn, QStringLiteral("3110000001001"), 110201);
        AddRegistration(*conn, QStringLiteral("4120000001001"), 120102);
        conn->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), QStringLiteral("1999999999999")}});
    }
    QSet<QString> exported(const QString& text, bool allKinds, const QString& table)
    {
        // A new template copy for each call keeps rows of an earlier export out of the result. The
        // member stays open afterwards, so the caller can read further tables of the same export.
        work = db::Connection::Open(copyTemplate(path(QStringLiteral("work.mdb"))));
        exchange::LeftOutRegistrations leftOut(*work);
        exchange::ExportRegion(*conn, *work, RegionFilter::FromText(text), allKinds, leftOut);
        EXPECT_FALSE(leftOut.any());
        const QStringList n = Numbers(*work, table);
        // A set leaves order and repeats out of the comparison, which matters for 质量 with its
        // several rows for one number.
        return QSet<QString>(n.begin(), n.end());
    }
    db::ConnectionPtr conn, work;
};

TEST_F(RegionExchangeTest, ExportByRegionLevelAndKinds)
{
    using S = QSet<QString>;
    // Example: "110100" over all kinds is the prefix 1101. It takes 110101 and 110102, so
    // 1110000001001, 1110000001002 and 2110000001001, but not 3110000001001, which lies in 110201.
    // The same code for 查明 alone would drop the number starting with 2.
    struct Case {
        const char* text;
        bool allKinds;
        S registrations; // numbers of 登记 (the same in every child table)
    } cases[] = {
        {"", false, S{"1110000001001", "1110000001002", "1120000001001"}},
        {"", true, S{"1110000001001", "1110000001002", "1120000001001", "2110000001001", "3110000001001", "4120000001001"}},
        {"110000", false, S{"1110000001001", "1110000001002"}},
        {"11", true, S{"1110000001001", "1110000001002", "2110000001001", "3110000001001"}},
        {"110100", true, S{"1110000001001", "1110000001002", "2110000001001"}},
        {"110101", false, S{"1110000001001"}},
        {"110101", true, S{"1110000001001", "2110000001001"}},
        {"120102", true, S{"4120000001001"}},
    };
    for (const auto& c : cases) {
        for (const QString& table : {QStringLiteral("登记"), QStringLiteral("坐标"), QStringLiteral("质量")})
            EXPECT_EQ(exported(QString::fromUtf8(c.text), c.allKinds, table), c.registrations)
                << c.text << " " << c.allKinds << " " << table.toStdString();
        // Goes through the tables of all kinds even when 查明 alone was exported, so a row that
        // slipped into another kind's table shows up as a surplus number. It reads the export left
        // open by the last call above.
        QSet<QString> kinds;
        for (const QString& kind : exchange::RegionKinds(true))
            for (const QString& n : Numbers(*work, kind))
                kinds << n;
        EXPECT_EQ(kinds, c.registrations) << c.text;
    }
}

// What the region windows refuse, the export and the import by region refuse with the same words
// and touch nothing (the deletion by region: db_delete_test).
TEST_F(RegionExchangeTest, EveryWayRefusesWhatTheWindowsRefuse)
{
    // The messages quote the code as it was judged, not as it was typed: "1A0000" is reported as
    // "1A" and " 12345 " without its blanks. Digits alone are not enough, since lengths of 3, 5, 7
    // and 8 name no region here.
    const struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"11A101", "行政区代码“11A101”不是数字，未处理任何数据。请输入正确的行政区代码。"},
        {"1A0000", "行政区代码“1A”不是数字，未处理任何数据。请输入正确的行政区代码。"},
        {"AB", "行政区代码“AB”不是数字，未处理任何数据。请输入正确的行政区代码。"},
        {"123", "行政区代码“123”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
        {" 12345 ", "行政区代码“12345”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
        {"1101011", "行政区代码“1101011”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
        {"11010101", "行政区代码“11010101”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
    };
    auto file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("from file"));
    const QString before = DumpAll(*conn);
    const QString emptyWork = DumpAll(*work);
    // Turns the outcome into one string: the error's text, or a marker that equals none of the
    // messages when nothing was thrown. Exceptions of other types pass through and fail the test.
    const auto refusal = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const platform::AppError& e) {
            return e.description();
        }
        return QStringLiteral("(no refusal)");
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString message = QString::fromUtf8(c.message);
        // Both directions are tried for each choice of kinds and the dumps compared after every
        // call, so the first way that touches data is named. One empty target serves all cases
        // because nothing may ever be written to it.
        for (const bool allKinds : {false, true}) {
            const RegionFilter filter = RegionFilter::FromText(text);
            EXPECT_EQ(refusal([&] { exchange::LeftOutRegistrations leftOut(*work);
                                exchange::ExportRegion(*conn, *work, filter, allKinds, leftOut); }), message) << c.text;
            EXPECT_EQ(DumpAll(*work), emptyWork) << c.text << ": nothing exported";
            EXPECT_EQ(refusal([&] { exchange::ImportRegion(*file, *conn, filter, allKinds); }), message) << c.text;
            EXPECT_EQ(DumpAll(*conn), before) << c.text << ": nothing imported";
        }
    }
}

TEST_F(RegionExchangeTest, WholeCopyDumpsLikeItsSource)
{
    const QString target = path(QStringLiteral("whole.mdb"));
    // Only counts that progress is reported at all; how often is left open.
    int calls = 0;
    exchange::CopyWholeDatabase(*conn, target, [&](int, int) { ++calls; });
    EXPECT_GT(calls, 0);
    EXPECT_EQ(DumpAll(*db::Connection::Open(target)), DumpAll(*conn));
    EXPECT_FALSE(QFile::exists(exchange::TemporaryBeside(target)));
}

// Each row of the import file has a part: 1110000001001 exists on both sides, 1110000001009 only
// here, 2110000001001 is of another kind, 1120000001005 lies in another province, and
// 1110000009999 is an orphan in 报告. The differing fillers show afterwards which side's row
// remained.
class RegionImportTest : public RegionExchangeTest {
protected:
    void SetUp() override
    {
        RegionExchangeTest::SetUp();
        file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
        AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("from file"));
        AddRegistration(*file, QStringLiteral("1110000001009"), 110105, QStringLiteral("new"));
        AddRegistration(*file, QStringLiteral("2110000001001"), 110101, QStringLiteral("kind2 file"));
        AddRegistration(*file, QStringLiteral("1120000001005"), 120101, QStringLiteral("other region"));
        file->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), QStringLiteral("1110000009999")}});
    }
    db::ConnectionPtr file;
};

TEST_F(RegionImportTest, TheRegionIsReplacedByTheFile)
{
    // Prefix 1101 and 查明 alone: the database's registrations within both limits are deleted, then
    // the file's are added. The checks below look at both sides of each limit.
    exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QStringLiteral("110100")), false);
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1110000001002")), 0) << "only in the database: gone";
    EXPECT_EQ(CountRegistrationRows(*conn, "质量", QStringLiteral("1110000001002")), 0);
    EXPECT_EQ(CountRegistrationRows(*conn, "坐标", QStringLiteral("1110000001009")), 1) << "only in the file: added";
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\" WHERE \"登记号\"='1110000001001'")).field(0).toText(),
              QStringLiteral("from file"));
    // Two rows, not four: the database's 质量 rows went before the file's came in.
    EXPECT_EQ(CountRegistrationRows(*conn, "质量", QStringLiteral("1110000001001")), 2);
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("2110000001001")), 1) << "other kinds stay";
    // The number exists in the file too, with "kind2 file" as its filler. The fixture's default
    // "x" shows that the database's row was left alone and not replaced by an equal number.
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"='2110000001001'")).field(0).toText(),
              QStringLiteral("x"));
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001001")), 1) << "outside the region";
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001005")), 0);
    EXPECT_EQ(CountRegistrationRows(*conn, "报告", QStringLiteral("1999999999999")), 1) << "an orphan of the database stays";
    EXPECT_EQ(CountRegistrationRows(*conn, "报告", QStringLiteral("1110000009999")), 0) << "an orphan of the file stays out";
}

TEST_F(RegionImportTest, AllKindsWithoutRegion)
{
    // An empty text means no region at all, so every registration is replaced: 3110000001001,
    // which the file lacks, goes, and 1120000001005 from the other province comes in.
    exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QString()), true);
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"='2110000001001'")).field(0).toText(),
              QStringLiteral("kind2 file"));
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("3110000001001")), 0);
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001005")), 1);
}

TEST_F(RegionImportTest, ANumberHeldOutsideTheRegionOrNoConditionChangesNothing)
{
    // The file's 1120000001001 lies in 11 there, the database keeps it under 12.
    AddRegistration(*file, QStringLiteral("1120000001001"), 110106);
    // Clearing province 11 would leave the database's 1120000001001 standing under 12, and the
    // file's row would then meet a number that is still taken. The import has to stop and name
    // that number.
    const QString before = DumpAll(*conn);
    try {
        exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QStringLiteral("11")), false);
        // Records the failure without leaving the test, so the dumps are still compared when no
        // error came.
        ADD_FAILURE() << "no error";
    } catch (const platform::AppError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("1120000001001")));
    }
    EXPECT_EQ(DumpAll(*conn), before);
    // As a plain condition these two codes select every row (see region_filter_test), so without
    // the refusal a mistyped code would replace the whole database.
    for (const char* text : {"123", "11A101"})
        EXPECT_THROW(exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QString::fromUtf8(text)), false),
                     platform::AppError);
    EXPECT_EQ(DumpAll(*conn), before);
}

// Declares one column of a table with another type, its values kept.
void Retype(db::Connection& conn, const QString& table, const QString& column, const QString& type)
{
    // Rebuilds the table under another name and renames it. SELECT * copies by position, so the
    // columns must be listed in their present order. Only names and declared types are carried
    // over; keys, defaults and indexes are not.
    QStringList columns;
    for (const db::Column& col : conn.tableColumns(table))
        columns << db::QuoteIdentifier(col.name) + u' ' + (col.name == column ? type : col.declaredType);
    conn.executeScript(QStringLiteral("CREATE TABLE retyped (%1); INSERT INTO retyped SELECT * FROM %2; DROP TABLE %2;"
                                      "ALTER TABLE retyped RENAME TO %2;")
                           .arg(columns.join(u','), db::QuoteIdentifier(table)));
}

// What one import leaves behind, gathered so that two runs can be compared field by field.
// progressCalls is the one value meant to differ between the two ways.
struct ImportOutcome {
    QString dump, error;
    QStringList notes, leftOut, finished; // finished: each table's rows when its bar is full
    int progressCalls = 0;
};

// With the import file attached, the tables whose rows need no work of their own go by INSERT …
// SELECT a chunk at a time; the registration database ends up with the same rows, values and types
// in the same order as after the row by row import, the date rule tells the same texts in the same
// order, and an import the row copy stops stops with the same error, leaving the database as it was.
// Enough rows for several chunks; dates of the same kind and of another kind, in range and not; a
// value converted on the way and one a column cannot take; numbers held outside the region.
TEST_F(RegionImportTest, TheSetWiseImportEqualsTheRowByRowImport)
{
    // The column is added to both databases with the same type, which gives a date that needs no
    // change of kind. The dates in 报告 are retyped in the file further down and cover the other
    // case.
    const QString dated = QStringLiteral("归档日期");
    conn->execute(QStringLiteral("ALTER TABLE 登记 ADD COLUMN %1 DATETIME").arg(dated));
    {
        // One transaction holds the thousands of inserts, which would be very slow if each were
        // committed by itself.
        db::Transaction tx(*file);
        // i is padded to six digits, so i = 7 becomes 1110100000007; the cases below pick their
        // rows by these numbers. Every third one lies in 110102, so the county case takes 1000 of
        // the 1500.
        for (int i = 0; i < 1500; ++i)
            AddRegistration(*file, QStringLiteral("1110100%1").arg(i, 6, 10, QLatin1Char('0')), i % 3 ? 110101 : 110102,
                            QStringLiteral("批%1").arg(i));
        db::Statement many = file->prepare(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码, 组分值) VALUES ('1110000001001', ?, ?)"));
        // All 9000 rows hang on 1110000001001, which every region below includes. Every third
        // value is null; the others are quarters, such as 0.25 for i = 1, which a single holds
        // exactly, so the conversion to double loses nothing.
        for (int i = 0; i < 9000; ++i)
            many.run({db::Value(i), i % 3 == 0 ? db::Value() : db::Value(i / 4.0)});
        file->insertRow(QStringLiteral("查明"), {{QStringLiteral("行政区代码"), 110101}}); // a kind row without a number
        file->insertRow(QStringLiteral("坐标"), {{QStringLiteral("矿权坐标"), QStringLiteral("no number")}});
        file->execute(QStringLiteral("ALTER TABLE 登记 ADD COLUMN %1 DATETIME").arg(dated));
        file->execute(QStringLiteral("UPDATE 登记 SET %1 = '2021-03-04 05:06:07' WHERE rowid % 5 = 0").arg(dated));
        tx.commit();
    }
    // A date where the registration database keeps a text, a single where it keeps a double.
    Retype(*file, QStringLiteral("报告"), QStringLiteral("报告提交日期"), QStringLiteral("DATETIME"));
    Retype(*file, QStringLiteral("质量"), QStringLiteral("组分值"), QStringLiteral("SINGLE"));
    // The connection is let go before the file is copied for the cases.
    file.reset();
    const QString base = path(QStringLiteral("in.mdb"));

    const auto importOnce = [&](const QString& source, const QString& region, bool allKinds, bool setWise) {
        ImportOutcome o;
        const QString target = path(setWise ? QStringLiteral("set.mdb") : QStringLiteral("row.mdb"));
        // QFile::copy does not overwrite, so the old target goes first. Both ways then start from
        // equal copies of the registration database, and the source is opened read-only so that
        // one run cannot alter what the other reads.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(path(QStringLiteral("djk.mdb")), target));
        const auto t = db::Connection::Open(target);
        const auto f = db::Connection::Open(source, db::Connection::Mode::ReadOnly);
        // Passed to nobody: it gathers the date notes while it exists, so it has to be created
        // before the import starts.
        exchange::GatheredDateNotes notes;
        exchange::LeftOutColumns leftOut;
        exchange::RegionImportHooks hooks;
        hooks.setWise = setWise;
        hooks.leftOut = &leftOut;
        hooks.progress = [&](const QString& table, int64_t done, int64_t total) {
            ++o.progressCalls;
            if (done == total)
                o.finished << QStringLiteral("%1:%2").arg(table).arg(total);
        };
        const QString before = TypedDump(*t, kChildTables + kKindTables);
        try {
            exchange::ImportRegion(*f, *t, RegionFilter::FromText(region), allKinds, hooks);
        } catch (const platform::AppError& e) {
            o.error = e.description();
        }
        // Holds after success and after an error: an import must not leave its transaction open.
        EXPECT_FALSE(t->inTransaction());
        o.dump = TypedDump(*t, kChildTables + kKindTables);
        if (!o.error.isEmpty()) {
            EXPECT_EQ(o.dump, before) << "a stopped import changes nothing";
        }
        o.notes = notes.lines;
        o.leftOut = leftOut.lines();
        return o;
    };

    using Change = std::function<void(db::Connection&)>;
    const struct Case {
        const char* name;
        const char* region;
        bool allKinds;
        Change change;
        bool stops;
    } cases[] = {
        {"a county", "110101", false, {}, false},
        {"a province, all kinds", "11", true, {}, false},
        {"no region, all kinds", "", true, {}, false},
        {"dates the rule empties, of the same kind and of another", "11", false,
         [&](db::Connection& c) {
             // One of the two lies in 110101 and the other in 110102 (7 % 3 = 1, 300 % 3 = 0), so
             // the rule meets dates from both counties.
             c.execute(QStringLiteral("UPDATE 登记 SET %1 = '0800-01-02 00:00:00' WHERE 登记号 IN ('1110100000007', "
                                      "'1110100000300')").arg(dated));
             // The CASE has no ELSE, so five of every seven rows become null, one gets a date that
             // is emptied and one a date that is kept.
             c.execute(QStringLiteral("UPDATE 报告 SET 报告提交日期 = CASE WHEN rowid % 7 = 0 THEN '0999-12-31 00:00:00' "
                                      "WHEN rowid % 7 = 1 THEN '2000-01-01 00:00:00' END"));
         },
         false},
        {"a date the row copy writes another way", "11", false,
         [&](db::Connection& c) {
             c.execute(QStringLiteral("UPDATE 登记 SET %1 = '2020/1/2' WHERE 登记号 = '1110100000008'").arg(dated));
         },
         false},
        {"a value a number column cannot take", "11", false,
         [](db::Connection& c) { c.execute(QStringLiteral("UPDATE 质量 SET 组分值 = 'viel' WHERE rowid = 4000")); }, true},
        {"a number held outside the region", "11", false,
         [](db::Connection& c) { AddRegistration(c, QStringLiteral("1120000001001"), 110106); }, true},
        {"a number listed twice in the region", "11", false,
         [](db::Connection& c) {
             c.insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), QStringLiteral("1110100000009")},
                                                 {QStringLiteral("行政区代码"), 110102}});
         },
         true},
        {"a number of two kinds", "11", true,
         [](db::Connection& c) {
             // 1110100000012 is already a 查明 registration. All kinds are chosen so that both
             // tables are read and the double use can be seen.
             c.insertRow(QStringLiteral("占用"), {{QStringLiteral("登记号"), QStringLiteral("1110100000012")},
                                                 {QStringLiteral("行政区代码"), 110101}});
         },
         true},
        {"a 登记 row listed twice", "11", false,
         [](db::Connection& c) { c.insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), QStringLiteral("1110100000500")}}); },
         true},
    };
    for (const Case& c : cases) {
        const QString source = path(QStringLiteral("case.mdb"));
        QFile::remove(source);
        ASSERT_TRUE(QFile::copy(base, source));
        // The first cases have no change, and calling an empty std::function would throw. The
        // temporary connection closes at the end of the statement, before the imports open the
        // file.
        if (c.change)
            c.change(*db::Connection::Open(source));
        const ImportOutcome rowByRow = importOnce(source, QString::fromUtf8(c.region), c.allKinds, false);
        const ImportOutcome setWise = importOnce(source, QString::fromUtf8(c.region), c.allKinds, true);
        EXPECT_EQ(setWise.error, rowByRow.error) << c.name;
        // The expected stop is checked on the row by row run alone; the comparison of the errors
        // above carries it over to the set-wise one.
        EXPECT_EQ(rowByRow.error.isEmpty(), !c.stops) << c.name << " " << rowByRow.error.toStdString();
        EXPECT_EQ(setWise.dump, rowByRow.dump) << c.name;
        EXPECT_EQ(setWise.notes, rowByRow.notes) << c.name;
        EXPECT_EQ(setWise.leftOut, rowByRow.leftOut) << c.name;
        // Two dates were spoilt in 登记, so more than 100 notes can only be reached if those of 报告
        // are told as well.
        if (QByteArray(c.name).startsWith("dates")) {
            EXPECT_GT(rowByRow.notes.size(), 100) << "both tables' dates told";
        }
        // A stopped import has no complete progress to compare: how far each way got before the
        // error is its own affair.
        if (c.stops)
            continue;
        EXPECT_EQ(rowByRow.leftOut.size(), 1) << c.name << " " << rowByRow.leftOut.join(u'\n').toStdString();
        // Compares each table's final total and the order of the tables, which must agree however
        // often the bar moved on the way.
        EXPECT_EQ(setWise.finished, rowByRow.finished) << c.name;
        EXPECT_GT(rowByRow.progressCalls, 9000) << c.name;
        // The bar moves a few times a table; the 登记 of a date to convert goes row by row.
        EXPECT_LT(setWise.progressCalls, QByteArray(c.name).startsWith("a date") ? 1600 : 100) << c.name;
    }
}

} // namespace
