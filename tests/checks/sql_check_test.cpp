// The SQL checker: reports compared as bytes, the scratch database and the refusals.
#include "sql_check.h"

#include "db.h"
#include "errors.h"
#include "file_size_limit.h"
#include "program.h"
#include "program_state.h"
#include "report_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

using testing_support::ProgramFolderTest;

namespace {

using Cols = std::vector<std::pair<QString, db::Value>>;

// Each test fills the registration database in a temporary program folder, lets the checker run on
// it and compares the report text. The shared helpers below build the rows that go in and the
// blocks that must come out.
class SqlCheckTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the registration database is opened inside the folder
        // it prepares. The code page is then pinned to UTF-8, since run() decodes the report as
        // UTF-8 whatever the system setting is.
        ProgramFolderTest::SetUp();
        textfiles::SetCodePageOverride(textfiles::CodePage::Utf8);
        openRegistrationDb();
        dbPath_ = myvbs::RegistrationDbPath();
    }
    void TearDown() override
    {
        // The override is held outside the fixture object, so it would carry over into later tests
        // if it were not cleared here.
        textfiles::SetCodePageOverride(std::nullopt);
        ProgramFolderTest::TearDown();
    }
    void insert(const char* table, const Cols& values)
    {
        MAINBAS::vars.AdoConn->insertRow(QString::fromUtf8(table), values);
    }
    // Runs the ticked groups and returns the whole report. The outcome is checked with EXPECT, so
    // the report is still read and compared after a failed outcome, which shows both results in
    // one run.
    QString run(bool required, bool valueLogic, bool consistency)
    {
        checks::SqlCheckGroups g;
        g.required = required;
        g.valueLogic = valueLogic;
        g.consistency = consistency;
        EXPECT_EQ(checks::RunSqlCheck(dbPath_, g), checks::SqlCheckOutcome::Completed);
        return QString::fromUtf8(readFile(QStringLiteral("djk.Txt")));
    }
    // Builds one report block: a line per column with a full-width colon and CRLF, then an empty
    // line that closes it. For the single pair 登记号 and 1002 the result is "登记号：1002\r\n\r\n".
    static QString block(const std::vector<std::pair<const char*, const char*>>& lines)
    {
        QString b;
        for (const auto& [name, value] : lines)
            b += QString::fromUtf8(name) + QStringLiteral("：") + QString::fromUtf8(value) + QStringLiteral("\r\n");
        return b + QStringLiteral("\r\n");
    }
    // Gives a reserve row whose key columns are filled and whose combination code is 1, so that a
    // test names only the values it is about.
    static Cols reserve(const char* djh, int type, int grade, Cols more = {})
    {
        Cols c{{"登记号", djh}, {"矿产代码", 5}, {"统计对象", 0}, {"矿石类型", type}, {"矿石品级", grade},
               {"矿产组合码", 1}};
        // An extra value replaces a default of the same name and is appended otherwise. With 矿产组合码
        // 6 the default 1 becomes 6, so the column is not named twice in the insert.
        for (const auto& [name, v] : more) {
            auto it = std::find_if(c.begin(), c.end(), [&name](const auto& p) { return p.first == name; });
            if (it != c.end())
                it->second = v;
            else
                c.emplace_back(name, v);
        }
        return c;
    }
    // Type and grade are text here but numbers in reserve(). That lets tests store values such as
    // "abc" or "均", which have no numeric counterpart, and makes the checker match "1" with 1.
    static Cols quality(const char* djh, const char* type, const char* grade, bool average = false)
    {
        return {{"登记号", djh},       {"矿产代码", 5},  {"统计对象", 0}, {"矿石类型", type},
                {"矿石品级", grade},   {"组分名", "Fe"}, {"均值标识", average ? 1 : 0}};
    }

    QString dbPath_;
};

TEST_F(SqlCheckTest, CheckOneBlanksAndTheHeaderOfTwoRows)
{
    // Three blanks count as not filled, and so does the region code 0 of the next row. The third
    // row is complete, so the header must say 2.
    insert("查明", {{"登记号", "1001"}, {"探矿权人", "   "}, {"矿区编号", "110000001"}, {"行政区代码", 110101}});
    insert("查明", {{"登记号", "1002"}, {"探矿权人", "甲"}, {"矿区编号", "110000002"}, {"行政区代码", 0}});
    insert("查明", {{"登记号", "1003"}, {"探矿权人", "乙"}, {"矿区编号", "110000003"}, {"行政区代码", 110101}});
    // The values are expected as stored: the three blanks stay in the block and the zero is
    // written as 0. A single header stands before both blocks.
    EXPECT_EQ(run(true, false, false),
              QStringLiteral("查明登记表中有2条记录中以下必填数据项未填!\r\n\r\n") +
                  block({{"登记号", "1001"}, {"探矿权人", "   "}, {"矿区编号", "110000001"}, {"行政区代码", "110101"}}) +
                  block({{"登记号", "1002"}, {"探矿权人", "甲"}, {"矿区编号", "110000002"}, {"行政区代码", "0"}}));
}

TEST_F(SqlCheckTest, MineNumberZeroCountsInOccupiedAndSuspendedButNotInCovered)
{
    // The three tables get the same values, with mine number 0 as the only doubtful one. The
    // holder's column has another name in 压覆, so it is chosen by table.
    for (const char* table : {"占用", "停办", "压覆"}) {
        const bool covered = QString::fromUtf8(table) == QStringLiteral("压覆");
        insert(table, {{"登记号", "2001"},
                       {covered ? "建设单位" : "采矿权人", "甲"},
                       {"矿区编号", "110000001"},
                       {"所属矿山编号", 0},
                       {"矿区名称", "乙"},
                       {"行政区代码", 110101}});
    }
    // One expected block serves both sections, because the two tables print the same columns.
    // Nothing is expected for 压覆, although it holds the same zero.
    const QString row = block({{"登记号", "2001"}, {"采矿权人", "甲"}, {"矿区编号", "110000001"}, {"所属矿山编号", "0"},
                               {"矿区名称", "乙"}, {"行政区代码", "110101"}});
    EXPECT_EQ(run(true, false, false), QStringLiteral("占用登记表中有1条记录中以下必填数据项未填!\r\n\r\n") + row +
                                           QStringLiteral("停办登记表中有1条记录中以下必填数据项未填!\r\n\r\n") + row);
}

TEST_F(SqlCheckTest, CoordinatesNullIsNotReportedEmptyTextIs)
{
    // Both rows have a filled second column, so only the first decides: NULL passes, while the
    // empty text of 1002 is reported. The block names the registration alone.
    insert("坐标", {{"登记号", "1001"}, {"矿权坐标", nullptr}, {"计算坐标", "1,"}});
    insert("坐标", {{"登记号", "1002"}, {"矿权坐标", ""}, {"计算坐标", "1,"}});
    EXPECT_EQ(run(true, false, false),
              QStringLiteral("坐标表中有1条登记未填矿权坐标或计算坐标!\r\n\r\n") + block({{"登记号", "1002"}}));
}

TEST_F(SqlCheckTest, WrongCombinationCodeOverSeveralRowsGivesOneBlock)
{
    // The two rows of 1001 differ only in ore type, which the block does not print, so they fold
    // into one block and the header counts 1 and not 2. The NULL code of 1002 is not taken for a
    // wrong one.
    insert("资源储量", reserve("1001", 1, 1, {{"矿产组合码", 6}}));
    insert("资源储量", reserve("1001", 2, 1, {{"矿产组合码", 6}}));
    insert("资源储量", reserve("1002", 1, 1, {{"矿产组合码", nullptr}}));
    EXPECT_EQ(run(true, false, false),
              QStringLiteral("资源储量表中有1条记录中矿产组合码有错误!\r\n\r\n") +
                  block({{"登记号", "1001"}, {"矿产代码", "5"}, {"统计对象", "0"}, {"矿产组合码", "6"}}));
}

TEST_F(SqlCheckTest, RegistrationsWithoutReservesOrQuality)
{
    // The two registrations mirror each other: 1001 has reserves without quality and 1002 has
    // quality without reserves. Each must appear in exactly one section, and the section on
    // missing reserves comes first.
    insert("登记", {{"登记号", "1001"}});
    insert("登记", {{"登记号", "1002"}});
    insert("资源储量", reserve("1001", 1, 1));
    insert("质量", quality("1002", "1", "1"));
    EXPECT_EQ(run(true, false, false), QStringLiteral("储量登记库DJK中有1个登记无储量数据!\r\n\r\n") +
                                           block({{"登记号", "1002"}}) +
                                           QStringLiteral("储量登记库DJK有1个登记无质量数据!\r\n\r\n") +
                                           block({{"登记号", "1001"}}));
}

TEST_F(SqlCheckTest, NegativeQuantitiesOfOwnRowsOnly)
{
    // Both rows hold -1.5. The second also carries a 扣矿区编号 and is left out for that reason, so the
    // count stays at 1.
    insert("资源储量", reserve("1001", 1, 1, {{"矿石量3", -1.5}}));
    insert("资源储量", reserve("1002", 1, 1, {{"矿石量3", -1.5}, {"扣矿区编号", "110000009"}}));
    EXPECT_EQ(run(false, true, false), QStringLiteral("资源储量表中有1条记录储量数据小于零!\r\n\r\n") +
                                           block({{"登记号", "1001"}, {"矿产代码", "5"}, {"统计对象", "0"},
                                                  {"矿石类型", "1"}, {"矿石品级", "1"}}));
}

TEST_F(SqlCheckTest, BasicReservesSmallerThanReserves)
{
    // Key 1: no 111b row. Key 2: a 111b row whose absolute quantities pass. Key 3: two 111b rows,
    // compared with their sum.
    insert("资源储量", reserve("1001", 1, 1, {{"储量类型", "111"}, {"金属量1", 10.0}}));
    // Key 2 compares 10 with the absolute value of -12, and 3 with 3, so it passes as basic
    // reserves; equal quantities are not smaller. The negative sign itself is still caught by the
    // other check, which gives the first section of the report.
    insert("资源储量", reserve("1001", 2, 1, {{"储量类型", "111"}, {"金属量1", 10.0}, {"矿石量1", 3.0}}));
    insert("资源储量", reserve("1001", 2, 1, {{"基础储量类型", "111b"}, {"金属量2", -12.0}, {"矿石量2", 3.0}}));
    // Neither 6 nor 5 reaches 10 alone, but their sum 11 does. Comparing row by row would report
    // this key twice.
    insert("资源储量", reserve("1001", 3, 1, {{"储量类型", "111"}, {"金属量1", 10.0}}));
    insert("资源储量", reserve("1001", 3, 1, {{"基础储量类型", "111b"}, {"金属量2", 6.0}}));
    insert("资源储量", reserve("1001", 3, 1, {{"基础储量类型", "111b"}, {"金属量2", 5.0}}));
    // Key 1 has no basic row, so its basic quantities count as 0 and 10 is larger. Quantities that
    // were not entered are printed as 0 too, as the ore amount of this key shows.
    EXPECT_EQ(run(false, true, false),
              QStringLiteral("资源储量表中有1条记录储量数据小于零!\r\n\r\n") +
                  block({{"登记号", "1001"}, {"矿产代码", "5"}, {"统计对象", "0"}, {"矿石类型", "2"}, {"矿石品级", "1"}}) +
                  QStringLiteral("资源储量表中有1条记录基础储量小于储量!\r\n\r\n") +
                  block({{"登记号", "1001"}, {"矿产代码", "5"}, {"统计对象", "0"}, {"矿石类型", "1"}, {"矿石品级", "1"},
                         {"资源储量类型", "111-111b"}, {"储量金属量", "10"}, {"储量矿石量", "0"},
                         {"基础储量金属量", "0"}, {"基础储量矿石量", "0"}}));
}

TEST_F(SqlCheckTest, ConsistencyHeadersAreFollowedDirectlyByTheirBlocks)
{
    // Key (1,1): average quality rows only. Key (2,1): a quality row. Key (3,1): quality type "abc"
    // matches nothing, and must not match a type 0 either.
    insert("资源储量", reserve("1001", 1, 1));
    insert("资源储量", reserve("1001", 2, 1));
    insert("资源储量", reserve("1001", 0, 1));
    // An average row does not count as quality data for its key, so (1,1) stays without a match
    // although type and grade agree.
    insert("质量", quality("1001", "1", "1", true));
    insert("质量", quality("1001", "2", "1"));
    // The text "abc" would become 0 in a lenient conversion to a number and then match the reserve
    // row of type 0. That row must be reported all the same.
    insert("质量", quality("1001", "abc", "1"));
    auto key = [](const char* type) {
        return block({{"登记号", "1001"}, {"矿产代码", "5"}, {"统计对象", "0"}, {"矿石类型", type}, {"矿石品级", "1"}});
    };
    // This group's header ends with one CRLF, unlike the required and value groups, whose headers
    // are followed by an empty line. Type 0 was inserted last but is reported first, so the blocks
    // do not follow the order of insertion.
    EXPECT_EQ(run(false, false, true), QStringLiteral("储量登记库DJK中有2条记录有储量无对应质量数据!\r\n") + key("0") +
                                           key("1"));
}

TEST_F(SqlCheckTest, SeveralTypesOrGradesNeedAnAverageRow)
{
    // One type and one grade need no average row, so 1001 passes with its single quality row.
    insert("资源储量", reserve("1001", 1, 1));
    insert("质量", quality("1001", "1", "1"));
    insert("资源储量", reserve("1002", 1, 1));
    // A second grade makes the average row necessary for 1002. The repeated row of grade 2 must
    // not add a block or raise the count.
    insert("资源储量", reserve("1002", 1, 2));
    insert("资源储量", reserve("1002", 1, 2));
    insert("质量", quality("1002", "1", "1"));
    insert("质量", quality("1002", "1", "2"));
    // 1003 varies in type instead of grade. It would be reported like 1002 if the average row
    // inserted last were not there.
    insert("资源储量", reserve("1003", 1, 1));
    insert("资源储量", reserve("1003", 2, 1));
    insert("质量", quality("1003", "1", "1"));
    insert("质量", quality("1003", "2", "1"));
    insert("质量", quality("1003", "均", "均", true));
    // The block stops at 统计对象, because the fault belongs to the whole group of types and grades
    // and not to one of them.
    EXPECT_EQ(run(false, false, true), QStringLiteral("储量登记库DJK中有1条记录储量有多类型、品级无对应质量均值数据!\r\n") +
                                           block({{"登记号", "1002"}, {"矿产代码", "5"}, {"统计对象", "0"}}));
}

TEST_F(SqlCheckTest, NullValueIsWrittenEmptyAndColonInGbk)
{
    // Replaces the UTF-8 setting made in SetUp. The run() helper is not used here, because it
    // would decode these bytes as UTF-8.
    textfiles::SetCodePageOverride(textfiles::CodePage::Gbk);
    insert("查明", {{"登记号", "1001"}, {"探矿权人", "A"}, {"矿区编号", nullptr}, {"行政区代码", 1}});
    checks::SqlCheckGroups g;
    g.required = true;
    ASSERT_EQ(checks::RunSqlCheck(dbPath_, g), checks::SqlCheckOutcome::Completed);
    const QByteArray bytes = readFile(QStringLiteral("djk.Txt"));
    // The bytes A3 BA are the full-width colon in GBK. The literal is split before the A, since a
    // hex escape takes every hex digit that follows and would swallow that letter. After the last
    // colon the line ends at once, which shows that NULL is written as nothing.
    EXPECT_TRUE(bytes.contains(QByteArray("1001\r\n") + textfiles::EncodeSystem(QStringLiteral("探矿权人")) +
                               "\xA3\xBA" "A\r\n" + textfiles::EncodeSystem(QStringLiteral("矿区编号")) +
                               "\xA3\xBA\r\n"));
}

TEST_F(SqlCheckTest, ReportPathReplacesTheLastThreeCharacters)
{
    // The path is cut by length and not at a dot. In the second case "register" loses "ter" and
    // becomes "regisTxt", so a name without an extension changes too.
    EXPECT_EQ(checks::SqlCheckReportPath(QStringLiteral("D:\\数据\\djk.mdb")), QStringLiteral("D:\\数据\\djk.Txt"));
    EXPECT_EQ(checks::SqlCheckReportPath(QStringLiteral("/data/register")), QStringLiteral("/data/regisTxt"));
}

TEST_F(SqlCheckTest, ScratchKeepsTheRowsWithoutTheFiveTablesAndOnlyTheTickedGroupsTables)
{
    insert("查明", {{"登记号", "1001"}, {"探矿权人", "A"}, {"矿区编号", "1"}, {"行政区代码", 1}});
    insert("资源储量", reserve("1001", 1, 1));
    // Only the consistency group is ticked, so the result tables of the other groups must not turn
    // up in the scratch database. The returned report does not matter here.
    run(false, false, true);
    db::ConnectionPtr scratch = db::Connection::Open(path(QStringLiteral("临时.mdb")), db::Connection::Mode::ReadOnly);
    for (const char* t : {"cb01", "cb04", "cb08", "cb13", "参数表", "基础储量", "TEMP19006", "TEMP19008", "04KC"})
        EXPECT_FALSE(scratch->hasTable(QString::fromUtf8(t))) << t;
    // These are the tables that the ticked group leaves behind. Without this half, a scratch
    // database with no result tables at all would pass the test.
    for (const char* t : {"无质量数据", "质量无对应均值", "cb02"})
        EXPECT_TRUE(scratch->hasTable(QString::fromUtf8(t))) << t;
    // The source rows are still there after the run, so the scratch database can be opened to look
    // into a reported fault.
    EXPECT_EQ(scratch->query(QStringLiteral("select count(*) from \"查明\"")).field(0).toInt64(), 1);
    EXPECT_EQ(scratch->query(QStringLiteral("select count(*) from \"资源储量\"")).field(0).toInt64(), 1);
}

// A database whose table holds the same columns in another order: each value reaches its own column.
TEST_F(SqlCheckTest, ScratchCopyMatchesColumnsByName)
{
    // Prepending each name reverses the column order. A copy by position would then put the area
    // where the registration number belongs.
    QStringList columns;
    for (const db::Column& c : MAINBAS::vars.AdoConn->tableColumns(QStringLiteral("坐标")))
        columns.prepend(db::QuoteIdentifier(c.name));
    MAINBAS::vars.AdoConn->executeScript(QStringLiteral("DROP TABLE \"坐标\"; CREATE TABLE \"坐标\" (%1);").arg(columns.join(u',')));
    // All four values differ from one another, so a swap of two columns cannot go unnoticed.
    insert("坐标", {{"登记号", "1002"}, {"矿权坐标", ""}, {"计算坐标", "1,"}, {"矿权面积", 2.5}});
    EXPECT_EQ(run(true, false, false),
              QStringLiteral("坐标表中有1条登记未填矿权坐标或计算坐标!\r\n\r\n") + block({{"登记号", "1002"}}));
    db::ConnectionPtr scratch = db::Connection::Open(path(QStringLiteral("临时.mdb")), db::Connection::Mode::ReadOnly);
    // In SQL a concatenation with NULL is NULL as a whole. The expected text therefore also proves
    // that the empty boundary arrived as empty text, which is what the check above depends on.
    EXPECT_EQ(scratch->query(QStringLiteral("SELECT \"登记号\" || '|' || \"矿权坐标\" || '|' || \"计算坐标\" || '|' || "
                                            "\"矿权面积\" FROM \"坐标\"")).field(0).toText(),
              QStringLiteral("1002||1,|2.5"));
}

TEST_F(SqlCheckTest, SecondRunReplacesTheReportAndTheDatabaseStaysUnchanged)
{
    insert("坐标", {{"登记号", "1002"}, {"矿权坐标", ""}});
    // The program's own connection is let go before the snapshot, so that the comparison is about
    // what the checker does to the file.
    MAINBAS::vars.AdoConn.reset();
    const QByteArray before = readFile(QStringLiteral("djk.mdb"));
    EXPECT_FALSE(run(true, true, true).isEmpty());
    EXPECT_EQ(readFile(QStringLiteral("djk.mdb")), before);
    {
        // The scope closes this connection before the file is read again below.
        db::ConnectionPtr c = db::Connection::Open(dbPath_);
        c->execute(QStringLiteral("delete from \"坐标\""));
    }
    const QByteArray cleared = readFile(QStringLiteral("djk.mdb"));
    // With its only row deleted the database has no fault left. The report must become empty and
    // not keep the text of the first run.
    EXPECT_EQ(run(true, true, true), QString());
    EXPECT_EQ(readFile(QStringLiteral("djk.mdb")), cleared);
    // Shows that the deletion did reach the file. If it had not, the second comparison would only
    // repeat the first.
    EXPECT_NE(before, cleared);
}

TEST_F(SqlCheckTest, MissingTemplateLeavesAnEmptyReportAndNoScratch)
{
    // A stale scratch file is put in place so that its removal can be seen even though the run
    // stops at the missing template.
    writeFile(QStringLiteral("临时.mdb"), "old");
    QFile::remove(path(QStringLiteral("djk.sys")));
    checks::SqlCheckGroups g;
    g.required = true;
    EXPECT_EQ(checks::RunSqlCheck(dbPath_, g), checks::SqlCheckOutcome::TemplateMissing);
    // The old scratch is gone and an empty report exists, so neither can be mistaken for the
    // result of a finished check.
    EXPECT_EQ(readFile(QStringLiteral("djk.Txt")), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("临时.mdb"))));
}

TEST_F(SqlCheckTest, DatabaseNamedLikeItsReportOrTheScratchIsRefusedBeforeAnythingIsDeleted)
{
    checks::SqlCheckGroups g;
    g.required = true;
    // Replacing the last three characters of "dbTxt" gives "dbTxt" again, so the report would
    // overwrite the database being checked.
    const QString asReport = copyTemplate(path(QStringLiteral("dbTxt")));
    writeFile(QStringLiteral("临时.mdb"), "old");
    EXPECT_EQ(checks::RunSqlCheck(asReport, g), checks::SqlCheckOutcome::ReportIsDatabase);
    // The added "./" spells the same file differently. A plain comparison of the two path texts
    // would miss it, and the checker would delete its own input.
    const QString asScratch = path(QStringLiteral("./临时.mdb"));
    copyTemplate(path(QStringLiteral("临时.mdb")));
    const QByteArray scratch = readFile(QStringLiteral("临时.mdb"));
    EXPECT_EQ(checks::RunSqlCheck(asScratch, g), checks::SqlCheckOutcome::ScratchIsDatabase);
    EXPECT_EQ(readFile(QStringLiteral("临时.mdb")), scratch);
    EXPECT_TRUE(QFileInfo::exists(asReport));
    // The second refusal comes before the report is created, so not even an empty one is left next
    // to the database.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("临时.Txt"))));
}

TEST_F(SqlCheckTest, AReportThatCannotBeWrittenWholeKeepsTheOldOne)
{
    // Rows of the three mining kinds with nothing but a short number each take a six-line block
    // of the report and few bytes of the scratch database: the report grows larger than the
    // scratch, so a file-size limit between the two lets the scratch be made and cuts the report.
    {
        // One transaction holds all 18000 inserts, 6000 for each of three tables. Committing each
        // row separately would make the preparation much slower.
        db::Transaction tx(*MAINBAS::vars.AdoConn);
        for (const char* table : {"占用", "停办", "压覆"}) {
            db::Statement st = MAINBAS::vars.AdoConn->prepare(QStringLiteral("INSERT INTO %1 (\"登记号\") VALUES (?)")
                                                                  .arg(db::QuoteIdentifier(QString::fromUtf8(table))));
            for (int i = 0; i < 6000; ++i)
                st.run({QString::number(i)});
        }
        tx.commit();
    }
    checks::SqlCheckGroups g;
    g.required = true;
    // The first run has no limit and serves to measure both files. The limit further down is
    // worked out from these sizes and not from fixed numbers.
    ASSERT_EQ(checks::RunSqlCheck(dbPath_, g), checks::SqlCheckOutcome::Completed);
    const qint64 scratchSize = QFileInfo(path(QStringLiteral("临时.mdb"))).size();
    const qint64 reportSize = QFileInfo(path(QStringLiteral("djk.Txt"))).size();
    // The midpoint is a usable limit only if the report is clearly the larger file. The test stops
    // here if the margin falls to half the scratch size or less.
    ASSERT_GT(reportSize, scratchSize * 3 / 2) << "the fixture no longer separates the two";

    writeFile(QStringLiteral("djk.Txt"), "old");
    // Hidden files are listed as well, so a temporary file left by the failed write would show up
    // in the comparison at the end.
    const QStringList files = QDir(path(QString())).entryList(QDir::Files | QDir::Hidden);
    try {
        // The limit lies halfway between the sizes: 1000000 for the scratch and 1800000 for the
        // report would give 1400000. The object ends with the try block, so it is gone before the
        // handler and the checks below run.
        testing_support::FileSizeLimit limit(static_cast<rlim_t>(scratchSize + (reportSize - scratchSize) / 2));
        checks::RunSqlCheck(dbPath_, g);
        ADD_FAILURE() << "no error";
    } catch (const platform::AppError& e) {
        // The message has to name the report. An error about the scratch database would mean that
        // the limit struck too early and the test proved nothing about the report.
        EXPECT_TRUE(e.description().contains(QStringLiteral("djk.Txt"))) << e.description().toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("djk.Txt")), QByteArray("old"));
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden), files) << "nothing left beside it";
}

} // namespace
