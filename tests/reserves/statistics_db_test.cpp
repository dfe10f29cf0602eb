/*
 * Checks the lookup of a mining area's key in a statistics database and the grid that browses its
 * holdings, using small databases written into the fixture's folder. The fixture creates one with
 * its code tables, points the global TjkConfig at it and lets tests add holdings through record().
 * The key check answers with a result number, the year looked at and a cause, while the browser
 * fills its grid during construction. Configuration, context and rows must therefore be in place
 * before the call or constructor under test.
 */
#include "db.h"
#include "frm_browse_tjk.h"
#include "parameters.h"
#include "reserve_fixture.h"
#include "statistics_db.h"
#include "twips.h"

#include <QFile>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using reserves_testing::kTitle;
using reserves_testing::u;
using testing_support::ScriptedDialogs;

// The eighth and ninth characters give the year, so key checks on this number look in 2009 and
// 2008.
const char* kRegNumber = "1110101092001"; // year digits 09

class StatisticsDbTest : public reserves_testing::ReserveDbTest {
protected:
    void SetUp() override
    {
        ReserveDbTest::SetUp();
        shownEditor.CurrentRegNumber = u(kRegNumber);
        // Folder and file name are kept apart. Tests overwrite this pair to provoke failures, and
        // the next lookup reads the new value.
        myvbs::vars.TjkConfig = {dir_.path(), u("tjk.mdb")};
        stats_ = db::Connection::Create(path(u("tjk.mdb")));
        // The code rows differ on purpose: 13001 has flag 1 and both units, 12001 has flag 0 and
        // no metal unit, 14001 has a Null flag. Only 13001 has ore type and grade names, so the
        // other minerals show those cells empty.
        stats_->executeScript(u(
            "CREATE TABLE KCL_ZYCL (ND LONG, KQBH TEXT(9), DJFLBH LONG, ZYCLLB LONG, ZYCLLX TEXT(10), KCDM LONG, TJDX SHORT,"
            " KSLX LONG, KSPJ LONG, KCZH TEXT(20), JSL DOUBLE, KSL DOUBLE);"
            "CREATE TABLE KCL_CB06_KC (KCDM LONG, TJDX SHORT, KCMC TEXT(20), JSDWBS SHORT, JSLDW TEXT(10), KSLDW TEXT(10));"
            "CREATE TABLE KCL_CB02_KSLX (KCDM LONG, KSLX LONG, KSLXMC TEXT(20));"
            "CREATE TABLE KCL_CB03_KSPJ (KCDM LONG, KSPJ LONG, KSPJMC TEXT(20));"
            "INSERT INTO KCL_CB06_KC VALUES (13001, 0, '铜矿', 1, '吨', '千吨'), (12001, 0, '铁矿', 0, NULL, '千吨'),"
            " (14001, 0, '钨矿', NULL, '吨', '千吨');"
            "INSERT INTO KCL_CB02_KSLX VALUES (13001, 13101, '硫化矿石');"
            "INSERT INTO KCL_CB03_KSPJ VALUES (13001, 1, '富矿');"));
    }
    // The object, ore type and grade are fixed at 0, 13101 and 1, so these never split a group.
    // The metal amount comes before the ore amount, and a default db::Value() stores Null, which
    // the sums treat differently from 0.
    void record(int year, const char* area, int cls, int kind, const char* code, int mineral, db::Value metal, db::Value ore,
                const char* combination = "单一")
    {
        stats_->execute(u("INSERT INTO KCL_ZYCL VALUES (?, ?, ?, ?, ?, ?, 0, 13101, 1, ?, ?, ?)"),
                        {year, u(area), cls, kind, u(code), mineral, u(combination), metal, ore});
    }
    db::ConnectionPtr stats_;
};

// Result 1 means a record with the same area and class number exists in either year, -3 that none
// does. StatsYear stays 2009 even when the match is from 2008 or missing.
TEST_F(StatisticsDbTest, TheKeyCheckLooksInTheRegistrationsYearAndTheYearBefore)
{
    const struct {
        const char* what;
        int year;
        int cls;
        const char* area;
        int expected;
    } cases[] = {
        {"year before", 2008, 1000, "410102001", 1},
        {"statistics year", 2009, 1000, "410102001", 1},
        {"two years before", 2007, 1000, "410102001", -3},
        {"another class number", 2008, 2001, "410102001", -3},
        {"another area", 2008, 1000, "410102009", -3},
    };
    for (const auto& c : cases) {
        // Leftover rows from an earlier case would turn an expected -3 into 1.
        stats_->execute(u("DELETE FROM KCL_ZYCL"));
        record(c.year, c.area, c.cls, 19001, "111b", 13001, 1.0, 2.0);
        const auto check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
        EXPECT_EQ(check.result, c.expected) << c.what;
        EXPECT_EQ(check.StatsYear, u("2009")) << c.what;
    }
}

// Without any configuration the result is -2. A missing file, a file that is no database and a
// database lacking the table all give -1, so only the cause tells them apart.
TEST_F(StatisticsDbTest, FailuresAreTheirOwnResultsWithTheCauseOnASecondLine)
{
    myvbs::vars.TjkConfig = {};
    auto check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
    EXPECT_EQ(check.result, -2);
    EXPECT_EQ(check.StatsYear, QString()) << "no year looked at without a statistics database";
    EXPECT_EQ(reserves::StatsCheckMessage(check), u("请挂接统计库！"));

    myvbs::vars.TjkConfig = {dir_.path(), QString()}; // a folder without a file
    check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
    EXPECT_EQ(check.result, -1);
    EXPECT_TRUE(reserves::StatsCheckMessage(check).startsWith(u("无法获取统计库连接，请检查统计库配置！\n统计库文件不存在")));

    writeFile(u("text.mdb"), "no database");
    myvbs::vars.TjkConfig = {dir_.path(), u("text.mdb")};
    check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
    EXPECT_EQ(check.result, -1);
    EXPECT_TRUE(check.cause.startsWith(u("统计库不是可读的数据库"))) << check.cause.toStdString();

    // This file opens properly and fails only when the table is queried, yet it must not be
    // reported as -3, which would blame the area number.
    myvbs::vars.TjkConfig = {dir_.path(), u("djk.mdb")}; // a database without KCL_ZYCL
    check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
    EXPECT_EQ(check.result, -1);
    EXPECT_TRUE(check.cause.startsWith(u("统计库缺少所需的表或列"))) << check.cause.toStdString();
    EXPECT_EQ(reserves::StatsCheckMessage({-3, {}, {}}), u("统计库中无对应记录，请重新填写扣减矿区编号！"));
}

// The two digits are added to 2000, so 24 gives 2024. With 0x in their place, or no text at all,
// the year is 2000.
TEST_F(StatisticsDbTest, StatisticsYearsFromRegistrationNumbers)
{
    const struct {
        const char *number, *year;
    } cases[] = {{"1110101092001", "2009"}, {"1110101242001", "2024"}, {"11101010x2001", "2000"}, {"", "2000"}};
    for (const auto& c : cases)
        EXPECT_EQ(reserves::StatsYearOfRegistration(u(c.number)), u(c.year)) << c.number;
}

// With no 2009 rows the 2008 ones are used. Column 6 sums kind 19012 and column 7 kind 19001. For
// 13001, metal is 10 + 5 = 15 and ore 100 + 50 = 150 in column 7; column 6 has metal 1 and ore 0,
// because rows of the other kind count as 0 beside the Null. For 14001 the lone 19012 row is Null,
// so column 6 is empty and column 7 is 0.
TEST_F(StatisticsDbTest, TheBrowserSumsHoldingsByKindAndFallsBackToTheYearBefore)
{
    context.DeductAreaNumber = u("410102001");
    context.DeductClassNumber = u("1000");
    context.StatsYear = u("2009");
    record(2008, "410102001", 1000, 19001, "111b", 13001, 10.0, 100.0);
    record(2008, "410102001", 1000, 19001, "111b", 13001, 5.0, 50.0);
    record(2008, "410102001", 1000, 19012, "111b", 13001, 1.0, db::Value());
    record(2008, "410102001", 1000, 19012, "122b", 12001, db::Value(), 7.0);
    record(2008, "410102001", 1000, 19012, "333", 14001, db::Value(), db::Value());
    record(2008, "410102001", 1000, 19002, "111b", 13001, 99.0, 99.0);  // another kind
    record(2008, "410102001", 2001, 19001, "111b", 13001, 99.0, 99.0);  // another class number
    record(2008, "410102001", 1000, 19001, "331", 99999, 3.0, 4.0);      // no code-table row
    FrmBrowseTJK browser(context);
    QTableWidget* g = browser.MSFlexGrid2;
    ASSERT_EQ(g->rowCount(), 4);
    QStringList rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << g->item(r, c)->text();
        rows << cells.join(u'|');
    }
    // Ordered by mineral code; a sum is empty only when all its group's records are of its kind and Null.
    EXPECT_EQ(rows, (QStringList{u("铁矿|单一|千吨|||122b|7|0"), u("铜矿|单一|吨|硫化矿石|富矿|111b|1\n──\n0|15\n──\n150"),
                                 u("钨矿|单一|千吨|||333||0"), u("|单一||||331|0|4")}))
        << rows.join(u("\n")).toStdString();
    EXPECT_EQ(browser.MSFlexGrid1->item(1, 7)->text(), u("8"));
}

// The years are alternatives and are not added up: the ore sum is 9, neither 1 nor 10.
TEST_F(StatisticsDbTest, TheStatisticsYearWinsOverTheYearBefore)
{
    context.DeductAreaNumber = u("410102001");
    context.DeductClassNumber = u("1000");
    context.StatsYear = u("2009");
    record(2008, "410102001", 1000, 19001, "111b", 12001, db::Value(), 1.0);
    record(2009, "410102001", 1000, 19001, "111b", 12001, db::Value(), 9.0);
    FrmBrowseTJK browser(context);
    ASSERT_EQ(browser.MSFlexGrid2->rowCount(), 1);
    EXPECT_EQ(browser.MSFlexGrid2->item(0, 7)->text(), u("9"));
    EXPECT_EQ(browser.MSFlexGrid2->rowHeight(0), ui::TwipsToPixelsY(325));
}

// The script allows a single box, so a second attempt with 2008 would raise an unexpected one. The
// dialogs must be scripted before the browser is built, since loading happens in its constructor.
TEST_F(StatisticsDbTest, AFailingBrowserLoadSaysSoAndTriesNoOtherYear)
{
    context.DeductAreaNumber = u("410102001");
    context.DeductClassNumber = u("1000");
    context.StatsYear = u("2009");
    myvbs::vars.TjkConfig = {dir_.path(), u("missing.mdb")};
    ScriptedDialogs dialogs;
    dialogs.expectBoxStarting(u("无法获取统计库连接,请重新配置！\n"), u("Quenlow"), ui::vbOKOnly);
    FrmBrowseTJK browser(context);
    EXPECT_EQ(browser.MSFlexGrid2->rowCount(), 0);
}

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body, before
// the file is used. The name must be a string literal because it is joined to the folder at
// compile time.
#define REQUIRE_FIXTURE(name)                                                                                        \
    if (!QFile::exists(QStringLiteral(QL_FIXTURE_DIR "/" name)))                                                     \
    GTEST_SKIP() << name << " was not fetched (./test fetches it from npm into build/fixtures)"

// Passing IsTjkDb with 0 does not promise the needed tables: the same file still gives -1 in the
// key check. A refusal by IsDjkDb leaves the connection pointer empty.
TEST_F(StatisticsDbTest, GenuineAccessFilesAreReadAsStatisticsButNeverAsTheRegistrationDatabase)
{
    REQUIRE_FIXTURE("fruit.mdb");
    const QString fruit = QStringLiteral(QL_FIXTURE_DIR "/fruit.mdb");
    EXPECT_EQ(parameters::IsTjkDb(fruit), 0);
    db::ConnectionPtr test;
    EXPECT_EQ(parameters::IsDjkDb(fruit, test), -1);
    EXPECT_FALSE(test);
    myvbs::vars.TjkConfig = {QStringLiteral(QL_FIXTURE_DIR), u("fruit.mdb")};
    const auto check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
    EXPECT_EQ(check.result, -1);
    EXPECT_TRUE(check.cause.startsWith(u("统计库缺少所需的表或列"))) << check.cause.toStdString();
}

// A statistics database that is a damaged Access file: the message's second line is the refusal.
TEST_F(StatisticsDbTest, ADamagedAccessFileIsRefusedSayingWhy)
{
    REQUIRE_FIXTURE("fruit.mdb");
    QFile genuine(QStringLiteral(QL_FIXTURE_DIR "/fruit.mdb"));
    ASSERT_TRUE(genuine.open(QIODevice::ReadOnly));
    QFile cut(dir_.filePath(u("cut.mdb")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps the first 241664 bytes, so the file begins like a genuine one and breaks off later.
    cut.write(genuine.read(59 * 4096));
    // Closing flushes the buffered bytes before the lookup opens the file by its path.
    cut.close();
    myvbs::vars.TjkConfig = {dir_.path(), u("cut.mdb")};
    const auto check = reserves::VerifyInStatisticsDb(u(kRegNumber), u("410102001"), u("1000"));
    EXPECT_EQ(check.result, -1);
    // The comparison stops at the opening bracket, leaving the detailed reason after it free to
    // vary.
    EXPECT_TRUE(check.cause.startsWith(u("Access文件“") + cut.fileName() + u("”已损坏或无法读取（"))) << check.cause.toStdString();
}

} // namespace
