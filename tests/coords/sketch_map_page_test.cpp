/*
 * Runs the sketch map on a real editor tab, from stored strings through both grids to the painted
 * page. Results are read back as pixels of the range colours, as recorded drawing calls, as
 * scripted dialogs and as the popup the main window was asked for. The display switches are global
 * state that drawing and the menu consult when called, so the tests change them between steps.
 */
#include "editor_page_fixture.h"
#include "recording_map_target.h"
#include "sketch_map_page.h"

#include <QImage>
#include <QPixmap>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

// One ring of four corners, from 116° to 117° east and from 40° to 40°30' north.
const char* const kRectangle = "1,4,1,116.0000,40.0000,2,117.0000,40.0000,3,117.0000,40.3000,4,116.0000,40.3000,100,200,K1,1,";
const char* const kOnePlace = "1,3,1,116.0000,40.0000,2,116.0000,40.0000,3,116.0000,40.0000,100,200,K1,1,";
// The leading 10 of the Y values is the zone, which the conversion refuses.
const char* const kBadZone = "1,3,1,4430000,10500000,2,4430000,10520000,3,4440000,10520000,100,200,K1,1,";

class SketchMapPageTest : public coords_testing::EditorPageTest {
protected:
    // Loads stored strings into both grids and repaints as the editor's load does.
    void load(const char* rights, const char* reserves = "")
    {
        // Grid 0 holds the mining right and grid 1 the reserves. Both are filled before the one
        // repaint, so an error box can come up once at most for a load.
        EditorPageTest::load(0, rights);
        EditorPageTest::load(1, reserves);
        editor::Services().PaintSketchMap(*tab_, 3);
    }
    // Grabbing makes the widget paint itself, so this also serves as a platform repaint.
    QImage page() { return tab_->page(3)->grab().toImage(); }
    int colored(const QImage& image, QRgb color)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == color;
        return n;
    }
};

TEST_F(SketchMapPageTest, ALoadedRangeIsPaintedOnTheCoordinatesPageAndEmptyingClearsIt)
{
    load(kRectangle);
    EXPECT_GT(colored(page(), qRgb(240, 15, 100)), 500);
    tab_->clear_data();
    EXPECT_EQ(colored(page(), qRgb(240, 15, 100)), 0);
}

TEST_F(SketchMapPageTest, TheEditorsMapIsTheSameOnScreenAndOnPaperUnderTheSameSwitches)
{
    // The same ring in both grids lets the colour alone tell which range was drawn.
    load(kRectangle, kRectangle);
    myvbs::vars.MapOptions.ShowAll = false;
    myvbs::vars.MapOptions.OnlyReserves = true;
    coords_testing::RecordingMapTarget printer(2.4, 2.4);
    printer.job.PrintScaleX = 1.2f;
    printer.job.PrintScaleY = 1.5f;
    myvbs::DrawAreaMap(printer, *tab_, 2);
    // One fill and one outline, both of the reserve range.
    EXPECT_EQ(printer.ops.size(), 2);
    EXPECT_FALSE(printer.ops.contains(QStringLiteral("clear"))) << "the printed page is not cleared";
    for (const QString& op : printer.ops)
        EXPECT_TRUE(op.contains(QStringLiteral("133,84,192"))) << qPrintable(op);
    coords_testing::RecordingMapTarget screen;
    myvbs::DrawAreaMap(screen, *tab_, 1);
    EXPECT_EQ(screen.ops.first(), QStringLiteral("clear"));
}

TEST_F(SketchMapPageTest, PointsAllInOnePlaceShowTheErrorBoxOncePerContent)
{
    ScriptedDialogs dialogs;
    // Expected before the load, because the box comes up while the load repaints.
    dialogs.expectErrorBox();
    load(kOnePlace);
    for (int i = 0; i < 3; ++i) {
        page();                    // platform repaints never show it
        tab_->RedrawMap();         // nor a redraw of the same grids (a display switch)
    }
    EXPECT_EQ(colored(page(), qRgb(240, 15, 100)), 0) << "nothing drawn after the clearing";
    EXPECT_TRUE(dialogs.allAnswered());
    // One box is expected for two loads: the rectangle raises none, and it replaces the old
    // content so that the same faulty points count as new.
    dialogs.expectErrorBox();
    load(kRectangle);
    load(kOnePlace); // a new content: told again
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(SketchMapPageTest, AZoneTheConversionDoesNotKnowIsToldOncePerContent)
{
    ScriptedDialogs dialogs;
    // The box quotes the first corner. All three corners are in the refused zone, yet one box is
    // expected.
    dialogs.expectBox(QStringLiteral("错误坐标系统:4430000|10500000"), QStringLiteral("Quenlow"), ui::vbOKOnly);
    load(kBadZone, kRectangle);
    tab_->RedrawMap();
    page();
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_FALSE(coords::SketchMapOf(*tab_).plan().ranges[0].drawable);
    EXPECT_TRUE(coords::SketchMapOf(*tab_).plan().ranges[1].drawable);
}

TEST_F(SketchMapPageTest, TheRightButtonOnTheCoordinatesPageOpensTheSwitchesMarkedAsTheyStand)
{
    // Button 2 is the right button and 1 the left; index 3 is the coordinates page.
    for (int index = 0; index < 3; ++index)
        coords::KNPIC_MouseUp(index, 2, 0, QPoint(5, 5));
    coords::KNPIC_MouseUp(3, 1, 0, QPoint(5, 5));
    EXPECT_TRUE(main_->popups_.isEmpty()) << "other pages and the left button: no menu";

    coords::KNPIC_MouseUp(3, 2, 0, QPoint(40, 50));
    EXPECT_EQ(main_->popups_, QStringList{QStringLiteral("draw")});
    EXPECT_EQ(main_->popupAt_, QPoint(40, 50));
    const bool marks[] = {true, false, false, false, true, false, false};
    for (int i : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(main_->menuChecked(QStringLiteral("draw"), i), marks[i]) << i;

    // The switches are changed behind the menu's back, so the new marks show that they are set
    // again at each opening. Entry 4 loses its mark with ShowAll.
    myvbs::vars.MapOptions.ShowAll = false;
    myvbs::vars.MapOptions.OnlyReserves = true;
    myvbs::vars.MapOptions.ShowCorners = true;
    coords::KNPIC_MouseUp(3, 2, 0, QPoint(40, 50));
    EXPECT_TRUE(main_->menuChecked(QStringLiteral("draw"), 1));
    EXPECT_FALSE(main_->menuChecked(QStringLiteral("draw"), 4));
    EXPECT_TRUE(main_->menuChecked(QStringLiteral("draw"), 6));
}

} // namespace
