#include "exchange_fixture.h"
#include "errors.h"
#include "region_exchange.h"
#include "registration_db.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace exchange_testing;
using exchange::RegionFilter;
using testing_support::CountRegistrationRows;

class RegionExchangeTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        work = db::Connection::Open(copyTemplate(path(QStringLiteral("work.mdb"))));
        AddRegistration(*conn, QStringLiteral("1110000001001"), 110101);
        AddRegistration(*conn, QStringLiteral("1110000001002"), 110102);
        AddRegistration(*conn, QStringLiteral("1120000001001"), 120101);
        AddRegistration(*conn, QStringLiteral("2110000001001"), 110101);
        AddRegistration(*conn, QStringLiteral("3110000001001"), 110201);
        AddRegistration(*conn, QStringLiteral("4120000001001"), 120102);
        conn->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), QStringLiteral("1999999999999")}});
    }
    QSet<QString> exported(const QString& text, bool allKinds, const QString& table)
    {
        work = db::Connection::Open(copyTemplate(path(QStringLiteral("work.mdb"))));
        exchange::ExportRegion(*conn, *work, RegionFilter::FromText(text), allKinds);
        const QStringList n = Numbers(*work, table);
        return QSet<QString>(n.begin(), n.end());
    }
    db::ConnectionPtr conn, work;
};

TEST_F(RegionExchangeTest, ExportByRegionLevelAndKinds)
{
    using S = QSet<QString>;
    struct Case {
        const char* text;
        bool allKinds;
        S registrations; // numbers of 登记 (the same in every child table)
    } cases[] = {
        {"", false, S{"1110000001001", "1110000001002", "1120000001001"}},
        {"", true, S{"1110000001001", "1110000001002", "1120000001001", "2110000001001", "3110000001001", "4120000001001"}},
        {"110000", false, S{"1110000001001", "1110000001002"}},
        {"11", true, S{"1110000001001", "1110000001002", "2110000001001", "3110000001001"}},
        {"110100", true, S{"1110000001001", "1110000001002", "2110000001001"}},
        {"110101", false, S{"1110000001001"}},
        {"110101", true, S{"1110000001001", "2110000001001"}},
        {"123", false, S{"1110000001001", "1110000001002", "1120000001001"}},
        {"120102", true, S{"4120000001001"}},
    };
    for (const auto& c : cases) {
        for (const QString& table : {QStringLiteral("登记"), QStringLiteral("坐标"), QStringLiteral("质量")})
            EXPECT_EQ(exported(QString::fromUtf8(c.text), c.allKinds, table), c.registrations)
                << c.text << " " << c.allKinds << " " << table.toStdString();
        QSet<QString> kinds;
        for (const QString& kind : exchange::RegionKinds(true))
            for (const QString& n : Numbers(*work, kind))
                kinds << n;
        EXPECT_EQ(kinds, c.registrations) << c.text;
    }
    EXPECT_THROW(exported(QStringLiteral("11A101"), false, QStringLiteral("登记")), platform::AppError);
}

TEST_F(RegionExchangeTest, WholeCopyDumpsLikeItsSource)
{
    const QString target = path(QStringLiteral("whole.mdb"));
    int calls = 0;
    exchange::CopyWholeDatabase(*conn, target, [&](int, int) { ++calls; });
    EXPECT_GT(calls, 0);
    EXPECT_EQ(DumpAll(*db::Connection::Open(target)), DumpAll(*conn));
    EXPECT_FALSE(QFile::exists(exchange::TemporaryBeside(target)));
}

class RegionImportTest : public RegionExchangeTest {
protected:
    void SetUp() override
    {
        RegionExchangeTest::SetUp();
        file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
        AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("from file"));
        AddRegistration(*file, QStringLiteral("1110000001009"), 110105, QStringLiteral("new"));
        AddRegistration(*file, QStringLiteral("2110000001001"), 110101, QStringLiteral("kind2 file"));
        AddRegistration(*file, QStringLiteral("1120000001005"), 120101, QStringLiteral("other region"));
        file->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), QStringLiteral("1110000009999")}});
    }
    db::ConnectionPtr file;
};

TEST_F(RegionImportTest, TheRegionIsReplacedByTheFile)
{
    exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QStringLiteral("110100")), false);
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1110000001002")), 0) << "only in the database: gone";
    EXPECT_EQ(CountRegistrationRows(*conn, "质量", QStringLiteral("1110000001002")), 0);
    EXPECT_EQ(CountRegistrationRows(*conn, "坐标", QStringLiteral("1110000001009")), 1) << "only in the file: added";
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\" WHERE \"登记号\"='1110000001001'")).field(0).toText(),
              QStringLiteral("from file"));
    EXPECT_EQ(CountRegistrationRows(*conn, "质量", QStringLiteral("1110000001001")), 2);
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("2110000001001")), 1) << "other kinds stay";
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"='2110000001001'")).field(0).toText(),
              QStringLiteral("x"));
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001001")), 1) << "outside the region";
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001005")), 0);
    EXPECT_EQ(CountRegistrationRows(*conn, "报告", QStringLiteral("1999999999999")), 1) << "an orphan of the database stays";
    EXPECT_EQ(CountRegistrationRows(*conn, "报告", QStringLiteral("1110000009999")), 0) << "an orphan of the file stays out";
}

TEST_F(RegionImportTest, AllKindsWithoutRegion)
{
    exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QString()), true);
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"='2110000001001'")).field(0).toText(),
              QStringLiteral("kind2 file"));
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("3110000001001")), 0);
    EXPECT_EQ(CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001005")), 1);
}

TEST_F(RegionImportTest, ANumberHeldOutsideTheRegionOrNoConditionChangesNothing)
{
    // The file's 1120000001001 lies in 11 there, the database keeps it under 12.
    AddRegistration(*file, QStringLiteral("1120000001001"), 110106);
    const QString before = DumpAll(*conn);
    try {
        exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QStringLiteral("11")), false);
        ADD_FAILURE() << "no error";
    } catch (const platform::AppError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("1120000001001")));
    }
    EXPECT_EQ(DumpAll(*conn), before);
    for (const char* text : {"123", "11A101"})
        EXPECT_THROW(exchange::ImportRegion(*file, *conn, RegionFilter::FromText(QString::fromUtf8(text)), false),
                     platform::AppError);
    EXPECT_EQ(DumpAll(*conn), before);
}

} // namespace
