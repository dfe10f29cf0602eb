// The overlap list printout on the recording surface (title block, header, rows, page breaks, group
// texts, one error box), through the viewer's print button, and in a real PDF.
#include "../reserves/reserve_fixture.h"
#include "frm_view_over.h"
#include "overlap_print.h"
#include "overlap_rows.h"
#include "page_geometry.h"
#include "pdf_probe.h"
#include "qt_print_surface.h"
#include "print_fixtures.h"
#include "print_table.h"
#include "qt_dialogs.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

namespace PT = Module_PrintTable;
using printer::RecordingSurface;
using reserves_testing::kReg;
using reserves_testing::ReserveRow;
using testing_support::ScriptedDialogs;

QString u(const char* text) { return QString::fromUtf8(text); }

// The rows' deduct area and the area print() asks for. Two tests also spell the number out in the
// key line they expect, so a change here alone breaks them.
const char* kArea = "410102001";

// Where one printed row stands. The page is 0-based and the top is rounded to whole twips, because
// the defaulted comparison tests the doubles for exact equality.
struct RowAt {
    int page;
    double top;
    bool operator==(const RowAt&) const = default;
};

class OverlapPrint : public reserves_testing::ReserveDbTest {
protected:
    void SetUp() override
    {
        ReserveDbTest::SetUp();
        job.TableState = {};
        surface.setFontName(u("宋体"));
        surface.setFontSize(9);
        // Bold is on so that a test can tell the two fonts apart: the title keeps it, the header
        // cells must turn it off.
        surface.setFontBold(true);
    }

    bool print() { return PT::PrintOverlapList(surface, job, conn(), u(kReg), u(kArea), u("1000")); }

    // A copper row of the key: code "q<n>", metal n + 0.5, ore 100 + n.
    ReserveRow keyRow(int n, int grade = 1)
    {
        // The class stays at the fixture's default, which has to match the "1000" in print().
        // Metal and ore differ, so a cell shows which one was used: row 3 holds 3.5 and 103.
        return ReserveRow{.order = n, .oreGrade = grade, .code1 = QStringLiteral("q%1").arg(n), .metal1 = n + 0.5,
                          .ore1 = 100.0 + n, .deductArea = kArea};
    }

    // Rows found by their first code cell (x 5499 to 6066), centred in 680 twips in 10.32 pt.
    std::vector<RowAt> rowsOf(const QString& prefix) const
    {
        // The centred text lies (680 - 206.4) / 2 = 236.8 twips below the row's top, so a text at
        // 3638.8 belongs to a row that starts at 3402. The rows come out in the order they were
        // printed.
        std::vector<RowAt> rows;
        for (const auto* t : surface.texts())
            if (t->text.startsWith(prefix) && t->x > 5499 && t->x < 6066)
                rows.push_back({t->page, std::round(t->y - (680 - 20 * 10.32) / 2)});
        return rows;
    }
    int count(const QString& text) const
    {
        int n = 0;
        // Only a whole text counts: "7" is not found inside "107".
        for (const auto* t : surface.texts())
            n += t->text == text;
        return n;
    }

    RecordingSurface surface;
    print_testing::TestJob job;
};

TEST_F(OverlapPrint, AKeyWithoutRowsPrintsTheTitleBlockAndTheHeader)
{
    add(ReserveRow{.order = 1, .code1 = "own"}); // the registration's own row is not the key's
    ASSERT_TRUE(print());

    const auto* title = surface.findText(u("原勘查区重叠范围内原报告计算的查明资源储量："));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 2268);
    EXPECT_EQ(title->y, 1417);
    EXPECT_EQ(title->fontName, u("楷体_GB2312"));
    EXPECT_EQ(title->fontSize, 14);
    EXPECT_TRUE(title->bold) << "the title keeps the printer's bold";
    const auto* key = surface.findText(u("扣矿区编号：410102001"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->x, 1077);
    EXPECT_EQ(key->y, 1814);
    const auto* heading = surface.findText(u("（牌号）"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->fontName, u("宋体"));
    EXPECT_FLOAT_EQ(static_cast<float>(heading->fontSize), 10.32f);
    EXPECT_FALSE(heading->bold);
    EXPECT_EQ(surface.findText(u("组份含量")), nullptr) << "the list's fourth heading has two lines";
    // The bottom edge of the header, which is where the first row of the next test starts.
    EXPECT_EQ(job.TableState.CellY2, 3402);
    EXPECT_EQ(surface.findText(u("own")), nullptr);
    EXPECT_EQ(surface.jobs, 1);
    EXPECT_EQ(surface.pages, 1);
}

TEST_F(OverlapPrint, FourteenRowsOnTheFirstPageEighteenOnTheNextFootersCountRows)
{
    for (int n = 1; n <= 40; ++n)
        add(keyRow(n));
    ASSERT_TRUE(print());

    // The title block pushes the first row down to 3402, against 2268 below a repeated header. The
    // 40 rows split into 14, 18 and 8; the first page's rows end at 12922 twips, the second's at
    // 14508.
    std::vector<RowAt> expected;
    for (int i = 0; i < 14; ++i)
        expected.push_back({0, 3402.0 + 680 * i});
    for (int i = 0; i < 18; ++i)
        expected.push_back({1, 2268.0 + 680 * i});
    for (int i = 0; i < 8; ++i)
        expected.push_back({2, 2268.0 + 680 * i});
    EXPECT_EQ(rowsOf(u("q")), expected);
    // A footer is the number of the first row on its page, counted over the whole list: 14 rows
    // come before page index 1, which gives 15, and 14 + 18 before the next, which gives 33.
    for (auto [page, footer] : {std::pair{1, "15"}, std::pair{2, "33"}}) {
        const auto* t = surface.findText(u(footer));
        ASSERT_NE(t, nullptr) << footer;
        EXPECT_EQ(t->page, page);
        EXPECT_DOUBLE_EQ(t->x, PT::kFooterX);
        EXPECT_DOUBLE_EQ(t->y, PT::kFooterY);
    }
    // Rows start at 1077 on every page; the repeated header stands at the reserves table's left edge.
    bool rowEdge = false, headerEdge = false;
    // The two left edges are 85 twips apart. The row's edge is recorded from the bottom up, 2948
    // to 2268, so the order of its ends matters in the comparison.
    for (const auto* l : surface.lines()) {
        rowEdge |= l->page == 1 && l->x == 1077 && l->y == 2268 + 680 && l->x2 == 1077 && l->y2 == 2268;
        headerEdge |= l->page == 1 && l->x == 992 && l->y == 1134 && l->x2 == 992 + 737;
    }
    EXPECT_TRUE(rowEdge);
    EXPECT_TRUE(headerEdge);
    EXPECT_EQ(count(u("铜矿")), 1) << "a group continued on the next page repeats no text";
    EXPECT_EQ(surface.pages, 3);
    EXPECT_FALSE(surface.jobOpen());
}

TEST_F(OverlapPrint, GroupTextsAndQuantityCells)
{
    job.ReserveEditorOpen = true; // the overlap editor is open while its viewer prints
    // The order matters, because a group text prints only where the group changes from the row
    // before: rows 1 and 2 share their texts, row 3 changes the grade, row 4 the mineral. Row 6
    // stores a null ore, and row 8 lies under another class.
    add(std::vector<ReserveRow>{
        keyRow(1, 1),
        keyRow(2, 1),
        keyRow(3, 2),
        {.order = 4, .mineral = 12001, .oreType = 12101, .code1 = "iron", .metal1 = 7.0, .ore1 = 0.0, .deductArea = kArea},
        {.order = 5, .mineral = 12001, .oreType = 12101, .metal1 = 8.0, .ore1 = 9.0, .deductArea = kArea},
        {.order = 6, .mineral = 11001, .oreType = 10001, .oreGrade = 14, .code1 = "coal", .ore1 = db::Value(), .deductArea = kArea},
        {.order = 7, .mineral = 11001, .oreType = 10001, .oreGrade = 1, .code1 = "coal", .deductArea = kArea},
        {.order = 8, .code1 = "otherkey", .deductArea = kArea, .deductClass = "2000"},
    });
    ASSERT_TRUE(print());

    EXPECT_EQ(count(u("铜矿")), 1) << "one name for the copper rows";
    EXPECT_EQ(count(u("(1)硫化矿石")), 2) << "a new grade prints the whole type-and-grade text";
    EXPECT_EQ(count(u("(2)富矿")), 2) << "copper rows 1 and 2 share type and grade; once more for iron";
    EXPECT_EQ(count(u("(2)贫矿")), 1);
    EXPECT_EQ(count(u("(2)无烟煤(86牌号)")), 1);
    EXPECT_EQ(count(u("(2)无烟煤(58牌号)")), 1);
    EXPECT_EQ(count(u("3.5")), 1) << "copper shows its metal";
    EXPECT_EQ(count(u("7")), 0) << "iron counts ore alone";
    // The one 0 is the iron row's stored ore; the null ore of the first coal row must not print as
    // a 0.
    EXPECT_EQ(count(u("0")), 1) << "a quantity of 0";
    EXPECT_EQ(count(u("8")) + count(u("9")), 0) << "no class code, no quantities";
    EXPECT_EQ(count(u("otherkey")), 0);
    EXPECT_EQ(rowsOf(u("coal")).size(), 2u);
}

TEST_F(OverlapPrint, ARowWithoutMineralIsAGroupOfItsOwnAndOneBoxIsShown)
{
    add(std::vector<ReserveRow>{keyRow(1), keyRow(2), keyRow(3), keyRow(4)});
    // The two rows without a mineral stand between copper rows, so q4 opens a copper group again.
    // Both together give one box, and all four rows still take their place on the page.
    conn().execute(u("UPDATE \"资源储量\" SET \"矿产代码\"=NULL WHERE \"储量类型\" IN ('q2','q3')"));
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    EXPECT_FALSE(print());
    EXPECT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(rowsOf(u("q")).size(), 4u);
    EXPECT_EQ(count(u("铜矿")), 2) << "the row after the unreadable ones names its mineral again";
    EXPECT_EQ(count(u("千吨")), 2) << "captions only for the readable groups";
    EXPECT_FALSE(surface.jobOpen());
}

TEST_F(OverlapPrint, AFailingQueryEndsTheJobWithOneBox)
{
    // The header is already printed when the query fails, so the job is open at that moment and
    // must still be closed.
    conn().execute(u("DROP TABLE \"资源储量\""));
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    EXPECT_FALSE(print());
    EXPECT_NE(surface.findText(u("（牌号）")), nullptr);
    EXPECT_FALSE(surface.jobOpen());
    EXPECT_EQ(surface.jobs, 1);
}

TEST_F(OverlapPrint, TheViewersPrintButtonPrintsTheKeyAndSaysDoneOnlyAfterSuccess)
{
    add(std::vector<ReserveRow>{keyRow(1), keyRow(2)});
    context.DeductAreaNumber = u(kArea);
    context.DeductClassNumber = u("1000");
    // The click reaches the list through the registered printer and the current surface. Both are
    // global, so they are put back at the end, before the fixture's surface goes away.
    PT::RegisterOverlapPrinter();
    printer::Surface* previous = printer::SetCurrent(&surface);
    {
        FrmViewOver viewer(context);
        {
            ScriptedDialogs dialogs;
            dialogs.expectBox(u("输出完毕！"), u("提示"), ui::vbInformation);
            viewer.Command1_Click(0);
            EXPECT_EQ(rowsOf(u("q")).size(), 2u);
        }
        conn().execute(u("DROP TABLE \"资源储量\""));
        ScriptedDialogs dialogs;
        dialogs.expectErrorBox(); // and no "输出完毕！"
        viewer.Command1_Click(0);
    }
    printer::SetCurrent(previous);
    reserves::SetOverlapPrinter({});
}

TEST_F(OverlapPrint, PdfOfFortyRowsHasThreePages)
{
    ui::InstallFontSubstitutes();
    if (!pdf_probe::Available())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) is not installed";
    for (int n = 1; n <= 40; ++n)
        add(keyRow(n));
    QTemporaryDir dir;
    const QString file = dir.filePath(u("overlap.pdf"));
    auto pdf = printer::MakePdfPrinter();
    pdf->setFontName(u("宋体"));
    pdf->setFontSize(9);
    pdf->setFontBold(false);
    ScriptedDialogs dialogs;
    dialogs.expectFile(file);
    ASSERT_TRUE(PT::PrintOverlapList(*pdf, job, conn(), u(kReg), u(kArea), u("1000")));

    EXPECT_EQ(pdf_probe::Pages(file), 3);
    const auto words = pdf_probe::Words(file);
    // 140 is the ore of row 40 (100 + 40), so finding it shows that the last row printed with its
    // quantity.
    for (const char* text : {"原勘查区重叠范围内原报告计算的查明资源储量：", "扣矿区编号：410102001", "铜矿", "q1", "q40", "140"})
        EXPECT_NE(pdf_probe::Find(words, u(text)), nullptr) << text;
    for (auto [page, footer] : {std::pair{1, "15"}, std::pair{2, "33"}}) {
        const pdf_probe::Word* found = nullptr;
        for (const auto& w : words)
            if (w.page == page && w.text == u(footer))
                found = &w;
        ASSERT_NE(found, nullptr) << footer;
        // 20 twips make a point, and the printable area starts 6.35 mm, or 18 points, inside the
        // paper, so the margin is added before comparing with the word's box.
        EXPECT_NEAR(found->xMin, PT::kFooterX / 20 + pdf_probe::kMarginPt, 1.0);
        EXPECT_NEAR(found->yMin, PT::kFooterY / 20 + pdf_probe::kMarginPt, 1.0);
    }
}

} // namespace
