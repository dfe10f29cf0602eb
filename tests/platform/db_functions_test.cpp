// The SQL functions the program adds to SQLite.
#include "db.h"
#include "db_functions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DbFunctions, ValReadsTheLeadingNumber)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    db::ConnectionPtr conn = db::Connection::Create(dir.filePath(QStringLiteral("t.db")));
    db::RegisterTextFunctions(*conn);
    const struct {
        const char* argument;
        const char* quoted; // the result as quote() shows it: its type shows too
    } cases[] = {
        {"NULL", "NULL"},       // Null stays Null
        {"'5abc'", "5"},        // the leading number, as an integer
        {"'abc'", "0"},         // no number at all
        {"''", "0"},
        {"'  12 '", "12"},      // leading blanks skipped
        {"'-3.5x'", "-3.5"},
        {"'1.10abc'", "1.1"},
        {"'1e3'", "1000"},      // an exponent belongs to the number
        {"'1e'", "1"},          // a bare "e" does not
        {"'５'", "0"},          // a full-width digit is no digit
        {"7", "7"},             // a number stays that number
        {"2.5", "2.5"},
        {"5.0", "5"},           // whole, so an integer as from a text
    };
    for (const auto& c : cases)
        EXPECT_EQ(conn->query(QStringLiteral("SELECT quote(VAL(%1))").arg(QString::fromUtf8(c.argument))).field(0).toText(),
                  QString::fromUtf8(c.quoted))
            << c.argument;
    // A mine number plus its kind's base, stored as text, is a key class.
    for (const char* mine : {"'5'", "'5abc'", "5", "5.0"})
        EXPECT_EQ(conn->query(QStringLiteral("SELECT CAST(VAL(%1)+2000 AS TEXT)").arg(QString::fromUtf8(mine))).field(0).toText(),
                  QStringLiteral("2005"))
            << mine;
}

} // namespace
