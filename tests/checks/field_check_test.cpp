// The field report: whole small reports compared as bytes.
#include "field_check.h"

#include "db.h"
#include "errors.h"
#include "program_state.h"
#include "report_file.h"
#include "file_size_limit.h"
#include "test_support.h"
#include "text_rules.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using testing_support::ProgramFolderTest;

namespace {

using Cols = std::vector<std::pair<QString, db::Value>>;

// Base of the report tests. They start from rows that give no finding, change one thing, run the
// check and compare the entire report, so an extra line, a wrong number or a wrong line end fails
// as surely as a missing line.
class FieldCheckTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The report's bytes depend on the code page, so it is pinned here and does not vary with
        // the machine. The override outlives the test object and is therefore cleared in TearDown.
        textfiles::SetCodePageOverride(textfiles::CodePage::Utf8);
        dbPath_ = copyTemplate(path(QStringLiteral("check.mdb")));
        conn_ = db::Connection::Open(dbPath_);
        report_ = path(QStringLiteral("数据检查结果.txt"));
    }
    void TearDown() override
    {
        // Closes the database before the base class takes down the folder it lies in.
        conn_.reset();
        textfiles::SetCodePageOverride(std::nullopt);
        ProgramFolderTest::TearDown();
    }

    void insert(const char* table, Cols values) { conn_->insertRow(QString::fromUtf8(table), values); }

    // Overrides replace (or, with a Null, empty) the complete row's values.
    static Cols merged(Cols base, const Cols& overrides)
    {
        // A column already in base keeps its place and gets the new value; one that is not there
        // is appended, as 扣矿区编号 is in the overlap test. base is a copy, so the caller's row is
        // left alone.
        for (const auto& [name, v] : overrides) {
            bool found = false;
            for (auto& [n, bv] : base)
                if (n == name) {
                    bv = v;
                    found = true;
                }
            if (!found)
                base.emplace_back(name, v);
        }
        return base;
    }

    static Cols completeArea(const QString& djh)
    {
        // Several values lie exactly on a limit: 方位 360, equal vertical depths of 300, a share of
        // 100 and a recovery of 0. The clean report thus also proves that these limits are
        // allowed.
        return {{"登记号", djh},          {"探矿权人", "甲"},       {"矿区名称", "乙"},        {"矿区编号", "110000001"},
                {"行政区代码", 110101},   {"许可证号", "X1"},       {"县城名", "某县"},        {"方位", 360.0},
                {"至县直距", 5.0},        {"交通线名称", "公路"},   {"车站名称", "站"},        {"运距", 3.0},
                {"直距", 2.0},            {"交通类别", "公路"},     {"开采方式", "露天"},      {"中心点X坐标", 3456789.12},
                {"中心点Y坐标", 39456789.5}, {"矿床类型代码", 101}, {"矿体最小垂深", 300.0},  {"矿体最大垂深", 300.0},
                {"矿体最小埋深", 10.0},   {"矿体最大埋深", 20.0},  {"占全矿区比例", 100.0},  {"选矿回收率1", 0.0}};
    }
    static Cols completeRegistration(const QString& djh)
    {
        return {{"登记号", djh},       {"填表人", "张"},     {"填表负责人", "李"}, {"填表日期", "2005年3月1日"},
                {"审定意见", "同意"},  {"审定负责人", "王"}, {"审定单位", "厅"},   {"审定日期", "2005年4月1日"}};
    }
    static Cols completeReport(const QString& djh)
    {
        // An "x" will do even for the dates, since the clean report shows that these columns are
        // only checked for being filled.
        Cols c{{"登记号", djh}};
        for (const char* n : {"报告名称", "报告提交日期", "勘查单位", "可利用情况", "未用原因1码", "评审机构", "评审日期",
                              "评审结论", "评估师", "备案机关", "备案日期"})
            c.emplace_back(QString::fromUtf8(n), db::Value("x"));
        return c;
    }
    static Cols completeCoordinates(const QString& djh)
    {
        return {{"登记号", djh}, {"矿权坐标", "1,"}, {"矿权面积", 1.5}, {"计算坐标", "1,"}, {"计算面积", 1.0}};
    }
    static Cols completeQuality(const QString& djh)
    {
        // One type and one grade form a group that needs no average row, so the clean registration
        // stays silent in the averages step.
        return {{"登记号", djh},  {"矿产代码", 5},    {"统计对象", 0},       {"矿石类型", "1"},
                {"矿石品级", "1"}, {"组分名", "Fe"}, {"组分值", 30.5}, {"组分单位", "%"}, {"均值标识", 0}};
    }
    static Cols validReserve(const QString& djh)
    {
        // Metal and ore under 111 (10 and 100) stay below those under 111b (20 and 200). Mineral 5
        // and object 0 match the quality row of the same registration.
        return {{"登记号", djh},        {"矿产代码", 5},      {"统计对象", 0},      {"储量类型", "111"},
                {"金属量1", 10.0},      {"矿石量1", 100.0},   {"基础储量类型", "111b"}, {"金属量2", 20.0},
                {"矿石量2", 200.0},     {"资源量类型", "333"}, {"金属量3", 5.0},    {"矿石量3", 50.0}};
    }

    // One registration with every checked item filled and in range, except what the overrides say.
    void cleanRegistration(const QString& djh = QStringLiteral("1001"), const Cols& area = {})
    {
        // One row goes into each of the six tables. The overrides reach only the 查明 row; tests
        // that need another table changed do so with SQL afterwards.
        insert("登记", completeRegistration(djh));
        insert("查明", merged(completeArea(djh), area));
        insert("报告", completeReport(djh));
        insert("坐标", completeCoordinates(djh));
        insert("质量", completeQuality(djh));
        insert("资源储量", validReserve(djh));
    }

    checks::FieldCheckOutcome run(const QString& pathText = QStringLiteral("D:\\djk.mdb"))
    {
        // pathText is only printed in the first line, while the rows come from conn_. Errors met
        // in single rows arrive through the callback and are collected; a report that cannot be
        // written comes out as an exception instead.
        return checks::RunFieldCheck(*conn_, pathText, report_, [this](const std::exception& e) {
            errors_.push_back(QString::fromUtf8(e.what()));
        });
    }

    QString reportText() const
    {
        QFile f(report_);
        // A marker text keeps a report that was never written apart from an empty one.
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<none>");
        return QString::fromUtf8(f.readAll());
    }

    static QString header(const QString& path = QStringLiteral("D:\\djk.mdb"))
    {
        return QStringLiteral("路径：") + path + QStringLiteral("\r\n\r\n");
    }
    static QString rule(const QString& lead, int n, const QString& djh, const QString& message)
    {
        // The bracket after 登记号 stays open because the messages begin with "),". A caller can
        // therefore pass "1001),矿产代码(5" as the number and get 登记号(1001),矿产代码(5),… in the line. The
        // message is joined on after the arg calls, so a % in it is left alone. Rule lines end in
        // \r\r\n, unlike the lines for missing data, which end in \r\n.
        return lead + QStringLiteral("   %1、登记号(%2").arg(n).arg(djh) + message + QStringLiteral("\r\r\n");
    }

    QString dbPath_;
    db::ConnectionPtr conn_;
    QString report_;
    // One entry for each error the check reported through its callback; a clean run leaves it
    // empty.
    std::vector<QString> errors_;
};

// A title is written once, directly before the first finding of its section, and is absent when
// the section has none. Numbers start again at 1 under each title.
const QString kCover = QStringLiteral("【封  页】\r\n");
const QString kPageOne = QStringLiteral("【第一页】\r\n");
const QString kPageTwo = QStringLiteral("【第二页】\r\n");
const QString kCoords = QStringLiteral("【坐  标】\r\n");

TEST_F(FieldCheckTest, CleanRegistrationGivesThePathLineOnly)
{
    // This is the base line for the other tests: with no finding the report still exists and holds
    // the path line and one blank line.
    cleanRegistration();
    EXPECT_EQ(run(), checks::FieldCheckOutcome::Completed);
    EXPECT_EQ(reportText(), header());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(FieldCheckTest, RegistrationTableEmptyWithCompleteAreaGivesCoverAndCoordinateNoDataLines)
{
    // The rows are inserted one by one because cleanRegistration would also fill 登记. That table
    // feeds two sections, the cover and the coordinates, so its being empty is reported in both,
    // each time as number 1.
    insert("查明", completeArea(QStringLiteral("1001")));
    insert("报告", completeReport(QStringLiteral("1001")));
    insert("坐标", completeCoordinates(QStringLiteral("1001")));
    insert("质量", completeQuality(QStringLiteral("1001")));
    insert("资源储量", validReserve(QStringLiteral("1001")));
    run();
    EXPECT_EQ(reportText(), header() + kCover + QStringLiteral("   1、登记填报信息基本数据项没有填写。\r\n\r\n") + kCoords +
                                QStringLiteral("   1、审定信息的基本数据项均没有填写完整。\r\n\r\n"));
}

// One column of the 查明 row, the value it is given, and the single line this should produce.
struct RuleCase {
    const char* column;
    db::Value value;
    const char* section; // empty: no line
    const char* message;
};

class FieldCheckRules : public FieldCheckTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(FieldCheckRules, OneValueGivesItsLineOrNone)
{
    const RuleCase& c = GetParam();
    // All other columns stay clean, so a line in the report can only come from this value.
    cleanRegistration(QStringLiteral("1001"), {{QString::fromUtf8(c.column), c.value}});
    run();
    // An empty section text means the value is accepted and the report must consist of the path
    // line alone.
    if (!*c.section) {
        EXPECT_EQ(reportText(), header());
    } else {
        EXPECT_EQ(reportText(), header() + rule(QString::fromUtf8(c.section), 1, QStringLiteral("1001"),
                                                QString::fromUtf8(c.message)));
    }
    EXPECT_TRUE(errors_.empty());
}

// These messages open with the bracket that closes the registration number in rule().
const char* const kRegion = "),行政区代码范围应处于110000至659999之间。";
const char* const kArea = "),矿区编号范围应处于110000000至659999999之间。";
const char* const kXWrong = "),矿区基本情况 中心点X坐标有误。";
const char* const kYWrong = "),矿区基本情况 中心点Y坐标有误。";
const char* const kDeposit = "),矿床特征及开采技术条件 矿床类型代码范围有误。";
const char* const kBearing = "),矿区外部条件 方位应处于0至360。";

// Limits are tried from both sides: 110000 and 659999 pass, 109999 and 660000 do not. In the
// centre point a minus sign counts as a character, so -3456789.1 has eight before the point and
// fails for X. Zero and Null have messages of their own there. A Null 矿床类型代码, depth or share
// breaks no rule and gives no line.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FieldCheckRules,
    ::testing::Values(
        RuleCase{"行政区代码", 110000, "", ""}, RuleCase{"行政区代码", 659999, "", ""},
        RuleCase{"行政区代码", 109999, "【封  页】\r\n", kRegion}, RuleCase{"行政区代码", 660000, "【封  页】\r\n", kRegion},
        RuleCase{"矿区编号", "110000000", "", ""}, RuleCase{"矿区编号", "659999999", "", ""},
        RuleCase{"矿区编号", "109999999", "【封  页】\r\n", kArea},
        RuleCase{"矿区编号", "660000000", "【封  页】\r\n", kArea},
        // The integer part of the centre point's text: 7, 2 or 1 characters for X, 8, 3 or 2 for Y.
        RuleCase{"中心点X坐标", 40.5, "", ""}, RuleCase{"中心点Y坐标", 116.25, "", ""},
        RuleCase{"中心点X坐标", 5.5, "", ""}, RuleCase{"中心点Y坐标", 99.9, "", ""},
        RuleCase{"中心点Y坐标", 5.5, "【第一页】\r\n", kYWrong},
        RuleCase{"中心点X坐标", 345678.9, "【第一页】\r\n", kXWrong},
        RuleCase{"中心点Y坐标", 3945678.5, "【第一页】\r\n", kYWrong},
        RuleCase{"中心点X坐标", -3456789.1, "【第一页】\r\n", kXWrong},
        RuleCase{"中心点X坐标", 0.0, "【第一页】\r\n", "),矿区基本情况 X坐标错填为0"},
        RuleCase{"中心点Y坐标", 0.0, "【第一页】\r\n", "),矿区基本情况 Y坐标错填为0"},
        RuleCase{"中心点X坐标", nullptr, "【第一页】\r\n", "),矿区基本情况 中心点X坐标没有填写。"},
        RuleCase{"中心点Y坐标", nullptr, "【第一页】\r\n", "),矿区基本情况 中心点Y坐标没有填写。"},
        RuleCase{"矿床类型代码", 9000, "", ""}, RuleCase{"矿床类型代码", 100, "【第一页】\r\n", kDeposit},
        RuleCase{"矿床类型代码", 9001, "【第一页】\r\n", kDeposit}, RuleCase{"矿床类型代码", nullptr, "", ""},
        RuleCase{"方位", 0.0, "", ""}, RuleCase{"方位", -1.0, "【第一页】\r\n", kBearing},
        RuleCase{"方位", 361.0, "【第一页】\r\n", kBearing},
        RuleCase{"矿体最小垂深", 500.0, "【第一页】\r\n", "),矿床特征及开采技术条件 矿体最小埋深必须小于最大埋深。"},
        RuleCase{"矿体最小垂深", nullptr, "", ""},
        RuleCase{"矿体最小埋深", 500.0, "【第二页】\r\n", "),主要矿体特征 最小埋深必须小于最大埋深。"},
        RuleCase{"矿体最大埋深", nullptr, "", ""},
        RuleCase{"占全矿区比例", 100.5, "【第二页】\r\n", "),主要矿体特征 主矿体资源储量占全矿区比例应介于0～100%。"},
        RuleCase{"选矿回收率1", -1.0, "【第二页】\r\n", "),主要矿体特征 选矿回收率应介于0～100%。"},
        RuleCase{"选矿回收率1", 100.0, "", ""}, RuleCase{"占全矿区比例", nullptr, "", ""}));

TEST_F(FieldCheckTest, NullRegionCodeGivesMissingLineAndRuleLine)
{
    // A Null region code is reported twice, as missing and as out of range. The title stands
    // before the first line only and the numbers run on.
    cleanRegistration(QStringLiteral("1001"), {{"行政区代码", nullptr}});
    run();
    EXPECT_EQ(reportText(), header() + kCover + QStringLiteral("   1、登记号(1001),以下数据没有填写：行政区代码\r\n") +
                                rule({}, 2, QStringLiteral("1001"), QString::fromUtf8(kRegion)));
}

TEST_F(FieldCheckTest, BothCoverValuesOutOfRangeGiveConsecutiveLinesRegionFirst)
{
    cleanRegistration(QStringLiteral("1001"), {{"行政区代码", 1}, {"矿区编号", "1"}});
    run();
    // Both findings belong to one registration, and the second carries neither a title nor a
    // number of its own counting.
    EXPECT_EQ(reportText(), header() + rule(kCover, 1, QStringLiteral("1001"), QString::fromUtf8(kRegion)) +
                                rule({}, 2, QStringLiteral("1001"), QString::fromUtf8(kArea)));
}

TEST_F(FieldCheckTest, MissingNamesFollowTheTableOrderAndOtherKindsAreNotReported)
{
    // The overrides name 开采方式 first, yet the line lists 县城名 first, and empty text counts as
    // missing just like Null. Registration 2001 has two faults but begins with 2, and only numbers
    // beginning with 1 appear in the report.
    cleanRegistration(QStringLiteral("1001"), {{"开采方式", ""}, {"县城名", nullptr}});
    insert("查明", merged(completeArea(QStringLiteral("2001")), {{"开采方式", ""}, {"行政区代码", 1}}));
    run();
    EXPECT_EQ(reportText(), header() + kPageOne + QStringLiteral("   1、登记号(1001),以下数据没有填写：县城名、开采方式\r\n"));
}

TEST_F(FieldCheckTest, FirstPageRuleLinesThenReportMissingLineNumberedOn)
{
    cleanRegistration(QStringLiteral("1001"), {{"方位", 400.0}});
    insert("查明", merged(completeArea(QStringLiteral("1002")), {{"方位", -5.0}}));
    // Only the 报告 row of 1001 exists, so one missing line follows. It comes third because the rule
    // lines of both registrations are written before the report table is examined.
    conn_->execute(QStringLiteral("update \"报告\" set \"评审日期\"=''"));
    run();
    EXPECT_EQ(reportText(), header() + rule(kPageOne, 1, QStringLiteral("1001"), QString::fromUtf8(kBearing)) +
                                rule({}, 2, QStringLiteral("1002"), QString::fromUtf8(kBearing)) +
                                QStringLiteral("   3、登记号(1001),以下数据没有填写：评审日期\r\n"));
}

TEST_F(FieldCheckTest, EmptyReportTableNumbersItsNoDataLineAfterEarlierSteps)
{
    cleanRegistration(QStringLiteral("1001"), {{"方位", 400.0}});
    conn_->execute(QStringLiteral("delete from \"报告\""));
    run();
    // The line for the empty table continues the section's count at 2, repeats no title and,
    // unlike a rule line, is followed by a blank line.
    EXPECT_EQ(reportText(), header() + rule(kPageOne, 1, QStringLiteral("1001"), QString::fromUtf8(kBearing)) +
                                QStringLiteral("   2、矿产资源储量报告评审情况 基本数据项没有填写。\r\n\r\n"));
}

TEST_F(FieldCheckTest, ReportOfOtherKindsOnlyGivesNothing)
{
    cleanRegistration();
    // The table is not empty, so the line for missing data is not due either, and the empty date
    // belongs to a registration that is not examined.
    conn_->execute(QStringLiteral("update \"报告\" set \"登记号\"='2001', \"评审日期\"=null"));
    run();
    EXPECT_EQ(reportText(), header());
}

TEST_F(FieldCheckTest, EmptyQualityTableSkipsAveragesAndNumbersLaterPasses)
{
    cleanRegistration(QStringLiteral("1001"), {{"占全矿区比例", 101.0}});
    conn_->execute(QStringLiteral("delete from \"质量\""));
    run();
    // With no quality rows the averages step adds nothing, and the share rule that follows takes
    // number 2 under the title already written.
    EXPECT_EQ(reportText(), header() + kPageTwo + QStringLiteral("   1、选矿性能基本数据项没有填写完整。\r\n\r\n") +
                                rule({}, 2, QStringLiteral("1001"),
                                     QStringLiteral("),主要矿体特征 主矿体资源储量占全矿区比例应介于0～100%。")));
}

TEST_F(FieldCheckTest, QualityMissingLineCarriesTheMineral)
{
    cleanRegistration();
    // A 组分值 of 0 counts as filled; only the empty text and the Null are named.
    conn_->execute(QStringLiteral("update \"质量\" set \"组分名\"='', \"组分单位\"=null, \"组分值\"=0"));
    run();
    EXPECT_EQ(reportText(),
              header() + kPageTwo + QStringLiteral("   1、登记号(1001),矿产代码(5)以下数据没有填写：组分名、组分单位\r\n"));
}

TEST_F(FieldCheckTest, AverageGroups)
{
    // The clean registration already brings mineral 5 with grade 1, so a single further row makes
    // it a group of two grades.
    cleanRegistration();
    // Mineral 5: two grades without an average row; mineral 7: two grades and an average row;
    // mineral 8: one grade only; mineral 9: two types, no average row.
    insert("质量", merged(completeQuality("1001"), {{"矿石品级", "2"}}));
    for (const char* grade : {"1", "2"})
        insert("质量", merged(completeQuality("1001"), {{"矿产代码", 7}, {"矿石品级", grade}}));
    insert("质量", merged(completeQuality("1001"), {{"矿产代码", 7}, {"矿石品级", "均"}, {"均值标识", 1}}));
    insert("质量", merged(completeQuality("1001"), {{"矿产代码", 8}}));
    for (const char* type : {"1", "2"})
        insert("质量", merged(completeQuality("1001"), {{"矿产代码", 9}, {"矿石类型", type}}));
    run();
    // Mineral 7 is silent because of its average row and mineral 8 because a single row needs
    // none, which leaves 5 and 9.
    EXPECT_EQ(reportText(), header() + kPageTwo +
                                QStringLiteral("   1、登记号(1001),矿产代码(5),统计对象(0)缺少相应的质量均值记录。\r\n") +
                                QStringLiteral("   2、登记号(1001),矿产代码(9),统计对象(0)缺少相应的质量均值记录。\r\n"));
}

TEST_F(FieldCheckTest, FirstFindingFromARulePassCarriesTheTitle)
{
    // The earlier steps of this page find nothing, so it falls to the rule to write the title. 500
    // against 300 breaks the order of the depths.
    cleanRegistration(QStringLiteral("1001"), {{"矿体最小埋深", 500.0}, {"矿体最大埋深", 300.0}});
    run();
    EXPECT_EQ(reportText(), header() + rule(kPageTwo, 1, QStringLiteral("1001"),
                                            QStringLiteral("),主要矿体特征 最小埋深必须小于最大埋深。")));
}

struct ReserveCase {
    const char* name;
    // Overrides for the valid reserve row, applied in order by merged().
    Cols values;
    std::vector<const char*> messages; // each with the code unless it is rule 7 or 8
};

class FieldCheckReserves : public FieldCheckTest, public ::testing::WithParamInterface<ReserveCase> {};

const char* const k111 = "),查明矿产资源储量 编码为111的储量(包括金属和矿石储量)应小于编码为111b的基础储量。";
const char* const k122 = "),查明矿产资源储量 编码为122的储量(包括金属和矿石储量)应小于编码为122b的基础储量。";
const char* const k121 = "),查明矿产资源储量 编码为121的储量(包括金属和矿石储量)应小于编码为121b的资源储量。";
const char* const kRule7 = "),查明矿产资源储量 一条资源储量记录中至少有一条储量、基础储量、资源量的金属或矿石量不为0。";
const char* const kRule8 = "),查明矿产资源储量 矿产或统计对象的矿石类型或品级的质量记录存在时应有相应的资源储量记录。";
const char* const kCodes = "),查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。";

Cols Zeros()
{
    return {{"金属量1", 0.0}, {"金属量2", 0.0}, {"金属量3", 0.0}, {"矿石量1", 0.0}, {"矿石量2", 0.0}, {"矿石量3", 0.0}};
}
// Appends without looking for duplicates, which is enough because merged() applies the list from
// front to back and the later value wins. With Zeros() and a Null 金属量2, the column is first set to
// 0 and then to Null.
Cols With(Cols a, const Cols& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(FieldCheckReserves, ReserveRowGivesItsLines)
{
    const ReserveCase& c = GetParam();
    cleanRegistration();
    // The valid row is removed so that the altered one is the only reserve row of the
    // registration.
    conn_->execute(QStringLiteral("delete from \"资源储量\""));
    insert("资源储量", merged(validReserve(QStringLiteral("1001")), c.values));
    run();
    QString expected = header();
    int n = 0;
    for (const char* m : c.messages) {
        // This compares pointers, not texts. It works because the cases pass the named constants
        // themselves; a copy of the wording typed into a case would not be recognised.
        const bool withCode = m != kRule7 && m != kRule8;
        // For most rules the mineral is slipped in through the number: the message's own bracket
        // closes it, giving 登记号(1001),矿产代码(5),….
        expected += rule(n == 0 ? kPageTwo : QString(), n + 1, withCode ? QStringLiteral("1001),矿产代码(5") : QStringLiteral("1001"),
                         QString::fromUtf8(m));
        ++n;
    }
    EXPECT_EQ(reportText(), expected) << c.name;
    EXPECT_TRUE(errors_.empty()) << c.name;
}

// Metal and ore are compared separately, so a Null metal does not hide ore of 300 over 200, and
// equal amounts pass. A comparison needs matching codes: 111 beside 121b is left alone. The rule
// on zero amounts needs all six to be 0, so one Null among them is enough to silence it. A code
// must belong to its own column, which is why 111b under 资源量类型 is refused although the code itself
// exists.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldCheckReserves,
    ::testing::Values(
        ReserveCase{"111 over 111b", {{"金属量1", 120.0}, {"金属量2", 100.0}}, {k111}},
        ReserveCase{"equal quantities", {{"金属量1", 100.0}, {"金属量2", 100.0}, {"矿石量1", 5.0}, {"矿石量2", 5.0}}, {}},
        ReserveCase{"metal Null, ore wrong", {{"金属量2", nullptr}, {"矿石量1", 300.0}}, {k111}},
        ReserveCase{"122 over 122b", {{"储量类型", "122"}, {"基础储量类型", "122b"}, {"矿石量1", 300.0}}, {k122}},
        ReserveCase{"121 over 121b", {{"储量类型", "121"}, {"基础储量类型", "121b"}, {"矿石量1", 300.0}}, {k121}},
        ReserveCase{"111 with 121b is not compared",
                    {{"基础储量类型", "121b"}, {"矿石量1", 300.0}},
                    {}},
        ReserveCase{"Null code is not compared", {{"储量类型", nullptr}, {"矿石量1", 300.0}}, {}},
        ReserveCase{"all six zero", Zeros(), {kRule7}},
        ReserveCase{"all six zero, codes Null",
                    With(Zeros(), {{"储量类型", nullptr}, {"基础储量类型", nullptr}, {"资源量类型", nullptr}}),
                    {kRule7, kRule8}},
        ReserveCase{"one metal Null", With(Zeros(), {{"金属量2", nullptr}}), {}},
        ReserveCase{"2S11 only, metals zero, ores not",
                    {{"储量类型", nullptr}, {"基础储量类型", ""}, {"资源量类型", "2S11"}, {"金属量1", 0.0},
                     {"金属量2", 0.0}, {"金属量3", 0.0}},
                    {}},
        ReserveCase{"2S11 only, all zero",
                    With(Zeros(), {{"储量类型", nullptr}, {"基础储量类型", "0"}, {"资源量类型", "2S11"}}),
                    {kRule7}},
        ReserveCase{"unknown code", {{"资源量类型", "339"}}, {kCodes}},
        ReserveCase{"code of another column", {{"资源量类型", "111b"}}, {kCodes}},
        ReserveCase{"letter code of its column", {{"基础储量类型", "2M11"}}, {}}));

TEST_F(FieldCheckTest, OverlapRowsAreExaminedLikeOwnRows)
{
    cleanRegistration();
    // The clean reserve row remains and gives nothing. The added row has 500 of metal under 111
    // against 20 under 111b, and its 扣矿区编号 does not exempt it.
    insert("资源储量", merged(validReserve(QStringLiteral("1001")), {{"扣矿区编号", "110000002"}, {"金属量1", 500.0}}));
    run();
    EXPECT_EQ(reportText(), header() + rule(kPageTwo, 1, QStringLiteral("1001),矿产代码(5"), QString::fromUtf8(k111)));
}

TEST_F(FieldCheckTest, NumberingRunsPerSectionAndCoordinatesStepTwoFollowsANoDataLine)
{
    cleanRegistration(QStringLiteral("1001"), {{"行政区代码", 1}});
    conn_->execute(QStringLiteral("delete from \"坐标\""));
    conn_->execute(QStringLiteral("update \"登记\" set \"审定单位\"=''"));
    run();
    // The coordinates start at 1 again after the cover's line. Inside the section the empty table
    // takes number 1 and the missing 审定单位, found in the next step, number 2.
    EXPECT_EQ(reportText(), header() + rule(kCover, 1, QStringLiteral("1001"), QString::fromUtf8(kRegion)) + kCoords +
                                QStringLiteral("   1、坐标 勘查块范围、资源储量范围的拐点坐标没有填写。\r\n\r\n") +
                                QStringLiteral("   2、登记号(1001),以下数据没有填写：审定单位\r\n"));
}

TEST_F(FieldCheckTest, CoordinateRowWithoutBothStringsNamesThemInTableOrder)
{
    cleanRegistration();
    // 1002 has no row in 坐标 at all, and it gets no line: the step names what is missing in the
    // rows that exist.
    insert("登记", completeRegistration(QStringLiteral("1002")));
    conn_->execute(QStringLiteral("update \"坐标\" set \"矿权坐标\"='', \"计算坐标\"=null"));
    run();
    EXPECT_EQ(reportText(), header() + kCoords + QStringLiteral("   1、登记号(1001),以下数据没有填写：矿权坐标、计算坐标\r\n"));
}

TEST_F(FieldCheckTest, EmptyTextAreaNumbersGiveOneErrorBoxAndARuleLineEach)
{
    // One transaction holds the 300 inserts, so the file is committed once and not after each row.
    db::Transaction t(*conn_);
    for (int i = 0; i < 50; ++i)
        cleanRegistration(QString::number(1001 + i), {{"矿区编号", ""}});
    t.commit();
    // Makes sure the column holds empty text in each row, whatever the insert stored for it.
    conn_->execute(QStringLiteral("update \"查明\" set \"矿区编号\"=''"));
    run();
    // Each of the 50 rows fails to convert, but only the first, 1001, is reported as an error. The
    // report itself loses nothing: each row still gets its range line and its line for missing
    // data.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(errors_[0].startsWith(QStringLiteral("类型不匹配：字段“矿区编号”"))) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].endsWith(QStringLiteral("（表(查明),登记号(1001)）"))) << errors_[0].toStdString();
    const QString text = reportText();
    EXPECT_EQ(text.count(QString::fromUtf8(kArea)), 50);
    EXPECT_EQ(text.count(QStringLiteral("以下数据没有填写：矿区编号")), 50);
}

// A rule whose column the table lacks fails on every row: one error box per rule, and every row's
// line is written.
TEST_F(FieldCheckTest, ARuleColumnTheTableLacksGivesOneBoxPerRuleAndEveryLine)
{
    const struct Case {
        const char* name;
        QStringList dropped;
        std::vector<const char*> messages; // of each row, in rule order
    } cases[] = {
        {"方位", {"方位"}, {kBearing}},
        {"矿床类型代码 and 方位", {"矿床类型代码", "方位"}, {kDeposit, kBearing}},
    };
    int copy = 0;
    for (const auto& c : cases) {
        conn_.reset();
        // A new copy under a new name for each case, since the case changes the table's structure.
        conn_ = db::Connection::Open(copyTemplate(path(QStringLiteral("check%1.mdb").arg(++copy))));
        errors_.clear();
        // The rows go in before the columns are dropped, because the inserts name those columns.
        for (const char* djh : {"1001", "1002"})
            cleanRegistration(QString::fromUtf8(djh));
        for (const QString& column : c.dropped)
            conn_->execute(QStringLiteral("alter table \"查明\" drop column ") + db::QuoteIdentifier(column));
        run();
        QString expected = header();
        // The lines run by registration and, inside it, by rule. With two columns dropped that
        // makes 1001 with 矿床类型代码 and 方位 as 1 and 2, then 1002 as 3 and 4, but only two errors. A
        // missing column thus breaks the 矿床类型代码 rule, while a Null in it does not.
        int n = 0;
        for (const char* djh : {"1001", "1002"})
            for (const char* m : c.messages) {
                expected += rule(n == 0 ? kPageOne : QString(), n + 1, QString::fromUtf8(djh), QString::fromUtf8(m));
                ++n;
            }
        EXPECT_EQ(reportText(), expected) << c.name;
        EXPECT_EQ(errors_.size(), c.messages.size()) << c.name;
        for (const QString& e : errors_)
            EXPECT_TRUE(e.startsWith(QStringLiteral("在对应所需名称或序数的集合中，未找到项目："))) << c.name;
    }
}

// In the average groups a Null 矿产代码 or 统计对象 gives one error box for the step, and the group
// goes on with the value read before (here from registration 1001's row).
TEST_F(FieldCheckTest, NullGroupCodesGiveOneBoxAndKeepTheValueReadBefore)
{
    const struct Case {
        const char* column;
        const char* line;
    } cases[] = {
        {"矿产代码", "   1、登记号(1002),矿产代码(7),统计对象(0)缺少相应的质量均值记录。\r\n"},
        {"统计对象", "   1、登记号(1002),矿产代码(5),统计对象(3)缺少相应的质量均值记录。\r\n"},
    };
    int copy = 0;
    for (const auto& c : cases) {
        conn_.reset();
        conn_ = db::Connection::Open(copyTemplate(path(QStringLiteral("check%1.mdb").arg(++copy))));
        errors_.clear();
        cleanRegistration();
        // 1001's row gets the values 7 and 3, which differ from the 5 and 0 of registration 1002,
        // so the report shows which of them was carried over. Being a single row, it asks for no
        // average itself.
        conn_->execute(QStringLiteral("update \"质量\" set \"矿产代码\"=7, \"统计对象\"=3"));
        // Two grades are needed for the group to lack an average. Both rows hold the Null, yet one
        // error is expected.
        for (const char* grade : {"1", "2"})
            insert("质量", merged(completeQuality(QStringLiteral("1002")),
                                  {{QString::fromUtf8(c.column), nullptr}, {"矿石品级", grade}}));
        run();
        EXPECT_EQ(reportText(), header() + kPageTwo + QString::fromUtf8(c.line)) << c.column;
        // The error names the registration, table and column it was met on, as the report's lines do.
        EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("无效使用 Null：必需的数据为空。（表(质量),登记号(1002),字段(") +
                                                QString::fromUtf8(c.column) + QStringLiteral(")）")})
            << c.column;
    }
}

TEST_F(FieldCheckTest, NoAreaRowsWritesNothing)
{
    // A registration without a 查明 row gives NothingDone; once 登记 is empty as well the answer is
    // NoRegistration. In both cases an existing report is left as it was.
    insert("登记", completeRegistration(QStringLiteral("1001")));
    writeFile(QStringLiteral("数据检查结果.txt"), "old");
    EXPECT_EQ(run(), checks::FieldCheckOutcome::NothingDone);
    EXPECT_EQ(readFile(QStringLiteral("数据检查结果.txt")), QByteArray("old"));
    conn_->execute(QStringLiteral("delete from \"登记\""));
    EXPECT_EQ(run(), checks::FieldCheckOutcome::NoRegistration);
    EXPECT_EQ(readFile(QStringLiteral("数据检查结果.txt")), QByteArray("old"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(FieldCheckTest, SecondRunReplacesTheFirst)
{
    cleanRegistration(QStringLiteral("1001"), {{"方位", 400.0}});
    run(QStringLiteral("first"));
    conn_->execute(QStringLiteral("update \"查明\" set \"方位\"=1"));
    run(QStringLiteral("second"));
    // The finding of the first run is gone, so the file is replaced and not added to.
    EXPECT_EQ(reportText(), header(QStringLiteral("second")));
}

TEST_F(FieldCheckTest, ReportThatCannotBeWrittenThrowsAndKeepsTheOldOne)
{
    cleanRegistration(QStringLiteral("1001"), {{"方位", 400.0}});
    writeFile(QStringLiteral("数据检查结果.txt"), "old");
    // Hidden files are listed too, so that a temporary file left behind by a failed write would be
    // noticed.
    const QStringList files = QDir(path(QString())).entryList(QDir::Files | QDir::Hidden);
    const struct Case {
        const char* name;
        QString report;
        rlim_t sizeLimit;
    } cases[] = {
        {"folder missing", path(QStringLiteral("no/such/folder/数据检查结果.txt")), RLIM_INFINITY},
        {"disk full midway", report_, 16}, // the path line alone is longer
    };
    for (const auto& c : cases) {
        report_ = c.report;
        try {
            // The limit lives inside the try block, so it is lifted when the exception leaves it
            // and before the files are read back.
            testing_support::FileSizeLimit limit(c.sizeLimit);
            run();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const platform::AppError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("数据检查结果.txt"))) << c.name;
        }
        // The original name is read in both cases, also when report_ points into the missing
        // folder.
        EXPECT_EQ(readFile(QStringLiteral("数据检查结果.txt")), QByteArray("old")) << c.name;
        EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden), files) << c.name << ": nothing left beside it";
    }
}

TEST_F(FieldCheckTest, FullWidthColonInBothCodePages)
{
    cleanRegistration();
    run(QStringLiteral("x"));
    // The first nine bytes are the three characters of 路径： at three bytes each in UTF-8. In GBK
    // they take two each, and the whole report comes to eleven bytes.
    EXPECT_EQ(readFile(QStringLiteral("数据检查结果.txt")).left(9), QByteArray("\xE8\xB7\xAF\xE5\xBE\x84\xEF\xBC\x9A"));
    textfiles::SetCodePageOverride(textfiles::CodePage::Gbk);
    run(QStringLiteral("x"));
    EXPECT_EQ(readFile(QStringLiteral("数据检查结果.txt")), QByteArray("\xC2\xB7\xBE\xB6\xA3\xBAx\r\n\r\n"));
}

// A stored number is read as a number, valued as its general text reads back: the rules give the
// same results as when they read the text.
TEST(FieldCheckNumbers, AStoredNumberHasTheValueOfItsText)
{
    // Chosen by hand: values that need more than fifteen digits, values around 1e15 and 1e-4, the
    // largest and smallest doubles, and negative zero.
    std::vector<double> values = {0.1,  1.0 / 3,  2.00005, 100.00000000000001, 99.999999999999999, 1e15, 1e15 + 1,
                                  -1e15 - 3, 123456789012345678.0, 9.9999999999999999e-5, 1.2345678901234567e-5, 1e-11,
                                  3.0000000000000004e-12, 1.7976931348623157e308, 5e-324, -0.0, -12.5, 45.000000000000007,
                                  0.30000000000000004, 1e-4, 9.999999999999999e14, 35.25};
    // And a spread over the magnitudes a registration holds, with digits past the fifteenth.
    uint64_t seed = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        // A xorshift step, which yields the same sequence in each run, so a failure can be
        // repeated. The seed must not be 0, as the sequence would then stay at 0.
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        const double mantissa = static_cast<double>(seed % 10000000000000000ull) / 1e16;
        // The mantissa lies from 0 up to 1 and the exponent from -20 to 19. The remainder is cast
        // to int before 20 is taken off, because the unsigned subtraction would wrap round.
        values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, static_cast<int>(seed % 40) - 20));
        // The same with 1 to 15 significant digits, as a clerk types them.
        const double digits = std::pow(10.0, static_cast<int>(seed % 15) + 1);
        // Rounding limits the digits: a mantissa of 0.12345 with digits at 100 becomes 12 and then
        // 0.12. The exponent here runs from -8 to 14.
        values.push_back((i % 2 ? -1 : 1) * std::round(mantissa * digits) / digits *
                         std::pow(10.0, static_cast<int>(seed % 23) - 8));
    }
    int direct_ = 0;
    for (const double v : values) {
        const auto direct = checks::StoredNumberValue(v);
        // An empty result means the number is not taken directly, so there is nothing to compare.
        if (!direct)
            continue; // read through its text
        ++direct_;
        const auto viaText = textrules::StrictNumber(db::Value(v).toText());
        ASSERT_TRUE(viaText.has_value()) << v;
        // Equality is exact on purpose, since a difference in the last bit could move a value
        // across a limit of a rule.
        EXPECT_EQ(*direct, *viaText) << db::Value(v).toText().toStdString();
    }
    // Keeps the loop from passing by skipping: of the more than 40000 values over 20000 must have
    // been read directly.
    EXPECT_GT(direct_, 20000) << "the plain ones are read as numbers";
}

} // namespace
