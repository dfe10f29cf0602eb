/*
 * Pins down the rules for turning text into numbers and dates and back, together with rounding,
 * code page conversion and trimming. Val reads the number a text starts with and gives 0 when
 * there is none, whereas StrictNumber accepts a text only if all of it is a number. FormatFixed
 * and RoundFixed must agree, which is checked by reading the formatted text back through Val. The
 * tests share no state and mostly run tables of cases, printing the input of a case that fails.
 */
#include "errors.h"
#include "text_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRules, LeadingNumberOfAText)
{
    // Reading stops at the first character that cannot continue the number: 1.2.3 gives 1.2, and
    // 1e gives 1 because an exponent without digits is left out.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.10", 1.1}, {"1.9", 1.9}, {"2.0", 2.0}, {"  42abc", 42}, {"-3.5x", -3.5}, {"abc", 0}, {"", 0},
        {".5", 0.5}, {"1e3", 1000}, {"1e", 1}, {"01.5", 1.5}, {"+7", 7}, {"1.2.3", 1.2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(textrules::Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TextRules, RoundingSendsHalvesToTheEvenNeighbour)
{
    // A half goes to the even neighbour on both sides of zero: 42.5 gives 42, 43.5 gives 44 and
    // -2.5 gives -2.
    const struct {
        double in;
        int32_t out;
    } cases[] = {{42.5, 42}, {43.5, 44}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {410000, 410000}};
    for (const auto& c : cases)
        EXPECT_EQ(textrules::ToLong(c.in), c.out) << c.in;
    EXPECT_EQ(textrules::ToShort(32767.4), 32767);
    // The range is checked after rounding: 32767.4 rounds to 32767 and fits, but 32767.5 rounds to
    // the even 32768, one more than a 16-bit integer holds.
    EXPECT_THROW(textrules::ToShort(32767.5), platform::AppError);
    EXPECT_THROW(textrules::ToLong(3e9), platform::AppError);
}

TEST(TextRules, StrictNumbersAndGeneralFormat)
{
    // Blanks around the number are allowed, and digits may be missing on one side of the point but
    // not on both. Thousands separators are refused.
    for (const char* yes : {"12", " 12.5 ", "-0.5", ".5", "1e5", "3."})
        EXPECT_TRUE(textrules::StrictNumber(QString::fromUtf8(yes)).has_value()) << yes;
    for (const char* no : {"", " ", "12a", "1,000", "--1", "e5", "."})
        EXPECT_FALSE(textrules::StrictNumber(QString::fromUtf8(no)).has_value()) << no;

    // Up to fifteen significant digits are shown, without trailing zeros: 1.0 / 3 gives fifteen
    // threes, while 1e20 switches to an exponent with a capital E and a sign.
    const struct {
        double in;
        const char* out;
    } cases[] = {{0, "0"}, {12.5, "12.5"}, {1.0 / 3, "0.333333333333333"}, {-4, "-4"}, {1e20, "1E+20"},
                 {38123456.789, "38123456.789"}, {0.0001, "0.0001"}};
    for (const auto& c : cases)
        EXPECT_EQ(textrules::GeneralNumber(c.in).toStdString(), c.out) << c.in;
}

TEST(TextRules, DoubleByteLengthAndCodePages)
{
    // Each Chinese character counts as two bytes and each ASCII character as one: 2 + 2 + 1 = 5.
    EXPECT_EQ(textrules::AnsiByteLength(QStringLiteral("矿区1")), 5);
    EXPECT_EQ(textrules::AnsiByteLength(QStringLiteral("abc")), 3);
    EXPECT_EQ(textrules::AnsiByteLength(QString()), 0);

    const QString text = QStringLiteral("登记号 djk");
    const QByteArray gbk = textrules::ToGbk(text);
    EXPECT_EQ(gbk.size(), 10);
    EXPECT_EQ(textrules::FromGbk(gbk), text);
    // The same call must recognise both encodings; the GBK bytes of this text are not valid UTF-8,
    // which is what lets them be told apart.
    EXPECT_EQ(textrules::DecodeUtf8OrGbk(gbk), text);
    EXPECT_EQ(textrules::DecodeUtf8OrGbk(text.toUtf8()), text);
    EXPECT_EQ(textrules::DecodeUtf8OrGbk("\xEF\xBB\xBF" + text.toUtf8()), text) << "a byte-order mark is dropped";
}

TEST(TextRules, DatesAsTyped)
{
    // A day that does not exist is refused, not moved into the next month: 2023/2/29 fails while
    // 2024-02-29 passes, as 2024 is a leap year. A date without a time means midnight.
    const struct {
        const char* text;
        bool ok;
        const char* iso;
    } cases[] = {
        {"1900/1/1", true, "1900-01-01T00:00:00"}, {"2024-02-29", true, "2024-02-29T00:00:00"},
        {"2005年3月1日", true, "2005-03-01T00:00:00"}, {"2000/1/1 13:45", true, "2000-01-01T13:45:00"},
        {"2023/2/29", false, ""}, {"2023/2/30", false, ""}, {"", false, ""}, {"abc", false, ""},
        {"2023/13/1", false, ""}, {"2000/1/1 25:00", false, ""},
    };
    for (const auto& c : cases) {
        const auto dt = textrules::ParseDateTime(QString::fromUtf8(c.text));
        EXPECT_EQ(dt.has_value(), c.ok) << c.text;
        if (dt) {
            EXPECT_EQ(dt->toString(Qt::ISODate).toStdString(), c.iso) << c.text;
        }
    }
}

} // namespace

namespace {

TEST(TextRules, FixedDecimalsRoundHalvesAwayFromZeroAtFifteenDigits)
{
    // The value is first taken at fifteen significant digits and then rounded, halves away from
    // zero: 0.125 gives 0.13 and -2.5 gives -3. integerDigits is the least number of digits before
    // the point, filled with zeros, so 5.5 with 3 starts as 005. A result that rounds to zero
    // loses its minus sign, as -0.001 does.
    const struct {
        double value;
        int decimals, integerDigits;
        const char* text;
    } cases[] = {
        {32.152, 4, 1, "32.1520"},
        {118.3045, 4, 1, "118.3045"},
        {3456789.1, 2, 1, "3456789.10"},
        {38567890.25, 2, 1, "38567890.25"},
        {0.125, 2, 1, "0.13"},
        {2.5, 0, 1, "3"},
        {-2.5, 0, 1, "-3"},
        {1.005, 2, 1, "1.01"}, // 1.00499999999999989... shows as 1.005 at fifteen digits
        {99.995, 2, 1, "100.00"},
        {0.00005, 4, 1, "0.0001"},
        {0.00004, 4, 1, "0.0000"},
        {-0.001, 2, 1, "0.00"},
        {0, 4, 1, "0.0000"},
        {1e-20, 4, 1, "0.0000"},
        {1e20, 2, 1, "100000000000000000000.00"},
        {120.50555555555556, 12, 3, "120.505555555556"},
        {5.5, 12, 3, "005.500000000000"},
        {49500000, 2, 9, "049500000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textrules::FormatFixed(c.value, c.decimals, c.integerDigits).toStdString(), c.text) << c.value;
}

// RoundFixed is the value FormatFixed's text reads back as, without the text.
TEST(TextRules, RoundFixedIsTheValueOfTheFixedText)
{
    // The comparison is exact, with no tolerance, so both ways must end at the same double. The
    // values sit close to a half or a carry: 999.99996 at four decimals becomes 1000. Zero and
    // minus zero compare equal here.
    for (const double value : {32.152, 1.005, 99.995, 0.00005, -0.00005, 0.00004, -0.00004, 0.0, -0.0, 999.99996,
                               1000.00004, 1234.564999, -1234.56505, 38567890.124999, 1e20, 1e-20, 12345678901234.5})
        for (const int decimals : {0, 2, 4})
            EXPECT_EQ(textrules::RoundFixed(value, decimals), textrules::Val(textrules::FormatFixed(value, decimals)))
                << value << " at " << decimals;
}

// The leading number of a part of a text, read without copying the part out.
TEST(TextRules, ValReadsThePartOfATextItIsGiven)
{
    // A number too large for a double, such as 1e400, gives 0 and not infinity. Full-width digits
    // are not read as digits.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.10abc", 1.1}, {" +12.5", 12.5}, {"-.5", -0.5}, {"5.", 5}, {"-", 0}, {"+", 0}, {"", 0}, {"abc", 0},
        {"1e5", 1e5}, {"1.5E-3x", 0.0015}, {"2e", 2}, {"1e400", 0}, {"0.1000000000000000055511151231257827", 0.1},
        {"12345678901234567890123456789012345678901234567890", 12345678901234567890123456789012345678901234567890.0},
        {"38567890.25", 38567890.25}, {"\t\r\n 7", 7}, {"1,2", 1}, {"１２", 0},
    };
    for (const auto& c : cases) {
        // The nines lie just outside the view, so reading past its end would change the result: 2e
        // would become 2e9 and 1e5 would become 1e59.
        const QString whole = QStringLiteral("9") + QString::fromUtf8(c.text) + QStringLiteral("9");
        EXPECT_EQ(textrules::Val(QStringView(whole).sliced(1, whole.size() - 2)), c.value) << c.text;
        EXPECT_EQ(textrules::Val(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

// The leading number and the whole-text number side by side: one text, what each reading makes of
// it (Val's 0 where it finds no number; StrictNumber's nothing where the text is more than a number).
TEST(TextRules, LeadingAndWholeNumberOfTheSameText)
{
    // The two differ on leading white space: a vertical tab makes Val give 0, while StrictNumber
    // skips it and finds 12. Val reads 0x10 as the 0 before the x, and 1e400 is no number for
    // StrictNumber.
    const struct {
        const char* text;
        double val;
        std::optional<double> strict;
    } cases[] = {
        {"12.5", 12.5, 12.5},        {" \t12.5 \r\n", 12.5, 12.5}, {"1e5", 1e5, 1e5},
        {"1E-3", 0.001, 0.001},      {"1e", 1, std::nullopt},      {"1e+", 1, std::nullopt},
        {"12abc", 12, std::nullopt}, {"+.5", 0.5, 0.5},            {"-", 0, std::nullopt},
        {"1.2.3", 1.2, std::nullopt}, {"\v12", 0, 12},              {"12\f", 12, 12},
        {"0x10", 0, std::nullopt},   {"1e400", 0, std::nullopt},   {"-0", 0, 0},
        {"123456789012345678901234567890123456789012345", 1.23456789012345678901234567890123456789012345e44,
         1.23456789012345678901234567890123456789012345e44},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(textrules::Val(text), c.val) << c.text;
        EXPECT_EQ(textrules::StrictNumber(text), c.strict) << c.text;
    }
}

TEST(TextRules, TrimRemovesBlanksOnly)
{
    // Only the ordinary space is removed, and only at the ends. Tabs, line ends and the full-width
    // space stay, so a tab, 1 and a space keep the tab and lose the space.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"  a b  ", "a b"}, {"", ""}, {"   ", ""}, {"\t1 ", "\t1"}, {" 1\r\n", "1\r\n"}, {"　中　", "　中　"}};
    for (const auto& c : cases)
        EXPECT_EQ(textrules::Trim(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
