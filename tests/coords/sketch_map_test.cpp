/*
 * Checks the sketch map stage by stage: reading grid rows into rings, fitting both ranges into the
 * frame given by the map tag, and drawing the plan under the display switches. Reading gives
 * points in ten-thousandths of a degree, planning turns them into page twips and then device
 * pixels, and drawing works from the finished plan. Exact calls are compared through a recording
 * target, while hatch directions and holes are checked on a rendered image. The switches are
 * global, so the fixture resets them around each test.
 */
#include "coord_rows_builder.h"
#include "gauss_kruger.h"
#include "map_target.h"
#include "program_state.h"
#include "recording_map_target.h"
#include "sketch_map.h"
#include "test_support.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using coords::MapMode;
using coords::MapPlan;
using coords_testing::RecordingMapTarget;
using coords_testing::Rows;
using testing_support::ScriptedDialogs;

// Left and top, then right and bottom of the map frame, in twips of the form.
const QString kTag = QStringLiteral("(362,3160)-(7843,5508)");

// The ring of 116-117 east and 40-40°30' north, ended as main area K1.
coords::CoordRows Rectangle(const char* end = "*|100|200|K1|1")
{
    // Cells are degrees and minutes, so 40.3000 is 40°30'. The height is thus half the width, 5000
    // against 10000 units.
    return Rows({"1|116.0000|40.0000", "2|117.0000|40.0000", "3|117.0000|40.3000", "4|116.0000|40.3000", end});
}

// Writes the twip positions in the same form as RecordingMapTarget::Points, so page and device
// points can be compared alike.
QString PagePoints(const coords::PlacedRing& ring)
{
    QStringList out;
    for (const QPoint& p : ring.page)
        out << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return out.join(u' ');
}

class SketchMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        myvbs::vars.reset();
        // Used in printer mode alone; the screen cases are planned with the same target and must
        // not be affected by these factors.
        target_.job.PrintScaleX = 1.2f;
        target_.job.PrintScaleY = 1.5f;
        myvbs::vars.MapOptions.Fill = true;
        myvbs::vars.MapOptions.ShowAll = true;
    }
    void TearDown() override
    {
        myvbs::vars.reset();
    }
    // The target is passed to planning too, since it supplies the pixel size and, for printing,
    // the mapping onto the sheet.
    MapPlan plan(const coords::CoordRows& rights, const coords::CoordRows& reserves = {}, MapMode mode = MapMode::Screen)
    {
        return coords::PlanAreaMap(rights, reserves, kTag, mode, target_);
    }
    RecordingMapTarget target_;
};

TEST_F(SketchMapTest, TheRectangleFillsTheFrameHeightAndIsCentredAcross)
{
    const MapPlan p = plan(Rectangle());
    ASSERT_TRUE(p.ranges[0].drawable);
    ASSERT_EQ(p.ranges[0].rings.size(), 1u);
    const coords::PlacedRing& ring = p.ranges[0].rings[0];
    // The frame is 2348 twips high; a sixteenth off top and bottom leaves 3307 to 5361, which is
    // 2054. The ring is twice as wide as high, so it gets 4108 across, from 2049 to 6157, around
    // the frame's middle.
    EXPECT_EQ(PagePoints(ring), QStringLiteral("2049,5361 6157,5361 6157,3307 2049,3307 2049,5361"))
        << "closed by a copy of the first corner";
    // Page twips divided by 15 and rounded: 2049 / 15 = 136.6 gives 137, and 5361 / 15 = 357.4
    // gives 357.
    EXPECT_EQ(RecordingMapTarget::Points(ring.device), QStringLiteral("137,357 410,357 410,220 137,220 137,357"));
    EXPECT_EQ(ring.nature, 1);
    EXPECT_EQ(ring.label, QStringLiteral("K1"));
    // The closing copy has an empty corner number, which keeps the first corner from being
    // numbered twice.
    EXPECT_EQ(ring.corners, (QStringList{"1", "2", "3", "4", ""}));
}

// The frame after its sixteenth shrink: a tall ring keeps top and bottom, a wide one left and right.
TEST_F(SketchMapTest, FrameOnScreenAndOnPaper)
{
    // One ring is a minute wide and a degree high, the other twenty degrees wide and a minute
    // high. Each is bound by one side of the frame, and just the two edges of that side are
    // compared below.
    const auto tall = Rows({"1|116.0000|40.0000", "2|116.0100|40.0000", "3|116.0100|41.0000", "*|1|2|T|1"});
    const auto wide = Rows({"1|100.0000|40.0000", "2|120.0000|40.0000", "3|120.0000|40.0100", "*|1|2|W|1"});
    const struct {
        MapMode mode;
        int left, top, right, bottom;
    } cases[] = {{MapMode::Screen, 830, 3307, 7375, 5361}, {MapMode::Printer, 1795, 6160, 9651, 9242}};
    // On screen the width loses a sixteenth of 7481 at each side: 362 + 467.6 gives 830. On paper
    // the frame is scaled before it is placed, so 6545 by 2054 becomes 7856 by 3082, the factors
    // 1.2 and 1.5 up to rounding.
    for (const auto& c : cases) {
        const MapPlan t = plan(tall, {}, c.mode);
        EXPECT_EQ(t.frame.top, c.top);
        EXPECT_EQ(t.frame.bottom, c.bottom);
        const MapPlan w = plan(wide, {}, c.mode);
        EXPECT_EQ(w.frame.left, c.left);
        EXPECT_EQ(w.frame.right, c.right);
    }
}

TEST_F(SketchMapTest, TheTagKeepsTheEdgesOfAPairThatDoesNotParse)
{
    const struct {
        const char* tag;
        int left, top, right, bottom;
    } cases[] = {
        {"(362,3160)-(7843,5508)", 362, 3160, 7843, 5508},
        {"(10.6,20)-(x", 11, 20, 7, 8},        // second pair broken: right and bottom kept
        {"10,20)-(30,40)", 5, 6, 7, 8},        // no "(" first: all four kept
        {"(,)-(30.5,40.5)", 0, 0, 30, 40},     // no number reads 0; halves go to the even neighbour
        {",(1,2)-(3,4)", 5, 6, 7, 8},          // the first "," before the first "("
    };
    for (const auto& c : cases) {
        // Four different starting edges show which ones were kept. A broken first pair also stops
        // the second from being read, even where that one is well formed.
        coords::MapFrame f{5, 6, 7, 8};
        coords::ParseMapTag(QString::fromUtf8(c.tag), f);
        EXPECT_EQ((std::array<int, 4>{f.left, f.top, f.right, f.bottom}), (std::array<int, 4>{c.left, c.top, c.right, c.bottom}))
            << c.tag;
    }
}

TEST_F(SketchMapTest, ABadTagDrawsInTheFrameOfTheLastCall)
{
    const MapPlan first = coords::PlanAreaMap(Rectangle(), {}, kTag, MapMode::Screen, target_);
    // The first plan's frame goes in as the fallback. Callers have to carry tagFrame from one call
    // to the next, or a bad tag has no earlier frame to fall back on.
    const MapPlan second =
        coords::PlanAreaMap(Rectangle(), {}, QStringLiteral("none"), MapMode::Screen, target_, first.tagFrame);
    const coords::MapFrame kept = second.tagFrame;
    EXPECT_EQ((std::array<int, 4>{kept.left, kept.top, kept.right, kept.bottom}), (std::array<int, 4>{362, 3160, 7843, 5508}))
        << "the frame goes on to the call after";
    EXPECT_EQ(PagePoints(second.ranges[0].rings[0]), PagePoints(first.ranges[0].rings[0]));
}

// What makes a range undrawable, and what does not.
TEST_F(SketchMapTest, ReadingOneRange)
{
    // A ring needs three corners, longitudes from 70 to 140 and latitudes above 0 up to 55, with
    // both limits included at the upper end. One fault loses the whole range: in the case of the
    // open ring of two, the good first ring is dropped as well.
    const struct {
        const char* what;
        coords::CoordRows rows;
        bool drawable;
        size_t rings;
    } cases[] = {
        {"no data rows", {}, false, 0},
        {"two corners", Rows({"1|116|40", "2|117|40", "*|1|2|K|1"}), false, 0},
        {"latitude 56", Rows({"1|116|40", "2|117|40", "3|117|56", "*|1|2|K|1"}), false, 0},
        {"longitude 69.9 (69°54')", Rows({"1|116|40", "2|69.5400|40", "3|117|41", "*|1|2|K|1"}), false, 0},
        {"latitude 0", Rows({"1|116|40", "2|117|0", "3|117|41", "*|1|2|K|1"}), false, 0},
        {"longitude 70 and 140, latitude 55", Rows({"1|70|40", "2|140|40", "3|117|55", "*|1|2|K|1"}), true, 1},
        {"empty end elevation", Rows({"1|116|40", "2|117|40", "3|117|41", "*|1||K|1"}), false, 0},
        {"first row 500 and 30", Rows({"1|500|30", "2|117|40", "3|117|41", "*|1|2|K|1"}), false, 0},
        {"first row 360", Rows({"1|360|30", "2|117|40", "3|117|41", "*|1|2|K|1"}), false, 0},
        {"a point not a number", Rows({"1|116|40", "2|117a|40", "3|117|41", "*|1|2|K|1"}), false, 0},
        {"an open last ring", Rows({"1|116|40", "2|117|40", "3|117|41"}), true, 1},
        {"an open last ring of two", Rows({"1|116|40", "2|117|40", "3|117|41", "*|1|2|K|1", "5|116|40", "6|117|40"}), false, 0},
        {"two rings", Rows({"1|116|40", "2|117|40", "3|117|41", "*|1|2|K|1", "5|116.1|40.1", "6|116.2|40.1", "7|116.2|40.2", "*|1|2|H|-1"}), true, 2},
    };
    for (const auto& c : cases) {
        const coords::MapRange r = coords::ReadMapRange(c.rows);
        EXPECT_EQ(r.drawable, c.drawable) << c.what;
        EXPECT_EQ(r.rings.size(), c.rings) << c.what;
    }
}

TEST_F(SketchMapTest, RingEndsGoByTheNatureCellNotByTheStar)
{
    // An empty 性质 reads the row as a corner, its elevations as coordinates; the grid's end closes it.
    const coords::MapRange asPoint = coords::ReadMapRange(
        Rows({"1|116|40", "2|117|40", "3|117|40.3", "*|116.3|40.1|K1|"}));
    ASSERT_TRUE(asPoint.drawable);
    ASSERT_EQ(asPoint.rings.size(), 1u);
    // The star row has become the fourth corner, with its star as the number, and the empty entry
    // belongs to the closing copy.
    EXPECT_EQ(asPoint.rings[0].corners, (QStringList{"1", "2", "3", "*", ""}));
    // Points are degrees times 10000, rounded: 40°10' is 40.16667 and gives 401667.
    EXPECT_EQ(asPoint.rings[0].points[3], QPoint(1165000, 401667)) << "116°30' and 40°10'";
    // The grid's end closed this ring, so no row supplied a nature or a label. K1 is lost because
    // its row was read as a corner.
    EXPECT_EQ(asPoint.rings[0].nature, 0);
    EXPECT_TRUE(asPoint.rings[0].label.isEmpty());

    // A row with a nature but no "*" ends the ring all the same; " -1 " is trimmed.
    const coords::MapRange noStar = coords::ReadMapRange(Rows({"1|116|40", "2|117|40", "3|117|41", "x|1|2| H | -1 "}));
    ASSERT_TRUE(noStar.drawable);
    EXPECT_EQ(noStar.rings[0].nature, -1);
    EXPECT_EQ(noStar.rings[0].label, QStringLiteral("H"));
}

TEST_F(SketchMapTest, ARepeatedFirstCornerClosesTheRingWithoutACopy)
{
    const coords::MapRange r = coords::ReadMapRange(
        Rows({"1|116|40", "2|117|40", "3|117|40.3", "4|116|40.3", "5|116|40", "*|1|2|K1|1"}));
    ASSERT_TRUE(r.drawable);
    // Five rows give five points. A sixth would mean that the closing copy was added although the
    // last corner already lies on the first.
    EXPECT_EQ(r.rings[0].points.size(), 5u);
    EXPECT_EQ(r.rings[0].corners.last(), QStringLiteral("5"));
}

TEST_F(SketchMapTest, APlaneGridTakesARowOfTwoSmallValuesAsDecimalDegrees)
{
    // The expected values come from the same conversion the reader uses. What is compared here is
    // the order of the axes, longitude as x, and the rounding to ten-thousandths.
    const KCUTIL::GeoPoint a = KCUTIL::GaussToGeographic(4430000, 20500000);
    const KCUTIL::GeoPoint b = KCUTIL::GaussToGeographic(4430000, 20520000);
    const coords::MapRange r = coords::ReadMapRange(
        Rows({"1|4430000|20500000", "2|4430000|20520000", "3|116.5|40.2", "*|1|2|K|1"}));
    ASSERT_TRUE(r.drawable);
    const auto& pts = r.rings[0].points;
    EXPECT_EQ(pts[0], QPoint(static_cast<int>(std::nearbyint(a.Lon * 10000)), static_cast<int>(std::nearbyint(a.Lat * 10000))));
    EXPECT_EQ(pts[1], QPoint(static_cast<int>(std::nearbyint(b.Lon * 10000)), static_cast<int>(std::nearbyint(b.Lat * 10000))));
    // Row one made this a plane grid, so the small pair is taken as plain decimals: 116.5 gives
    // 1165000. Read as degrees and minutes it would be 116°50', or 1168333.
    EXPECT_EQ(pts[2], QPoint(1165000, 402000)) << "not 116°50', 40°20'";
}

TEST_F(SketchMapTest, ABadGridIsLeftOutAndTheOtherDrawnAlone)
{
    const MapPlan p = plan(Rows({"1|116|40", "2|117|40", "*|1|2|K|1"}), Rectangle());
    EXPECT_FALSE(p.ranges[0].drawable);
    ASSERT_TRUE(p.ranges[1].drawable);
    coords::DrawMapPlan(target_, p, myvbs::vars.MapOptions);
    // The points equal those of the rectangle planned alone, so the refused range has no say in
    // the scale. There is no clear either: drawing a plan leaves that to the caller.
    EXPECT_EQ(target_.ops, (QStringList{"fill bdiag 133,84,192 137,357 410,357 410,220 137,220 137,357",
                                        "line 133,84,192 137,357 410,357 410,220 137,220 137,357"}));
}

TEST_F(SketchMapTest, CornerNumbersAndLabelsOfTheMiningRightBoundary)
{
    auto& o = myvbs::vars.MapOptions;
    o.ShowCorners = o.ShowLabels = true;
    coords::DrawMapPlan(target_, plan(Rectangle()), o);
    const QString pts = QStringLiteral("137,357 410,357 410,220 137,220 137,357");
    // Label: centred across 2049-6157 by its width of 180 twips, its top on the middle height.
    EXPECT_EQ(target_.ops, (QStringList{"size 10",
                                        "color 240,15,100", "text 2079,5371 1",
                                        "color 240,15,100", "text 6187,5371 2",
                                        "color 240,15,100", "text 6187,3317 3",
                                        "color 240,15,100", "text 2079,3317 4",
                                        "fill fdiag 240,15,100 " + pts,
                                        "line 240,15,100 " + pts,
                                        "color 240,15,100", "text 4013,4334 K1",
                                        "size 9", "color 0,0,0", "italic 0"}));
}

TEST_F(SketchMapTest, TheReserveRangeWritesItalicAndLeavesItOnAfterTheLabel)
{
    auto& o = myvbs::vars.MapOptions;
    o.ShowCorners = o.ShowLabels = true;
    o.Fill = false;
    coords::DrawMapPlan(target_, plan({}, Rectangle()), o);
    const QStringList ops = target_.ops;
    ASSERT_GE(ops.size(), 6);
    // The slice skips the opening size call. Italic is switched on and off again around a single
    // corner number.
    EXPECT_EQ(ops.mid(1, 4), (QStringList{"color 133,84,192", "italic 1", "text 2079,5371 1", "italic 0"}));
    EXPECT_TRUE(target_.starting(QStringLiteral("fill")).isEmpty()) << "填充 off: outlines only";
    const qsizetype label = ops.indexOf(QStringLiteral("text 4013,4334 K1"));
    ASSERT_GT(label, 1);
    EXPECT_EQ(ops[label - 1], QStringLiteral("italic 1"));
    // No italic 0 follows the label directly; the one that ends the drawing is what turns it off.
    // A change to that final reset would leave later text italic.
    EXPECT_EQ(ops.mid(label + 1), (QStringList{"size 9", "color 0,0,0", "italic 0"}));
}

TEST_F(SketchMapTest, TheLastRowRepeatingTheFirstCornerIsNotNumbered)
{
    myvbs::vars.MapOptions.ShowCorners = true;
    coords::DrawMapPlan(target_, plan(Rows({"1|116|40", "2|117|40", "3|117|40.3", "4|116|40.3", "5|116|40", "*|1|2|K1|1"})),
                        myvbs::vars.MapOptions);
    const QStringList texts = target_.starting(QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 4);
    // Five corner rows but four numbers: the fifth lies on the first and would be written over the
    // 1.
    EXPECT_EQ(texts.last(), QStringLiteral("text 2079,3317 4"));
}

TEST_F(SketchMapTest, AHollowRingIsWhiteWithAYellowOutline)
{
    const MapPlan p = plan(Rows({"1|116|40", "2|117|40", "3|117|40.3", "4|116|40.3", "*|1|2|K1|1", "5|116.2|40.1",
                                 "6|116.4|40.1", "7|116.4|40.2", "*|1|2|H|-1"}));
    coords::DrawMapPlan(target_, p, myvbs::vars.MapOptions);
    // Fill and outline of the main ring come first, then the same two calls for the hollow one,
    // whose nature is -1.
    ASSERT_EQ(target_.ops.size(), 4);
    EXPECT_TRUE(target_.ops[2].startsWith(QStringLiteral("fill solid 255,255,255 ")));
    EXPECT_TRUE(target_.ops[3].startsWith(QStringLiteral("line 255,255,0 ")));
}

TEST_F(SketchMapTest, TheOpenLastRingIsHatchedWithoutLabel)
{
    myvbs::vars.MapOptions.ShowLabels = true;
    // With no ring end the nature is 0. Such a ring is hatched like a main area, and it has no
    // label to write even with ShowLabels on.
    coords::DrawMapPlan(target_, plan(Rows({"1|116|40", "2|117|40", "3|117|40.3"})), myvbs::vars.MapOptions);
    EXPECT_EQ(target_.starting(QStringLiteral("fill fdiag")).size(), 1);
    EXPECT_TRUE(target_.starting(QStringLiteral("text")).isEmpty());
}

// The range switches choose what is drawn; the scale and place stay those of both ranges.
TEST_F(SketchMapTest, RangeSwitches)
{
    // Lies wholly inside the rectangle, so adding it leaves the common extent unchanged.
    const auto small = Rows({"1|116.1|40.1", "2|116.2|40.1", "3|116.2|40.2", "*|1|2|S|1"});
    // Planned once for all cases: the switches are applied when drawing, so they can't shift the
    // scale.
    const MapPlan p = plan(Rectangle(), small);
    const struct {
        bool all, rights, reserves;
        QStringList colors;
    } cases[] = {
        {true, false, false, {"240,15,100", "133,84,192"}},
        {false, true, false, {"240,15,100"}},
        {false, false, true, {"133,84,192"}},
        {false, false, false, {}},
    };
    const MapPlan alone = plan(Rectangle());
    for (const auto& c : cases) {
        auto o = myvbs::vars.MapOptions;
        o.ShowAll = c.all;
        o.OnlyMineralRight = c.rights;
        o.OnlyReserves = c.reserves;
        RecordingMapTarget t;
        coords::DrawMapPlan(t, p, o);
        QStringList colors;
        // One outline is drawn for each ring, so the colour field of the line calls lists the
        // ranges in drawing order.
        for (const QString& op : t.starting(QStringLiteral("line")))
            colors << op.section(u' ', 1, 1);
        EXPECT_EQ(colors, c.colors);
        if (c.rights) {
            EXPECT_EQ(t.ops.last(), QStringLiteral("line 240,15,100 ") + RecordingMapTarget::Points(alone.ranges[0].rings[0].device))
                << "the small range inside does not move the rectangle";
        }
    }
}

TEST_F(SketchMapTest, PrinterModeMapsTheFrameAndUsesThePrintersPixels)
{
    RecordingMapTarget printer(2.4, 2.4); // 600 dots per inch
    printer.job.PrintScaleX = 1.2f;
    printer.job.PrintScaleY = 1.5f;
    myvbs::vars.MapOptions.ShowCorners = true;
    const MapPlan p = coords::PlanAreaMap(Rectangle(), {}, kTag, MapMode::Printer, printer);
    ASSERT_TRUE(p.ranges[0].drawable);
    EXPECT_EQ((std::array<int, 4>{p.tagFrame.left, p.tagFrame.top, p.tagFrame.right, p.tagFrame.bottom}),
              (std::array<int, 4>{362, 3160, 7843, 5508}))
        << "the frame handed on is the form's, not the sheet's: the next map maps it once";
    const coords::PlacedRing& ring = p.ranges[0].rings[0];
    // The sheet's frame runs from 6160 to 9242 and the ring fills its height, so the first corner
    // sits on the bottom edge and the third on the top edge.
    EXPECT_EQ(ring.page.front().y(), 9242);
    EXPECT_EQ(ring.page[2].y(), 6160);
    // The printer's own pixel size is used, not the screen's 15: 9242 / 2.4 = 3850.8 gives 3851.
    EXPECT_EQ(ring.device.front(), QPoint(static_cast<int>(std::nearbyint(ring.page.front().x() / 2.4)),
                                          static_cast<int>(std::nearbyint(9242 / 2.4))));
}

TEST_F(SketchMapTest, EveryPointTheSamePlaceLeavesNothingToScale)
{
    // Both ranges count as drawable, having three corners each, yet their common extent is zero in
    // both directions. Scaling would divide by it, so the plan raises a flag instead.
    const MapPlan p = plan(Rows({"1|116|40", "2|116|40", "3|116|40", "*|1|2|K|1"}), Rows({"1|116|40", "2|116|40", "3|116|40"}));
    EXPECT_TRUE(p.zeroExtent);
    // Zero height alone is no obstacle, because the width of one degree still gives a scale.
    EXPECT_FALSE(plan(Rows({"1|116|40", "2|117|40", "3|116|40", "*|1|2|K|1"})).zeroExtent) << "a line has a scale";
    EXPECT_FALSE(plan({}, {}).zeroExtent) << "nothing drawable: no scale needed";
}

// Rendering on an image: the hatch directions as the two ranges show them, and the hollow ring.
class SketchMapRenderTest : public SketchMapTest {
protected:
    QImage render(const MapPlan& p)
    {
        // At 15 twips a pixel the image covers 9000 by 6300 twips, enough for the whole frame of
        // the tag.
        QImage image(600, 420, QImage::Format_RGB32);
        QPainter painter(&image);
        // The grey background is none of the drawing colours, so a white pixel can come only from
        // the fill of a hollow ring.
        coords::PainterMapTarget target(painter, 15, 15, QColor(200, 200, 200));
        target.Clear();
        coords::DrawMapPlan(target, p, myvbs::vars.MapOptions);
        return image;
    }
    // Pixels of the colour in the box whose lower right (falling line) or upper right (rising line)
    // neighbour has it too.
    static std::pair<int, int> Diagonals(const QImage& image, const QRect& box, QRgb color)
    {
        int falling = 0, rising = 0;
        // The bounds leave a margin, so the neighbours one row up or down and one column right
        // stay inside the box.
        for (int y = box.top() + 1; y < box.bottom() - 1; ++y)
            for (int x = box.left(); x < box.right() - 1; ++x) {
                if (image.pixel(x, y) != color)
                    continue;
                falling += image.pixel(x + 1, y + 1) == color;
                rising += image.pixel(x + 1, y - 1) == color;
            }
        return {falling, rising};
    }
};

TEST_F(SketchMapRenderTest, TheMiningRightBoundaryFallsAndTheReserveRangeRises)
{
    const QImage rights = render(plan(Rectangle()));
    // The box lies well within the ring's pixels, 137 to 410 by 220 to 357, so the outline is not
    // counted. Hatch lines one pixel wide have neighbours along one diagonal, hence the exact zero
    // for the other.
    const auto [f0, r0] = Diagonals(rights, QRect(160, 240, 200, 100), qRgb(240, 15, 100));
    EXPECT_GT(f0, 100);
    EXPECT_EQ(r0, 0);
    const QImage reserves = render(plan({}, Rectangle()));
    const auto [f1, r1] = Diagonals(reserves, QRect(160, 240, 200, 100), qRgb(133, 84, 192));
    EXPECT_EQ(f1, 0);
    EXPECT_GT(r1, 100);
}

TEST_F(SketchMapRenderTest, AHollowRingPunchesAWhiteHoleOnlyAfterItsRingAndWithFill)
{
    const char* main[] = {"1|116|40", "2|117|40", "3|117|40.3", "4|116|40.3", "*|1|2|K1|1"};
    const char* hole[] = {"5|116.2|40.1", "6|116.4|40.1", "7|116.4|40.2", "8|116.2|40.2", "*|1|2|H|-1"};
    // Joins two rings in the order given, since that order decides which is drawn over the other.
    const auto rows = [](std::initializer_list<const char*> a, std::initializer_list<const char*> b) {
        std::vector<const char*> all(a);
        all.insert(all.end(), b);
        coords::CoordRows r;
        for (const char* line : all)
            r.push_back(Rows({line}).front());
        return r;
    };
    const auto whiteInHole = [&](const coords::CoordRows& r) {
        const MapPlan p = plan(r);
        // The rows must contain a ring of nature -1, because the pointer is used below without a
        // test.
        const coords::PlacedRing* h = nullptr;
        for (const auto& ring : p.ranges[0].rings)
            if (ring.nature == -1)
                h = &ring;
        // Three pixels are taken off at each side to leave out the yellow outline. The hole is a
        // rectangle, so the whole remaining box belongs to it.
        const QRect box = h->device.boundingRect().adjusted(3, 3, -3, -3);
        const QImage image = render(p);
        int white = 0, all = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x, ++all)
                white += image.pixel(x, y) == qRgb(255, 255, 255);
        return std::pair{white, all};
    };
    const auto after = whiteInHole(rows({main[0], main[1], main[2], main[3], main[4]}, {hole[0], hole[1], hole[2], hole[3], hole[4]}));
    // Drawn second, the solid white fill covers the hatching completely, so all the pixels counted
    // are white.
    EXPECT_EQ(after.first, after.second);
    const auto before = whiteInHole(rows({hole[0], hole[1], hole[2], hole[3], hole[4]}, {main[0], main[1], main[2], main[3], main[4]}));
    EXPECT_LT(before.first, before.second) << "the main ring hatches over the hole drawn before it";
    // Changed after the two filled renders, because drawing reads the switch when it runs. Without
    // the fill the hole shows the grey background, so no white pixel is left.
    myvbs::vars.MapOptions.Fill = false;
    const auto unfilled = whiteInHole(rows({main[0], main[1], main[2], main[3], main[4]}, {hole[0], hole[1], hole[2], hole[3], hole[4]}));
    EXPECT_EQ(unfilled.first, 0);
}

} // namespace
