// The coordinates page's grids, continuation pages and the editor's sketch map on the recording surface.
#include "editor_form_source.h"
#include "form_page.h"
#include "page_geometry.h"
#include "print_fakes.h"
#include "print_fixtures.h"
#include "print_surface.h"
#include "program_state.h"

#include "../coords/editor_page_fixture.h"

#include <gtest/gtest.h>

using printer::RecordingSurface;
using print_testing::FakeForm;
namespace PT = Module_PrintTable;

namespace {

class CoordinatesPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_testing::ResetProgramState();
    }
    // A grid of n rows below its header: point rows "k", "x", "y", then the empty append row.
    static std::vector<QStringList> Grid(int n, bool degrees = false)
    {
        std::vector<QStringList> rows;
        rows.push_back({"序号", "拐点号", degrees ? "经度(起标高)" : "X(起标高)", degrees ? "纬度(止标高)" : "Y(止标高)",
                        "矿体标识", "性质"});
        for (int i = 1; i < n; ++i)
            rows.push_back({QString::number(i), QString::number(i), QStringLiteral("x%1").arg(i), QStringLiteral("y%1").arg(i), "", ""});
        rows.push_back({QString::number(n), "", "", "", "", ""});
        return rows;
    }
    void print()
    {
        PT::PrintFormPage(surface, job, form, std::vector<PT::PrintControl>{}, QStringLiteral("KNPIC"), 3, QString(), true);
    }
    const RecordingSurface::Call* at(double x, double y, int page = -1) const
    {
        for (const auto& c : surface.calls)
            if (c.op == RecordingSurface::Op::Text && c.x == x && c.y == y && (page < 0 || c.page == page))
                return &c;
        return nullptr;
    }
    RecordingSurface surface;
    FakeForm form;
    print_testing::TestJob job;
};

TEST_F(CoordinatesPage, GridLinesOnThePage)
{
    form.grids = {Grid(3), Grid(1, true)};
    print();
    ASSERT_NE(at(1340, 2445), nullptr);
    EXPECT_EQ(at(1340, 2445)->text, QStringLiteral("拐点号  X(起标高)  Y(止标高)  矿体标识  性质"));
    EXPECT_EQ(at(5768, 2445)->text, QStringLiteral("拐点号  经度(起标高)  纬度(止标高)  矿体标识  性质"));
    EXPECT_EQ(at(1340, 2445)->fontName, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(at(1340, 2445)->fontSize, 9);
    ASSERT_NE(at(1520, 2355 + 360), nullptr);
    EXPECT_EQ(at(1520, 2355 + 360)->text, QStringLiteral("1     x1     y1          "));
    // The empty last row prints only its separators.
    EXPECT_EQ(at(1520, 2355 + 3 * 360)->text, QStringLiteral("                    "));
    EXPECT_EQ(at(5948, 2355 + 360)->text, QStringLiteral("                    "));
    EXPECT_EQ(at(5948, 2355 + 720), nullptr);
    EXPECT_EQ(surface.pages, 1);
    EXPECT_NE(surface.findText(QStringLiteral("4")), nullptr);
}

TEST_F(CoordinatesPage, ContinuationCounts)
{
    const struct {
        int n0, n1, pages;
    } rows[] = {{1, 1, 0}, {8, 1, 0}, {9, 1, 1}, {32, 1, 1}, {33, 1, 2}, {5, 70, 3}, {40, 41, 2}};
    for (const auto& r : rows)
        EXPECT_EQ(PT::ContinuationPageCount(r.n0, r.n1), r.pages) << r.n0 << "," << r.n1;
}

TEST_F(CoordinatesPage, ContinuationPagesListEveryRow)
{
    form.grids = {Grid(34), Grid(10)};
    print();
    EXPECT_EQ(surface.pages, 3);
    // Nine rows of each grid on the coordinates page.
    EXPECT_NE(at(1520, 2355 + 9 * 360, 0), nullptr);
    EXPECT_EQ(at(1520, 2355 + 10 * 360, 0), nullptr);
    // The frame, rule and captions of a continuation page.
    std::vector<std::tuple<double, double, double, double>> lines;
    for (const auto* l : surface.lines())
        if (surface.calls[static_cast<size_t>(l - surface.calls.data())].page == 1)
            lines.emplace_back(l->x, l->y, l->x2, l->y2);
    const std::vector<std::tuple<double, double, double, double>> expected = {
        {1088, 1515, 10376, 1515}, {1088, 1515, 1088, 14408}, {1088, 14408, 10376, 14408}, {10376, 1515, 10376, 14408},
        {1088, 1965, 10376, 1965}};
    EXPECT_EQ(lines, expected);
    ASSERT_NE(at(2024, 1605, 1), nullptr);
    EXPECT_EQ(at(2024, 1605, 1)->text, QStringLiteral("勘查区块范围、资源储量计算范围的拐点坐标、标高、面积及示意图"));
    EXPECT_DOUBLE_EQ(at(2024, 1605, 1)->fontSize, 10.5 * 1.143);
    ASSERT_NE(at(1304, 2055, 1), nullptr);
    ASSERT_NE(at(5804, 2055, 1), nullptr); // its caption stands off the line between the grids
    ASSERT_NE(at(1340, 2445, 1), nullptr);
    // Rows 1 to 32 in slots 1 to 32; grid 1 stops at its own last row.
    EXPECT_EQ(at(1520, 2355 + 360, 1)->text.left(1), QStringLiteral("1"));
    EXPECT_EQ(at(1520, 13875, 1)->text.left(2), QStringLiteral("32"));
    EXPECT_NE(at(5948, 2355 + 10 * 360, 1), nullptr);
    EXPECT_EQ(at(5948, 2355 + 11 * 360, 1), nullptr);
    ASSERT_NE(at(PT::kFooterX, PT::kFooterY, 1), nullptr);
    EXPECT_EQ(at(PT::kFooterX, PT::kFooterY, 1)->text, QStringLiteral("4-1"));
    // The second continuation page holds rows 33 and 34 (the empty append row).
    EXPECT_EQ(at(1520, 2355 + 360, 2)->text.left(2), QStringLiteral("33"));
    EXPECT_EQ(at(1520, 2355 + 720, 2)->text.trimmed(), QString());
    EXPECT_EQ(at(PT::kFooterX, PT::kFooterY, 2)->text, QStringLiteral("4-2"));
    EXPECT_DOUBLE_EQ(at(PT::kFooterX, PT::kFooterY, 2)->fontSize, 9) << "footers print in the grid font";
    // The sketch map: once, on the coordinates page itself, never on a continuation page.
    std::vector<int> mapPages;
    for (const auto& c : surface.calls)
        if (c.op == RecordingSurface::Op::Polygon && c.color == print_testing::kMapMarker)
            mapPages.push_back(c.page);
    EXPECT_EQ(mapPages, std::vector<int>{0});
}

// The editor's map on the print surface: inside the map frame of the form's tag, mapped onto the
// sheet, in the surface's device pixels.
class CoordinatesPageMap : public coords_testing::EditorPageTest {};

TEST_F(CoordinatesPageMap, TheEditorsMapLandsInThePrintedFrame)
{
    load(0, "1,4,1,116.0000,40.0000,2,117.0000,40.0000,3,117.0000,40.3000,4,116.0000,40.3000,100,200,K1,1,");
    RecordingSurface surface;
    print_testing::TestJob job;
    surface.tppX = surface.tppY = 2.4; // 600 dots per inch
    PT::EditorFormSource(*tab_).drawSketchMap(surface, job);

    ASSERT_EQ(surface.calls.size(), 2u);
    const auto& fill = surface.calls[0];
    const auto& outline = surface.calls[1];
    EXPECT_EQ(fill.op, RecordingSurface::Op::Polygon);
    EXPECT_EQ(fill.brush, printer::Brush::ForwardDiagonal);
    EXPECT_EQ(fill.color, QColor(240, 15, 100));
    EXPECT_EQ(outline.op, RecordingSurface::Op::Polyline);
    EXPECT_EQ(outline.color, QColor(240, 15, 100));
    EXPECT_EQ(outline.lineWidth, 1);
    EXPECT_EQ(outline.points, fill.points);

    // The frame (362,3160)-(7843,5508) on the sheet, less a sixteenth on each side; the range (1 degree
    // by 30 minutes) is higher than the frame allows for its width, so it spans the frame's height,
    // centred across.
    const double left = job.PageX(362), right = job.PageX(7843), top = job.PageY(3160), bottom = job.PageY(5508);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const QPoint& p : fill.points) {
        const double x = p.x() * surface.tppX, y = p.y() * surface.tppY;
        EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << "," << y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_NEAR(minY, top + (bottom - top) / 16, surface.tppY);
    EXPECT_NEAR(maxY, bottom - (bottom - top) / 16, surface.tppY);
    EXPECT_NEAR((minX + maxX) / 2, (left + right) / 2, surface.tppX);
}

} // namespace
