#include "errors.h"
#include "text_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRules, LeadingNumberOfAText)
{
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
    const struct {
        double in;
        int32_t out;
    } cases[] = {{42.5, 42}, {43.5, 44}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {410000, 410000}};
    for (const auto& c : cases)
        EXPECT_EQ(textrules::ToLong(c.in), c.out) << c.in;
    EXPECT_EQ(textrules::ToShort(32767.4), 32767);
    EXPECT_THROW(textrules::ToShort(32767.5), platform::AppError);
    EXPECT_THROW(textrules::ToLong(3e9), platform::AppError);
}

TEST(TextRules, StrictNumbersAndGeneralFormat)
{
    for (const char* yes : {"12", " 12.5 ", "-0.5", ".5", "1e5", "3."})
        EXPECT_TRUE(textrules::StrictNumber(QString::fromUtf8(yes)).has_value()) << yes;
    for (const char* no : {"", " ", "12a", "1,000", "--1", "e5", "."})
        EXPECT_FALSE(textrules::StrictNumber(QString::fromUtf8(no)).has_value()) << no;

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
    EXPECT_EQ(textrules::AnsiByteLength(QStringLiteral("矿区1")), 5);
    EXPECT_EQ(textrules::AnsiByteLength(QStringLiteral("abc")), 3);
    EXPECT_EQ(textrules::AnsiByteLength(QString()), 0);

    const QString text = QStringLiteral("登记号 djk");
    const QByteArray gbk = textrules::ToGbk(text);
    EXPECT_EQ(gbk.size(), 10);
    EXPECT_EQ(textrules::FromGbk(gbk), text);
    EXPECT_EQ(textrules::DecodeUtf8OrGbk(gbk), text);
    EXPECT_EQ(textrules::DecodeUtf8OrGbk(text.toUtf8()), text);
    EXPECT_EQ(textrules::DecodeUtf8OrGbk("\xEF\xBB\xBF" + text.toUtf8()), text) << "a byte-order mark is dropped";
}

TEST(TextRules, DatesAsTyped)
{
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
        if (dt)
            EXPECT_EQ(dt->toString(Qt::ISODate).toStdString(), c.iso) << c.text;
    }
}

} // namespace
