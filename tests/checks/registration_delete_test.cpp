/*
 * Checks that deleting registrations by number removes their rows from all six tables and leaves
 * other rows alone, including a 查明 row with an odd number and a child row without a registration.
 * Each test starts from the same small database, runs the deletion and compares the last digits
 * left in each table. Progress steps are counted against the announced total, and a trigger forces
 * a failure to show that a deletion is carried out whole or not at all.
 */
#include "registration_delete.h"

#include "db.h"
#include "program_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Three registrations with rows in every table, one with rows in 登记 and 质量 only, a 查明 row
// whose number does not begin with 1, and a child row of no registration.
class RegistrationDeleteTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        for (const char* n : {"1110101001001", "1110101001002", "1110101001003"})
            for (const QString& t : data_delete::RegistrationTables())
                conn().execute(QStringLiteral("INSERT INTO %1 (登记号) VALUES (?)").arg(t), {QString::fromUtf8(n)});
        conn().executeScript(QStringLiteral("INSERT INTO 登记 (登记号) VALUES ('1110101001004');"
                                            "INSERT INTO 质量 (登记号) VALUES ('1110101001004');"
                                            "INSERT INTO 查明 (登记号) VALUES ('9110101001001');"
                                            "INSERT INTO 资源储量 (登记号) VALUES ('1999999999999');"));
    }
    // Looks up the shared connection at each call, so left() and the tests follow when a case
    // reopens the database.
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    // The numbers left, table by table.
    QStringList left()
    {
        QStringList out;
        for (const QString& t : data_delete::RegistrationTables()) {
            QStringList numbers;
            auto rs = conn().query(QStringLiteral("SELECT 登记号 FROM %1 ORDER BY 登记号").arg(t));
            // Only the last digit is kept, in order of the full number. In "查明:1 2 3 1" the final
            // 1 is therefore 9110101001001, and the 9 under 资源储量 is the orphan 1999999999999.
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                numbers << rs.field(0).toText().right(1);
            out << t + u':' + numbers.join(u' ');
        }
        return out;
    }
};

TEST_F(RegistrationDeleteTest, OnlyTheChosenNumbersRowsGo)
{
    const struct Case {
        const char* name;
        QStringList numbers;
        QStringList left;
    } cases[] = {
        {"every listed number: the odd 查明 row and the orphan stay",
         {"1110101001001", "1110101001002", "1110101001003", "1110101001004"},
         {"登记:", "查明:1", "报告:", "质量:", "资源储量:9", "坐标:"}},
        {"all but one",
         {"1110101001001", "1110101001003", "1110101001004"},
         {"登记:2", "查明:2 1", "报告:2", "质量:2", "资源储量:2 9", "坐标:2"}},
        {"a number with rows in two tables only", {"1110101001004"},
         {"登记:1 2 3", "查明:1 2 3 1", "报告:1 2 3", "质量:1 2 3", "资源储量:1 2 3 9", "坐标:1 2 3"}},
        {"nothing chosen", {}, {"登记:1 2 3 4", "查明:1 2 3 1", "报告:1 2 3", "质量:1 2 3 4", "资源储量:1 2 3 9", "坐标:1 2 3"}},
    };
    const QByteArray start = readFile(QStringLiteral("djk.mdb"));
    for (const auto& c : cases) {
        // The connection is released before the file's bytes are put back and opened again
        // afterwards, so each case starts from the rows SetUp made.
        MAINBAS::vars.AdoConn.reset();
        writeFile(QStringLiteral("djk.mdb"), start);
        MAINBAS::vars.AdoConn = db::Connection::Open(path(QStringLiteral("djk.mdb")));
        int steps = 0;
        data_delete::DeleteRegistrations(conn(), c.numbers, [&] { ++steps; });
        EXPECT_EQ(left(), c.left) << c.name;
        EXPECT_EQ(steps, data_delete::DeleteSteps(static_cast<int>(c.numbers.size()))) << c.name;
    }
}

TEST_F(RegistrationDeleteTest, ManyNumbersGoInBatchesAndAFailureMidwayDeletesNothing)
{
    QStringList many;
    // These made-up numbers match no row. They only fill two batches and part of a third, which
    // puts the one real number, 1110101001002, at the very end.
    for (int i = 0; i < data_delete::kBatchSize * 2 + 7; ++i)
        many << QStringLiteral("1120000%1").arg(i, 6, 10, QChar(u'0'));
    many << QStringLiteral("1110101001002") << QStringLiteral("1110101001002"); // twice is once
    EXPECT_EQ(data_delete::DeleteSteps(static_cast<int>(many.size())), 3 + 6);

    // The trigger fires only when a 质量 row is really deleted, so it is the real number that sets
    // it off. In SQLite, ABORT undoes just the failing statement; for the tables to match the
    // earlier dump, deletions made by statements before it must be rolled back as well.
    conn().executeScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON 质量 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString before = testing_support::DumpRegistrationTables(conn());
    EXPECT_THROW(data_delete::DeleteRegistrations(conn(), many), std::exception);
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);

    conn().execute(QStringLiteral("DROP TRIGGER refuse"));
    // The same list now succeeds: 2 is gone from every table, the repeated number does no harm,
    // and 4 keeps its rows in 登记 and 质量.
    data_delete::DeleteRegistrations(conn(), many);
    EXPECT_EQ(left(), (QStringList{"登记:1 3 4", "查明:1 3 1", "报告:1 3", "质量:1 3 4", "资源储量:1 3 9", "坐标:1 3"}));
}

} // namespace
