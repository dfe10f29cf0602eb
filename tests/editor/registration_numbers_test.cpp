/*
 * Checks the rules for registration numbers and dates: the form of a typed number, the codes for a
 * bad date, the next free serial and whether a number may be used. The form and date tests are
 * pure; the others store numbers in 登记 through the shared connection and query them there.
 */
#include "db.h"
#include "program_state.h"
#include "registration_numbers.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

// Each test opens its own copy of the template database, so numbers stored by one test cannot
// change the serials another expects.
class RegistrationNumbersTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path("djk.mdb")));
    }
    void store(const QString& number)
    {
        MAINBAS::vars.AdoConn->execute(QStringLiteral("INSERT INTO \"登记\" (\"登记号\") VALUES (?)"), {db::Value(number)});
    }
};

// The order decides which message appears: 13 characters that read as a number, then a leading 1,
// then the range. So 4659999994998 lies within the range but fails on its first digit. The lower
// limit is exclusive: 1110000041000 is refused and 1110000041001 passes.
TEST(RegistrationNumbers, TypedNumberChecksInOrder)
{
    const QString t = QStringLiteral("登记号");
    const QString digits = QStringLiteral("【登记号】请填写13位代码！");
    const QString first = QStringLiteral("登记号第一位应该为1！");
    const QString range = QStringLiteral("登记号超过范围（应在1110000041000～4659999994999之间）！");
    const struct {
        const char* text;
        QString problem;
    } cases[] = {
        {"141010224200", digits},    {"14101022420a1", digits}, {"14101022420011", digits}, {"", digits},
        {"2410102242001", first},    {"4659999994998", first},  {"1110000041000", range},   {"1110000040999", range},
        {"1110000041001", QString()}, {"1999999999999", QString()}, {"1410102242001", QString()},
        // The general number test first: a number of another form is read as none in range.
        {"1ABCDEFGHIJKL", digits},   {"1'; DROP--x1", digits},  {"1.23456789012", range},   {" 141010224200", first},
        {"1410102242e01", range},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor::RegNumberFormProblem(QString::fromUtf8(c.text), t), c.problem) << c.text;
}

// The code names the first wrong part: 1 year, 2 month, 3 day, 0 none. Parts may be left out only
// from the end, so a day without a month gives 3 and a month without a year gives 1. Blanks count
// as empty.
TEST(RegistrationNumbers, DateTriples)
{
    const struct {
        const char *y, *m, *d;
        int code;
    } cases[] = {
        {"2005", "2", "30", 3}, {"205", "", "", 1}, {"2005", "13", "1", 2}, {"2005", "", "3", 3}, {"", "", "", 0},
        {" ", "", " ", 0},      {"2005", "7", "", 0}, {"2005", "", "", 0}, {"2005", "0", "", 2}, {"2004", "2", "29", 0},
        {"2005", "02", "28", 0}, {"", "3", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KCUTIL::CheckDateParts(QString::fromUtf8(c.y), QString::fromUtf8(c.m), QString::fromUtf8(c.d)), c.code)
            << c.y << "/" << c.m << "/" << c.d;
    EXPECT_EQ(editor::DateTriples().size(), 10u);
}

// The number is 1, the region, two digits of the year, 2 and a three-digit serial: 1, 410102, 26,
// 2, 001. The next serial follows the highest one stored under that prefix, so after 001 and 007
// comes 008 and the gap stays.
TEST_F(RegistrationNumbersTest, ProposedNumberTakesTheNextSerial)
{
    ScriptedDialogs dialogs;
    EXPECT_EQ(editor::ProposeRegNumber(*MAINBAS::vars.AdoConn, QStringLiteral("410102"), 2026, ui::MsgBox), QStringLiteral("1410102262001"));
    store(QStringLiteral("1410102262001"));
    store(QStringLiteral("1410102262007"));
    store(QStringLiteral("1410102252009")); // another year: another prefix
    EXPECT_EQ(editor::ProposeRegNumber(*MAINBAS::vars.AdoConn, QStringLiteral("410102"), 2026, ui::MsgBox), QStringLiteral("1410102262008"));
    store(QStringLiteral("1410102262999"));
    EXPECT_EQ(editor::ProposeRegNumber(*MAINBAS::vars.AdoConn, QStringLiteral("410102"), 2026, ui::MsgBox), QStringLiteral("14101022621000"))
        << "past 999 the number is too long, and the validation refuses it";
    EXPECT_FALSE(editor::RegNumberFormProblem(QStringLiteral("14101022621000"), QStringLiteral("登记号")).isEmpty());
}

// A stored number of 12 digits raises the warning but does not stop the search. The result 200 is
// its last three digits, not the two left after the prefix.
TEST_F(RegistrationNumbersTest, StoredNumberOfTheWrongLengthIsReported)
{
    store(QStringLiteral("141010226200"));
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("库内登记号[141010226200]位数错，系统无法正确配号！"), QStringLiteral("警告"),
                      ui::vbOKOnly | ui::vbInformation);
    EXPECT_EQ(KCUTIL::GetLastRegSerial(*MAINBAS::vars.AdoConn, QStringLiteral("1410102262"), ui::MsgBox), 200);
}

// The flag marks a new entry, and the last argument is the number the registration already has.
// That number excuses a match only when the flag is false.
TEST_F(RegistrationNumbersTest, NumberIsFreeOnlyForItsOwnRegistration)
{
    store(QStringLiteral("1410102262001"));
    const QString a = QStringLiteral("1410102262001");
    const QString b = QStringLiteral("1410102262002");
    EXPECT_TRUE(KCUTIL::IsRegNoFreeFor(*MAINBAS::vars.AdoConn, b, true, QString()));
    EXPECT_TRUE(KCUTIL::IsRegNoFreeFor(*MAINBAS::vars.AdoConn, a, false, a)) << "a stored registration keeps its own number";
    EXPECT_FALSE(KCUTIL::IsRegNoFreeFor(*MAINBAS::vars.AdoConn, a, true, a)) << "a new entry may not take a stored number";
    EXPECT_FALSE(KCUTIL::IsRegNoFreeFor(*MAINBAS::vars.AdoConn, a, false, b)) << "nor may another stored registration";
    EXPECT_TRUE(KCUTIL::RegNoExists(*MAINBAS::vars.AdoConn, a));
    EXPECT_FALSE(KCUTIL::RegNoExists(*MAINBAS::vars.AdoConn, b));
}

} // namespace
