/*
 * Feeds ring texts to the parser and compares the grid rows it returns. The first line of a text
 * announces how many rows follow; each later line is a corner or, with a star, a ring end. The
 * first table checks how numbers are formatted and how row one settles whether the grid holds
 * degrees or plane coordinates. The second checks that wrong counts and broken lines stay within
 * the announced rows.
 */
#include "coord_rows_builder.h"
#include "ring_text_loading.h"

#include <gtest/gtest.h>

namespace {

using coords_testing::Lines;

// No text here has a line feed, so not even the first line with the count is complete. A completed
// count of zero is different: it loads an empty grid, as the first case of the next test shows.
TEST(RingTextLoading, TextsThatLoadNothing)
{
    for (const char* text : {"", "4", "1,118.3045,32.1520,"})
        EXPECT_FALSE(coords::ParseRingText(QString::fromUtf8(text)).has_value()) << text;
}

TEST(RingTextLoading, LinesBecomeRowsAndRowOneDecidesTheKind)
{
    const struct {
        const char* what;
        const char* text;
        // The announced count plus two: a count of 4 gives 6 rows, and a count of 0 still gives 2.
        int rowCount;
        QStringList rows; // "拐点号|x|y|label|nature"
        // True when row one's values are below 1000. A ring end in row one is judged the same way
        // by its elevations, so 960 gives degrees and 1200 gives a plane grid.
        bool degrees;
    } cases[] = {
        {"a boundary without rings: the empty row 1 reads as degrees", "0\r\n", 2, {}, true},
        {"degrees take four decimals", "2\r\n1,118.3045,32.152,\r\n*,960,700,K1,1\r\n", 4,
         {"1|118.3045|32.1520||", "*|960|700|K1|1"}, true},
        {"the worked example",
         "4\r\n1,118.3045,32.1520,\r\n2,118.3112,32.1520,\r\n3,118.3112,32.1601,\r\n*,960,700,K1,1\r\n", 6,
         {"1|118.3045|32.1520||", "2|118.3112|32.1520||", "3|118.3112|32.1601||", "*|960|700|K1|1"}, true},
        {"plane coordinates take two decimals", "2\r\n1,3456789.1,38567890.25,\r\n*,1200.50,800,主矿体,-1\r\n", 4,
         {"1|3456789.10|38567890.25||", "*|1200.5|800|主矿体|-1"}, false},
        {"an open ring's end of empty items", "2\r\n1,118.3045,32.1520,\r\n*,,,,\r\n", 4, {"1|118.3045|32.1520||", "*|0|0||0"}, true},
        {"a ring end as row 1 decides by its elevations: below 1000", "1\r\n*,960,700,K,1\r\n", 3, {"*|960|700|K|1"}, true},
        {"a ring end as row 1 decides by its elevations: 1000 and more", "1\r\n*,1200,700,K,1\r\n", 3, {"*|1200|700|K|1"}, false},
        {"plane rows keep four decimals where Y is 1000 or less", "2\r\n1,3456789.1,38567890.25,\r\n2,5.5,999,\r\n", 4,
         {"1|3456789.10|38567890.25||", "2|5.5000|999.0000||"}, false},
        {"blanks around items", "2\r\n 7 , 118.3045 ,32.1520 ,\r\n * , 960 , 700 , K 1 , 1 \r\n", 4,
         {"7|118.3045|32.1520||", "*|960|700|K 1|1"}, true},
        {"lines ended by a line feed alone", "1\n1,118.3045,32.1520,\n", 3, {"1|118.3045|32.1520||"}, true},
        // A corner's numbers are read once, but its cells are what its four-decimal texts show and read
        // back as: they decide the kind and the rows that take two decimals, which round those texts.
        {"an x just below 1000 that shows as 1000.0000 makes a plane grid", "1\r\n1,999.99996,32.152,\r\n", 3,
         {"1|1000.0000|32.1520||"}, false},
        {"an x just below 1000 that stays below: degrees", "1\r\n1,999.99994,32.152,\r\n", 3,
         {"1|999.9999|32.1520||"}, true},
        {"a Y that shows as 1000.0000 keeps four decimals", "2\r\n1,3456789.1,38567890.25,\r\n2,5.5,1000.00004,\r\n", 4,
         {"1|3456789.10|38567890.25||", "2|5.5000|1000.0000||"}, false},
        {"a Y that shows as 1000.0001 takes two", "2\r\n1,3456789.1,38567890.25,\r\n2,5.5,1000.00005,\r\n", 4,
         {"1|3456789.10|38567890.25||", "2|5.50|1000.00||"}, false},
        {"two decimals round the four-decimal text: 1234.5650 shows as 1234.57",
         "1\r\n1,1234.564999,38567890.124999,\r\n", 3, {"1|1234.57|38567890.13||"}, false},
        {"a negative corner that rounds to zero carries no sign", "1\r\n1,-0.00004,-32.15204,\r\n", 3,
         {"1|0.0000|-32.1520||"}, true},
    };
    for (const auto& c : cases) {
        const auto load = coords::ParseRingText(QString::fromUtf8(c.text));
        // A failed parse has to stop the test here, since the lines below dereference the result.
        ASSERT_TRUE(load) << c.what;
        EXPECT_EQ(load->rowCount, c.rowCount) << c.what;
        EXPECT_EQ(Lines(load->rows), c.rows) << c.what;
        EXPECT_EQ(load->degrees, c.degrees) << c.what;
        // The first cell is a running number from 1, apart from the corner number in the text: the
        // line that begins with 7 still gets 1.
        for (size_t k = 0; k < load->rows.size(); ++k)
            EXPECT_EQ(load->rows[k][0], QString::number(k + 1)) << c.what;
    }
}

// The loader must never write outside the rows its first line announced, whatever the text holds.
TEST(RingTextLoading, UntrustedTextsStayInsideTheGrid)
{
    // Too small or unreadable counts are taken as 0 and leave 2 rows; too large ones are cut to
    // kMaxAreaRows. Reading stops at the announced count, at a blank line, or at a line it can't
    // split. In that last case the text before the break is kept, as with abc, but the lines after
    // it are not read.
    const struct {
        const char* what;
        const char* text;
        // Follows the announced count and not the lines found: 3 announced with one line present
        // still gives 5.
        int rowCount;
        QStringList rows;
    } cases[] = {
        {"more lines than announced", "1\r\n1,2,3,\r\n2,4,5,\r\n", 3, {"1|2.0000|3.0000||"}},
        {"fewer lines than announced leave empty rows", "3\r\n1,2,3,\r\n", 5, {"1|2.0000|3.0000||"}},
        {"a last line without its line feed is not read", "2\r\n1,2,3,\r\n*,1,2,K,1", 4, {"1|2.0000|3.0000||"}},
        {"a blank line ends the loading", "3\r\n1,2,3,\r\n   \r\n2,4,5,\r\n", 5, {"1|2.0000|3.0000||"}},
        {"a point line without a comma after its x ends the loading", "3\r\n1,2,3,\r\nabc\r\n2,4,5,\r\n", 5,
         {"1|2.0000|3.0000||", "abc||||"}},
        {"a count below zero is no row", "-5\r\n1,2,3,\r\n", 2, {}},
        {"a count beyond 16 bits stops at the grid's limit", "99999999999\r\n1,2,3,\r\n", coords::kMaxAreaRows + 2,
         {"1|2.0000|3.0000||"}},
        {"a count that is no number", "x\r\n1,2,3,\r\n", 2, {}},
    };
    for (const auto& c : cases) {
        const auto load = coords::ParseRingText(QString::fromUtf8(c.text));
        ASSERT_TRUE(load) << c.what;
        EXPECT_EQ(load->rowCount, c.rowCount) << c.what;
        EXPECT_EQ(Lines(load->rows), c.rows) << c.what;
    }
}

} // namespace
