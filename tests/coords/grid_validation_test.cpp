/*
 * Runs coordinate grids through ValidateCoordRows and compares the verdict, the questions asked on
 * the way, the problem handed back and the rows left behind. Grids are written as one string per
 * row with cells split by "|": a corner row holds point number and two coordinates, and a row
 * starting with "*" closes a ring with two elevations, a label and a nature. The tests only build
 * tables of cases; CheckCases turns the expected boxes of a case into scripted answers or an
 * expected problem, then calls the validator on a copy of the rows. Row numbers in the expected
 * messages count from 1 and include the ring end rows.
 */
#include "coord_rows_builder.h"
#include "grid_validation.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using coords::CoordRows;
using coords_testing::Lines;
using coords_testing::Rows;

// Must stay different from kQuestion, because CheckCases tells the two kinds of box apart by style
// alone.
constexpr int kReport = ui::vbOKOnly | ui::vbExclamation;
constexpr int kQuestion = ui::vbYesNo | ui::vbQuestion;

// One expected message. The defaults describe a reported problem, so a case that expects one needs
// only the text, while a question spells out its style and answer.
struct Box {
    const char* text;
    int style = kReport;
    // Read only for questions; a reported problem is returned in the verdict and has no answer.
    int answer = ui::vbOK;
};

struct Case {
    const char* what;
    // True reads the two coordinate cells as longitude and latitude, false as plane X and Y.
    bool degrees;
    CoordRows rows;
    // Questions go in the order they should be asked. List at most one problem, since a second
    // would replace the first in CheckCases.
    std::vector<Box> boxes;
    bool passes;
    // Left empty, it means the rows must come back as they went in, which also holds for refused
    // grids. It therefore cannot express a check that is expected to remove every row.
    QStringList after = {}; // rows after the check, when it changed them
};

// Dialogs, expected problem and rows are created anew inside the loop, so one case cannot affect
// the next.
void CheckCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Adds the case name to failure messages, which would otherwise point only at the shared
        // checks below.
        SCOPED_TRACE(c.what);
        // Questions are asked on the way; a problem ends the check and comes back for the window to show.
        testing_support::ScriptedDialogs dialogs;
        std::optional<ui::Notice> problem;
        for (const Box& b : c.boxes) {
            if (b.style == kQuestion)
                dialogs.expectBox(QString::fromUtf8(b.text), QStringLiteral("警告"), b.style, b.answer);
            else
                problem = ui::Notice{QString::fromUtf8(b.text), b.style, QStringLiteral("错误")};
        }
        // The validator may write into the rows it is given, and c.rows is still needed unchanged
        // for the final comparison.
        CoordRows rows = c.rows;
        const ui::Verdict verdict = coords::ValidateCoordRows(rows, c.degrees, ui::MsgBox);
        EXPECT_EQ(verdict.passes, c.passes);
        EXPECT_EQ(verdict.problem.has_value(), problem.has_value());
        // EXPECT_EQ does not stop the test on failure, so both optionals must be tested before
        // they are dereferenced.
        if (verdict.problem && problem) {
            EXPECT_EQ(verdict.problem->prompt, problem->prompt);
            EXPECT_EQ(verdict.problem->style, problem->style);
            EXPECT_EQ(verdict.problem->title, problem->title);
        }
        EXPECT_EQ(Lines(rows), c.after.isEmpty() ? Lines(c.rows) : c.after);
    }
}

// A complete ring end: both elevations are numbers and the nature is 1, so it raises neither a
// question nor a problem of its own.
const char* const kRingEnd = "*|960|700|K1|1";

// Limits are tested from the accepted side here: longitude 70 and 140, latitude 0 and 55, X
// 1,000,000 and 10,000,000, Y 100,000,000. The point number limit of 8 counts two bytes per
// Chinese character, so four of them just fit; counted in UTF-8 they would be 12 and fail.
TEST(GridValidation, WellFormedGridsPassSilently)
{
    CheckCases({
        {"no data rows", false, {}, {}, true},
        {"degrees", true, Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", kRingEnd}), {}, true},
        {"plane, two rings", false,
         Rows({"1|3456789.12|38567890.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", "*|1200|800|主|1",
               "4|3456790|38567900", "5|3456795|38567900", "6|3456795|38567905", "7|3456790|38567905", "*|1100|900|挖空|-1"}),
         {}, true},
        {"inclusive bounds of degrees", true, Rows({"1|70|0", "2|140|55", "3|118|32", kRingEnd}), {}, true},
        {"inclusive bounds of plane coordinates", false,
         Rows({"1|1000000|38567890", "2|10000000|100000000", "3|3456789|20500000", kRingEnd}), {}, true},
        {"a point number of blanks only is not empty", false,
         Rows({"   |3456789.12|38567890.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}), {}, true},
        {"four Chinese characters are 8 bytes", false,
         Rows({"甲乙丙丁|3456789.12|38567890.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}), {}, true},
    });
}

// The nature is rounded before it is judged, and -1, 0 and 1 are accepted: 1.4 becomes 1 and
// passes, 1.6 becomes 2 and is refused. Only an empty or blank cell is rewritten. The other
// accepted cases give no changed rows, so "1.4" and "A" must remain in the grid as typed.
TEST(GridValidation, NaturesAreFilledAndBounded)
{
    // The argument is the whole ring end row, not just its nature cell. It follows three valid
    // corners, hence row 4 in the messages.
    const auto ring = [](const char* nature) {
        return Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", nature});
    };
    // Lines writes out all five cells, so corners entered with three come back with two empty ones
    // at the end.
    const QStringList corners = {"1|118.3045|32.1520||", "2|118.3112|32.1520||", "3|118.3112|32.1601||"};
    CheckCases({
        {"an empty nature becomes 1", true, ring("*|960|700|K1|"), {}, true, corners + QStringList{"*|960|700|K1|1"}},
        {"a nature of blanks becomes 1", true, ring("*|960|700|K1|  "), {}, true, corners + QStringList{"*|960|700|K1|1"}},
        {"nature 0", true, ring("*|960|700|K1|0"), {}, true},
        {"nature -1", true, ring("*|960|700|K1|-1"), {}, true},
        {"a nature that is not a number reads as 0", true, ring("*|960|700|K1|A"), {}, true},
        {"1.4 rounds to 1", true, ring("*|960|700|K1|1.4"), {}, true},
        {"1.6 rounds to 2", true, ring("*|960|700|K1|1.6"), {{"第4行<性质>数据填写错误..."}}, false},
        {"nature 2", true, ring("*|960|700|K1|2"), {{"第4行<性质>数据填写错误..."}}, false},
        {"nature -2", true, ring("*|960|700|K1|-2"), {{"第4行<性质>数据填写错误..."}}, false},
        {"a nature far beyond 16 bits is refused, not an overflow", true, ring("*|960|700|K1|99999999999"),
         {{"第4行<性质>数据填写错误..."}}, false},
    });
}

// Each grid must give exactly one problem and no question. The corner count starts again after a
// ring end: in the two-ring case five corners precede row 7, but only two belong to the second
// ring. With X and Y swapped both values are out of range, and X is the one reported. Corners left
// without a ring end give a message with no row number.
TEST(GridValidation, TheFirstProblemIsReportedWithItsRow)
{
    CheckCases({
        {"an empty point number", false,
         Rows({"1|3456789.12|38567890.12", "|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第2行<拐点号>列中必须填写数值..."}}, false},
        {"a ring end after two corners", true, Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", kRingEnd}),
         {{"第3行以上区域拐点个数小于3..."}}, false},
        {"a ring end as the first row", true, Rows({kRingEnd}), {{"第1行以上区域拐点个数小于3..."}}, false},
        {"the second ring has two corners", true,
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", kRingEnd, "5|118.3|32.1", "6|118.31|32.1",
               kRingEnd}),
         {{"第7行以上区域拐点个数小于3..."}}, false},
        {"five Chinese characters are 10 bytes", false,
         Rows({"甲乙丙丁戊|3456789.12|38567890.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第1行<拐点号>数据填写超长(>8)..."}}, false},
        {"blanks count in the length", false,
         Rows({"1|3456789.12|38567890.12", " 12345678|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第2行<拐点号>数据填写超长(>8)..."}}, false},
        {"an empty coordinate", false, Rows({"1|3456789.12|", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第1行<坐标>列必须输入数据值..."}}, false},
        {"a coordinate that is not a number", true,
         Rows({"1|118.3045|32.1520", "2|118.3112|32.15.20", "3|118.3112|32.1601", kRingEnd}),
         {{"第2行<坐标>列必须输入数据值..."}}, false},
        {"a comma inside a coordinate", false,
         Rows({"1|3456789.12|38567890.12", "2|3456,799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第2行<坐标>列必须输入数据值..."}}, false},
        {"a longitude below 70", true, Rows({"1|69.5959|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", kRingEnd}),
         {{"第1行<经度坐标>列数据超范围..."}}, false},
        {"a longitude above 140", true, Rows({"1|118.3045|32.1520", "2|140.0001|32.1520", "3|118.3112|32.1601", kRingEnd}),
         {{"第2行<经度坐标>列数据超范围..."}}, false},
        {"a latitude just above 55", true, Rows({"1|118.3045|55.0001", "2|118.3112|32.1520", "3|118.3112|32.1601", kRingEnd}),
         {{"第1行<纬度坐标>列数据超范围..."}}, false},
        {"a negative latitude", true, Rows({"1|118.3045|-1", "2|118.3112|32.1520", "3|118.3112|32.1601", kRingEnd}),
         {{"第1行<纬度坐标>列数据超范围..."}}, false},
        {"X and Y swapped fail on X", false,
         Rows({"1|38567890.12|3456789.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第1行<X_坐标>列数据超范围..."}}, false},
        {"X below 1,000,000", false, Rows({"1|999999.99|38567890.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第1行<X_坐标>列数据超范围..."}}, false},
        {"Y above 100,000,000", false,
         Rows({"1|3456789.12|38567890.12", "2|3456799.12|100000000.01", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第2行<Y_坐标>列数据超范围..."}}, false},
        {"Y below 10,000,000", false,
         Rows({"1|3456789.12|38567890.12", "2|3456799.12|9999999", "3|3456799.12|38567990.12", kRingEnd}),
         {{"第2行<Y_坐标>列数据超范围..."}}, false},
        {"corners after the last ring end", true,
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", kRingEnd, "5|118.3|32.1"}),
         {{"最后一个区域没有结束标记..."}}, false},
        {"corners without any ring end", false,
         Rows({"1|3456789.12|38567890.12", "2|3456799.12|38567890.12", "3|3456799.12|38567990.12"}),
         {{"最后一个区域没有结束标记..."}}, false},
    });
}

// A ring is asked about once even when both elevations are missing, and text such as "abc" counts
// as missing. No fails the check without a problem to show, because the user has already seen the
// question. Yes waives only that question: in the last case the nature 5 in row 8 is still
// refused.
TEST(GridValidation, MissingElevationsAskWhetherToGoOn)
{
    // With three corners per ring, end1 is row 4 and end2 is row 8.
    const auto rings = [](const char* end1, const char* end2) {
        return Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", end1, "5|118.3|32.1", "6|118.31|32.1",
                     "7|118.31|32.11", end2});
    };
    CheckCases({
        {"Yes goes on", true, rings("*||700|K1|1", kRingEnd), {{"第4行<标高>数据不全,继续?", kQuestion, ui::vbYes}}, true},
        {"No stops", true, rings("*|960||K1|1", kRingEnd), {{"第4行<标高>数据不全,继续?", kQuestion, ui::vbNo}}, false},
        {"each ring asks again", true, rings("*|||K1|1", "*|abc|1|K2|1"),
         {{"第4行<标高>数据不全,继续?", kQuestion, ui::vbYes}, {"第8行<标高>数据不全,继续?", kQuestion, ui::vbYes}}, true},
        {"a Yes may be followed by a problem", true, rings("*||700|K1|1", "*|960|700|K2|5"),
         {{"第4行<标高>数据不全,继续?", kQuestion, ui::vbYes}, {"第8行<性质>数据填写错误..."}}, false},
    });
}

// Plane eastings that the conversion places in no zone would be stored with a wrong extent.
TEST(GridValidation, EastingsWithoutAZoneAreRefused)
{
    // Only Y of the first corner varies and its X is valid, so a refusal has to name row 1 and the
    // Y column.
    const auto corner = [](const char* y) {
        static std::string line;
        line = std::string("1|3456789.12|") + y;
        return Rows({line.c_str(), "2|3456799.12|38567890.12", "3|3456799.12|38567990.12", kRingEnd});
    };
    // The range limits alone would accept all of these values. The edges are exact: 11,000,000 is
    // refused but 11,000,000.5 passes, and 48,000,000 is refused although values 0.01 to either
    // side pass. Refusals use the same message as a Y outside the range.
    CheckCases({
        {"10,000,000 is inside the range but in no zone", false, corner("10000000"), {{"第1行<Y_坐标>列数据超范围..."}}, false},
        {"10,500,000", false, corner("10500000"), {{"第1行<Y_坐标>列数据超范围..."}}, false},
        {"11,000,000", false, corner("11000000"), {{"第1行<Y_坐标>列数据超范围..."}}, false},
        {"just above 11,000,000 is a 6-degree zone", false, corner("11000000.5"), {}, true},
        {"48,000,000", false, corner("48000000"), {{"第1行<Y_坐标>列数据超范围..."}}, false},
        {"just below 48,000,000 is a 3-degree zone", false, corner("47999999.99"), {}, true},
        {"just above 48,000,000 has meridians 1.5 degrees apart", false, corner("48000000.01"), {}, true},
    });
}

// Neither stored form escapes its separators, so a cell it stores must not hold one.
TEST(GridValidation, SeparatorsInsideStoredCellsAreRefused)
{
    // The first corner and the ring end are the rows that vary, so the problems are expected in
    // row 1 or row 4.
    const auto ring = [](const char* first, const char* end) {
        return Rows({first, "2|118.3112|32.1520", "3|118.3112|32.1601", end});
    };
    // The separator check has to come before a cell is read as a number. "9,60" would otherwise
    // count as a missing elevation and raise the question, and this case scripts no answer for
    // one. The last case fills the fourth and fifth cells of a corner row with separators and
    // expects them to pass and stay unchanged.
    CheckCases({
        {"a comma in a label", true, ring("1|118.3045|32.1520", "*|960|700|K1,K2|1"),
         {{"第4行<矿体标识>数据中不能含有逗号或换行..."}}, false},
        {"a line break in a label", true, ring("1|118.3045|32.1520", "*|960|700|K1\r\nK2|1"),
         {{"第4行<矿体标识>数据中不能含有逗号或换行..."}}, false},
        {"a comma in a point number", true, ring("1,5|118.3045|32.1520", kRingEnd),
         {{"第1行<拐点号>数据中不能含有逗号或换行..."}}, false},
        {"a line break in a point number", true, ring("1\n|118.3045|32.1520", kRingEnd),
         {{"第1行<拐点号>数据中不能含有逗号或换行..."}}, false},
        {"a comma in an elevation, which the elevation question would let through", true,
         ring("1|118.3045|32.1520", "*|9,60|700|K1|1"), {{"第4行<标高>数据中不能含有逗号或换行..."}}, false},
        {"a comma in a nature, which would read as 1", true, ring("1|118.3045|32.1520", "*|960|700|K1|1,0"),
         {{"第4行<性质>数据中不能含有逗号或换行..."}}, false},
        {"the unstored cells of a corner may hold anything", true, ring("1|118.3045|32.1520|a,b|c\n", kRingEnd), {}, true},
    });
}

} // namespace
