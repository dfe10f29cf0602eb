/*
 * Checks how the reserve table is laid out, how reserve quantities become text lines, and how
 * those lines join quality data into body rows. The layout tests call pure functions with literal
 * input. The database tests fill rows through the fixture, call the sum or body builder on its
 * connection and compare the resulting texts cell by cell. Tabs separate cells and newlines stay
 * inside a cell, so comparisons go through one helper that makes both visible. Where a lookup is
 * meant to fail, the expected error box is scripted before the call. Table-driven tests clear the
 * stored rows before each case, so cases do not build on one another.
 */
#include "reserve_fixture.h"
#include "reserve_table.h"

#include <gtest/gtest.h>

namespace {

using reserves::CellRow;
using reserves::CellRows;
using reserves::CellSpan;
using reserves::ReserveSums;
using reserves_testing::kReg;
using reserves_testing::QualityRow;
using reserves_testing::ReserveRow;
using testing_support::ScriptedDialogs;

// The expected texts are Chinese and kept as UTF-8 bytes, so they are decoded explicitly before
// they meet a QString.
QString u(const char* text) { return QString::fromUtf8(text); }

// Turns the separators into visible escapes, so a failed comparison shows which tab or line break
// differs. Both sides of a comparison pass through it, and the std::string result prints readably
// in test output.
std::string show(const QString& text)
{
    // QString::replace edits in place, so the work is done on a copy of the const argument.
    QString s = text;
    s.replace(u'\t', QStringLiteral("\\t")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    return s.toStdString();
}

// Builds a ten-cell row from the leading texts; cells beyond the list stay empty, so cells({"a",
// "b"}) also states that columns 2 to 9 are blank. The loop does not check the count, so a list
// must not hold more texts than a row has columns.
CellRow cells(std::initializer_list<const char*> texts)
{
    CellRow row;
    size_t i = 0;
    for (const char* t : texts)
        row[i++] = u(t);
    return row;
}

// Compares row counts first and then each cell, naming the case, row and column in a failure.
void expectRows(const CellRows& actual, const CellRows& expected, const char* what)
{
    // ASSERT leaves this helper on a mismatch, which keeps the loops from indexing past the
    // shorter list. The calling test still runs on after it.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t r = 0; r < expected.size(); ++r)
        for (size_t c = 0; c < reserves::kColumnCount; ++c)
            EXPECT_EQ(show(actual[r][c]), show(expected[r][c])) << what << ": row " << r << ", column " << c;
}

class ReserveTableTest : public reserves_testing::ReserveDbTest {
protected:
    // Builds the body for one registration and hands back the rows. An exception from the builder
    // would lose them, so the test of a stopped table calls BuildReserveBody itself with its own
    // list.
    CellRows body(const QString& reg = u(kReg))
    {
        CellRows rows;
        reserves::BuildReserveBody(conn(), reg, rows, ui::ReportError, false);
        return rows;
    }
};

// ---- Layout

TEST(ReserveLayout, ColumnsInTwipsAndHeaderCaptions)
{
    // One millimetre is 1440 / 25.4 = 56.69 twips. The widths match 10, 10, 14, 25 and three pairs
    // of 8 and 19 mm, each rounded by itself: 8 mm is 453.54 and becomes 454.
    const int widths[] = {567, 567, 794, 1417, 454, 1077, 454, 1077, 454, 1077};
    int total = 0;
    for (int c = 0; c < reserves::kColumnCount; ++c) {
        EXPECT_EQ(reserves::ColumnWidthTwips(c), widths[c]) << c;
        total += reserves::ColumnWidthTwips(c);
    }
    // The rounded columns add up to 7938, one more than 140 mm converted in one go (7937.01).
    // Rounding the total instead of the columns would break this check.
    EXPECT_EQ(total, 7938) << "140 mm";
    EXPECT_EQ(reserves::MillimetresToTwips(7), reserves::kHeaderRowTwips);
    // 60 mm is 3401.57 twips; the body height keeps its fraction, unlike the column widths, hence
    // the tolerance.
    EXPECT_NEAR(reserves::kBodyHeightTwips, 3401.57, 0.005);

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    // Columns 2, 3 and 9 are left aligned. The last quantity column thus differs from the quantity
    // columns 5 and 7, which are centred.
    const Qt::Alignment alignments[] = {centre, centre, left, left, centre, centre, centre, centre, centre, left};
    for (int c = 0; c < reserves::kColumnCount; ++c)
        EXPECT_EQ(reserves::BodyAlignment(c), alignments[c]) << c;

    // Captions that cover several cells are repeated in each cell they cover, because merging
    // works by finding equal neighbours. The carriage returns are line breaks inside a caption.
    expectRows(reserves::HeaderCells(),
               {cells({"矿产\r名称", "矿产\r组合", "统计对象及单位", "矿石类型、品级（牌号）及主要组份含量", "储   量", "储   量",
                       "基础储量", "基础储量", "资源量", "资源量"}),
                cells({"矿产\r名称", "矿产\r组合", "统计对象及单位", "矿石类型、品级（牌号）及主要组份含量", "编码", "数量", "编码",
                       "数量", "编码", "数量"})},
               "header");
}

TEST(ReserveLayout, HeaderCaptionsJoinOverBothRowsAndOverTheirTwoColumns)
{
    // A span reads row, column, rows covered, columns covered: {0, 4, 1, 2} starts at row 0,
    // column 4 and is one row high and two columns wide. The code and quantity captions of the
    // second row stand alone, and single cells are not listed.
    const std::vector<CellSpan> expected = {{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}, {0, 3, 2, 1},
                                            {0, 4, 1, 2}, {0, 6, 1, 2}, {0, 8, 1, 2}};
    EXPECT_EQ(reserves::HeaderSpans(), expected);
}

TEST(ReserveLayout, EqualNeighboursMergeAsTheGridAllows)
{
    // Marks the columns whose equal cells may join downwards, here the first two; the empty braces
    // set the other entries to false.
    std::array<bool, reserves::kColumnCount> firstTwo{};
    firstTwo[0] = firstTwo[1] = true;
    std::array<bool, reserves::kColumnCount> none{};
    // `columns` permits joining down a column and `rows` permits joining along a row. In the first
    // case column 0 holds a, a, b, a: the first two join, the last stays alone because b
    // interrupts the run, and the equal x cells of column 2 stay apart because that column is not
    // marked. In the fourth case r r r r splits into two pairs, since the cells above form the
    // separate blocks p p and q q.
    const struct {
        const char* name;
        CellRows cells;
        std::array<bool, reserves::kColumnCount> columns;
        bool rows;
        std::vector<CellSpan> spans;
    } cases[] = {
        {"runs down a column, empty cells included",
         {cells({"a", "", "x"}), cells({"a", "", "x"}), cells({"b", "", "x"}), cells({"a", "", "x"})},
         firstTwo,
         false,
         {{0, 0, 2, 1}, {0, 1, 4, 1}}},
        {"columns not allowed stay apart", {cells({"a", "a"}), cells({"a", "a"})}, none, false, {}},
        {"along rows, a lower row only under a block above",
         {cells({"p", "p", "q", "q"}), cells({"r", "r", "s", "t"})},
         none,
         true,
         // Row 0 joins p p, q q and the eight empty cells after them; row 1 joins r r under p p and
         // the empty cells under the empty block.
         {{0, 0, 1, 2}, {0, 2, 1, 2}, {0, 4, 1, 6}, {1, 0, 1, 2}, {1, 4, 1, 6}}},
        {"a lower row does not join under two separate blocks",
         {cells({"p", "p", "q", "q", "z"}), cells({"r", "r", "r", "r", "z"})},
         none,
         true,
         {{0, 0, 1, 2}, {0, 2, 1, 2}, {0, 5, 1, 5}, {1, 0, 1, 2}, {1, 2, 1, 2}, {1, 5, 1, 5}}},
        {"cells of a column block do not join along the row",
         {cells({"a", "a"}), cells({"a", "b"})},
         firstTwo,
         true,
         {{0, 0, 2, 1}, {0, 2, 1, 8}, {1, 2, 1, 8}}},
    };
    // The vectors are compared whole, so the order in which spans are returned is checked along
    // with their extent.
    for (const auto& c : cases)
        EXPECT_EQ(reserves::MergedCells(c.cells, c.columns, c.rows), c.spans) << c.name;
}

TEST(ReserveLayout, ARowTextFillsTenCellsAndDropsTheRest)
{
    // A tab ends a cell, so a trailing tab adds no text and two tabs in a row leave an empty cell
    // between them. A newline belongs to its cell, and the eleventh text is dropped because a row
    // has ten cells.
    const struct {
        const char* text;
        CellRow row;
    } cases[] = {
        {"a\tb\tc\t", cells({"a", "b", "c"})},
        {"", cells({})},
        {"0\t1\t2\t3\t4\t5\t6\t7\t8\t9\textra\t", cells({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})},
        {"a\nb\t\tc", cells({"a\nb", "", "c"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reserves::SplitRowText(u(c.text)), c.row) << show(u(c.text));
}

// ---- Reserve lines and sums

struct SumsCase {
    const char* name;
    // An empty list does not mean an empty table: the loop then stores the fixture's average
    // example.
    std::vector<ReserveRow> rows;
    int mineral;
    // Cast to int16_t for the call, so values must fit 16 bits.
    int statObject;
    bool average;
    // Free text is allowed here for an average group, which ignores type and grade; an ordinary
    // group needs both as numbers.
    const char* oreType;
    const char* oreGrade;
    // The first three cells of a table row, each closed by a tab: mineral name, combination, and
    // object with its units.
    const char* leading;
    // The remaining six cells, as code and quantity for each of the three reserve kinds. Slots
    // beyond this list are expected to be empty.
    std::vector<const char*> lines;
};

TEST_F(ReserveTableTest, ReserveLinesPerGroup)
{
    // In average groups the codes of each kind are sorted and summed separately, then placed side
    // by side: the first example has three, one and two codes and so needs three lines. Ordinary
    // groups keep one line per stored row. With rows of order 3, 1, 2, 4 and 5, order 2 has no
    // code, order 4 has another grade and order 5 carries a deducted area, leaving order 1 and
    // then order 3. A quantity is metal over ore with a bar between; an ore-only mineral drops
    // both metal and bar, so its metal value 8 never appears.
    const SumsCase cases[] = {
        {"average content: three reserve codes, one basic-reserve code, two resource codes",
         {},
         13001,
         0,
         true,
         "硫化矿石",
         "平均",
         "铜矿\t共生\t铜\n吨\n──\n千吨\t",
         {"111b\t20.5\n──\n400\t122b\t50\n──\n1000\t331\t10\n──\n300\t", "121b\t101.5\n──\n2030\t\t\t333\t\n──\n0\t",
          "122b\t\n──\n5\t"}},
        {"average content: only a resource code stands after four empty cells, a basic code after two",
         {{.order = 1, .code3 = "332", .metal3 = 1.0, .ore3 = 2.0, .combination = "伴生"},
          {.order = 2, .oreType = 13102, .code2 = "122b", .metal2 = 3.0, .ore2 = 4.0},
          {.order = 3, .oreType = 13102, .code3 = "333", .metal3 = 5.0, .ore3 = 6.0}},
         13001,
         0,
         true,
         "",
         "",
         "铜矿\t伴生\t铜\n吨\n──\n千吨\t",
         {"\t\t122b\t3\n──\n4\t332\t1\n──\n2\t", "\t\t\t\t333\t5\n──\n6\t"}},
        {"average content: codes in text order, the seventh dropped",
         {{.order = 1, .code1 = "2S11", .ore1 = 7.0},
          {.order = 2, .code1 = "2M22", .ore1 = 6.0},
          {.order = 3, .code1 = "2M21", .ore1 = 5.0},
          {.order = 4, .code1 = "2M11", .ore1 = 4.0},
          {.order = 5, .code1 = "122b", .ore1 = 3.0},
          {.order = 6, .code1 = "121b", .ore1 = 2.0},
          {.order = 7, .code1 = "111b", .ore1 = 1.0}},
         13001,
         0,
         true,
         "",
         "",
         "铜矿\t\t铜\n吨\n──\n千吨\t",
         {"111b\t\n──\n1\t", "121b\t\n──\n2\t", "122b\t\n──\n3\t", "2M11\t\n──\n4\t", "2M21\t\n──\n5\t", "2M22\t\n──\n6\t"}},
        {"ordinary group: its own lines by display order; a line without codes is not shown",
         {{.order = 3, .code1 = "111b", .metal1 = 5.0, .ore1 = 50.0, .code3 = "333", .ore3 = 7.0},
          {.order = 1, .code3 = "331", .metal3 = 1.0, .ore3 = 10.0},
          {.order = 2, .metal1 = 9.0, .ore1 = 9.0},
          {.order = 4, .oreGrade = 2, .code1 = "121b", .ore1 = 1.0},
          {.order = 5, .code1 = "122b", .ore1 = 1.0, .deductArea = "410102001"}},
         13001,
         0,
         false,
         "13101",
         "1",
         "铜矿\t\t铜\n吨\n──\n千吨\t",
         {"\t\t\t\t331\t1\n──\n10\t", "111b\t5\n──\n50\t\t\t333\t\n──\n7\t"}},
        {"ordinary group: eight lines show the first six",
         {{.order = 8, .code1 = "h"}, {.order = 7, .code1 = "g"}, {.order = 6, .code1 = "f"}, {.order = 5, .code1 = "e"},
          {.order = 4, .code1 = "d"}, {.order = 3, .code1 = "c"}, {.order = 2, .code1 = "b"}, {.order = 1, .code1 = "a"}},
         13001,
         0,
         false,
         "13101",
         "1",
         "铜矿\t\t铜\n吨\n──\n千吨\t",
         {"a\t\n──\n\t\t\t\t\t", "b\t\n──\n\t\t\t\t\t", "c\t\n──\n\t\t\t\t\t", "d\t\n──\n\t\t\t\t\t", "e\t\n──\n\t\t\t\t\t",
          "f\t\n──\n\t\t\t\t\t"}},
        {"a mineral counted in ore alone: the ore quantity under an empty line",
         {{.order = 1, .mineral = 12001, .oreType = 12101, .code1 = "121b", .metal1 = 8.0, .ore1 = 350.0, .code2 = "122b",
           .ore2 = 0.0}},
         12001,
         0,
         false,
         "12101",
         "1",
         "铁矿\t\t矿石  千吨\t",
         {"121b\t\n350\t122b\t\n0\t\t\t"}},
        {"no statistic object in the code table: empty caption, counted in metal and ore",
         {{.order = 1, .statObject = 5, .code1 = "111b", .metal1 = 1.0, .ore1 = 2.0}},
         13001,
         5,
         true,
         "",
         "",
         "铜矿\t\t\t",
         {"111b\t1\n──\n2\t"}},
        {"no mineral in the code table: empty name and caption", {}, 99999, 0, true, "", "", "\t\t\t", {}},
    };
    for (const SumsCase& c : cases) {
        clearRows();
        // For mineral 99999 this also shows that stored rows of another mineral do not leak into
        // the result.
        if (c.rows.empty())
            addAverageExample();
        else
            add(c.rows);
        ReserveSums sums;
        reserves::GetReserveSums(conn(), u(kReg), c.mineral, static_cast<int16_t>(c.statObject), c.average, u(c.oreType),
                                 u(c.oreGrade), sums, ui::ReportError);
        EXPECT_EQ(show(sums.leading), show(u(c.leading))) << c.name;
        // Walks the slots of the result rather than the expected list, so a line too many fails as
        // well as a wrong one.
        for (size_t i = 0; i < sums.lines.size(); ++i)
            EXPECT_EQ(show(sums.lines[i]), show(i < c.lines.size() ? u(c.lines[i]) : QString())) << c.name << ", line " << i + 1;
    }
}

TEST_F(ReserveTableTest, AnOreTypeOrGradeThatIsNoNumberFailsVisiblyAndLeavesNoLines)
{
    // A valid row is stored, so the empty lines below come from the failed conversion and not from
    // a lack of data.
    add(ReserveRow{.order = 1, .code1 = "111b", .ore1 = 1.0});
    // Text, an empty type or grade, and digits followed by a letter are all refused; a leading
    // number as in "13101x" is not accepted in part.
    const struct {
        const char* oreType;
        const char* oreGrade;
    } cases[] = {{"硫化矿石", "1"}, {"13101", ""}, {"", ""}, {"13101x", "1"}};
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.expectErrorBox();
        ReserveSums sums;
        // The result is filled beforehand, including the first and last line, to prove that a
        // failing call replaces what the previous group left. Otherwise a failed group could show
        // its neighbour's quantities.
        sums.leading = QStringLiteral("stale\t");
        sums.lines[0] = sums.lines[5] = QStringLiteral("a line of the group before\t");
        reserves::GetReserveSums(conn(), u(kReg), 13001, 0, false, u(c.oreType), u(c.oreGrade), sums, ui::ReportError);
        // Must hold before calls()[0] is read; it also shows that one failure gives one box.
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_TRUE(dialogs.calls()[0].prompt.startsWith(QStringLiteral("Error # 13 was generated by ")))
            << dialogs.calls()[0].prompt.toStdString();
        // The leading cells do not depend on type or grade, so they are filled in spite of the
        // error.
        EXPECT_EQ(show(sums.leading), show(u("铜矿\t\t铜\n吨\n──\n千吨\t"))) << c.oreType << "/" << c.oreGrade;
        for (const QString& line : sums.lines)
            EXPECT_TRUE(line.isEmpty()) << c.oreType << "/" << c.oreGrade << ": " << show(line);
    }
    // The same texts mean nothing to an average-content group, which sums by mineral alone.
    ScriptedDialogs none;
    ReserveSums sums;
    reserves::GetReserveSums(conn(), u(kReg), 13001, 0, true, u("硫化矿石"), QString(), sums, ui::ReportError);
    EXPECT_EQ(show(sums.lines[0]), show(u("111b\t\n──\n1\t")));
}

// ---- Body rows

TEST_F(ReserveTableTest, AnAverageGroupRepeatsItsCellsOnEachSummedLine)
{
    // Components are added as 202 before 201 to show that display order decides: Cu is printed
    // first. The average group prints its stored type and grade texts, while the ordinary one
    // looks up 13101 and 1 in the code tables.
    addAverageExample();
    add(std::vector<QualityRow>{
        {.order = 202, .oreType = "硫化矿石", .oreGrade = "平均", .name = "Ag", .value = 0.0, .unit = "g/t", .average = true},
        {.order = 201, .oreType = "硫化矿石", .oreGrade = "平均", .name = "Cu", .value = 1.25, .unit = "%", .average = true},
        {.order = 301, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 0.87654, .unit = "%"},
    });
    // Part (3) has one line per component: name, value, unit. Ag has the value 0, which prints as
    // nothing and leaves two blanks before the unit; 0.87654 in the ordinary group is shown as
    // 0.8765.
    const char* quality = "(1)硫化矿石\n(2)平均\n(3)\nCu 1.25 %\nAg  g/t\n";
    const char* caption = "铜\n吨\n──\n千吨";
    const CellRows rows = body();
    expectRows(rows,
               {cells({"铜矿", "共生", caption, quality, "111b", "20.5\n──\n400", "122b", "50\n──\n1000", "331", "10\n──\n300"}),
                cells({"铜矿", "共生", caption, quality, "121b", "101.5\n──\n2030", "", "", "333", "\n──\n0"}),
                cells({"铜矿", "共生", caption, quality, "122b", "\n──\n5"}),
                // The ordinary group of type 13101 grade 1 shows its one own line with a code.
                cells({"铜矿", "共生", caption, "(1)硫化矿石\n(2)富矿\n(3)\nCu 0.8765 %\n", "121b", "100\n──\n2000", "122b",
                       "50\n──\n1000", "331", "10\n──\n300"})},
               "average then ordinary group");
    // The leading cells join over all four rows, the quality text over each group's rows.
    const std::vector<CellSpan> spans = {{0, 0, 4, 1}, {0, 1, 4, 1}, {0, 2, 4, 1}, {0, 3, 3, 1}};
    // Merging stops at the fourth column. Rows 1 and 2 both have empty cells in columns 6 and 7,
    // yet no span joins them, so each reserve line stays separate.
    EXPECT_EQ(reserves::BodySpans(rows), spans);
}

TEST_F(ReserveTableTest, WashedCoalRightAfterRawCoalSharesItsRow)
{
    // The two coal types differ in ore type only, 10001 raw and 10002 washed, and each has its own
    // reserve line. That makes visible whose line a shared row shows: 111b belongs to the raw
    // coal.
    const std::vector<ReserveRow> coalLines = {
        {.order = 1, .mineral = 11001, .oreType = 10001, .oreGrade = 14, .code1 = "111b", .ore1 = 100.0},
        {.order = 2, .mineral = 11001, .oreType = 10002, .oreGrade = 14, .code1 = "122b", .ore1 = 40.0},
    };
    const QualityRow raw{.order = 1, .mineral = 11001, .oreType = "10001", .oreGrade = "14", .name = "灰分", .value = 20.0, .unit = "%"};
    const QualityRow washed{.order = 2, .mineral = 11001, .oreType = "10002", .oreGrade = "14", .name = "灰分", .value = 9.5, .unit = "%"};
    // Order 0 puts the washed coal before the raw coal at order 1. The shared row depends on that
    // sequence, not merely on both being present.
    QualityRow washedFirst = washed;
    washedFirst.order = 0;
    const struct {
        const char* name;
        std::vector<QualityRow> quality;
        CellRows rows;
    } cases[] = {
        {"raw then washed: one row, the washed coal's own line not shown",
         {raw, washed},
         {cells({"煤", "", "煤  万吨", "(1)原煤\n(2)无烟煤\n(3)\n灰分 20 %\n(1)洗精煤\n(2)无烟煤\n(3)\n灰分 9.5 %\n", "111b",
                 "\n100"})}},
        {"washed then raw: two rows",
         {washedFirst, raw},
         {cells({"煤", "", "煤  万吨", "(1)洗精煤\n(2)无烟煤\n(3)\n灰分 9.5 %\n", "122b", "\n40"}),
          cells({"煤", "", "煤  万吨", "(1)原煤\n(2)无烟煤\n(3)\n灰分 20 %\n", "111b", "\n100"})}},
    };
    for (const auto& c : cases) {
        clearRows();
        add(coalLines);
        add(c.quality);
        expectRows(body(), c.rows, c.name);
    }
}

TEST_F(ReserveTableTest, GroupsRowsAndComponentLines)
{
    // Ten components are more lines than the six reserve lines a group can show, proving that the
    // component list is not cut to the same limit.
    std::vector<QualityRow> tenComponents;
    QString tenLines = u("(1)硫化矿石\n(2)富矿\n(3)\n");
    for (int i = 1; i <= 10; ++i) {
        tenComponents.push_back({.order = i, .oreType = "13101", .oreGrade = "1", .name = db::Value(QStringLiteral("C%1").arg(i)),
                                 .value = double(i), .unit = "%"});
        // Both %1 markers take the number, so i = 3 gives "C3 3 %"; the last percent sign has no
        // digit after it and stays as text.
        tenLines += QStringLiteral("C%1 %1 %\n").arg(i);
    }
    // constData() points into this array, so it has to live until cells() has copied the text.
    const QByteArray tenText = tenLines.toUtf8();
    const char* caption = "铜\n吨\n──\n千吨";
    // Quality rows drive the body: without them reserve lines show nothing, and a group without
    // reserve lines still gets one row. The placeholder has no name, value or unit, so only the
    // two separating blanks remain in part (3). Orders 10, 20 and 30 give copper, iron, copper;
    // the copper groups are not united, and both show the same reserve line.
    const struct {
        const char* name;
        std::vector<QualityRow> quality;
        std::vector<ReserveRow> reserves;
        CellRows rows;
    } cases[] = {
        {"reserve lines but no quality rows: no body rows", {}, {{.order = 1, .code1 = "111b", .ore1 = 1.0}}, {}},
        {"a group without reserve lines: one row, reserve cells empty; the placeholder row gives two blanks",
         {{.order = 1, .oreType = "13102", .oreGrade = "2"}},
         {{.order = 1, .code1 = "111b", .ore1 = 1.0}},
         {cells({"铜矿", "", caption, "(1)氧化矿石\n(2)贫矿\n(3)\n  \n"})}},
        {"ten quality rows and two reserve lines: two rows with all ten components",
         tenComponents,
         {{.order = 1, .code1 = "111b", .ore1 = 1.0}, {.order = 2, .code1 = "121b", .ore1 = 2.0}},
         {cells({"铜矿", "", caption, tenText.constData(), "111b", "\n──\n1"}),
          cells({"铜矿", "", caption, tenText.constData(), "121b", "\n──\n2"})}},
        {"codes without a name show nothing after (1) and (2)",
         {{.order = 1, .oreType = "77777", .oreGrade = "88", .name = "Cu", .value = 1.0, .unit = "%"}},
         {},
         {cells({"铜矿", "", caption, "(1)\n(2)\n(3)\nCu 1 %\n"})}},
        {"the same key after another key starts a group of its own; groups follow display order",
         {{.order = 30, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 2.0, .unit = "%"},
          {.order = 10, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"},
          {.order = 20, .mineral = 12001, .oreType = "12101", .oreGrade = "1", .name = "TFe", .value = 45.0, .unit = "%"}},
         {{.order = 1, .code1 = "111b", .ore1 = 1.0}},
         {cells({"铜矿", "", caption, "(1)硫化矿石\n(2)富矿\n(3)\nCu 1 %\n", "111b", "\n──\n1"}),
          cells({"铁矿", "", "矿石  千吨", "(1)磁铁矿石\n(2)富矿\n(3)\nTFe 45 %\n"}),
          cells({"铜矿", "", caption, "(1)硫化矿石\n(2)富矿\n(3)\nCu 2 %\n", "111b", "\n──\n1"})}},
        {"another registration's rows stay out",
         {{.order = 1, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%",
           .reg = reserves_testing::kOtherReg}},
         {},
         {}},
    };
    for (const auto& c : cases) {
        clearRows();
        add(c.quality);
        add(c.reserves);
        expectRows(body(), c.rows, c.name);
    }
}

TEST_F(ReserveTableTest, AGroupWhoseReservesCannotBeReadKeepsItsLeadingCellsAndTheTableGoesOn)
{
    // The first group is not marked as average, so its textual ore type fails the numeric lookup.
    // The heading tolerates the same text and leaves (1) blank, which lets the builder continue to
    // the second group.
    add(std::vector<QualityRow>{
        {.order = 1, .oreType = "硫化矿石", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"},
        {.order = 2, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 2.0, .unit = "%"},
    });
    add(ReserveRow{.order = 1, .code1 = "111b", .ore1 = 1.0});
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    expectRows(body(),
               {cells({"铜矿", "", "铜\n吨\n──\n千吨", "(1)\n(2)富矿\n(3)\nCu 1 %\n"}),
                cells({"铜矿", "", "铜\n吨\n──\n千吨", "(1)硫化矿石\n(2)富矿\n(3)\nCu 2 %\n", "111b", "\n──\n1"})},
               "the failing group, then the next");
}

TEST_F(ReserveTableTest, AFailureOutsideTheReserveLookupStopsTheTableAndKeepsTheRowsBuilt)
{
    // An ore type beyond the 32-bit range cannot name a code: the heading fails after the lookup did.
    add(std::vector<QualityRow>{
        {.order = 1, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"},
        {.order = 2, .oreType = "99999999999", .oreGrade = "1", .name = "Cu", .value = 2.0, .unit = "%"},
        {.order = 3, .mineral = 12001, .oreType = "12101", .oreGrade = "1", .name = "TFe", .value = 45.0, .unit = "%"},
    });
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox(); // the lookup of the second group reports its own overflow
    // Declared outside the try block so that the rows appended before the exception can still be
    // inspected.
    CellRows rows;
    try {
        reserves::BuildReserveBody(conn(), u(kReg), rows, ui::ReportError, false);
        ADD_FAILURE() << "the overflow did not stop the table";
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // Group 2 contributes nothing, not even its leading cells, and group 3 is never reached
    // although its data is valid.
    expectRows(rows, {cells({"铜矿", "", "铜\n吨\n──\n千吨", "(1)硫化矿石\n(2)富矿\n(3)\nCu 1 %\n"})}, "rows built before");
}

TEST_F(ReserveTableTest, NullQuantitiesAndNullCodes)
{
    // Null and zero look alike among the components: both values print as nothing. Null names and
    // units also become empty text.
    add(std::vector<QualityRow>{
        {.order = 1, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = db::Value(), .unit = "%"},
        {.order = 2, .oreType = "13101", .oreGrade = "1", .name = db::Value(), .value = 0.0, .unit = db::Value()},
    });
    // A quantity without a code is hidden, so the two fives of the first row do not appear. Among
    // reserves zero differs from Null: metal 0 prints "0" above the bar, while the Null ore below
    // it stays blank.
    add(std::vector<ReserveRow>{
        {.order = 1, .code1 = db::Value(), .metal1 = 5.0, .ore1 = 5.0, .code2 = "122b", .metal2 = db::Value(), .ore2 = db::Value()},
        {.order = 2, .code1 = "111b", .metal1 = 0.0, .ore1 = db::Value(), .code2 = db::Value(), .code3 = db::Value()},
    });
    expectRows(body(),
               {cells({"铜矿", "", "铜\n吨\n──\n千吨", "(1)硫化矿石\n(2)富矿\n(3)\nCu  %\n  \n", "", "", "122b", "\n──\n"}),
                cells({"铜矿", "", "铜\n吨\n──\n千吨", "(1)硫化矿石\n(2)富矿\n(3)\nCu  %\n  \n", "111b", "0\n──\n"})},
               "Null quantities and codes");
}

} // namespace
