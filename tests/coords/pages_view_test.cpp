// The coordinates page's functions on pages that are not the editor window: they must find
// everything through the pages view, never by looking for the window around a grid.
#include "area_grid.h"
#include "coords_services.h"
#include "grid_editor.h"
#include "page_services.h"
#include "pages_view.h"
#include "program_state.h"
#include "sketch_map.h"
#include "sketch_map_page.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScriptedDialogs;

// Four bare pages; the coordinates page holds the two grids and their degrees boxes.
class BarePages : public editor::PagesView {
public:
    // Grids and boxes are children of page 3, so deleting that page deletes them; the arrays hold
    // plain pointers that own nothing. The pages must exist before the second loop takes page 3 as
    // the parent.
    BarePages()
    {
        for (auto& p : pages_)
            p = std::make_unique<QWidget>();
        for (int i = 0; i < 2; ++i) {
            grids_[static_cast<size_t>(i)] = new QTableWidget(pages_[3].get());
            boxes_[static_cast<size_t>(i)] = new QCheckBox(pages_[3].get());
        }
    }
    // Gives null outside 0 to 3. setPageShown uses the result unchecked, so its callers must pass
    // an index in that range.
    QWidget* page(int index) const override { return index >= 0 && index < 4 ? pages_[static_cast<size_t>(index)].get() : nullptr; }
    void setPageShown(int index, bool shown) override { page(index)->setVisible(shown); }
    QWidget* control(const QString&) const override { return nullptr; }
    QTableWidget* coordGrid(int index) const override { return index == 0 || index == 1 ? grids_[static_cast<size_t>(index)] : nullptr; }
    QCheckBox* degreesBox(int index) const override { return index == 0 || index == 1 ? boxes_[static_cast<size_t>(index)] : nullptr; }
    QString mapTag() const override { return QStringLiteral("(362,3160)-(7843,5508)"); }
    QTableWidget* reserveHeader() const override { return nullptr; }
    QTableWidget* reserveBody() const override { return nullptr; }
    QString shownRegNumber() const override { return {}; }
    void markEdited() override { ++edits; }
    void syncRegMenu() override {}

    int edits = 0;

private:
    std::array<std::unique_ptr<QWidget>, 4> pages_;
    std::array<QTableWidget*, 2> grids_{};
    std::array<QCheckBox*, 2> boxes_{};
};

// Stored form: one ring of three corners, each with number, x and y, then the ring end's two
// elevations, label and nature. 118.3045 reads as 118°30'45".
const char* const kDegrees = "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,";
const char* const kPlane = "1,3,J1,3456789.12,38567890.12,J2,3456799.10,38567890.12,J3,3456799.12,38567990.00,1200,800,主矿体,1,";

class PagesViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        myvbs::vars.MapOptions.Fill = true;
        myvbs::vars.MapOptions.ShowAll = true;
        coords::RegisterServices();
        pages_ = std::make_unique<BarePages>();
    }
    void TearDown() override
    {
        // The pages go first, while the services are still registered. The empty table then keeps
        // this registration from reaching the next test.
        pages_.reset();
        editor::Services() = editor::PageServices{};
    }
    void load(int grid, const char* stored)
    {
        auto& s = editor::Services();
        // The stored string becomes ring text before it fills the grid. Both steps go through the
        // service table, so SetUp must have registered it.
        s.InitAreaGrid(*pages_, grid, s.CoordStringToRingText(QString::fromUtf8(stored)));
    }

    std::unique_ptr<BarePages> pages_;
};

// A wrong pairing is refused by naming row 1 and the first coordinate column: 3456789.12 is no
// longitude, and 118.3045 is too small for a plane X.
TEST_F(PagesViewTest, TheCheckOfAGridReadsTheDegreesBoxOfThatGrid)
{
    const struct {
        const char* what;
        int grid;
        const char* stored;
        bool degrees;
        const char* refusal; // none: passes
    } cases[] = {
        {"plane coordinates checked as degrees", 1, kPlane, true, "第1行<经度坐标>列数据超范围..."},
        {"plane coordinates as plane", 1, kPlane, false, nullptr},
        {"degrees checked as plane", 0, kDegrees, false, "第1行<X_坐标>列数据超范围..."},
        {"degrees as degrees", 0, kDegrees, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.grid, c.stored);
        pages_->degreesBox(c.grid)->setChecked(c.degrees);
        pages_->degreesBox(1 - c.grid)->setChecked(!c.degrees); // the other grid's box counts for nothing
        ScriptedDialogs dialogs;
        // The box is queued before the check because the check itself raises it; a passing case
        // queues none.
        if (c.refusal)
            dialogs.expectBox(QString::fromUtf8(c.refusal), QStringLiteral("错误"), ui::vbOKOnly | ui::vbExclamation);
        EXPECT_EQ(editor::Services().ValidateCoordGrid(*pages_, c.grid, 0), c.refusal == nullptr);
        EXPECT_TRUE(dialogs.allAnswered());
    }
}

TEST_F(PagesViewTest, AnEditOfTheGridsMarksThePagesEditedAndRedrawsTheirMap)
{
    load(1, "");
    ASSERT_FALSE(coords::SketchMapOf(*pages_).plan().ranges[1].drawable);
    // Three corners, the fewest a drawable ring can have, and a ring end; 40.3 reads as 40°30'.
    QGuiApplication::clipboard()->setText(QStringLiteral("1,116,40\r\n2,117,40\r\n3,117,40.3\r\n*,1,2,K,1\r\n"));
    pages_->coordGrid(1)->setCurrentCell(1, 1);
    coords::GridEditorOf(*pages_).Paste(1);
    EXPECT_EQ(coords::AreaRowCount(*pages_->coordGrid(1)), 4);
    // One paste of four rows counts as one edit, not one for each row or cell.
    EXPECT_EQ(pages_->edits, 1);
    // Nothing in the test asks for a redraw, so a drawable range shows that the paste itself
    // planned the map anew.
    EXPECT_TRUE(coords::SketchMapOf(*pages_).plan().ranges[1].drawable);
}

} // namespace
