/*
 * Checks the text form of a block of grid cells: a header with the first and last column and the
 * row count, then one comma-separated line per row. GridBlockText writes it, and ReadGridBlockText
 * turns such a text, or plain lines without a header, into a GridBlock and answers Ok, Empty or
 * BadHeader. The tests cover the exact written form, the way back, odd headers and line ends, and
 * finally cut and random texts that only have to be survived.
 */
#include "grid_block.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using coords::GridBlock;
using coords::GridBlockRead;

TEST(GridBlockText, HeaderThenOneLinePerRowWithBlanksForEmptyCells)
{
    const std::vector<QStringList> rows = {{"2", "3456700.00", "38567800.00", "", ""},
                                           {"3", "3456800.00", "38567800.00", "", ""},
                                           {"*", "100", "200", "K1", "1"}};
    EXPECT_EQ(coords::GridBlockText(rows, 1, 5),
              QStringLiteral("STACOL=1;ENDCOL=5;ROWS=3\r\n"
                             "2,3456700.00,38567800.00, , \r\n"
                             "3,3456800.00,38567800.00, , \r\n"
                             "*,100,200,K1,1\r\n"));
    // Without rows the header still stands, with ROWS=0.
    EXPECT_EQ(coords::GridBlockText({}, 2, 3), QStringLiteral("STACOL=2;ENDCOL=3;ROWS=0\r\n"));
}

TEST(GridBlockText, WhatIsWrittenReadsBack)
{
    // The second row tells an empty cell from one holding a blank before writing; both are written
    // as a blank and come back empty, because fields are trimmed on reading.
    const std::vector<QStringList> rows = {{"1", "118.3045", ""}, {"", " ", "x"}};
    GridBlock block;
    ASSERT_EQ(coords::ReadGridBlockText(coords::GridBlockText(rows, 1, 3), block), GridBlockRead::Ok);
    EXPECT_TRUE(block.hasHeader);
    EXPECT_EQ(block.firstCol, 1);
    EXPECT_EQ(block.lastCol, 3);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_EQ(block.lines[0], (QStringList{"1", "118.3045", ""}));
    EXPECT_EQ(block.lines[1], (QStringList{"", "", "x"}));
}

TEST(GridBlockText, ReadingTheHeader)
{
    // ROWS is not held against the lines that follow: the first case announces two and brings one.
    // A text without STACOL is plain data and reads Ok with no header.
    const struct {
        const char* text;
        GridBlockRead read;
        bool header;
        int first, last;
    } cases[] = {
        {"STACOL=2;ENDCOL=3;ROWS=2\r\na,b\r\n", GridBlockRead::Ok, true, 2, 3},
        {"STACOL=2.5;ENDCOL=3.5;ROWS=1\na\n", GridBlockRead::Ok, true, 2, 4},  // halves to the even neighbour
        {"STACOL=1;ENDCOL=5\r\na\r\n", GridBlockRead::BadHeader, false, 0, 0}, // no ";" after ENDCOL
        {"X;STACOL=1;ENDCOL=5;\n", GridBlockRead::BadHeader, false, 0, 0},     // ";" before "="
        {"STACOL=;;\n", GridBlockRead::Ok, true, 0, 0},                        // no number reads 0
        {"STACOL=1", GridBlockRead::BadHeader, false, 0, 0},
        {"STACOL=99999999;ENDCOL=1;\n", GridBlockRead::BadHeader, false, 0, 0},
        {"1,2,3\r\n", GridBlockRead::Ok, false, 0, 0},
        {"   ", GridBlockRead::Empty, false, 0, 0},
        {"", GridBlockRead::Empty, false, 0, 0},
    };
    for (const auto& c : cases) {
        GridBlock block;
        EXPECT_EQ(coords::ReadGridBlockText(QString::fromUtf8(c.text), block), c.read) << c.text;
        EXPECT_EQ(block.hasHeader, c.header) << c.text;
        // The columns mean something only when a header was read.
        if (c.header) {
            EXPECT_EQ(block.firstCol, c.first) << c.text;
            EXPECT_EQ(block.lastCol, c.last) << c.text;
        }
    }
}

TEST(GridBlockText, LinesEndAtLineFeedsAndACarriageReturnCutsTheRest)
{
    // A carriage return ends the fields of its line, so "junk,4" is dropped up to the line feed.
    // An empty line in the middle is kept as a row of one empty cell.
    const struct {
        const char* text;
        std::vector<QStringList> lines;
    } cases[] = {
        {"1, 3456700.00 ,38567800.00\r\n2,3456800.00,38567800.00\r\n", {{"1", "3456700.00", "38567800.00"}, {"2", "3456800.00", "38567800.00"}}},
        {"1,2,3\rjunk,4\n", {{"1", "2", "3"}}},
        {"1,2\n3,4", {{"1", "2"}, {"3", "4"}}},        // the last line without its end
        {"1,2\r\n3,4\r", {{"1", "2"}, {"3", "4"}}},    // a last line ended by a lone CR is pasted too
        {"1,2\n\n3,4\n", {{"1", "2"}, {""}, {"3", "4"}}},
        {"single\n", {{"single"}}},
    };
    for (const auto& c : cases) {
        GridBlock block;
        ASSERT_EQ(coords::ReadGridBlockText(QString::fromUtf8(c.text), block), GridBlockRead::Ok) << c.text;
        EXPECT_EQ(block.lines, c.lines) << c.text;
    }
}

TEST(GridBlockText, RandomAndTruncatedTextsAreReadWithoutFailing)
{
    const QString good = coords::GridBlockText({{"1", "2", "3", "4", "5"}, {"*", "1", "2", "K", "1"}}, 1, 5);
    // The bound is inclusive, so the prefixes run from the empty text to the complete one. The
    // answer is ignored, as a cut text may rightly give any of the three.
    for (qsizetype n = 0; n <= good.size(); ++n) {
        GridBlock block;
        coords::ReadGridBlockText(good.left(n), block);
    }
    // A fixed seed brings the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(14);
    // Letters of the header words and the separators make broken headers more likely than an open
    // alphabet would.
    const QString alphabet = QStringLiteral("STACOLEND=;,\r\n 0123456789-.*");
    for (int k = 0; k < 2000; ++k) {
        QString text;
        const int length = random.bounded(40);
        for (int j = 0; j < length; ++j)
            text += alphabet[random.bounded(alphabet.size())];
        GridBlock block;
        coords::ReadGridBlockText(text, block);
    }
    // Reaching this point is the whole result.
    SUCCEED();
}

} // namespace
