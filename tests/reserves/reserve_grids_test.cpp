/*
 * Checks how the reserve grids are laid out and filled on a NewTab page, reached through the
 * function table in editor::Services() as the page itself would reach them. InitReserveGrids sizes
 * the header and empties the body beneath it, after which LoadReserveTable fills the body from the
 * database. The tests follow that order and read the result back from the two table widgets:
 * texts, spans, sizes and alignment. Expected sizes are computed from twips, font metrics and the
 * widget style, not written as pixel numbers, so they hold on different displays.
 */
#include "new_tab_test_access.h"
#include "page_services.h"
#include "reserve_fixture.h"
#include "reserve_grids.h"
#include "twips.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTableWidget>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>
#include <memory>

namespace {

using reserves_testing::QualityRow;
using reserves_testing::ReserveRow;

QString u(const char* text) { return QString::fromUtf8(text); }

// Adds a page and the registered reserve services to the test database. The service table is
// global, so it is emptied on both sides of each test to keep one test's functions out of the
// next.
class ReserveGridsTest : public reserves_testing::ReserveDbTest {
protected:
    void SetUp() override
    {
        ReserveDbTest::SetUp();
        tab_ = std::make_unique<NewTab>();
        // The registration is set on the page itself; the loading test relies on this being the
        // one shown, whatever number is passed to the call.
        TabParts(tab_).CurrentRegNumber = QString::fromUtf8(reserves_testing::kReg);
        editor::Services() = {};
        // Fills the table just cleared, so the calls in the tests reach the reserve functions
        // registered here.
        reserves::RegisterServices();
    }
    void TearDown() override
    {
        // Undone in reverse order: the services go first, then the page, and only then what the
        // base class set up for them.
        editor::Services() = {};
        tab_.reset();
        ReserveDbTest::TearDown();
    }

    // A QTableWidget has no item for a cell that was never filled, so item() can be null; such a
    // cell reads as empty text.
    QString text(QTableWidget* grid, int row, int column)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }

    std::unique_ptr<NewTab> tab_;
};

// The two header rows are one caption block: columns 0 to 3 merge downwards, and columns 4 to 9
// form three pairs under a shared caption, each pair split into code and quantity.
TEST_F(ReserveGridsTest, TheHeaderShowsExactlyItsMergedCaptionsAtTheFramesLeftEdge)
{
    editor::Services().InitReserveGrids(*tab_);
    QTableWidget* header = tab_->reserveHeader();
    ASSERT_EQ(header->rowCount(), 2);
    ASSERT_EQ(header->columnCount(), 10);
    EXPECT_EQ(header->x(), tab_->control(QStringLiteral("Shape1_0"))->x());

    const struct {
        int row, column;
        const char* caption;
        int rowSpan, columnSpan;
    } cells[] = {
        {0, 0, "矿产\r名称", 2, 1},
        {0, 1, "矿产\r组合", 2, 1},
        {0, 2, "统计对象及单位", 2, 1},
        {0, 3, "矿石类型、品级（牌号）及主要组份含量", 2, 1},
        {0, 4, "储   量", 1, 2},
        {0, 6, "基础储量", 1, 2},
        {0, 8, "资源量", 1, 2},
        {1, 4, "编码", 1, 1},
        {1, 5, "数量", 1, 1},
        {1, 8, "编码", 1, 1},
        {1, 9, "数量", 1, 1},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(text(header, c.row, c.column), u(c.caption)) << c.row << "," << c.column;
        EXPECT_EQ(header->rowSpan(c.row, c.column), c.rowSpan) << c.row << "," << c.column;
        EXPECT_EQ(header->columnSpan(c.row, c.column), c.columnSpan) << c.row << "," << c.column;
        EXPECT_EQ(header->item(c.row, c.column)->textAlignment(), int(Qt::AlignCenter));
    }

    // Each column is converted to pixels and rounded on its own, so the total is summed from the
    // converted widths; converting the sum of the twips could be off by some pixels. The frame
    // adds its width on both sides.
    int width = 0;
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(header->columnWidth(c), ui::TwipsToPixelsX(reserves::ColumnWidthTwips(c))) << c;
        width += header->columnWidth(c);
    }
    EXPECT_EQ(header->rowHeight(0), ui::TwipsToPixelsY(397));
    EXPECT_EQ(header->width(), width + 2 * header->frameWidth());
    EXPECT_EQ(header->height(), 2 * ui::TwipsToPixelsY(397) + 2 * header->frameWidth());
    EXPECT_EQ(header->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(header->font().pointSize(), 9);
    EXPECT_FALSE(header->font().bold());
    EXPECT_TRUE(header->wordWrap());
}

// The body has to line up with the header column by column, as the two are separate widgets and
// nothing but equal positions and widths keeps them together.
TEST_F(ReserveGridsTest, TheBodyIsLaidOutEmptyUnderTheHeader)
{
    QTableWidget* body = tab_->reserveBody();
    body->setRowCount(3); // rows of an earlier registration
    editor::Services().InitReserveGrids(*tab_);
    QTableWidget* header = tab_->reserveHeader();
    EXPECT_EQ(body->rowCount(), 0);
    EXPECT_EQ(body->columnCount(), 10);
    EXPECT_EQ(body->x(), header->x());
    // The body's scroll bar stands right of the last column, never over it.
    EXPECT_EQ(body->width(), header->width() + body->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                          body->verticalScrollBar()));
    // The scroll bar makes the body wider than the header, so its right edge is checked against
    // the page as well.
    EXPECT_LE(body->geometry().right(), body->parentWidget()->width());
    EXPECT_EQ(body->height(), ui::TwipsToPixelsY(reserves::kBodyHeightTwips));
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(body->columnWidth(c), header->columnWidth(c)) << c;
    EXPECT_EQ(body->font(), header->font());
    EXPECT_EQ(body->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Rows taller than the body must stay reachable, so only the horizontal bar is switched off.
    EXPECT_NE(body->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(body->isEnabled());
    // Qt paints sibling widgets in the order of the parent's child list, so a later index means
    // lying in front.
    const QObjectList& siblings = body->parentWidget()->children();
    EXPECT_GT(siblings.indexOf(body), siblings.indexOf(header)) << "the body lies in front of the header";
}

// The page's frame and the rules to its right edge reach past the body's scroll bar: the grid stands
// inside its frame.
TEST_F(ReserveGridsTest, TheGridStandsInsideThePagesFrame)
{
    editor::Services().InitReserveGrids(*tab_);
    const QWidget* frame = tab_->control(QStringLiteral("Shape1_0"));
    ASSERT_NE(frame, nullptr);
    for (const QWidget* grid : {static_cast<QWidget*>(tab_->reserveHeader()), static_cast<QWidget*>(tab_->reserveBody())})
        EXPECT_TRUE(frame->geometry().contains(grid->geometry())) << grid->objectName().toStdString();
    // The rules end where the frame ends, so widening the frame for the scroll bar has to lengthen
    // them too.
    for (const char* rule : {"Line3_3", "Line3_4"})
        EXPECT_EQ(tab_->control(QString::fromUtf8(rule))->geometry().right(), frame->geometry().right()) << rule;
    // Laid out again, nothing moves further.
    const QRect before = frame->geometry();
    // A second layout must work from fixed measures; adding the scroll bar's width to the current
    // frame would widen it on each call.
    editor::Services().InitReserveGrids(*tab_);
    EXPECT_EQ(frame->geometry(), before);
}

// A unit or a short word of the first columns never breaks over two lines on screen.
TEST_F(ReserveGridsTest, UnitsAndShortWordsOfTheFirstColumnsStayWhole)
{
    editor::Services().InitReserveGrids(*tab_);
    QTableWidget* body = tab_->reserveBody();
    reserves::CellRows rows(1);
    rows[0][0] = u("铀矿");
    rows[0][1] = u("单一矿产");
    rows[0][2] = u("矿石量  千吨");
    // Painting breaks the texts itself by inserting newlines to suit the column widths, so the
    // lines can be read back from the cells.
    reserves::PaintTableBody(*body, rows, reserves::kBodyRowMinTwips, [](int) { return Qt::AlignLeft | Qt::AlignVCenter; });
    const QFontMetrics fm(body->font());
    for (int c = 0; c < 3; ++c) {
        const QStringList lines = text(body, 0, c).split(u'\n');
        // With breaks and blanks taken out, the painted text must equal the source, so wrapping
        // loses no character. remove() also strips the source cell in place, which comes after it
        // was painted.
        EXPECT_EQ(lines.join(QString()).remove(u' '), rows[0][static_cast<size_t>(c)].remove(u' ')) << c;
        // Measured in the body's own font, since the same word can fit or overflow depending on
        // it.
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), body->columnWidth(c)) << line.toStdString();
    }
    // 千吨 has to stand on a line of its own: a break inside the unit would leave 吨 alone, and one
    // inside 矿产 would leave 产 alone.
    const QStringList units = text(body, 0, 2).split(u'\n');
    EXPECT_TRUE(units.contains(u("千吨"))) << text(body, 0, 2).toStdString();
    EXPECT_FALSE(units.contains(u("吨")));
    EXPECT_FALSE(text(body, 0, 1).split(u'\n').contains(u("产")));
}

TEST_F(ReserveGridsTest, LoadingShowsTheRegistrationOnThePageWithItsMergedCells)
{
    addAverageExample();
    add(std::vector<QualityRow>{
        {.order = 1, .oreType = "硫化矿石", .oreGrade = "平均", .name = "Cu", .value = 1.25, .unit = "%", .average = true},
    });
    // Another registration's quality rows under the number a user might have typed into the box.
    add(QualityRow{.order = 1, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 9.0, .unit = "%",
                   .reg = reserves_testing::kOtherReg});
    editor::Services().InitReserveGrids(*tab_);
    // Passes the other registration on purpose. The cell below shows Cu 1.25 and not 9, so the
    // page's own number decides what is loaded.
    editor::Services().LoadReserveTable(*tab_, u(reserves_testing::kOtherReg));

    QTableWidget* body = tab_->reserveBody();
    // One body row for each of the reserve codes 111b, 121b and 122b; the basic and resource codes
    // share these rows in their own columns.
    ASSERT_EQ(body->rowCount(), 3);
    EXPECT_EQ(text(body, 0, 0), QStringLiteral("铜矿"));
    EXPECT_EQ(text(body, 0, 3), u("(1)硫化矿石\n(2)平均\n(3)\nCu 1.25 %\n"));
    EXPECT_EQ(text(body, 1, 4), QStringLiteral("121b"));
    // Metal stands above the rule and ore below it. The 122b line has no metal quantity, so the
    // upper part is empty over the 5.
    EXPECT_EQ(text(body, 2, 5), u("\n──\n5"));
    for (int c = 0; c < 4; ++c) {
        // The four descriptive columns apply to the whole group and merge over its three rows,
        // while the code and quantity columns keep a cell per row.
        EXPECT_EQ(body->rowSpan(0, c), 3) << c;
        EXPECT_EQ(body->columnSpan(0, c), 1) << c;
    }
    for (int c = 4; c < 10; ++c)
        EXPECT_EQ(body->rowSpan(0, c), 1) << c;
    EXPECT_EQ(body->item(0, 9)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(body->item(0, 5)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(body->item(0, 3)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    for (int r = 0; r < 3; ++r)
        EXPECT_GE(body->rowHeight(r), ui::TwipsToPixelsY(reserves::kBodyRowMinTwips)) << r;

    // Emptying the pages leaves no rows and no merged blocks behind.
    editor::Services().InitReserveGrids(*tab_);
    EXPECT_EQ(body->rowCount(), 0);
    // A leftover span can only be seen on rows that exist, so rows are put back before checking
    // that cell 0,0 stands alone.
    body->setRowCount(3);
    EXPECT_EQ(body->rowSpan(0, 0), 1);
}

// The quality text is one cell merged over two reserve rows, so no single row has to hold it: the
// heights together must reach 3 + 30 = 33 text lines, far more than two rows of ordinary height.
TEST_F(ReserveGridsTest, AMergedQualityCellGrowsItsRowsToShowEveryComponent)
{
    std::vector<QualityRow> quality;
    for (int i = 1; i <= 30; ++i)
        quality.push_back({.order = i, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = double(i), .unit = "%"});
    add(quality);
    add(std::vector<ReserveRow>{{.order = 1, .code1 = "111b", .ore1 = 1.0}, {.order = 2, .code1 = "121b", .ore1 = 2.0}});
    editor::Services().InitReserveGrids(*tab_);
    editor::Services().LoadReserveTable(*tab_, u(reserves_testing::kReg));

    QTableWidget* body = tab_->reserveBody();
    ASSERT_EQ(body->rowCount(), 2);
    EXPECT_EQ(body->rowSpan(0, 3), 2);
    const int lineHeight = QFontMetrics(body->font()).lineSpacing();
    EXPECT_GE(body->rowHeight(0) + body->rowHeight(1), 33 * lineHeight) << "three heading lines and thirty components";
}

TEST_F(ReserveGridsTest, AFailingLoadShowsTheRowsBuiltAndPassesTheError)
{
    // The first group is good and the second has an ore type too large for a 32-bit integer, so
    // the load fails after one row is built.
    add(std::vector<QualityRow>{
        {.order = 1, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"},
        {.order = 2, .oreType = "99999999999", .oreGrade = "1", .name = "Cu", .value = 2.0, .unit = "%"},
    });
    editor::Services().InitReserveGrids(*tab_);
    testing_support::ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    // The error is both shown in a box and thrown on, so the caller learns that the table is
    // incomplete.
    EXPECT_THROW(editor::Services().LoadReserveTable(*tab_, u(reserves_testing::kReg)), platform::AppError);
    EXPECT_EQ(tab_->reserveBody()->rowCount(), 1);
    // The finished row stays on the page with its codes turned into names, and it appears although
    // no reserve line is stored for it.
    EXPECT_EQ(text(tab_->reserveBody(), 0, 3), u("(1)硫化矿石\n(2)富矿\n(3)\nCu 1 %\n"));
}

} // namespace
