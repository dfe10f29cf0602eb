/*
 * Checks the helpers that turn a recordset field into display text, and typed text back into a
 * value to store. The fixture gives each test a new in-memory database, and rowWith puts one value
 * into one column of its table, so a case is written, queried and compared in one pass of a loop.
 * Later tests store converted texts and read them back, and check that the helpers neither follow
 * the default locale nor move the recordset.
 */
#include "db.h"
#include "errors.h"
#include "field_helpers.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One column of each declared type the database layer knows, read back through a real recordset so
// the helpers see the type codes and values a query gives them.
class FieldHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn_ = db::Connection::OpenMemory();
        conn_->executeScript(QStringLiteral(
            "CREATE TABLE t (num DOUBLE, lng LONG, sgl SINGLE, txt TEXT(50), memo LONGTEXT, dt DATETIME, flag BIT, "
            "money CURRENCY, BBH TEXT(10));"));
    }

    // The single row holding `value` in `column`, every other column Null.
    db::Recordset rowWith(const QString& column, const db::Value& value)
    {
        // Loops call this once per case, so the row of the previous case has to go first;
        // otherwise the query would return it as well.
        conn_->execute(QStringLiteral("DELETE FROM t"));
        // A column name cannot be bound as a parameter, so it goes into the statement text,
        // quoted. The value is bound, so Null, line breaks and Chinese text need no escaping.
        conn_->execute(QStringLiteral("INSERT INTO t (") + db::QuoteIdentifier(column) + QStringLiteral(") VALUES (?)"), {value});
        return conn_->query(QStringLiteral("SELECT * FROM t"));
    }

    db::ConnectionPtr conn_;
};

TEST(FieldTypeClass, SortsTheTypeCodes)
{
    const struct {
        int32_t code;
        int16_t cls;
    } cases[] = {
        {2, 1},   {3, 1},   {4, 1},   {5, 1},   {14, 1},  {20, 1},  {131, 1}, // numeric
        {7, 2},   {133, 2}, {134, 2}, {135, 2},                               // date
        {201, 3}, {203, 3},                                                   // memo
        {129, 0}, {130, 0}, {200, 0}, {202, 0},                               // text
        {6, 0},   {11, 0},  {17, 0},  {72, 0},  {205, 0}, {0, 0},   {-1, 0},  // other
    };
    for (const auto& c : cases)
        EXPECT_EQ(KCUTIL::FieldTypeClass(c.code), c.cls) << c.code;
}

TEST_F(FieldHelpersTest, FieldTextOfStoredValues)
{
    // FieldText gets no type code from the caller. Null and empty text both come out empty. A date
    // at midnight loses its time, while 08:05:09 is kept with an unpadded hour and two-digit
    // minutes and seconds: 8:05:09.
    const struct {
        const char* column;
        db::Value stored;
        const char* text;
    } cases[] = {
        {"num", db::Value(), ""},
        {"txt", db::Value(), ""},
        {"memo", db::Value(), ""},
        {"memo", db::Value(""), ""},
        {"memo", db::Value("第一行\r\n第二行\n"), "第一行\r\n第二行\n"},
        {"txt", db::Value(""), ""},
        {"num", db::Value(0.25), "0.25"},
        {"num", db::Value(1234567.5), "1234567.5"}, // no grouping
        {"lng", db::Value(11001), "11001"},
        {"sgl", db::Value(static_cast<double>(0.1f)), "0.1"}, // the float's digits, not the double it is held in
        {"dt", db::Value("2005-03-01 00:00:00"), "2005/3/1"},
        {"dt", db::Value("2005-03-01 08:05:09"), "2005/3/1 8:05:09"},
        {"flag", db::Value(1), "1"},
    };
    for (const auto& c : cases) {
        const db::Recordset rs = rowWith(QString::fromUtf8(c.column), c.stored);
        EXPECT_EQ(KCUTIL::FieldText(rs, QString::fromUtf8(c.column)), QString::fromUtf8(c.text))
            << c.column << " " << c.stored.toText().toStdString();
    }
}

TEST_F(FieldHelpersTest, FieldValueToTextByTheCallersTypeCode)
{
    // The caller's code, not the column's type, picks the conversion: code 5 reads the text .5 as
    // a number and shows 0.5, and code 135 reads a Chinese date out of a text column. Dates are
    // valid from 1900-01-01 up to and including 4000-01-01 00:00:00 and show the day alone, so
    // 13:30 is dropped where FieldText would keep a time.
    const struct {
        int32_t code;
        const char* column;
        db::Value stored;
        const char* text;
    } cases[] = {
        {5, "num", db::Value(0.25), "0.25"},
        {5, "num", db::Value(), ""},
        {5, "txt", db::Value(".5"), "0.5"},   // a zero before a leading point
        {5, "txt", db::Value("-.5"), "-.5"},  // only the first character is looked at
        {3, "lng", db::Value(42), "42"},
        {7, "dt", db::Value("1899-12-31 00:00:00"), ""},
        {7, "dt", db::Value("1900-01-01 00:00:00"), "1900/1/1"},
        {7, "dt", db::Value("4000-01-01 00:00:00"), "4000/1/1"},
        {7, "dt", db::Value("4000-01-01 00:00:01"), ""}, // after the last valid moment
        {7, "dt", db::Value("2005-03-01 13:30:00"), "2005/3/1"},
        {7, "dt", db::Value(), ""},
        {135, "txt", db::Value("2005年3月1日"), "2005/3/1"},
        {7, "txt", db::Value("2023年2月30日"), ""},
        {202, "txt", db::Value(), ""},
        {202, "txt", db::Value("矿区"), "矿区"},
        {203, "memo", db::Value(""), ""},
        {203, "memo", db::Value("a\r\nb"), "a\r\nb"},
        {11, "flag", db::Value(1), ""}, // yes/no, currency and other codes never show
        {11, "flag", db::Value(0), ""},
        {6, "money", db::Value(12.5), ""},
    };
    for (const auto& c : cases) {
        const db::Recordset rs = rowWith(QString::fromUtf8(c.column), c.stored);
        EXPECT_EQ(KCUTIL::FieldValueToText(c.code, rs, QString::fromUtf8(c.column)), QString::fromUtf8(c.text))
            << c.code << " " << c.stored.toText().toStdString();
    }
}

TEST(TextToFieldValue, ValueToStoreByTypeCode)
{
    // The optional separates two outcomes: a Value that is Null means store Null, as for an empty
    // number or an impossible date, while nullopt means there is nothing to store. So 2023/2/30
    // with code 7 gives Null, but 5 with code 6 gives nullopt.
    const struct {
        int32_t code;
        const char* text;
        std::optional<db::Value> value;
    } cases[] = {
        {202, "", db::Value("")}, // an empty text stays a text
        {202, "矿区", db::Value("矿区")},
        {200, "", db::Value("")},
        {203, "", db::Value("")},
        {201, "a\r\nb", db::Value("a\r\nb")},
        {3, "", db::Value()}, // Null for an empty number
        {5, "12.5", db::Value("12.5")},
        {5, "abc", db::Value("abc")}, // refused later, by the store
        {7, "2023/2/30", db::Value()},
        {7, "", db::Value()},
        {7, "1899/12/31", db::Value()},
        {7, "2005/3/1", db::Value("2005-03-01 00:00:00")},
        {133, "2005年3月1日", db::Value("2005-03-01 00:00:00")},
        {11, "1", std::nullopt}, // other codes: nothing to store
        {6, "5", std::nullopt},
        {17, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = KCUTIL::TextToFieldValue(c.code, QString::fromUtf8(c.text));
        // This has to be an ASSERT: the comparison below dereferences c.value, which is allowed
        // only once both sides are known to agree on holding a value.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.code << " " << c.text;
        if (v) {
            EXPECT_TRUE(*v == *c.value) << c.code << " " << c.text << " gave " << v->toText().toStdString()
                                        << (v->isNull() ? " (Null)" : "");
        }
    }
}

TEST_F(FieldHelpersTest, StoredValuesReadBackAsTyped)
{
    // The optionals are dereferenced unchecked, which holds because codes 5, 3, 7 and 202 yield a
    // Value. An empty text becomes Null for code 3 but stays a text for 202, and the isNull checks
    // below show that the database keeps the difference.
    conn_->insertRow(QStringLiteral("t"), {{QStringLiteral("num"), *KCUTIL::TextToFieldValue(5, QStringLiteral("12.5"))},
                                           {QStringLiteral("lng"), *KCUTIL::TextToFieldValue(3, QString())},
                                           {QStringLiteral("dt"), *KCUTIL::TextToFieldValue(7, QStringLiteral("2005/3/1"))},
                                           {QStringLiteral("txt"), *KCUTIL::TextToFieldValue(202, QString())}});
    const db::Recordset rs = conn_->query(QStringLiteral("SELECT * FROM t"));
    EXPECT_EQ(KCUTIL::FieldValueToText(5, rs, QStringLiteral("num")), QStringLiteral("12.5"));
    EXPECT_TRUE(rs.field(QStringLiteral("lng")).isNull());
    EXPECT_EQ(KCUTIL::FieldValueToText(7, rs, QStringLiteral("dt")), QStringLiteral("2005/3/1"));
    EXPECT_FALSE(rs.field(QStringLiteral("txt")).isNull());

    // A typed text that is no number fails where it is stored, not in the conversion.
    EXPECT_THROW(conn_->insertRow(QStringLiteral("t"), {{QStringLiteral("num"), *KCUTIL::TextToFieldValue(5, QStringLiteral("abc"))}}),
                 platform::AppError);
}

TEST_F(FieldHelpersTest, NumberTextIsBlankWhenZero)
{
    // FieldNumberText rounds to four decimals and blanks a zero; FieldNumberOrZero keeps the
    // decimals and shows 0. So 0.12345 gives 0.1235 from the first and 0.12345 from the second. In
    // a text column 12.30abc is cut to 12.3 by the first and left whole by the second, which turns
    // abc and the empty text into 0. Null and an empty memo stay empty in both.
    const struct {
        const char* column;
        db::Value stored;
        const char* numberText; // FieldNumberText
        const char* orZero;     // FieldNumberOrZero
    } cases[] = {
        {"num", db::Value(12.0), "12", "12"}, // no trailing point
        {"num", db::Value(12.5), "12.5", "12.5"},
        {"num", db::Value(0.12345), "0.1235", "0.12345"},
        {"num", db::Value(0.0), "", "0"},
        {"num", db::Value(), "", ""},
        {"num", db::Value(0.00004), "", "0.00004"}, // rounds to zero at four decimals
        {"num", db::Value(-0.00004), "", "-0.00004"}, // never "-0"
        {"num", db::Value(0.00005), "0.0001", "0.00005"},
        {"num", db::Value(2.00005), "2.0001", "2.00005"}, // rounded on its decimal digits
        {"num", db::Value(99.99995), "100", "99.99995"},
        {"num", db::Value(-3.25), "-3.25", "-3.25"},
        {"num", db::Value(0.1 + 0.2), "0.3", "0.3"},
        {"num", db::Value(1234567.891), "1234567.891", "1234567.891"},
        {"num", db::Value(1e20), "100000000000000000000", "1E+20"},
        {"lng", db::Value(11001), "11001", "11001"},
        {"txt", db::Value("12.30abc"), "12.3", "12.30abc"}, // read by the leading number
        {"txt", db::Value("12.50"), "12.5", "12.5"},
        {"txt", db::Value("abc"), "", "0"},
        {"txt", db::Value(""), "", "0"},
        {"memo", db::Value("7."), "7", "7."}, // memo text is taken as it is
        {"memo", db::Value("0"), "", "0"},
        {"memo", db::Value(""), "", ""},
        {"memo", db::Value(), "", ""},
    };
    for (const auto& c : cases) {
        const db::Recordset rs = rowWith(QString::fromUtf8(c.column), c.stored);
        const QString column = QString::fromUtf8(c.column);
        EXPECT_EQ(KCUTIL::FieldNumberText(rs, column), QString::fromUtf8(c.numberText)) << c.column << " " << c.stored.toText().toStdString();
        EXPECT_EQ(KCUTIL::FieldNumberOrZero(rs, column), QString::fromUtf8(c.orZero)) << c.column << " " << c.stored.toText().toStdString();
    }
}

TEST_F(FieldHelpersTest, TextsDoNotFollowTheLocale)
{
    // A default-constructed QLocale copies the current default, kept here for the last line to put
    // back. The default is shared by the whole process, and the checks between are EXPECTs so that
    // a failed one still reaches the restore.
    const QLocale previous;
    // German puts a comma before the decimals and a point between thousands, so a helper that
    // followed the default could give 1.234,5 for 1234.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const db::Recordset num = rowWith(QStringLiteral("num"), db::Value(1234.5));
    EXPECT_EQ(KCUTIL::FieldText(num, QStringLiteral("num")), QStringLiteral("1234.5"));
    EXPECT_EQ(KCUTIL::FieldNumberText(num, QStringLiteral("num")), QStringLiteral("1234.5"));
    EXPECT_EQ(KCUTIL::FieldValueToText(5, num, QStringLiteral("num")), QStringLiteral("1234.5"));
    const db::Recordset dt = rowWith(QStringLiteral("dt"), db::Value("2005-03-01 00:00:00"));
    EXPECT_EQ(KCUTIL::FieldValueToText(7, dt, QStringLiteral("dt")), QStringLiteral("2005/3/1"));
    QLocale::setDefault(previous);
}

TEST_F(FieldHelpersTest, RecordCountLeavesTheRecordsetWhereItWas)
{
    EXPECT_EQ(KCUTIL::GetRecordCount(conn_->query(QStringLiteral("SELECT * FROM t"))), 0);

    for (int i = 0; i < 3; ++i)
        conn_->execute(QStringLiteral("INSERT INTO t (lng) VALUES (?)"), {db::Value(i)});
    db::Recordset rs = conn_->query(QStringLiteral("SELECT lng FROM t ORDER BY lng"));
    // This moves from the row with lng 0 to the one with lng 1. Reading 1 after the count shows
    // that counting came back to this row, not to the first.
    rs.moveNext();
    EXPECT_EQ(KCUTIL::GetRecordCount(rs), 3);
    EXPECT_EQ(KCUTIL::FieldText(rs, QStringLiteral("lng")), QStringLiteral("1"));

    EXPECT_EQ(KCUTIL::GetRecordCount(db::Recordset()), -1) << "never opened";

    // A forward-only cursor cannot be counted; it still gives its first row afterwards.
    db::Statement cursor = conn_->prepare(QStringLiteral("SELECT lng FROM t ORDER BY lng"));
    // Stepping a cursor to count it would use up rows it cannot go back to, so the answer is -1
    // and next() still has to deliver lng 0.
    EXPECT_EQ(KCUTIL::GetRecordCount(cursor), -1);
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0).toInt64(), 0);
}

TEST_F(FieldHelpersTest, HasFieldComparesInUpperCase)
{
    // The table has no rows here, so the names must come from the query's columns. The whole name
    // has to match: bbh finds BBH, bb does not.
    const db::Recordset rs = conn_->query(QStringLiteral("SELECT * FROM t"));
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"bbh", true}, {"BBH", true}, {"Memo", true}, {"dt", true}, {"bb", false}, {"", false}, {"名称", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KCUTIL::RecordsetHasField(QString::fromUtf8(c.name), rs), c.found) << c.name;
}

TEST_F(FieldHelpersTest, ReadingAMissingColumnGoesToTheCaller)
{
    const db::Recordset rs = rowWith(QStringLiteral("num"), db::Value(1.0));
    EXPECT_THROW(KCUTIL::FieldText(rs, QStringLiteral("nosuch")), platform::AppError);
    // WHERE 0 holds for no row, so the column exists but there is nothing to read. This failure
    // has to surface just as the unknown column does.
    EXPECT_THROW(KCUTIL::FieldNumberText(conn_->query(QStringLiteral("SELECT * FROM t WHERE 0")), QStringLiteral("num")),
                 platform::AppError)
        << "no current row";
}

} // namespace
