/*
 * Checks how a registration database is recognised, opened and judged against the template
 * djk.sys, and how its province code travels between the file and the program's variables. Most
 * tests copy the template, alter the copy with SQL and then call the start-up functions on it.
 * Those take the file from DbFolder and DbFileName in the shared settings, so these are set first,
 * and the database has to be open before its parameters are loaded. Depending on the function, a
 * problem shows as a negative answer, false, a null connection, an exception or a scripted box.
 */
#include "db.h"
#include "errors.h"
#include "program_state.h"
#include "registration_db.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

TEST(VersionRule, OlderThanTheTemplate)
{
    // Versions are compared by their leading number: "2.0beta" equals 2.0, and "10" is newer than
    // "2.0" although it would sort before it as text. A database version without a number is older
    // than 2.0. An empty template version makes nothing older. The statistics check in
    // parameters_test.cpp follows a different rule, so the two must not be merged.
    const struct {
        const char* tmpl;
        const char* db;
        bool older;
    } cases[] = {
        {"1.9", "1.10", true},  // 1.10 reads as the number 1.1
        {"2.0", "", true},      {"2.0", "abc", true}, {"2.0", "1.99", true},
        {"2.0", "2.0", false},  {"2.0", "2", false},  {"2.0", "10", false}, {"2.0", "2.0beta", false},
        {"", "", false},        {"", "1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MAINBAS::IsOlderThanTemplate(QString::fromUtf8(c.tmpl), QString::fromUtf8(c.db)), c.older)
            << "template " << c.tmpl << " database " << c.db;
}

// With no registration database open, a window that reaches for the shared connection gets the
// standard error to show, never a null connection.
TEST(SharedConnection, NoDatabaseOpenIsAnErrorToShow)
{
    // Drops whatever connection an earlier test may have left in the shared variables.
    MAINBAS::vars.reset();
    try {
        MAINBAS::SharedConnection();
        // Reached only when nothing was thrown; without it the test would pass in that case.
        ADD_FAILURE() << "no error";
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), 3709);
        EXPECT_EQ(e.description(),
                  QStringLiteral("连接无法用于执行此操作：登记数据库未打开或已关闭。请先在参数设置中指定登记数据库。"));
    }
}

class RegistrationDbTest : public testing_support::ProgramFolderTest {
protected:
    // Gives a fresh copy of the template, changed by the SQL, or unchanged when that is empty.
    // Reusing a name starts again from the template, so changes from an earlier case are gone. The
    // connection ends with its statement, before the path is returned.
    QString dbWith(const QString& name, const QString& sql)
    {
        const QString p = copyTemplate(path(name));
        if (!sql.isEmpty())
            db::Connection::Open(p)->executeScript(sql);
        return p;
    }
};

TEST_F(RegistrationDbTest, VersionReadsEmptyWithoutTableRowOrValue)
{
    // Missing table, missing row and NULL all read as an empty version and not as an error. By the
    // rule tested above, such a database then counts as older than a 2.0 template.
    const struct {
        const char* sql;
        const char* version;
    } cases[] = {
        {"", "2.0"},
        {"DROP TABLE \"数据库参数\"", ""},
        {"DELETE FROM \"数据库参数\"", ""},
        {"UPDATE \"数据库参数\" SET \"版本号\"=NULL", ""},
    };
    for (const auto& c : cases) {
        const QString p = dbWith(QStringLiteral("v.mdb"), QString::fromUtf8(c.sql));
        EXPECT_EQ(MAINBAS::ReadDbVersion(*db::Connection::Open(p)).toStdString(), c.version) << c.sql;
    }
}

TEST_F(RegistrationDbTest, AnOlderDatabaseGetsTheAddedIndexesWhenOpened)
{
    const char* const added[] = {"ix_查明_矿区年份", "ix_资源储量_登记号_矿产代码"};
    // A separate copy that no case alters, kept open to compare the index definitions with.
    const db::ConnectionPtr tmpl = db::Connection::Open(copyTemplate(path("new.mdb")));
    for (const char* name : added) {
        const QString index = QString::fromUtf8(name);
        const QString indexCount = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'").arg(index);
        const QString p = dbWith(QStringLiteral("old.mdb"), QStringLiteral("DROP INDEX \"%1\"").arg(index));
        // Makes sure the index is really gone, so that the count of 1 further down proves that
        // opening the file created it.
        EXPECT_EQ(db::Connection::Open(p)->query(indexCount).field(0).toInt64(), 0) << name;

        const db::ConnectionPtr conn = MAINBAS::OpenRegistrationFile(p);
        ASSERT_TRUE(conn);
        EXPECT_EQ(conn->query(indexCount).field(0).toInt64(), 1) << name;

        // The template has it already: the statement the program runs is the template's, word for word.
        const QString declared = QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'").arg(index);
        // SQLite keeps the text of the CREATE statement in sqlite_master, so this comparison
        // notices even a difference in spacing. Changing an index in the template means changing
        // the program's statement too.
        EXPECT_EQ(conn->query(declared).field(0).toText(), tmpl->query(declared).field(0).toText()) << name;
    }

    // A file without 查明 is not a registration database and gets nothing.
    const QString other = dbWith(QStringLiteral("other.mdb"), QStringLiteral("DROP TABLE \"查明\""));
    EXPECT_FALSE(MAINBAS::OpenRegistrationFile(other));
}

TEST_F(RegistrationDbTest, SourceDatabaseCheckAnswers)
{
    ScriptedDialogs dialogs;
    // The answers are 1 for a current database, -3 for an older one, -2 for one without the table
    // 查明, and -1 for a file that cannot be opened. Only the last is expected to bring up an error
    // box.
    EXPECT_EQ(MAINBAS::CheckSourceDbVersion(dbWith(QStringLiteral("ok.mdb"), {})), 1);
    EXPECT_EQ(MAINBAS::CheckSourceDbVersion(dbWith(QStringLiteral("old.mdb"), QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='1.44'"))), -3);
    EXPECT_EQ(MAINBAS::CheckSourceDbVersion(dbWith(QStringLiteral("nokind.mdb"), QStringLiteral("DROP TABLE \"查明\""))), -2)
        << "no 查明 even though its version is current";

    dialogs.expectErrorBox();
    EXPECT_EQ(MAINBAS::CheckSourceDbVersion(path("nosuch.mdb")), -1);

    // A template without a version makes every database current.
    db::Connection::Open(path("djk.sys"))->execute(QStringLiteral("DROP TABLE \"数据库参数\""));
    // The same file was answered with -3 above; only the template has changed since.
    EXPECT_EQ(MAINBAS::CheckSourceDbVersion(path("old.mdb")), 1);
}

// An old database a crash left in the middle of a write (its version being raised, say) is read as
// it was before that write, and refused as too old.
TEST_F(RegistrationDbTest, AnOldFileLeftByACrashIsStillFoundTooOld)
{
    const QString old = dbWith(QStringLiteral("old.mdb"), QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='1.0'"));
    // The added table holds 300 rows of 600 hex digits, about 180 kB, so the interrupted write
    // touches many pages and not just the one with the version.
    const QString raising = QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='9.9'; CREATE TABLE pad AS WITH RECURSIVE "
                                           "c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<300) SELECT "
                                           "hex(randomblob(300)) AS x FROM c;");
    // Two copies are needed because SQLite rolls the unfinished write back when it reads such a
    // file. The second check would otherwise meet one that is already repaired.
    testing_support::LeaveHotJournal(old, path("crashed.mdb"), raising);
    testing_support::LeaveHotJournal(old, path("crashed2.mdb"), raising);
    ScriptedDialogs dialogs;
    // -3 means that 1.0 was read. Had the unfinished 9.9 counted, the file would pass as current.
    EXPECT_EQ(MAINBAS::CheckSourceDbVersion(path("crashed2.mdb")), -3);

    myvbs::vars.SysConfig.DbFolder = dir_.path();
    myvbs::vars.SysConfig.DbFileName = QStringLiteral("crashed.mdb");
    dialogs.expectBox(QStringLiteral("当前连接的数据库词表比最新发布的旧！请先使用数据库升级转换模块来升级数据库！再启动此系统"),
                      QStringLiteral("提示"), ui::vbOKOnly);
    EXPECT_THROW(MAINBAS::CheckDbVersionOnStart(), testing_support::ProgramEnded);
    EXPECT_TRUE(dialogs.allAnswered());
}

// A version that cannot be read never counts as current, the template's no more than the database's:
// the check answers false after its box.
TEST_F(RegistrationDbTest, AnUnreadableVersionDoesNotPassTheCheck)
{
    const struct {
        const char* database; // the configured file, in the program folder
        const char* templ;    // what djk.sys is: "good", "garbage" or "missing"
        bool passes;
    } cases[] = {
        {"bad.mdb", "good", false},
        {"old.mdb", "garbage", false}, // too old, but nothing to tell it by
        {"old.mdb", "missing", false},
        {"djk.mdb", "missing", false},
        {"djk.mdb", "good", true},
    };
    // bad.mdb cannot be read at all, old.mdb can be read but is too old, and djk.mdb is current,
    // so each row of the table combines one database with one state of the template.
    writeFile(QStringLiteral("bad.mdb"), "not a database");
    dbWith(QStringLiteral("old.mdb"), QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='1.0'"));
    copyTemplate(path("djk.mdb"));
    myvbs::vars.SysConfig.DbFolder = dir_.path();
    for (const auto& c : cases) {
        // Held as a std::string so that == compares the text and not two pointers.
        const std::string templ = c.templ;
        // Removed for each case, so "missing" needs no branch of its own and nothing of the
        // previous template remains.
        QFile::remove(path("djk.sys"));
        if (templ == "good")
            copyTemplate(path("djk.sys"));
        else if (templ == "garbage")
            writeFile(QStringLiteral("djk.sys"), "not a database");
        myvbs::vars.SysConfig.DbFileName = QString::fromUtf8(c.database);
        ScriptedDialogs dialogs;
        if (!c.passes)
            dialogs.expectErrorBox();
        // For old.mdb this also shows that an unreadable template gives false and not the end of
        // the program, which a proven old version would bring.
        EXPECT_EQ(MAINBAS::CheckDbVersionOnStart(), c.passes) << c.database << " / " << templ;
        EXPECT_TRUE(dialogs.allAnswered()) << c.database << " / " << templ;
    }
}

TEST_F(RegistrationDbTest, ProvinceCodeGoesToTheNearestIntegerHalvesToEven)
{
    // Halves go to the even neighbour, so 42.5 gives 42 and 43.5 gives 44. NULL and an empty text
    // both give 0. The values are placed into the SQL as literals, which is why the empty text is
    // written with its quotes.
    const struct {
        const char* value;
        int32_t code;
    } cases[] = {{"410000", 410000}, {"NULL", 0}, {"42.5", 42}, {"43.5", 44}, {"''", 0}};
    for (const auto& c : cases) {
        dbWith(QStringLiteral("djk.mdb"), QStringLiteral("UPDATE \"参数表\" SET \"省代码\"=%1").arg(QString::fromUtf8(c.value)));
        // A value that no case expects, so the zeros have to come from the loading and cannot be
        // left over.
        myvbs::vars.SysConfig.ProvinceCode = 99;
        ScriptedDialogs dialogs;
        myvbs::vars.SysConfig.DbFolder = dir_.path();
        myvbs::vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
        ASSERT_TRUE(MAINBAS::OpenRegistrationDb());
        MAINBAS::LoadSystemParameters();
        EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, c.code) << c.value;
    }
}

TEST_F(RegistrationDbTest, ProvinceCodeUnchangedByAnEmptyOrUnreadableTable)
{
    myvbs::vars.SysConfig.DbFolder = dir_.path();
    myvbs::vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
    dbWith(QStringLiteral("djk.mdb"), QStringLiteral("DELETE FROM \"参数表\""));
    ScriptedDialogs dialogs;
    ASSERT_TRUE(MAINBAS::OpenRegistrationDb());
    // Set after the opening, so only LoadSystemParameters could still change it. An empty table
    // leaves the 7 alone and shows no box, unlike a NULL, which would give 0.
    myvbs::vars.SysConfig.ProvinceCode = 7;
    MAINBAS::LoadSystemParameters();
    EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, 7);

    // Dropped through the shared connection, which the loading uses as well. This time the failure
    // is reported in a box, and the old code still stays.
    MAINBAS::vars.AdoConn->execute(QStringLiteral("DROP TABLE \"参数表\""));
    dialogs.expectBox(QStringLiteral("取系统参数出错！"), QStringLiteral("错误"), ui::vbOKOnly | ui::vbCritical);
    MAINBAS::LoadSystemParameters();
    EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, 7);
}

TEST_F(RegistrationDbTest, ProvinceCodeWrittenIntoTheFirstRowOnly)
{
    myvbs::vars.SysConfig.ProvinceCode = 410000;
    // The inserted 1 becomes the second row by rowid, so it shows whether the update went beyond
    // the first.
    auto two = db::Connection::Open(dbWith(QStringLiteral("two.mdb"), QStringLiteral("INSERT INTO \"参数表\" (\"省代码\") VALUES (1)")));
    KCUTIL::WriteProvinceCodeParam(*two);
    const db::Recordset rs = two->query(QStringLiteral("SELECT \"省代码\" FROM \"参数表\" ORDER BY rowid"));
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.row(0)[0].toInt64(), 410000);
    EXPECT_EQ(rs.row(1)[0].toInt64(), 1);

    // With no row to update, one has to be inserted; an UPDATE alone would change nothing and
    // report no error.
    auto none = db::Connection::Open(dbWith(QStringLiteral("none.mdb"), QStringLiteral("DELETE FROM \"参数表\"")));
    KCUTIL::WriteProvinceCodeParam(*none);
    EXPECT_EQ(none->query(QStringLiteral("SELECT \"省代码\" FROM \"参数表\"")).field(0).toInt64(), 410000);
}

} // namespace
