// The printed reserves table of the second page on the recording surface: rows, edges, page breaks and
// texts from small registrations; the code-table texts of a job against the lookups; and a real PDF.
#include "../reserves/reserve_fixture.h"
#include "code_lookups.h"
#include "form_table.h"
#include "page_geometry.h"
#include "pdf_probe.h"
#include "qt_print_surface.h"
#include "print_driver.h"
#include "print_fakes.h"
#include "print_fixtures.h"
#include "print_table.h"
#include "printout_lookups.h"
#include "qt_dialogs.h"
#include "reserve_table_print.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <cstring>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

namespace PT = Module_PrintTable;
using printer::RecordingSurface;
using reserves_testing::kReg;
using reserves_testing::QualityRow;
using reserves_testing::ReserveRow;
using testing_support::ScriptedDialogs;

// Prints the reserves table from a few database rows and checks where each row, edge and text
// landed. A test adds quality rows, which form the blocks, and reserve rows, which fill them, then
// prints on the recording surface and looks the results up by code text or edge position. The
// expected positions rest on rows 680 twips high, three text lines to a row, starting at 8364 on
// the form page and at 2268 on continuation pages. Later tests compare the cached code-table texts
// with direct lookups, count the statements that read them, and read the table back from a real
// PDF.
QString u(const char* text) { return QString::fromUtf8(text); }

constexpr double kLeft = 992;  // PageX of Shape1(0)
constexpr double kD = 180;     // height of a line of 宋体 9 on the recording surface

// A printed row, found by the text of its first code cell: its page (in the job) and top edge.
struct RowAt {
    int page;
    double top;
    // Lets whole vectors of rows be compared in one expectation, so a wrong page or position shows
    // with its neighbours.
    bool operator==(const RowAt&) const = default;
};

class ReserveTablePrint : public reserves_testing::ReserveDbTest {
protected:
    void SetUp() override
    {
        ReserveDbTest::SetUp();
        job.TableState = {};
        surface.setFontName(u("宋体"));
        surface.setFontSize(9);
    }

    bool print(const QString& reg = u(kReg)) { return PT::PrintReserveTable(surface, job, conn(), reg); }

    // Where the code text (centred in the 680-twip row) was printed, as the row's top edge.
    std::vector<RowAt> rowsOf(const QString& prefix) const
    {
        std::vector<RowAt> rows;
        // The x window keeps to the first code column, as a text with the same prefix may stand
        // elsewhere. A code is one line of 180 centred in 680, so it sits 250 below the row's top:
        // one at y 8614 belongs to the row at 8364.
        for (const auto* t : surface.texts())
            if (t->text.startsWith(prefix) && t->x > kLeft + 4422 && t->x < kLeft + 4989)
                rows.push_back({t->page, t->y - (680 - kD) / 2});
        return rows;
    }

    // A horizontal line of the first column's cell on a page from x2 to x1 (a bottom edge) or x1 to x2 (top).
    bool hasLine(int page, double fromX, double toX, double y) const
    {
        // The direction is part of the match. A row's bottom edge and the next row's top edge lie
        // at the same y, and only the way they were drawn tells which row asked for the line.
        for (const auto* l : surface.lines())
            if (l->page == page && l->x == fromX && l->x2 == toX && l->y == y && l->y2 == y)
                return true;
        return false;
    }
    bool bottomEdge(int page, double rowTop) const { return hasLine(page, kLeft + 737, kLeft, rowTop + 680); }
    bool topEdge(int page, double rowTop) const { return hasLine(page, kLeft, kLeft + 737, rowTop); }

    std::vector<QString> textsOnPage(int page) const
    {
        std::vector<QString> out;
        for (const auto* t : surface.texts())
            if (t->page == page)
                out.push_back(t->text);
        return out;
    }

    // A copper group (13001, object 0) of ore type 13101 and the given grade.
    QualityRow quality(int order, int grade = 1, const char* component = nullptr)
    {
        // Without a component the name, value and unit keep their defaults, and the block has only
        // its three heading lines and the empty last one. With one it has five lines. Either way
        // the descriptive text needs two rows.
        QualityRow q{.order = order, .oreType = "13101", .oreGrade = QString::number(grade)};
        if (component) {
            q.name = component;
            q.value = 1.5;
            q.unit = "%";
        }
        return q;
    }
    ReserveRow reserve(int order, const QString& code, int grade = 1)
    {
        // Falls into the block of quality() when the grade is the same; type, mineral and object
        // come from the defaults.
        return ReserveRow{.order = order, .oreGrade = grade, .code1 = code, .metal1 = 10.0, .ore1 = 200.0};
    }

    RecordingSurface surface;
    print_testing::TestJob job;
};

TEST_F(ReserveTablePrint, WithoutQualityRowsOnlyTheHeaderIsPrintedAndTheJobEnds)
{
    // A reserve row alone opens no block, because the blocks come from the quality rows.
    add(reserve(1, u("r1")));
    for (const QString& reg : {u(kReg), QString()}) {
        surface.calls.clear();
        ASSERT_TRUE(print(reg));
        EXPECT_TRUE(topEdge(0, 7230)) << "the header stands under the page's own fields, at PageY(4020)";
        EXPECT_EQ(surface.texts().size(), 19u) << "the lines of the thirteen header cells alone";
        EXPECT_EQ(rowsOf(u("r")).size(), 0u);
        EXPECT_FALSE(surface.jobOpen());
    }
    // Clearing the calls does not reset the surface's counters, so this is two printouts of one
    // page each.
    EXPECT_EQ(surface.pages, 2);
}

TEST_F(ReserveTablePrint, ALongBlockFillsTheFormPageThenEighteenRowsAContinuationPage)
{
    add(quality(1, 1, "Cu"));
    // 26 rows are 7 on the form page, 18 on the first continuation page and one more to open the
    // second. The codes are padded with a zero so that each is unique at the same width.
    for (int i = 1; i <= 26; ++i)
        add(reserve(i, QStringLiteral("r%1").arg(i, 2, 10, QChar(u'0'))));
    ASSERT_TRUE(print());

    std::vector<RowAt> expected;
    // The limit on the form page is 21 cm, or 11906 twips. The sixth row starts at 11764, still
    // before it; the seventh starts at 12444, is printed all the same, and the page breaks after
    // it.
    for (int i = 0; i < 7; ++i)
        expected.push_back({0, 8364.0 + 680 * i});
    // Here the limit is 24 cm, or 13606 twips. The seventeenth row starts at 13148 and the
    // eighteenth at 2268 + 17 * 680 = 13828, which closes the page.
    for (int i = 0; i < 18; ++i)
        expected.push_back({1, 2268.0 + 680 * i});
    expected.push_back({2, 2268});
    EXPECT_EQ(rowsOf(u("r")), expected);

    EXPECT_TRUE(bottomEdge(0, 12444)) << "the first row above the limit closes the form's page";
    EXPECT_FALSE(bottomEdge(0, 11764));
    EXPECT_TRUE(topEdge(0, 8364)) << "the block's first row";
    EXPECT_FALSE(topEdge(1, 2268)) << "a continued block draws no top edge; the header's bottom is there";
    EXPECT_TRUE(topEdge(1, 1134)) << "the header again, from 2 cm";
    EXPECT_TRUE(bottomEdge(1, 13828));
    EXPECT_TRUE(bottomEdge(2, 2268)) << "the block's last row";
    // The form page is index 0 and has no footer number, so the number after the dash equals the
    // page index.
    for (auto [page, footer] : {std::pair{1, "3-1"}, std::pair{2, "3-2"}}) {
        const auto* t = surface.findText(u(footer));
        ASSERT_NE(t, nullptr) << footer;
        EXPECT_EQ(t->page, page);
        EXPECT_DOUBLE_EQ(t->x, PT::kFooterX);
        EXPECT_DOUBLE_EQ(t->y, PT::kFooterY);
    }
    EXPECT_EQ(surface.jobs, 1);
    EXPECT_EQ(surface.pages, 3);
}

TEST_F(ReserveTablePrint, BlocksOfOneReserveRowAndOneExtraRowNeverRunPastTheFooter)
{
    for (int i = 1; i <= 20; ++i) {
        // A different grade each time keeps the blocks apart. The five quality lines need two
        // rows, and as there is one reserve row, one extra row follows: 1360 twips a block.
        add(quality(i, i, "Cu"));
        add(reserve(i, QStringLiteral("c%1").arg(i, 2, 10, QChar(u'0')), i));
    }
    ASSERT_TRUE(print());

    const auto rows = rowsOf(u("c"));
    ASSERT_EQ(rows.size(), 20u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].page > rows[i - 1].page || rows[i].top > rows[i - 1].top) << "row " << i << " in order";
    for (const auto& c : surface.calls) {
        // Lines and texts are checked apart, since a row's edge may reach down to the footer,
        // while a text must leave room for its own height. The footers themselves are left out by
        // their prefix.
        if (c.op == RecordingSurface::Op::Line) {
            EXPECT_LE(std::max(c.y, c.y2), PT::kFooterY) << "page " << c.page;
        }
        if (c.op == RecordingSurface::Op::Text && !c.text.startsWith(u("3-"))) {
            EXPECT_LT(c.y, 15592 - kD) << c.text.toStdString();
        }
    }
    // The form's page breaks after the fourth block's row; its extra row opens 3-1, which runs on past
    // 24 cm (a marked block of one row breaks by no rule) until a row would cross the footer.
    EXPECT_EQ(rows[3], (RowAt{0, 12444}));
    // The fourth block's extra row takes 2268, so the fifth block's code row comes at 2948. From
    // there the code rows are 1360 apart, and the thirteenth stands at 2948 + 8 * 1360 = 13828.
    EXPECT_EQ(rows[4], (RowAt{1, 2948}));
    EXPECT_EQ(rows[12], (RowAt{1, 13828})) << "its extra row follows at 14508, bottom 15188";
    // After the extra row's bottom at 15188 another row would reach 15868, so the page breaks
    // there. The seven blocks left end well above the limit, which is why there is no 3-3.
    EXPECT_EQ(rows[13], (RowAt{2, 2268}));
    EXPECT_NE(surface.findText(u("3-2")), nullptr);
    EXPECT_EQ(surface.findText(u("3-3")), nullptr);
}

TEST_F(ReserveTablePrint, OnlyTheRegistrationsOwnReservesArePrinted)
{
    add(quality(1, 1, "Cu"));
    add(std::vector<ReserveRow>{
        reserve(1, u("own")),
        {.order = 2, .code1 = "ovl", .metal1 = 999.0, .ore1 = 999.0, .deductArea = "410102001"},
        {.order = 3, .code1 = "old", .metal1 = 999.0, .ore1 = 999.0},
    });
    // Moves the third row to another registration after it was added. The second row stays with
    // this one but carries a deduction area, so the two must be kept out for different reasons.
    conn().execute(QStringLiteral("UPDATE \"资源储量\" SET \"原登记号\"='1110101242999' WHERE \"储量类型\"='old'"));
    // The average block sums the same rows.
    add(QualityRow{.order = 2, .oreType = u("平均"), .oreGrade = u("全区"), .name = "Cu", .value = 1.0, .unit = "%", .average = true});
    // Grade 2 has no quality group of its own, so this row shows only through the average block,
    // whose sums become 10 + 5 and 200 + 100.
    add(ReserveRow{.order = 4, .oreGrade = 2, .code1 = "own", .metal1 = 5.0, .ore1 = 100.0});
    ASSERT_TRUE(print());

    EXPECT_EQ(rowsOf(u("ovl")).size(), 0u);
    EXPECT_EQ(rowsOf(u("old")).size(), 0u);
    EXPECT_EQ(rowsOf(u("own")).size(), 2u) << "the ordinary row and the average sum";
    EXPECT_NE(surface.findText(u("15")), nullptr) << "10 + 5 of the two own rows";
    EXPECT_NE(surface.findText(u("300")), nullptr) << "200 + 100";
    EXPECT_EQ(surface.findText(u("999")), nullptr);
    // 1014 is what the metal sum would be if one of the two foreign rows were added in: 15 + 999.
    EXPECT_EQ(surface.findText(u("1014")), nullptr);
}

TEST_F(ReserveTablePrint, ExtraRowsCarryTheRestOfTheDescriptiveTexts)
{
    // One reserve row, no components: "(1)…\n(2)…\n(3)\n" counts 4 lines, so one extra row follows,
    // and only it closes the block.
    add(QualityRow{.order = 1, .oreType = "13101", .oreGrade = "1"});
    add(reserve(1, u("r1")));
    // No reserve rows: two extra rows, the first with the three heading lines and no top edge.
    add(QualityRow{.order = 2, .oreType = "13102", .oreGrade = "2"});
    ASSERT_TRUE(print());

    // The four rows stand at 8364 for the reserve, 9044 for its extra row, and 9724 and 10404 for
    // the block without reserves.
    ASSERT_EQ(rowsOf(u("r1")), (std::vector<RowAt>{{0, 8364}}));
    EXPECT_TRUE(topEdge(0, 8364));
    EXPECT_FALSE(bottomEdge(0, 8364));
    EXPECT_TRUE(bottomEdge(0, 9044)) << "the extra row";
    EXPECT_FALSE(topEdge(0, 9724)) << "extra rows never draw a top edge";
    EXPECT_FALSE(bottomEdge(0, 9724));
    EXPECT_TRUE(bottomEdge(0, 10404));
    EXPECT_FALSE(bottomEdge(0, 11084)) << "two blocks of two rows each";

    const auto* heading = surface.findText(u("(1)氧化矿石"));
    ASSERT_NE(heading, nullptr);
    EXPECT_DOUBLE_EQ(heading->x, kLeft + 2438 + 30);
    EXPECT_DOUBLE_EQ(heading->y, 9724 + 30);
    EXPECT_NE(surface.findText(u("(2)贫矿")), nullptr);
    // The mineral name and the caption "铜\n吨\n──\n千吨": three lines in the first row, the last one in
    // the second.
    const auto* unit = surface.findText(u("千吨"));
    ASSERT_NE(unit, nullptr);
    EXPECT_DOUBLE_EQ(unit->y, 9044 + 30) << "the caption's fourth line opens the extra row";
    EXPECT_DOUBLE_EQ(surface.findText(u("铜矿"))->y, 8364 + 30);
}

TEST_F(ReserveTablePrint, AverageBlockShowsSixCodesInOrderAndOreOnlyMineralsNoMetal)
{
    add(QualityRow{.order = 1, .mineral = 12001, .oreType = u("磁铁矿为主"), .oreGrade = u("平均"), .average = true});
    // Added out of order on purpose: the block must sort the codes and then keep the first six.
    const char* codes[] = {"a7", "a1", "a3", "a2", "a5", "a4", "a6"};
    int order = 1;
    for (const char* c : codes)
        add(ReserveRow{.order = order++, .mineral = 12001, .code1 = c, .metal1 = 3.0, .ore1 = 0.0});
    // The third set of code, metal and ore has a list of its own, so 333 prints although the first
    // set already fills six rows. Its ore is Null, not 0, to show that the two print differently.
    add(ReserveRow{.order = order++, .mineral = 12001, .code3 = "333", .metal3 = 4.0, .ore3 = db::Value()});
    ASSERT_TRUE(print());

    const auto rows = rowsOf(u("a"));
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString code = QStringLiteral("a%1").arg(i + 1);
        const auto* t = surface.findText(code);
        ASSERT_NE(t, nullptr) << code.toStdString();
        // 250 is the offset of a centred line in its row, so the codes must stand in six
        // consecutive rows from 8364.
        EXPECT_EQ(t->y, 8364 + 680.0 * static_cast<double>(i) + 250) << code.toStdString();
    }
    EXPECT_EQ(surface.findText(u("a7")), nullptr) << "a seventh code is dropped";
    EXPECT_EQ(surface.findText(u("3")), nullptr) << "iron counts ore alone: no metal sums";
    EXPECT_EQ(surface.findText(u("4")), nullptr);
    int zeros = 0;
    for (const auto* t : surface.texts())
        zeros += t->text == u("0");
    EXPECT_EQ(zeros, 6) << "a sum of 0 prints 0; the Null ore sum of 333 prints nothing";
    EXPECT_NE(surface.findText(u("333")), nullptr);
    EXPECT_NE(surface.findText(u("(1)磁铁矿为主")), nullptr) << "an average group's stored description";
}

TEST_F(ReserveTablePrint, AnAverageBlockWhoseSumsFindNoCodePrintsOnlyExtraRows)
{
    const struct {
        const char* name;
        std::vector<ReserveRow> reserves;
    } cases[] = {
        {"no reserve rows", {}},
        {"rows without codes",
         {{.order = 1, .code1 = db::Value(), .metal1 = 10.0, .ore1 = 200.0, .metal3 = 20.0, .ore3 = 400.0},
          {.order = 2, .code1 = "", .metal1 = 10.0, .ore1 = 200.0, .code2 = "", .metal2 = 30.0, .ore2 = 600.0}}},
    };
    for (const auto& c : cases) {
        // The fixture's database lives through the whole test, so rows of the case before would
        // join this one's sums.
        clearRows();
        surface.calls.clear();
        add(QualityRow{.order = 1, .oreType = u("平均"), .oreGrade = u("全区"), .name = "Cu", .value = 1.5, .unit = "%",
                       .average = true});
        add(c.reserves);
        ASSERT_TRUE(print()) << c.name;

        // Five quality lines ("(1)…", "(2)…", "(3)", the component, the empty last): two extra rows.
        for (const auto* t : surface.texts())
            EXPECT_FALSE(t->x > kLeft + 4422 && t->y > 8364) << c.name << ": class cell " << t->text.toStdString();
        const auto* heading = surface.findText(u("(1)平均"));
        ASSERT_NE(heading, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(heading->y, 8364 + 30) << c.name;
        const auto* component = surface.findText(u("Cu 1.5 %"));
        ASSERT_NE(component, nullptr) << c.name;
        // The component is the fourth quality line. With three lines to a row it opens the second
        // extra row.
        EXPECT_DOUBLE_EQ(component->y, 9044 + 30) << c.name;
        EXPECT_FALSE(topEdge(0, 8364)) << c.name << ": extra rows draw no top edge";
        EXPECT_FALSE(bottomEdge(0, 8364)) << c.name;
        EXPECT_TRUE(bottomEdge(0, 9044)) << c.name << ": the last extra row closes the block";
    }
}

TEST_F(ReserveTablePrint, AnOreTypeThatIsNoNumberShowsOneBoxAndItsBlocksPrintWithoutReserveRows)
{
    add(QualityRow{.order = 1, .oreType = "x1", .oreGrade = "1"});
    add(QualityRow{.order = 2, .oreType = "13101", .oreGrade = ""});
    add(quality(3, 1));
    add(reserve(1, u("r1")));
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    // The failure is reported by the result and the box, yet the table is printed to its end and
    // its job closed. Callers must not take false to mean that nothing was printed.
    EXPECT_FALSE(print());
    EXPECT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(rowsOf(u("r1")).size(), 1u) << "the good block still prints its row";
    EXPECT_NE(surface.findText(u("(1)")), nullptr);
    EXPECT_FALSE(surface.jobOpen());
}

// The print dialog's command on the second page: a table that showed its error box ends the command
// without "输出完毕!"; the next command, on mended rows, with its own job, tells it again.
TEST_F(ReserveTablePrint, ATableErrorEndsItsPrintCommandWithoutTheClosingMessage)
{
    // Hands the print command this test's connection and registration, which is all it needs to
    // reach the table.
    struct RecordForm : print_testing::FakeForm {
        db::Connection* conn = nullptr;
        PT::FormRecord record() const override { return {conn, u(kReg)}; }
    };
    add(QualityRow{.order = 1, .oreType = "x1", .oreGrade = "1"});
    add(quality(2, 1));
    add(reserve(1, u("r1")));
    RecordForm form;
    form.conn = &conn();
    // The command prints on the current printer, so the recording surface is put in its place. It
    // belongs to the fixture, so the previous one is set again at the end, before the surface is
    // destroyed.
    printer::Surface* previous = printer::SetCurrent(&surface);
    const struct {
        const char* what;
        bool broken;
    } commands[] = {{"an ore type that is no number", true}, {"the rows mended", false}};
    for (const auto& c : commands) {
        if (!c.broken)
            conn().execute(QStringLiteral("DELETE FROM \"质量\" WHERE \"矿石类型\"='x1'"));
        ScriptedDialogs dialogs;
        if (c.broken)
            dialogs.expectErrorBox();
        else
            dialogs.expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
        // A new job for each command hides the fixture's one. The error mark is kept in the job's
        // table state, so a job used twice would carry the first command's error into the second.
        printing::PrintJob job;
        // Index 2 stands for the form's second page, the one with the table.
        const bool pages[4] = {false, false, true, false};
        PT::PrintChosenPages(job, form, pages);
        EXPECT_TRUE(dialogs.allAnswered()) << c.what;
        // One box in either case: the error box replaces the closing message and does not come in
        // addition to it.
        EXPECT_EQ(dialogs.calls().size(), 1u) << c.what;
        EXPECT_EQ(job.TableState.PrintoutError, c.broken) << c.what;
    }
    printer::SetCurrent(previous);
}

TEST_F(ReserveTablePrint, GroupsFollowRunsOfQualityRows)
{
    add(quality(1, 1, "Cu"));
    add(quality(2, 2, "Cu"));
    // Same grade as the first row but after a different one, so it begins a third block. The
    // reserves of grade 1 are then printed in both the first and the third.
    add(quality(3, 1, "Ag"));
    add(std::vector<ReserveRow>{reserve(1, u("g1"), 1), reserve(2, u("g2"), 2),
                                {.order = 3, .oreGrade = 500, .code1 = "nq", .ore1 = 1.0}});
    ASSERT_TRUE(print());
    EXPECT_EQ(rowsOf(u("g1")).size(), 2u) << "the same key met again is a block of its own";
    EXPECT_EQ(rowsOf(u("g2")).size(), 1u);
    EXPECT_EQ(rowsOf(u("nq")).size(), 0u) << "reserves without a quality group do not print";
}

TEST_F(ReserveTablePrint, EachTableNumbersItsContinuationPagesFromOne)
{
    add(quality(1, 1));
    // Eight rows are one more than the form page takes, which forces exactly one continuation
    // page.
    for (int i = 1; i <= 8; ++i)
        add(reserve(i, u("r")));
    // The same job is used again without resetting its table state, so the table has to restart
    // its page number and return to the form page's limit by itself.
    for (int run = 0; run < 2; ++run) {
        surface.calls.clear();
        ASSERT_TRUE(print());
        EXPECT_NE(surface.findText(u("3-1")), nullptr) << run;
        EXPECT_EQ(surface.findText(u("3-2")), nullptr) << run;
        EXPECT_EQ(rowsOf(u("r"))[6], (RowAt{0, 12444})) << "the form page's limit of 21 cm again";
    }
}

TEST_F(ReserveTablePrint, ALastBlockEndingOnTheFirstRowAboveTheLimitLeavesAPageOfHeaderAlone)
{
    add(quality(1, 1, "Cu"));
    // Seven rows end at 12444, past the limit of 11906, and the five quality lines need no extra
    // row. The break after the seventh row therefore comes with nothing left to print.
    for (int i = 1; i <= 7; ++i)
        add(reserve(i, u("r")));
    ASSERT_TRUE(print());
    EXPECT_EQ(rowsOf(u("r")).back(), (RowAt{0, 12444}));
    EXPECT_EQ(surface.pages, 2);
    EXPECT_EQ(textsOnPage(1).size(), 20u) << "3-1 and the header's nineteen lines";
    EXPECT_NE(surface.findText(u("3-1")), nullptr);
}

TEST_F(ReserveTablePrint, AnAverageBlockDoesNotBreakAfterItsLastLineButAfterItsFirstExtraRow)
{
    add(quality(1, 1));
    for (int i = 1; i <= 4; ++i)
        add(reserve(i, QStringLiteral("o%1").arg(i)));
    // The four ordinary rows end at 11084, where the average block begins, and its three codes
    // reach 12444. The ten components make 14 quality lines, which need five rows, so two extra
    // rows follow the three codes.
    for (int c = 1; c <= 10; ++c)
        add(QualityRow{.order = 10 + c, .statObject = 1, .oreType = u("平均"), .oreGrade = u("平均"),
                       .name = QStringLiteral("c%1").arg(c, 2, 10, QChar(u'0')), .value = 1.5, .unit = "%", .average = true});
    for (int v = 1; v <= 3; ++v)
        add(ReserveRow{.order = 20 + v, .statObject = 1, .code1 = QStringLiteral("v%1").arg(v), .ore1 = 1.0});
    ASSERT_TRUE(print());

    EXPECT_EQ(rowsOf(u("v")), (std::vector<RowAt>{{0, 11084}, {0, 11764}, {0, 12444}}));
    // Quality lines: three headings, ten components, the last line feed: 14, so two extra rows.
    const auto* first = surface.findText(u("c07 1.5 %"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->page, 0);
    EXPECT_EQ(first->y, 13124 + 30) << "the first extra row below the marked last line";
    EXPECT_TRUE(bottomEdge(0, 13124)) << "it ends the page";
    const auto* second = surface.findText(u("c10 1.5 %"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->page, 1);
    EXPECT_EQ(second->y, 2268 + 30);
}

TEST_F(ReserveTablePrint, ADescriptiveTextLongerThanItsBlockLosesItsRest)
{
    // The new mineral gets a name of seven lines for its caption, one more than two rows can hold.
    conn().execute(u("INSERT INTO \"cb06\" (\"矿产代码\",\"矿产名称\",\"统计对象\",\"计算对象名称\",\"矿石量单位\",\"计算单位标识\") "
                     "VALUES (99001,'试',0,'一\n二\n三\n四\n五\n六\n七','千吨',0)"));
    add(QualityRow{.order = 1, .mineral = 99001, .oreType = "1", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"});
    add(ReserveRow{.order = 1, .mineral = 99001, .oreType = 1, .oreGrade = 1, .code1 = "r1", .ore1 = 1.0});
    add(ReserveRow{.order = 2, .mineral = 99001, .oreType = 1, .oreGrade = 1, .code1 = "r2", .ore1 = 1.0});
    ASSERT_TRUE(print());
    EXPECT_EQ(rowsOf(u("r")).size(), 2u) << "five quality lines need no extra row";
    ASSERT_NE(surface.findText(u("六")), nullptr);
    // Two reserve rows have room for six caption lines. The sixth is the third of the second row,
    // at 9044 + 30 + 2 * 200 = 9474. Extra rows are counted from the quality lines, so a long
    // caption adds none.
    EXPECT_EQ(surface.findText(u("六"))->y, 9044 + 30 + 2 * (kD + 20));
    EXPECT_EQ(surface.findText(u("七  千吨")), nullptr) << "the caption's seventh line is lost";
}

// The texts a job reads once equal the lookups that ask the database each time.
TEST_F(ReserveTablePrint, JobLookupsGiveTheLookupsTexts)
{
    // Both positions of the editor's switch are compared because the ore grade names depend on it.
    for (bool editorOpen : {false, true}) {
        const PT::JobLookups cached(conn(), editorOpen);
        const auto cb06 = conn().query(u("SELECT \"矿产代码\",\"统计对象\" FROM \"cb06\""));
        // Keeps the comparison below from passing on an empty or nearly empty code table.
        ASSERT_GT(cb06.rowCount(), 10u);
        for (size_t r = 0; r < cb06.rowCount(); ++r) {
            const int32_t m = static_cast<int32_t>(cb06.row(r)[0].toInt64());
            const int16_t o = static_cast<int16_t>(cb06.row(r)[1].toInt64());
            EXPECT_EQ(cached.mineralName(m), KCUTIL::GetMineralName(conn(), m)) << m;
            EXPECT_EQ(cached.calcObjectCaption(m, o), KCUTIL::GetCalcObjectCaption(conn(), m, o)) << m << "/" << o;
            EXPECT_EQ(cached.usesMetalUnit(m, o), KCUTIL::UsesMetalUnit(conn(), m, o)) << m << "/" << o;
        }
        for (const char* table : {"cb02", "cb03"}) {
            const auto rs = conn().query(QStringLiteral("SELECT * FROM \"%1\"").arg(u(table)));
            for (size_t r = 0; r < rs.rowCount(); ++r) {
                const int32_t m = static_cast<int32_t>(rs.row(r)[0].toInt64());
                const int32_t c = static_cast<int32_t>(rs.row(r)[1].toInt64());
                if (QLatin1String(table) == QLatin1String("cb02"))
                    EXPECT_EQ(cached.oreTypeName(m, c), KCUTIL::GetOreTypeName(conn(), m, c)) << m << "/" << c;
                else
                    EXPECT_EQ(cached.oreGradeName(m, c), KCUTIL::GetOreGradeName(conn(), m, c, editorOpen)) << m << "/" << c;
            }
        }
        // A mineral missing from the code table has an empty name but still counts as using the
        // metal unit, so the default is not simply empty or false.
        EXPECT_EQ(cached.mineralName(99999), QString());
        EXPECT_TRUE(cached.usesMetalUnit(99999, 0));
    }
}

// The code tables are kept between printouts while the file stays as it was: a name changed in
// between, through this connection or through another desk's, prints in the next table, and so does
// the coal brand mark once the reserve editor's switch turned.
TEST_F(ReserveTablePrint, ACodeTableChangedBetweenTablesPrintsAsChanged)
{
    add(quality(1, 1, "Cu"));
    add(reserve(1, u("111b")));
    // Prints anew each time with an empty record and a fresh table state, so a name found comes
    // from this printout.
    const auto printedName = [&](const QString& name) {
        surface.calls.clear();
        job.TableState = {};
        EXPECT_TRUE(print());
        return surface.findText(name) != nullptr;
    };
    const QString before = KCUTIL::GetMineralName(conn(), 13001);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(printedName(before));
    // A second connection to the same file. Texts kept until this connection itself writes would
    // miss its change, so the check must notice changes to the file.
    const db::ConnectionPtr otherDesk = db::Connection::Open(conn().path());
    const std::pair<db::Connection*, const char*> changes[] = {{&conn(), "铜甲"}, {otherDesk.get(), "铜乙"}};
    for (const auto& [through, name] : changes) {
        through->execute(u("UPDATE \"cb06\" SET \"矿产名称\"=? WHERE \"矿产代码\"=13001"), {db::Value(u(name))});
        // The first printout after a change has to read the new name; the second, with the file
        // unchanged, must still have it.
        EXPECT_TRUE(printedName(u(name))) << name;
        EXPECT_TRUE(printedName(u(name))) << name << ", kept";
    }

    // A coal grade of the newer brands shows its brand mark only while the reserve editor is closed.
    const db::Recordset coal = conn().query(u("SELECT \"矿石品级\" FROM \"cb03\" WHERE \"矿产代码\"=11001 AND \"矿石品级\">=14 LIMIT 1"));
    ASSERT_FALSE(coal.empty());
    const int32_t grade = static_cast<int32_t>(coal.row(0)[0].toInt64());
    // The switch is turned on and back off, so a kept text must be replaced in both directions.
    // own starts empty on each pass, and nothing can be left in it from the pass before.
    for (bool editorOpen : {false, true, false}) {
        std::optional<PT::JobLookups> own;
        EXPECT_EQ(PT::LookupsFor(conn(), own, editorOpen).oreGradeName(11001, grade),
                  KCUTIL::GetOreGradeName(conn(), 11001, grade, editorOpen))
            << editorOpen;
    }
}

// Every rule of the table, header and rows, inside the second page's frame at the printing scale.
TEST_F(ReserveTablePrint, TheTableStaysInsideThePagesFrame)
{
    add(quality(1, 1, "Cu"));
    add(reserve(1, u("111b")));
    ASSERT_TRUE(print());
    const editor::ControlEntry* frame = editor::FindControl(u("Shape1"), 0);
    ASSERT_NE(frame, nullptr);
    // By the narrowing in the header the rightmost rule lies 15 twips inside the frame's edge. The
    // two bounds below leave room for rounding but not for a table that stops short or runs out.
    const double frameRight = job.PageX(frame->place.left() + frame->place.width());
    double right = 0;
    for (const auto* l : surface.lines())
        right = std::max({right, l->x, l->x2});
    EXPECT_GT(right, frameRight - 100) << "the table reaches across the page";
    // Half a rule's width inside: the line drawn on the rightmost edge stays off the frame.
    EXPECT_LE(right, frameRight - 10);
}

// Within one print command (a batch) the tables share the lookups: the code tables are read once
// for all of them, and every table prints as it prints alone.
TEST_F(ReserveTablePrint, TablesOfOneCommandReadTheCodeTablesOnce)
{
    // Type 1 and grade 1 keep the block apart from the one changeTheFile() adds to, which has
    // grade 9 and no quality row.
    add(QualityRow{.order = 1, .oreType = "1", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"});
    add(ReserveRow{.order = 1, .oreType = 1, .oreGrade = 1, .code1 = "r1", .ore1 = 1.0});
    // Turns the recorded calls into lines with operation, coordinates and text, so that two
    // printouts can be compared as a whole.
    const auto printed = [&] {
        QStringList out;
        for (const RecordingSurface::Call& c : surface.calls)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(static_cast<int>(c.op)).arg(c.x).arg(c.y).arg(c.x2).arg(c.y2).arg(c.text);
        return out;
    };
    ASSERT_TRUE(print());
    const QStringList alone = printed();
    // Makes sure that the printout used as the measure holds the table's data; otherwise the
    // comparisons could agree on a header alone.
    ASSERT_FALSE(alone.filter(u("Cu")).isEmpty());
    const auto changeTheFile = [&] { add(reserve(2, u("r2"), 9)); }; // a row no table here prints
    // Static because the callback goes to a C interface as a plain function pointer. The lambda
    // can capture nothing, but it may use a variable with static storage.
    static int codeTableStatements = 0;
    sqlite3_trace_v2(
        conn().raw().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void*, void* st, void*) {
            // For a statement event SQLite passes the prepared statement here, and its text shows
            // the quoted table name. The count therefore goes by statements run, not by rows read.
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
            if (sql && std::strstr(sql, "\"cb0"))
                ++codeTableStatements;
            return 0;
        },
        nullptr);
    // Makes the texts kept from the first printout stale, so the command below has to read the
    // code tables once.
    changeTheFile();
    {
        // Must be a named object that lives for the whole loop, since the tables share the lookups
        // only while it exists.
        const PT::SharedLookups command;
        for (int i = 0; i < 3; ++i) {
            surface.calls.clear();
            job.TableState = {};
            ASSERT_TRUE(print());
            EXPECT_EQ(printed(), alone) << i;
        }
    }
    EXPECT_EQ(codeTableStatements, 3) << "cb06, cb02 and cb03 once";
    // The first pass finds the file unchanged and reads nothing; the second follows a write and
    // reads the three tables again. Together with the command's three statements that makes 6.
    for (bool changed : {false, true}) {
        if (changed)
            changeTheFile();
        surface.calls.clear();
        job.TableState = {};
        ASSERT_TRUE(print());
        EXPECT_EQ(printed(), alone) << changed;
    }
    EXPECT_EQ(codeTableStatements, 6) << "alone, a table reads them again only once the file changed";
    // An empty mask and a null callback end the tracing, so later statements on this connection
    // are not counted.
    sqlite3_trace_v2(conn().raw().getHandle(), 0, nullptr, nullptr);
}

// The table in a real PDF through the Qt printer.
TEST_F(ReserveTablePrint, PdfHoldsTheTableAndItsContinuationPages)
{
    ui::InstallFontSubstitutes();
    if (!pdf_probe::Available())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) is not installed";
    add(quality(1, 1, "Cu"));
    // The same code in each row but rising amounts, so that single rows can be found by their
    // numbers: ore from 2001 to 2026, and metal up to 10 + 26 = 36.
    for (int i = 1; i <= 26; ++i)
        add(ReserveRow{.order = i, .code1 = "121b", .metal1 = 10.0 + i, .ore1 = 2000.0 + i});
    QTemporaryDir dir;
    const QString file = dir.filePath(u("table.pdf"));
    auto pdf = printer::MakePdfPrinter();
    ScriptedDialogs dialogs;
    dialogs.expectFile(file);
    pdf->beginCommand();
    // The table engine draws with the surface's font and line width, so they are set after the
    // command begins and before the table is printed.
    pdf->setFontName(u("宋体"));
    pdf->setFontSize(9);
    pdf->setLineWidth(2);
    ASSERT_TRUE(PT::PrintReserveTable(*pdf, job, conn(), u(kReg)));
    ASSERT_TRUE(pdf->endCommand()) << pdf->errorText().toStdString();

    EXPECT_EQ(pdf_probe::Pages(file), 3);
    const auto words = pdf_probe::Words(file);
    // Takes words from the header, the descriptive column and both ends of the reserve rows, so a
    // page lost at the start or the end of the file is noticed.
    for (const char* text : {"矿产", "基础储量", "资源量", "编码", "铜矿", "(1)硫化矿石", "2001", "2026", "36"}) {
        EXPECT_NE(pdf_probe::Find(words, u(text)), nullptr) << text;
    }
    for (auto [page, footer] : {std::pair{1, "3-1"}, std::pair{2, "3-2"}}) {
        const auto* w = pdf_probe::Find(words, u(footer), page);
        ASSERT_NE(w, nullptr) << footer;
        EXPECT_NEAR(w->xMin, PT::kFooterX / 20 + pdf_probe::kMarginPt, 1.0);
        EXPECT_NEAR(w->yMin, PT::kFooterY / 20 + pdf_probe::kMarginPt, 1.0);
    }
    const auto* header = pdf_probe::Find(words, u("储"), 1);
    ASSERT_NE(header, nullptr);
    // 2268 is the header's bottom on a continuation page. Divided by 20 and moved by the margin it
    // is in poppler's points, and the word must stand above it.
    EXPECT_LT(header->yMin, 2268.0 / 20 + pdf_probe::kMarginPt) << "the header again at the top of 3-1";
}

} // namespace
