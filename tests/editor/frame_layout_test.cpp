/*
 * Checks the arithmetic that places the panels of the editor's frame, and the helpers for the
 * splitter, the wheel and the mouse position. LayOutFrame turns one FrameInputs into rectangles,
 * visibility flags and scroll ranges, so the tests compare plain numbers and open no window.
 * Lengths are in twips, except for the point given to OverPageArea, which is in pixels.
 */
#include "frame_layout.h"

#include <gtest/gtest.h>

namespace {

using editor::FrameInputs;
using editor::LayOutFrame;

// Sets the mode in which only the lower tree shows; tests of other modes overwrite it.
FrameInputs inputs(int width, int height)
{
    FrameInputs in;
    in.innerWidth = width;
    in.innerHeight = height;
    in.mode = QStringLiteral("登记号");
    return in;
}

TEST(FrameLayout, PanelsStandSideBySide)
{
    const auto l = LayOutFrame(inputs(14000, 9000));
    EXPECT_EQ(l.pic3, QRect(150, 50, 1965, 9000 - 150));
    EXPECT_EQ(l.tempPic, QRect(150 + 1965, 50, 85, 8850));
    EXPECT_EQ(l.tab1.left(), 150 + 1965 + 100);
    EXPECT_EQ(l.pic1.left(), 150 + 1965 + 85);
    EXPECT_EQ(l.pic1.top(), 50 + 360);
    EXPECT_EQ(l.tab1.width(), 14000 - 150 - 1965 - 150);
    EXPECT_EQ(l.command6.top() + l.command6.height(), 8850) << "the query button sits at the panel's bottom";
    EXPECT_TRUE(l.tvmDataListVisible);
    EXPECT_FALSE(l.tvDataListVisible);
    EXPECT_EQ(l.tvmDataList.top(), l.cobNavigate.top() + l.cobNavigate.height());
    EXPECT_EQ(l.tvmDataList.top() + l.tvmDataList.height(), l.command6.top());
    EXPECT_EQ(l.tvmDataList.width(), 1965 - 50);
}

TEST(FrameLayout, RegionModeSplitsThePanelBetweenTheTwoTrees)
{
    auto in = inputs(14000, 9000);
    in.mode = QStringLiteral("行政区-->登记号");
    const auto l = LayOutFrame(in);
    EXPECT_TRUE(l.tvDataListVisible && l.tvmDataListVisible);
    EXPECT_EQ(l.tvDataList.height(), 3855);
    EXPECT_EQ(l.tvmDataList.top(), l.tvDataList.top() + 3855);

    in.mode = QStringLiteral("矿区-->登记号");
    in.tvmDataList = QRect(7, 1234, 99, 2222);
    in.tvDataListVisible = false;
    // The trees' present places are inputs too. Outside the region mode only left and width are
    // renewed, so (7, 1234, 99, 2222) becomes (0, 1234, 1915, 2222).
    const auto other = LayOutFrame(in);
    EXPECT_EQ(other.tvmDataList, QRect(0, 1234, 1965 - 50, 2222)) << "other modes keep the trees' top and height";
}

TEST(FrameLayout, ScrollBarsAppearOnlyWhenThePageDoesNotFit)
{
    const struct {
        int width, height;
        bool h, v;
    } cases[] = {
        // viewport = width - 150 - 1965 - 85... the page is 8250 x 9000 and needs 200 to spare.
        {20000, 20000, false, false},
        {20000, 5000, false, true},
        {9000, 20000, true, false},
        {9000, 5000, true, true},
    };
    for (const auto& c : cases) {
        const auto l = LayOutFrame(inputs(c.width, c.height));
        EXPECT_EQ(l.hScrollVisible, c.h) << c.width << "x" << c.height;
        EXPECT_EQ(l.vScrollVisible, c.v) << c.width << "x" << c.height;
    }
    // Exactly the page height + 200 fits; one twip less does not.
    auto in = inputs(20000, 0);
    // Adds up to 9710, of which 510 lie outside the viewport and 9200 are needed by the page; at
    // 9709 the bar appears.
    in.innerHeight = 9000 + 200 + 360 + 150;
    EXPECT_FALSE(LayOutFrame(in).vScrollVisible);
    in.innerHeight -= 1;
    EXPECT_TRUE(LayOutFrame(in).vScrollVisible);

    const auto both = LayOutFrame(inputs(9000, 5000));
    EXPECT_EQ(both.hScroll.top(), both.pic1.top() + both.pic1.height());
    EXPECT_EQ(both.vScroll.left(), both.pic1.left() + both.pic1.width());
    EXPECT_EQ(both.vScrollMax, 9000 - both.pic1.height() + 200);
    EXPECT_EQ(both.hScrollMax, 8250 - both.pic1.width() + 200);
}

TEST(FrameLayout, SplitterDropWidths)
{
    // The width is the edge less the panel's left of 150, but at least 1500. The upper limit goes
    // by the edge: 7000 still gives 6850, while 7001 jumps to 7000.
    const struct {
        int edge, width;
    } cases[] = {{1650, 1500}, {1500, 1500}, {1651, 1501}, {6000, 5850}, {7000, 6850}, {7001, 7000}, {11000, 7000}};
    for (const auto& c : cases)
        EXPECT_EQ(editor::SplitterDropWidth(c.edge, 150, 12000), c.width) << c.edge;
}

TEST(FrameLayout, WheelStepsAndThePageArea)
{
    // One turn moves 300 whatever the size of delta, so 120 and 720 both take 1000 to 700. The
    // result is held within min and max.
    const struct {
        int value, min, max, delta, result;
    } cases[] = {
        {250, 0, 5000, 120, 0},   {1000, 0, 5000, 120, 700}, {1000, 0, 5000, 720, 700},
        {4700, 0, 5000, -120, 5000}, {4000, 0, 5000, -120, 4300}, {300, 0, 5000, 120, 0},
        {1000, 0, 5000, 0, 1000}, // a sideways turn
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor::WheelScrollValue(c.value, c.min, c.max, c.delta), c.result) << c.value << " " << c.delta;

    const QRect pic1(1500, 600, 3000, 1500); // 100,40 to 300,140 pixels at 15 twips a pixel
    // The borders do not count as inside: x = 100 is 1500 twips, exactly the left edge, and fails,
    // while 100.5 passes.
    const struct {
        double x, y;
        bool over;
    } points[] = {{200, 90, true}, {100, 90, false}, {300, 90, false}, {200, 40, false}, {200, 140, false},
                  {-50, 90, false}, {100.5, 40.5, true}};
    for (const auto& p : points)
        EXPECT_EQ(editor::OverPageArea(p.x, p.y, pic1, 15, 15), p.over) << p.x << "," << p.y;
}

} // namespace
