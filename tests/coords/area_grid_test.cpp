/*
 * Opens the registration editor and checks how its two coordinate grids exchange data with the
 * stored boundary string. A string is loaded into grid rows, the degrees box picks the headings
 * and the way corners are read, and the editor's service functions check the rows or write them
 * back as a string with its extent. Row 0 of a grid holds the headings and is hidden, the last row
 * stays empty for new input, and the data rows lie between them. The two grids, numbered 0 and 1,
 * each have their own box and must not affect each other.
 */
#include "area_grid.h"
#include "editor_page_fixture.h"
#include "coords_services.h"
#include "db.h"
#include "fake_main_window.h"
#include "gauss_kruger.h"
#include "new_tab.h"
#include "page_services.h"
#include "program_state.h"
#include "test_support.h"
#include "twips.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

// The string holds the ring count 1, the point count 3, three items for each corner and four items
// that end the ring. It fills four data rows: three corners and the row marked with *.
const char* const kExample = "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,";
// The trailing zeros in 3456799.10 and 38567990.00 matter: the string must come back unchanged, so
// a cell that passed through a number would fail the comparison.
const char* const kPlane = "1,3,J1,3456789.12,38567890.12,J2,3456799.10,38567890.12,J3,3456799.12,38567990.00,1200,800,主矿体,1,";

class AreaGridTest : public coords_testing::EditorPageTest {
protected:
    QCheckBox& box(int i) { return *tab_->degreesBox(i); }
    QStringList row(int i, int r)
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << coords::CellText(grid(i), r, c);
        return cells;
    }
    // Reads the headings from the hidden row 0 and checks on the way that the visible header shows
    // the same texts, so each test that asks for headings covers both places.
    QStringList headings(int i)
    {
        QStringList texts;
        for (int c = 0; c < 6; ++c) {
            texts << coords::CellText(grid(i), 0, c);
            EXPECT_EQ(grid(i).horizontalHeaderItem(c)->text(), texts.last()) << "the header view shows row 0";
        }
        return texts;
    }
};

// The two lists differ only in columns 2 and 3, the coordinates. Those same cells hold the start
// and stop heights in a ring end row, hence the words in brackets.
const QStringList kPlaneHeadings = {"序号", "拐点号", "X(起标高)", "Y(止标高)", "矿体标识", "性质"};
const QStringList kDegreeHeadings = {"序号", "拐点号", "经度(起标高)", "纬度(止标高)", "矿体标识", "性质"};

TEST_F(AreaGridTest, TheEditorReachesEveryCoordinateFunction)
{
    const editor::PageServices& s = editor::Services();
    // Each service is a callable that may be unset, and it converts to false when no module has
    // registered it.
    EXPECT_TRUE(s.InitAreaGrid && s.CoordStringToRingText && s.ValidateCoordGrid && s.GridToCoordString);
}

TEST_F(AreaGridTest, OpeningTheEditorLaysOutBothGridsEmpty)
{
    // The widths are in twips and are compared after conversion. At 96 dpi a pixel is 15 twips, so
    // the header height of 300 twips comes to 20 pixels.
    const int widths[] = {400, 500, 1100, 1100, 1000, 400};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // An empty grid already has two rows, the hidden headings and the append row, which is why
        // the count of data rows is 0.
        EXPECT_EQ(grid(i).rowCount(), 2);
        EXPECT_EQ(grid(i).columnCount(), 6);
        EXPECT_EQ(coords::AreaRowCount(grid(i)), 0);
        EXPECT_FALSE(box(i).isChecked());
        EXPECT_EQ(headings(i), kPlaneHeadings);
        EXPECT_TRUE(grid(i).isRowHidden(0)) << "row 0 is shown by the header, which stays in view";
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(grid(i).columnWidth(c), ui::TwipsToPixelsX(widths[c])) << c;
        EXPECT_EQ(grid(i).rowHeight(1), ui::TwipsToPixelsY(340));
        EXPECT_EQ(grid(i).horizontalHeader()->height(), ui::TwipsToPixelsY(300));
        EXPECT_EQ(grid(i).font().family(), QStringLiteral("宋体"));
        EXPECT_EQ(grid(i).font().pointSize(), 9);
        EXPECT_EQ(row(i, 1), QStringList(6, QString()));
        EXPECT_FALSE(grid(i).item(1, 0)->flags() & Qt::ItemIsEditable) << "the number column is fixed";
    }
}

TEST_F(AreaGridTest, LoadingFillsTheRowsAndDecidesBetweenDegreesAndPlane)
{
    // The box is set before each load, so a case can tell a box that was decided by the data from
    // one that was left alone. An empty lastRow means there is no data row to compare.
    const struct {
        const char* what;
        const char* stored;
        bool checkedBefore;
        int rows; // data rows
        QStringList firstRow, lastRow;
        bool checkedAfter;
    } cases[] = {
        {"degrees", kExample, false, 4, {"1", "1", "118.3045", "32.1520", "", ""}, {"4", "*", "960", "700", "K1", "1"}, true},
        {"plane", kPlane, true, 4, {"1", "J1", "3456789.12", "38567890.12", "", ""}, {"4", "*", "1200", "800", "主矿体", "1"}, false},
        {"a boundary without rings", "0,", false, 0, {"", "", "", "", "", ""}, {}, true},
        {"a malformed string loads nothing and keeps the box", "1,0,960,700,K1,1,", true, 0, {"", "", "", "", "", ""}, {}, true},
        {"an empty string keeps the box unchecked", "", false, 0, {"", "", "", "", "", ""}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box(1).setChecked(c.checkedBefore);
        load(1, c.stored);
        // Two rows come on top of the data: the example has 3 corners and a ring end, so 4 data
        // rows make 6 grid rows.
        EXPECT_EQ(grid(1).rowCount(), c.rows + 2);
        EXPECT_EQ(coords::AreaRowCount(grid(1)), c.rows);
        EXPECT_EQ(row(1, 1), c.firstRow);
        if (!c.lastRow.isEmpty()) {
            EXPECT_EQ(row(1, c.rows), c.lastRow);
        }
        EXPECT_EQ(row(1, c.rows + 1), QStringList(6, QString())) << "the append row stays empty";
        EXPECT_EQ(box(1).isChecked(), c.checkedAfter);
        EXPECT_EQ(headings(1), c.checkedAfter ? kDegreeHeadings : kPlaneHeadings);
        EXPECT_EQ(row(0, 1), QStringList(6, QString())) << "the other grid is not touched";
    }
}

TEST_F(AreaGridTest, TheBoxSwitchesOnlyTheHeadings)
{
    load(0, kPlane);
    // The button is switched off first, so that any code marking the registration as changed would
    // be seen switching it on.
    main_->setButtonEnabled(QStringLiteral("SAVE"), false);
    const QStringList before = row(0, 1);
    box(0).click();
    EXPECT_EQ(headings(0), kDegreeHeadings);
    EXPECT_EQ(row(0, 1), before);
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("SAVE"))) << "the registration is not marked changed";
    box(0).click();
    EXPECT_EQ(headings(0), kPlaneHeadings);
}

TEST_F(AreaGridTest, AStoredBoundaryComesBackFromItsGrid)
{
    myvbs::CoordExtent e;
    // The plane string comes last, so after the loop the extent belongs to it and the expectations
    // below can use its corners.
    for (const char* stored : {kExample, kPlane}) {
        load(0, stored);
        EXPECT_EQ(editor::Services().GridToCoordString(*tab_, 0, e), QString::fromUtf8(stored));
    }
    // The extent of the plane grid is that of its corners in degrees.
    const KCUTIL::GeoPoint j1 = KCUTIL::GaussToGeographic(3456789.12, 38567890.12);
    const KCUTIL::GeoPoint j2 = KCUTIL::GaussToGeographic(3456799.10, 38567890.12);
    const KCUTIL::GeoPoint j3 = KCUTIL::GaussToGeographic(3456799.12, 38567990.00);
    EXPECT_EQ((std::array{e.LonFrom, e.LonTo, e.LatFrom, e.LatTo}),
              (std::array{std::min({j1.Lon, j2.Lon, j3.Lon}), std::max({j1.Lon, j2.Lon, j3.Lon}),
                          std::min({j1.Lat, j2.Lat, j3.Lat}), std::max({j1.Lat, j2.Lat, j3.Lat})}));
    // The leading 38 is the zone and 567890.12 the easting. Less the usual offset of 500000 this
    // is about 67890 m east of the meridian, roughly 0.71 degrees at this latitude.
    EXPECT_NEAR(e.LonFrom, 114.7126, 1e-4) << "zone 38 has its meridian at 114 degrees east";

    load(1, kExample);
    // The copy starts with the plane extent, so values left over from it would show. Corners in
    // degrees enter the extent without conversion.
    myvbs::CoordExtent c = e;
    editor::Services().GridToCoordString(*tab_, 1, c);
    EXPECT_DOUBLE_EQ(c.LonFrom, 118.3045);
    EXPECT_DOUBLE_EQ(c.LatTo, 32.1601);
    EXPECT_NE(c.LonFrom, e.LonFrom);
}

TEST_F(AreaGridTest, AnEmptyGridIsStoredAsTheEmptyText)
{
    // The four different start values would reveal an extent that was reset to zero. Without
    // corners there is nothing to measure, and the caller keeps what it had.
    myvbs::CoordExtent e{1, 2, 3, 4};
    EXPECT_EQ(editor::Services().GridToCoordString(*tab_, 0, e), QString());
    EXPECT_EQ(e.LatTo, 4.0);
}

TEST_F(AreaGridTest, NaturesFilledByTheCheckAndTheWritingShowInTheGrid)
{
    load(0, kExample);
    // Row 4 is the ring end of the example and column 5 its nature. The check fills the empty cell
    // with 1, and so does the writing further down, where a single blank also counts as empty.
    coords::SetCellText(grid(0), 4, 5, QString());
    EXPECT_TRUE(editor::Services().ValidateCoordGrid(*tab_, 0, 0));
    EXPECT_EQ(coords::CellText(grid(0), 4, 5), QStringLiteral("1"));
    coords::SetCellText(grid(0), 4, 5, QStringLiteral(" "));
    myvbs::CoordExtent e;
    EXPECT_EQ(editor::Services().GridToCoordString(*tab_, 0, e), QString::fromUtf8(kExample));
    EXPECT_EQ(coords::CellText(grid(0), 4, 5), QStringLiteral("1"));
}

TEST_F(AreaGridTest, TheCheckReadsTheBoxOfItsGridAndNamesGridRows)
{
    load(1, kPlane);
    box(1).setChecked(true);
    {
        // Plane values read as degrees are far out of range: 3456789.12 cannot be a longitude. The
        // scope ends this set of expected dialogs before the same grid is checked again without
        // the box, where no message may appear.
        ScriptedDialogs dialogs;
        dialogs.expectBox(QStringLiteral("第1行<经度坐标>列数据超范围..."), QStringLiteral("错误"), ui::vbOKOnly | ui::vbExclamation);
        EXPECT_FALSE(editor::Services().ValidateCoordGrid(*tab_, 1, 0));
    }
    box(1).setChecked(false);
    EXPECT_TRUE(editor::Services().ValidateCoordGrid(*tab_, 1, 0));

    // Two corners take grid rows 1 and 2 and the ring end takes row 3. The message names that end
    // row, because the fault is only known once the ring is closed.
    load(0, "1,2,1,118.3045,32.1520,2,118.3112,32.1520,960,700,K1,1,");
    ASSERT_EQ(coords::CellText(grid(0), 3, 1), QStringLiteral("*"));
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("第3行以上区域拐点个数小于3..."), QStringLiteral("错误"), ui::vbOKOnly | ui::vbExclamation);
    EXPECT_FALSE(editor::Services().ValidateCoordGrid(*tab_, 0, 0));
}

} // namespace
