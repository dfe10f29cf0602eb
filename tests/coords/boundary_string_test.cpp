/*
 * Checks the text formats of a boundary without opening a window. Grid rows are written as one
 * stored string of comma-separated items, that string is read back as a ring text with a count
 * line and one line per row, and the ring text is parsed into grid rows again. The tests take each
 * step alone, then the full circle, and then feed the reader random and cut-off strings. Writing
 * can also change its inputs: it fills empty natures in the rows and replaces the extent passed to
 * it when there are corners.
 */
#include "boundary_string.h"
#include "coord_rows_builder.h"
#include "errors.h"
#include "program_state.h"
#include "ring_text_loading.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using coords::CoordRows;
using coords_testing::Lines;
using coords_testing::Rows;

const char* const kExample = "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,";
// The first line counts the lines after it, 3 corners and 1 ring end. Corner lines close with a
// comma, while the end line closes with its nature.
const char* const kExampleRingText = "4\r\n1,118.3045,32.1520,\r\n2,118.3112,32.1520,\r\n3,118.3112,32.1601,\r\n*,960,700,K1,1\r\n";

class BoundaryStringTest : public ::testing::Test {
protected:
    // The program's variables are shared by the whole test process, so they are reset before and
    // after each test.
    void SetUp() override { myvbs::vars.reset(); }
    void TearDown() override { myvbs::vars.reset(); }
    myvbs::CoordExtent scratchExtent; // for the cases about the text alone
};

TEST_F(BoundaryStringTest, GridRowsAreWrittenAsTheStoredString)
{
    // The column "after" is filled only where writing changes the rows; when empty, the rows must
    // stay as they were. For an open ring the writer adds four empty end items: the five commas at
    // the end close the last coordinate and those four items. A lone corner after a finished ring
    // likewise becomes a second ring, so the ring count rises to 2.
    const struct {
        const char* what;
        CoordRows rows;
        const char* stored;
        QStringList after; // the rows once written (natures filled)
    } cases[] = {
        {"no data rows", {}, "", {}},
        {"three corners closed by a ring end",
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", "*|960|700|K1|1"}),
         kExample,
         {}},
        {"three corners without a ring end: one more ring with four empty end items",
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601"}),
         "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,,,,,",
         {}},
        {"an empty nature is written as 1 and shown as 1",
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", "*|960|700|K1| "}),
         kExample,
         {"1|118.3045|32.1520||", "2|118.3112|32.1520||", "3|118.3112|32.1601||", "*|960|700|K1|1"}},
        {"a last ring end with blanks around its * adds no ring",
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", " * |960|700|K1|1"}),
         kExample,
         {}},
        {"a ring of four corners and a ring of three",
         Rows({"A1|3456789.12|38567890.12", "A2|3456799.12|38567890.12", "A3|3456799.12|38567990.12",
               "A4|3456789.12|38567990.12", "*|1200|800|主矿体|1", "B1|3456790|38567900", "B2|3456795|38567900",
               "B3|3456795|38567905", "*|1100|900|挖空|-1"}),
         "2,4,A1,3456789.12,38567890.12,A2,3456799.12,38567890.12,A3,3456799.12,38567990.12,A4,3456789.12,"
         "38567990.12,1200,800,主矿体,1,3,B1,3456790,38567900,B2,3456795,38567900,B3,3456795,38567905,1100,900,"
         "挖空,-1,",
         {}},
        {"cells are written trimmed, numbers as they stand",
         Rows({" 1 | 118.30450 |32.1520 ", "2|118.3112|32.1520", "3|118.3112|32.1601", "*| 960 |700 | K1 | 1 "}),
         "1,3,1,118.30450,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,",
         {}},
        {"corners after the last ring end become an open ring",
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", "*|960|700|K1|1", "4|118.3|32.1"}),
         "2,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,1,4,118.3,32.1,,,,,",
         {}},
    };
    for (const auto& c : cases) {
        // The writer changes the rows it is given, so it works on a copy and the case keeps the
        // originals for comparison.
        CoordRows rows = c.rows;
        EXPECT_EQ(coords::BoundaryStringOfRows(rows, scratchExtent, ui::MsgBox), QString::fromUtf8(c.stored)) << c.what;
        EXPECT_EQ(Lines(rows), c.after.isEmpty() ? Lines(c.rows) : c.after) << c.what;
    }
}

TEST_F(BoundaryStringTest, TheCornersGiveTheirExtentInDegrees)
{
    const myvbs::CoordExtent before{1, 2, 3, 4};
    myvbs::CoordExtent extent = before;
    CoordRows empty;
    EXPECT_EQ(coords::BoundaryStringOfRows(empty, extent, ui::MsgBox), QString());
    // A ring end holds heights in the columns where a corner has its coordinates. Were it counted
    // as a corner, 960 and 700 would end up in the extent.
    CoordRows onlyEnds = Rows({"*|960|700|K1|1"});
    coords::BoundaryStringOfRows(onlyEnds, extent, ui::MsgBox);
    EXPECT_EQ(extent.LonFrom, before.LonFrom) << "no corner leaves the extent as it was";
    EXPECT_EQ(extent.LatTo, before.LatTo);

    // In degrees the first coordinate is the longitude. The smallest and largest values come from
    // different corners, so the limits must be found for each axis separately: longitudes 116 to
    // 118, latitudes 37 to 39.
    CoordRows degrees = Rows({"1|116|38", "2|118|37", "3|117|39", "*|960|700|K1|1"});
    coords::BoundaryStringOfRows(degrees, extent, ui::MsgBox);
    const myvbs::CoordExtent& e = extent;
    EXPECT_EQ((std::array{e.LonFrom, e.LonTo, e.LatFrom, e.LatTo}), (std::array{116.0, 118.0, 37.0, 39.0}));

    // Plane corners are converted first: the extent is in degrees, and an earlier extent is replaced.
    CoordRows plane = Rows({"1|4000000|20500000", "2|4429000|38450000", "3|4000000|49500000", "*|||K|1"});
    myvbs::CoordExtent c = before;
    coords::BoundaryStringOfRows(plane, c, ui::MsgBox);
    // The limits again come from different corners. The first one has easting 500000 in zone 20
    // and so lies on that zone's meridian, 6 * 20 - 3 = 117, which is the upper longitude.
    EXPECT_DOUBLE_EQ(c.LonFrom, 75);
    EXPECT_DOUBLE_EQ(c.LonTo, 117);
    // The southern limit belongs to the northing 4000000, shared by the first and third corner,
    // and the northern one to 4429000. Converted latitudes are compared with a tolerance because
    // they are not round numbers.
    EXPECT_NEAR(c.LatFrom, 36.129654110, 5e-10);
    EXPECT_NEAR(c.LatTo, 39.993051, 5e-7);
    EXPECT_EQ(extent.LonFrom, 116.0) << "each call fills only the extent it is given";
}

TEST_F(BoundaryStringTest, ACornerThatIsNotANumberIsTheCallersError)
{
    // The bad value sits in the second corner, after one that reads well, so the error has to come
    // from the middle of the writing.
    CoordRows rows = Rows({"1|118.3045|32.1520", "2|abc|32.1520", "3|118.3112|32.1601", "*|960|700|K1|1"});
    try {
        coords::BoundaryStringOfRows(rows, scratchExtent, ui::MsgBox);
        FAIL() << "no error";
    } catch (const platform::AppError& e) {
        // Number 13 is the type mismatch of Visual Basic. The writer lets it pass to the caller
        // and does not turn it into a message or an empty string.
        EXPECT_EQ(e.number(), 13);
    }
}

TEST_F(BoundaryStringTest, ACornerWithoutZoneIsReportedAndTheWritingGoesOn)
{
    testing_support::ScriptedDialogs dialogs;
    // Exactly one message is expected, naming the corner as X|Y. The other two corners have the
    // usable zone 20 and cause none.
    dialogs.expectBox(QStringLiteral("错误坐标系统:4000000|10500000"), QStringLiteral("Quenlow"), ui::vbOKOnly);
    CoordRows rows = Rows({"1|4000000|10500000", "2|4000000|20500000", "3|4000010|20500000", "*|960|700|K1|1"});
    // The rejected corner still appears in the string with its values unchanged, so a failed
    // conversion loses no input.
    EXPECT_EQ(coords::BoundaryStringOfRows(rows, scratchExtent, ui::MsgBox),
              QStringLiteral("1,3,1,4000000,10500000,2,4000000,20500000,3,4000010,20500000,960,700,K1,1,"));
}

TEST_F(BoundaryStringTest, StoredStringsReadAsRingTexts)
{
    // A malformed string gives the empty text as a whole and not the rings read so far. Point
    // counts are the delicate part: 2.5 rounds to 2 and gives a count line of 3, the two corners
    // and the end; -2 reads no corner but still takes the ring end, giving a count of 1; and 0 is
    // treated as malformed. A count that asks for more points than the string holds must fail as
    // well.
    const struct {
        const char* what;
        const char* stored;
        const char* ringText;
    } cases[] = {
        {"the worked example", kExample, kExampleRingText},
        {"an open ring ends with an empty end line",
         "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,,,,,",
         "4\r\n1,118.3045,32.1520,\r\n2,118.3112,32.1520,\r\n3,118.3112,32.1601,\r\n*,,,,\r\n"},
        {"two rings", "2,3,1,1,2,2,3,4,3,5,6,10,20,A,1,3,4,7,8,5,9,10,6,11,12,30,40,B,-1,",
         "8\r\n1,1,2,\r\n2,3,4,\r\n3,5,6,\r\n*,10,20,A,1\r\n4,7,8,\r\n5,9,10,\r\n6,11,12,\r\n*,30,40,B,-1\r\n"},
        {"the empty text", "", ""},
        {"no comma", "abc", ""},
        {"a ring of 0 points", "1,0,960,700,K1,1,", ""},
        {"only the ring count", "0,", "0\r\n"},
        {"a last nature without its comma is still a whole, counted line",
         "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1", kExampleRingText},
        {"what follows the last nature without a comma is dropped", "1,1,1,2,3,4,5,L,1,junk", "2\r\n1,2,3,\r\n*,4,5,L,1\r\n"},
        {"line breaks are ignored", "1,3,1,118.30\r\n45,32.1520,2,118.3112,\n32.1520,3,118.3112,32.1601,960,700,K1,1,\r\n",
         kExampleRingText},
        {"leading blanks of items are dropped, blanks before a comma stay, a nature is trimmed",
         "1, 3, 1, 118.3045 ,32.1520,2,118.3112,32.1520,3,118.3112,32.1601, 960,700, K1 , 1 ,",
         "4\r\n1,118.3045 ,32.1520,\r\n2,118.3112,32.1520,\r\n3,118.3112,32.1601,\r\n*,960,700,K1 ,1\r\n"},
        {"a point item without its comma", "1,3,1,118.3045,32.1520,2,118.3112", ""},
        {"an end item without its comma", "1,1,1,2,3,960,700", ""},
        {"a point count larger than the string holds", "1,5,1,2,3,4,5,6,960,700,K,1,", ""},
        {"a point count beyond 16 bits", "1,40000,1,2,3,960,700,K,1,", ""},
        {"a point count far beyond any number type", "1,1e300,1,2,3,960,700,K,1,", ""},
        {"a negative point count reads no point", "1,-2,960,700,K1,1,", "1\r\n*,960,700,K1,1\r\n"},
        {"a point count rounds half to even", "1,2.5,1,2,3,4,5,6,960,700,K,1,", "3\r\n1,2,3,\r\n4,5,6,\r\n*,960,700,K,1\r\n"},
        {"a point count that is not a number", "1,x,1,2,3,", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KCUTIL::CoordStringToRingText(QString::fromUtf8(c.stored)).toStdString(), std::string(c.ringText))
            << c.what;
}

// Each case goes from rows to the stored string, on to the ring text, back to rows and to a string
// once more. This guards against a writer and a reader that pass their own tests but disagree with
// each other.
TEST_F(BoundaryStringTest, RowsSurviveTheRoundTripThroughTheStoredString)
{
    const struct {
        const char* what;
        CoordRows rows;
        int ringTextLines;
        QStringList reloaded; // the rows as the grid shows them after the round trip; empty: as written
    } cases[] = {
        {"degrees", Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601", "*|960|700|K1|1"}), 4, {}},
        {"plane, two rings",
         Rows({"J1|3456789.12|38567890.12", "J2|3456799.10|38567890.12", "J3|3456799.12|38567990.00", "*|1200|800|矿体1|1",
               "J4|3456790.00|38567900.00", "J5|3456795.00|38567900.00", "J6|3456795.00|38567905.00", "*|1100|900|挖空|-1"}),
         8,
         {}},
        {"an open ring comes back closed by an end of zeros",
         Rows({"1|118.3045|32.1520", "2|118.3112|32.1520", "3|118.3112|32.1601"}),
         4,
         {"1|118.3045|32.1520||", "2|118.3112|32.1520||", "3|118.3112|32.1601||", "*|0|0||0"}},
    };
    for (const auto& c : cases) {
        CoordRows rows = c.rows;
        const QString stored = coords::BoundaryStringOfRows(rows, scratchExtent, ui::MsgBox);
        const QString ringText = KCUTIL::CoordStringToRingText(stored);
        // The count line is checked by itself, with its line break, so that an expected 4 does not
        // also accept a longer number such as 42.
        EXPECT_TRUE(ringText.startsWith(QString::number(c.ringTextLines) + QStringLiteral("\r\n"))) << c.what;
        const auto load = coords::ParseRingText(ringText);
        ASSERT_TRUE(load) << c.what;
        // The two rows beyond the ring text are the heading row and the empty append row: 4 lines
        // need 6 grid rows, and 8 lines need 10.
        EXPECT_EQ(load->rowCount, c.ringTextLines + 2) << c.what;
        EXPECT_EQ(Lines(load->rows), c.reloaded.isEmpty() ? Lines(c.rows) : c.reloaded) << c.what;
        // The loaded rows are constant and the writer needs rows it can change, hence the copy.
        CoordRows again = load->rows;
        const QString rewritten = coords::BoundaryStringOfRows(again, scratchExtent, ui::MsgBox);
        // Only rows that come back as they were can give the same string again. An open ring is
        // closed during loading, so its second string must differ from the first.
        if (c.reloaded.isEmpty()) {
            EXPECT_EQ(rewritten, stored) << c.what;
        } else {
            // Loading turns the empty end of an open ring into start 0, stop 0, no body name and
            // nature 0. With that one replacement in the first ring text, both must agree, so the
            // corners are still compared in full.
            EXPECT_EQ(KCUTIL::CoordStringToRingText(rewritten), KCUTIL::CoordStringToRingText(stored).replace("*,,,,", "*,0,0,,0"))
                << c.what;
        }
    }
}

// A reader's result is either the empty text or a count line followed by exactly that many lines,
// each a point line "a,b,c," or an end line starting "*,", and it holds nothing the input did not.
void ExpectWellFormed(const QString& input, const QString& ringText)
{
    // The empty text means that the reader refused the input, and there is nothing more to check.
    if (ringText.isEmpty())
        return;
    // A failed ASSERT leaves only this helper, so the calling loop goes on with its next input.
    // The input is printed each time because nothing else identifies the round.
    ASSERT_TRUE(ringText.endsWith(QStringLiteral("\r\n"))) << input.toStdString();
    // The text ends with a line break, so splitting leaves one empty piece at the end. It is
    // dropped, or the count would be off by one.
    QStringList lines = ringText.split(QStringLiteral("\r\n"));
    lines.removeLast();
    bool ok = false;
    const int count = lines.takeFirst().toInt(&ok);
    ASSERT_TRUE(ok) << input.toStdString();
    EXPECT_EQ(count, lines.size()) << input.toStdString();
    qsizetype kept = 0;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n')) << input.toStdString();
        // The "*," of an end line is added by the reader and does not come from the input, so its
        // two characters are not counted. An end line "*,960,700,K1,1" therefore counts 12
        // characters and not 14.
        if (line.startsWith(QStringLiteral("*,")))
            kept += line.size() - 2;
        else
            kept += line.size();
    }
    // Whatever is kept must have come from the input, so it cannot be longer than the input. A
    // larger sum would mean that the reader repeated items or made some up.
    EXPECT_LE(kept, input.size()) << input.toStdString();
    // The grid loader takes the result without writing outside its rows.
    const auto load = coords::ParseRingText(ringText);
    ASSERT_TRUE(load);
    // The row count includes the heading row and the append row, so the loaded rows have to fit
    // into what remains after taking off two.
    EXPECT_LE(static_cast<int>(load->rows.size()), load->rowCount - 2);
}

TEST_F(BoundaryStringTest, RandomStringsNeverBreakTheReader)
{
    // The comma appears four times among 23 characters, so it is drawn more often than the others
    // and more inputs get past the first items. Line breaks, signs, an exponent letter and a
    // Chinese character are in the set because the reader treats them specially or might trip over
    // them.
    const QString alphabet = QStringLiteral("0123456789,,,,*-. \r\nK中e");
    // The seed is fixed and the numbers are reduced with a plain remainder, so every run tries the
    // same 3000 strings and a failure can be repeated.
    std::mt19937 random(20240517);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 79, which includes the empty input.
        const int length = static_cast<int>(random() % 80);
        QString input;
        for (int i = 0; i < length; ++i)
            input += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        ExpectWellFormed(input, KCUTIL::CoordStringToRingText(input));
    }
}

TEST_F(BoundaryStringTest, TruncatedStringsReadAsNothingOrAsTheRingsTheyStillHold)
{
    const QString full = QStringLiteral("2,3,1,1,2,2,3,4,3,5,6,10,20,A,1,3,4,7,8,5,9,10,6,11,12,30,40,B,-1,");
    // Both pieces stop just before the nature, the item that may be cut short. The list below adds
    // what can be left of it: nothing or 1 for the first ring, and nothing, "-" or "-1" for the
    // second.
    const QString ring1 = QStringLiteral("1,1,2,\r\n2,3,4,\r\n3,5,6,\r\n*,10,20,A,");
    const QString ring2 = QStringLiteral("4,7,8,\r\n5,9,10,\r\n6,11,12,\r\n*,30,40,B,");
    // Cut inside a ring's corners or first end items, the string is malformed; cut inside the last
    // nature, that nature is what is left of it.
    const QStringList allowed = {
        QString(), QStringLiteral("0\r\n"),
        QStringLiteral("4\r\n") + ring1 + QStringLiteral("\r\n"), QStringLiteral("4\r\n") + ring1 + QStringLiteral("1\r\n"),
        QStringLiteral("8\r\n") + ring1 + QStringLiteral("1\r\n") + ring2 + QStringLiteral("\r\n"),
        QStringLiteral("8\r\n") + ring1 + QStringLiteral("1\r\n") + ring2 + QStringLiteral("-\r\n"),
        QStringLiteral("8\r\n") + ring1 + QStringLiteral("1\r\n") + ring2 + QStringLiteral("-1\r\n"),
    };
    // Each prefix is tried, from the empty text to the complete string. The prefix "2," holds only
    // the ring count and gives "0\r\n", while "2" alone has no comma and gives nothing.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        const QString input = full.left(n);
        const QString ringText = KCUTIL::CoordStringToRingText(input);
        ExpectWellFormed(input, ringText);
        // Being well formed is not enough, since a ring with wrong values could be well formed
        // too. The result must also be one of the listed texts.
        EXPECT_TRUE(allowed.contains(ringText)) << input.toStdString() << " -> " << ringText.toStdString();
    }
    // The list would also accept a refusal or a single ring for the complete string, so that one
    // is compared with the full result of two rings.
    EXPECT_EQ(KCUTIL::CoordStringToRingText(full), allowed.last());
}

} // namespace
