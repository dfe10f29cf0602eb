/*
 * Checks how the registration database is tested, created and switched, and how its province code
 * is validated, read and saved. Each test starts with djk.mdb open as the shared connection,
 * builds the candidate files it needs in the program folder, and calls the parameters functions on
 * them. The outcome is then read back from the shared variables, the ini files and the database
 * files, which have to agree after a switch and stay as they were after a refusal. Boxes are
 * scripted on ScriptedDialogs before the call that shows them, and an editor has to be registered
 * with shell::SetEditor before the switch that should ask it.
 */
#include "parameters.h"

#include "db.h"
#include "fake_editor.h"
#include "program.h"
#include "program_state.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testing_support::ProgramEnded;
using testing_support::ScriptedDialogs;

// Expected as the last notice of a refusal, both for a file that cannot be opened and for one that
// opens but lacks the table 查明. It is compared as a whole, so a change of wording in the program
// has to be repeated here.
const QString kOpenFailed = QStringLiteral("数据库打开错误！请确认连接的数据库是否为登记库或是否已打开！");
const QString kTooOld =
    QStringLiteral("当前连接的数据库词表比最新发布的旧！请先使用数据库升级转换模块来升级数据库！再启动此系统");

// An editor that records what the switch asks of it, the reload with the database and province it saw.
struct FakeEditor : testing_support::FakeEditor {
    // The entry is put together at the moment of the call, so it shows which state the reload ran
    // in. After a switch to new.mdb with 120000 it reads "all:new.mdb:120000"; a reload started
    // before the connection or the code was replaced would carry the old file name or the old
    // province.
    void ListAll() override
    {
        calls << QStringLiteral("all:") + QFileInfo(MAINBAS::vars.AdoConn->path()).fileName() + QStringLiteral(":") +
                     QString::number(myvbs::vars.SysConfig.ProvinceCode);
    }
};

// Switch targets are put in the folder other while djk.mdb lies in the program folder itself. A
// successful switch therefore has to change the folder setting as well as the file name, and a
// test that compares both notices when one is left behind.
class ParametersTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the folder its target files go into.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("other")));
    }
    void TearDown() override
    {
        // The editors registered by the tests are local variables of the test body and are gone by
        // now. The pointer is cleared before the base class tears down, so nothing run there can
        // reach a dead editor.
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    // Reads the shared pointer at each call, so after a successful switch it refers to the new
    // database. SetUp must have opened a connection, since the pointer is dereferenced directly.
    db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    // A file with a statistics database's marker table and version table, as the office gets them.
    QString statistics(const QString& file, const QString& marker, std::optional<QString> version,
                       bool versionTable = true)
    {
        // The arguments choose how complete the file is. An empty marker leaves out the marker
        // table, versionTable false leaves out the version table whatever version holds,
        // std::nullopt leaves that table without a row, and a null QString gives a row holding
        // NULL. The connection is local, so the caller gets the path after it has gone out of
        // scope.
        const QString p = path(file);
        auto c = db::Connection::Create(p);
        if (!marker.isEmpty())
            c->executeScript(QStringLiteral("CREATE TABLE ") + db::QuoteIdentifier(marker) +
                             QStringLiteral(" (\"KSBH\" TEXT(20));"));
        if (versionTable) {
            c->executeScript(QStringLiteral("CREATE TABLE \"KCL_SJKCS\" (\"BBH\" TEXT(20));"));
            if (version)
                c->execute(QStringLiteral("INSERT INTO \"KCL_SJKCS\" (\"BBH\") VALUES (?)"),
                           {version->isNull() ? db::Value() : db::Value(*version)});
        }
        return p;
    }
    // Opens the file through a connection of its own, so it sees what was really stored there and
    // also works for a database that is not the shared one. Both a table without rows and a NULL
    // in the first row come back as an invalid QVariant, so a comparison with QVariant() does not
    // tell them apart. A stored number comes back as a double, hence the 120000.0 in the
    // comparisons.
    QVariant provinceIn(const QString& file)
    {
        const auto c = db::Connection::Open(file, db::Connection::Mode::ReadOnly);
        const db::Recordset rs = c->query(QStringLiteral("SELECT \"省代码\" FROM \"参数表\" ORDER BY rowid"));
        if (rs.empty())
            return {};
        return rs.field(0).isNull() ? QVariant() : QVariant(rs.field(0).toDouble());
    }
    // The settings as the files and variables hold them, to show that a failed switch changed nothing.
    struct Snapshot {
        // Kept for its address alone, to show that the very same connection object is still in
        // use; reopening the same file would normally count as a change.
        db::Connection* conn;
        QString folder, file, tjkFolder, tjkFile, runOnly;
        int32_t province;
        QByteArray djkIni, tjkIni;
        // Compares member by member, so a field added to the struct joins the comparison without
        // further work.
        bool operator==(const Snapshot&) const = default;
    };
    // Has to be taken after the test has written its starting state and before the call under
    // test. The ini files are read from disk as bytes, so a file rewritten behind unchanged
    // variables is noticed too.
    Snapshot snapshot()
    {
        const auto& v = myvbs::vars;
        return {MAINBAS::vars.AdoConn.get(), v.SysConfig.DbFolder, v.SysConfig.DbFileName, v.TjkConfig.TjkFolder,
                v.TjkConfig.TjkFileName, myvbs::vars.RunOnlyDbPath, v.SysConfig.ProvinceCode,
                readFile(QStringLiteral("djk.ini")), readFile(QStringLiteral("tjk.ini"))};
    }
    // Puts the same folder and file name into the variables and into tjk.ini, since a detaching
    // switch has to clear both. The ini file has two lines, folder and then file name, each ended
    // by CR LF. No tjk.mdb is created, so the tests using this do not depend on its contents.
    void attachStatistics()
    {
        myvbs::vars.TjkConfig = {dir_.path(), QStringLiteral("tjk.mdb")};
        writeFile(QStringLiteral("tjk.ini"), (dir_.path() + QStringLiteral("\r\ntjk.mdb\r\n")).toUtf8());
    }
    // A copy of the template has the table 查明 and a NULL province code, so a code found in it
    // later was written by the switch. The path is the same at each call.
    QString newDb() { return copyTemplate(path(QStringLiteral("other/new.mdb"))); }
};

// ---- Province code

TEST_F(ParametersTest, ProvinceCodeChecksTakeTheLeadingNumberAndAcceptAnyRegion)
{
    // Blanks are dropped first and then the leading number is taken, so "110 000" and "110000
    // 北京市" both give 110000. The number has to match a known region, and a district such as 110101
    // counts as well as a province. The fraction keeps 110000.5 from matching 110000, and text in
    // front of the number leaves nothing to match.
    const struct {
        const char* box;
        bool valid;
    } cases[] = {
        {"110000", true},          {"110000   北京市", true}, {"  120000", true},  {"110101", true},
        {"110101   东城区", true}, {"110000.5", false},       {"0", false},        {"", false},
        {"北京市   110000", false}, {"999999", false},        {"-110000", false},
        {"110 000", true},         {" 11 00 00   北京市", true}, {"1 1 0 1 0 1", true}, // blanks anywhere are skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(parameters::ProvinceCodeValid(conn(), QString::fromUtf8(c.box)), c.valid) << c.box;
}

TEST_F(ParametersTest, ProvinceNameIsEmptyForAnUnknownCode)
{
    // Any region has a name here, the district 110101 included. An unknown code gives an empty
    // text and no error; QString's comparison treats null and empty as equal, so either would
    // pass.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {{110000, "北京市"}, {110101, "东城区"}, {0, ""}, {999999, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(parameters::ProvinceName(conn(), c.code), QString::fromUtf8(c.name)) << c.code;
}

TEST_F(ParametersTest, TheProvinceListHoldsOnlyProvincesByCode)
{
    // The new row is stored last but has the lowest code, so finding it at the front of the list
    // proves sorting by code and not by storage order. 100000 % 10000 is 0, which makes it a
    // province.
    conn().execute(QStringLiteral("INSERT INTO \"cb08\" (\"DM\", \"MC\") VALUES (?, ?)"), {int64_t{100000}, "试验省"});
    const QStringList items = parameters::ProvinceListItems(conn());
    // The expected number comes from the table, the row just inserted included, so it follows the
    // template's contents. 110000 % 10000 is 0 and counts; 110100 % 10000 is 100 and does not.
    const int provinces = static_cast<int>(
        conn().query(QStringLiteral("SELECT count(*) FROM \"cb08\" WHERE \"DM\" % 10000 = 0")).field(0).toInt64());
    EXPECT_EQ(items.size(), provinces);
    // Stops the test here if the list is too short for the three index accesses below.
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0], QStringLiteral("100000   试验省")) << "inserted last, listed by its code";
    EXPECT_EQ(items[1], QStringLiteral("110000   北京市"));
    EXPECT_EQ(items[2], QStringLiteral("120000   天津市"));
    EXPECT_FALSE(items.contains(QStringLiteral("110100   市辖区")));
}

TEST_F(ParametersTest, SavingTheProvinceCodeWritesTheFirstRowOnly)
{
    const QString table = QStringLiteral("参数表");
    conn().execute(QStringLiteral("DELETE FROM \"参数表\""));
    EXPECT_EQ(parameters::SaveProvinceCode(conn(), QStringLiteral("110000   北京市")), 110000);
    EXPECT_EQ(provinceIn(conn().path()), QVariant(110000.0)) << "an empty table gets its row";

    // The second row tells the possible mistakes apart: an update without a row limit would
    // overwrite 450000, and a save that inserted would leave more than two rows. The repeated save
    // with blanks inside also has to find and update the first row.
    conn().execute(QStringLiteral("INSERT INTO \"参数表\" (\"省代码\") VALUES (?)"), {int64_t{450000}});
    EXPECT_EQ(parameters::SaveProvinceCode(conn(), QStringLiteral("120000")), 120000);
    EXPECT_EQ(parameters::SaveProvinceCode(conn(), QStringLiteral("12 00 00")), 120000);
    const db::Recordset rs = conn().query(QStringLiteral("SELECT \"省代码\" FROM \"参数表\" ORDER BY rowid"));
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.row(0)[0].toDouble(), 120000.0);
    EXPECT_EQ(rs.row(1)[0].toDouble(), 450000.0);
}

TEST_F(ParametersTest, TheProvinceOfAnotherDatabaseReadsAsItsLeadingNumber)
{
    // NULL reads as "0", and a fraction is kept as it is stored. That differs from the start-up
    // loading tested in registration_db_test.cpp, where 42.5 becomes 42.
    const struct {
        db::Value stored;
        const char* shown;
    } cases[] = {{int64_t{110000}, "110000"}, {db::Value(), "0"}, {42.5, "42.5"}};
    for (const auto& c : cases) {
        conn().execute(QStringLiteral("UPDATE \"参数表\" SET \"省代码\"=?"), {c.stored});
        EXPECT_EQ(parameters::ReadProvinceText(conn()), std::optional<QString>(QString::fromUtf8(c.shown))) << c.shown;
    }
    conn().execute(QStringLiteral("DELETE FROM \"参数表\""));
    EXPECT_EQ(parameters::ReadProvinceText(conn()), std::nullopt) << "no row leaves the box alone";
    // A missing table is an exception, not std::nullopt, so the caller can tell a failed read from
    // a table that merely has no row.
    conn().execute(QStringLiteral("DROP TABLE \"参数表\""));
    EXPECT_ANY_THROW(parameters::ReadProvinceText(conn()));
}

// ---- Testing chosen files

TEST_F(ParametersTest, ARegistrationDatabaseIsOneWithTheTable查明)
{
    writeFile(QStringLiteral("text.mdb"), "not a database at all, just some text");
    const QString plain = statistics(QStringLiteral("plain.mdb"), QStringLiteral("KCL_KS"), QStringLiteral("2.0"));
    // The answer is 1 when the table 查明 is there, 0 when the file opens as a database without it,
    // and -1 when it cannot be opened, be it plain text or missing.
    const struct {
        QString file;
        int answer;
    } cases[] = {
        {newDb(), 1}, {plain, 0}, {path(QStringLiteral("text.mdb")), -1}, {path(QStringLiteral("missing.mdb")), -1}};
    for (const auto& c : cases) {
        // Declared inside the loop so that a connection from the previous case cannot pass for
        // this one's.
        db::ConnectionPtr test;
        EXPECT_EQ(parameters::IsDjkDb(c.file, test), c.answer) << c.file.toStdString();
        // The connection stays open for reading the file's province code.
        EXPECT_EQ(test != nullptr, c.answer >= 0) << c.file.toStdString();
        // The expectation above does not stop the test when it fails, so the pointer is checked
        // again before it is used.
        if (test) {
            EXPECT_EQ(test->path(), c.file);
        }
    }
}

TEST_F(ParametersTest, StatisticsDatabasesNeedTheirMarkerAndVersionFrom144)
{
    writeFile(QStringLiteral("text.mdb"), "not a database at all, just some text");
    // The expected results fit a comparison as text after trimming, with "1.44" as the lowest
    // version that passes. "1.5" passes because 5 sorts after 4, and "1.4" fails as a shorter
    // prefix of "1.44". "01.5" fails on its first character, although as a number it would pass.
    const struct {
        const char* name;
        QString marker;
        std::optional<QString> version; // no value: the version table has no row
        bool versionTable;
        // Same three answers as IsDjkDb: 1, 0, or -1 for a file that cannot be opened. The two
        // checks are independent: the case without a marker has a good version, and several marked
        // files have a bad one, so a caller needs both.
        int isTjk;
        bool versionOk;
    } cases[] = {
        {"exactly 1.44", QStringLiteral("KCL_KS"), QStringLiteral("1.44"), true, 1, true},
        {"1.5", QStringLiteral("矿山"), QStringLiteral("1.5"), true, 1, true},
        {"2.0", QStringLiteral("KCL_KS"), QStringLiteral("2.0"), true, 1, true},
        {"blanks around", QStringLiteral("KCL_KS"), QStringLiteral(" 1.5 "), true, 1, true},
        {"1.4", QStringLiteral("KCL_KS"), QStringLiteral("1.4"), true, 1, false},
        {"leading zero", QStringLiteral("KCL_KS"), QStringLiteral("01.5"), true, 1, false},
        {"empty", QStringLiteral("KCL_KS"), QStringLiteral(""), true, 1, false},
        {"null", QStringLiteral("KCL_KS"), QString(), true, 1, false},
        {"no row", QStringLiteral("KCL_KS"), std::nullopt, true, 1, false},
        {"no version table", QStringLiteral("KCL_KS"), std::nullopt, false, 1, false},
        {"no marker", QString(), QStringLiteral("2.0"), true, 0, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, tjk0.mdb to tjk10.mdb, so tables made for one case
        // cannot turn up in another.
        const QString file = statistics(QStringLiteral("tjk%1.mdb").arg(n++), c.marker, c.version, c.versionTable);
        EXPECT_EQ(parameters::IsTjkDb(file), c.isTjk) << c.name;
        EXPECT_EQ(parameters::TjkVersionOk(file), c.versionOk) << c.name;
    }
    EXPECT_EQ(parameters::IsTjkDb(path(QStringLiteral("text.mdb"))), -1);
    EXPECT_FALSE(parameters::TjkVersionOk(path(QStringLiteral("text.mdb"))));
    EXPECT_EQ(parameters::IsTjkDb(path(QStringLiteral("missing.mdb"))), -1);
}

TEST_F(ParametersTest, TheStatisticsPathNeedsBothParts)
{
    // A reference to the shared settings, so the assignment in the loop changes what
    // StatisticsDbText reads.
    auto& t = myvbs::vars.TjkConfig;
    // A file name of blanks counts as missing. Nothing here creates /data/tjk.mdb, so the text is
    // expected from the settings alone, whether or not the file exists.
    const struct {
        const char* folder;
        const char* file;
        bool shown;
    } cases[] = {{"/data", "tjk.mdb", true}, {"", "tjk.mdb", false}, {"/data", "  ", false}, {"", "", false}};
    for (const auto& c : cases) {
        t = {QString::fromUtf8(c.folder), QString::fromUtf8(c.file)};
        EXPECT_EQ(parameters::StatisticsDbText(),
                  c.shown ? program::JoinPath(t.TjkFolder, t.TjkFileName) : QString())
            << c.folder << "|" << c.file;
    }
}

TEST_F(ParametersTest, ANewDatabaseIsAWritableCopyOfTheTemplate)
{
    // A plain file copy takes over the permissions of its source, so a read-only template would
    // give a database that no province code could be saved into. The copy has to be made writable
    // explicitly.
    QFile::setPermissions(path(QStringLiteral("djk.sys")), QFileDevice::ReadOwner);
    const QString target = path(QStringLiteral("other/fresh.mdb"));
    ASSERT_TRUE(parameters::CreateFromTemplate(target));
    EXPECT_TRUE(QFileInfo(target).isWritable());
    db::ConnectionPtr test;
    EXPECT_EQ(parameters::IsDjkDb(target, test), 1);
    // The template's own code is NULL, which reads as "0".
    EXPECT_EQ(parameters::ReadProvinceText(*test), std::optional<QString>(QStringLiteral("0")));
    // A missing folder is answered with false; it is neither created nor reported by an exception.
    EXPECT_FALSE(parameters::CreateFromTemplate(path(QStringLiteral("no/such/folder/x.mdb"))));
}

// ---- Switching the registration database

TEST_F(ParametersTest, ARunOnlySwitchKeepsTheDefaultAndDetachesTheStatistics)
{
    ScriptedDialogs dialogs;
    attachStatistics();
    const QByteArray djkIni = (dir_.path() + QStringLiteral("\r\ndjk.mdb\r\n")).toUtf8();
    writeFile(QStringLiteral("djk.ini"), djkIni);
    const QString target = newDb();

    // With false as the third argument the connection, the settings and the target's province code
    // change, while djk.ini has to keep its bytes; the target's path is kept in RunOnlyDbPath
    // instead.
    ASSERT_TRUE(parameters::SwitchRegistrationDb(target, QStringLiteral("120000   天津市"), false, ui::MsgBox).switched);

    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), target);
    EXPECT_EQ(myvbs::vars.SysConfig.DbFolder, path(QStringLiteral("other")));
    EXPECT_EQ(myvbs::vars.SysConfig.DbFileName, QStringLiteral("new.mdb"));
    EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, 120000);
    EXPECT_EQ(provinceIn(target), QVariant(120000.0));
    EXPECT_EQ(provinceIn(path(QStringLiteral("djk.mdb"))), QVariant()) << "the old database keeps its code";
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), djkIni);
    EXPECT_EQ(myvbs::vars.RunOnlyDbPath, target);
    // Detaching leaves tjk.ini in place with two empty lines, keeping the layout of folder and
    // file name.
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), QByteArray("\r\n\r\n"));
    EXPECT_TRUE(myvbs::vars.TjkConfig.TjkFolder.isEmpty() && myvbs::vars.TjkConfig.TjkFileName.isEmpty());
}

TEST_F(ParametersTest, ADefaultSwitchWritesDjkIniAndEndsTheRunOnlyState)
{
    ScriptedDialogs dialogs;
    // Set beforehand so that the empty value expected after the switch proves it was cleared.
    myvbs::vars.RunOnlyDbPath = path(QStringLiteral("djk.mdb"));
    const QString target = newDb();

    ASSERT_TRUE(parameters::SwitchRegistrationDb(target, QStringLiteral("110000"), true, ui::MsgBox).switched);

    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), (path(QStringLiteral("other")) + QStringLiteral("\r\nnew.mdb\r\n")).toUtf8());
    EXPECT_EQ(myvbs::vars.RunOnlyDbPath, QString());
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), target);
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), QByteArray("\r\n\r\n"));
}

TEST_F(ParametersTest, AFailedSwitchLeavesTheProgramOnTheOldDatabase)
{
    attachStatistics();
    writeFile(QStringLiteral("djk.ini"), (dir_.path() + QStringLiteral("\r\ndjk.mdb\r\n")).toUtf8());
    // The settings start with recognisable values, and the province in memory differs from the
    // 120000 asked for below. Anything stored before the file has been accepted would therefore
    // show in the snapshot comparison.
    myvbs::vars.RunOnlyDbPath = QStringLiteral("/earlier/run.mdb");
    myvbs::vars.SysConfig.ProvinceCode = 110000;
    writeFile(QStringLiteral("other/text.mdb"), "not a database at all, just some text");
    const QString plain = statistics(QStringLiteral("other/plain.mdb"), QStringLiteral("KCL_KS"), QStringLiteral("2.0"));

    const struct {
        const char* name;
        QString file;
        int errorBoxes; // the version check's and the opening's, for a file that cannot be opened
    } cases[] = {
        {"no table 查明", plain, 0},
        {"not a database", path(QStringLiteral("other/text.mdb")), 2},
        {"missing", path(QStringLiteral("other/gone.mdb")), 2},
    };
    for (const auto& c : cases) {
        const Snapshot before = snapshot();
        ScriptedDialogs dialogs;
        // The version check shows its own error; the opening's comes back with the refusal.
        if (c.errorBoxes > 0)
            dialogs.expectErrorBox();
        const parameters::SwitchOutcome outcome =
            parameters::SwitchRegistrationDb(c.file, QStringLiteral("120000"), true, ui::MsgBox);
        EXPECT_FALSE(outcome.switched) << c.name;
        // Has to stop the test on a mismatch, because the code below takes the last element, which
        // an empty list does not have.
        ASSERT_EQ(outcome.refusal.size(), c.errorBoxes > 0 ? 2u : 1u) << c.name;
        // Runs over each notice but the last, which is checked separately. With one notice the
        // body is skipped, with two it checks index 0; adding on the left avoids subtracting from
        // an unsigned size.
        for (size_t i = 0; i + 1 < outcome.refusal.size(); ++i) {
            EXPECT_TRUE(outcome.refusal[i].prompt.startsWith(QStringLiteral("Error # "))) << c.name;
            EXPECT_EQ(outcome.refusal[i].title, QStringLiteral("Error")) << c.name;
        }
        EXPECT_EQ(outcome.refusal.back(), (ui::Notice{kOpenFailed, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("提示")}))
            << c.name;
        EXPECT_TRUE(snapshot() == before) << c.name;
        EXPECT_EQ(MAINBAS::vars.AdoConn->path(), path(QStringLiteral("djk.mdb"))) << c.name;
    }
}

TEST_F(ParametersTest, ASwitchToADatabaseOlderThanTheTemplateEndsTheProgram)
{
    ScriptedDialogs dialogs;
    attachStatistics();
    const QString target = newDb();
    // Only the target is made older; djk.sys keeps its version. The temporary connection ends with
    // this statement, before the switch opens the file.
    db::Connection::Open(target)->execute(QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='1.9'"));

    dialogs.expectBox(kTooOld, QStringLiteral("提示"), ui::vbOKOnly);
    // In the tests the end of the program arrives as this exception, so the state left behind can
    // still be examined.
    EXPECT_THROW(parameters::SwitchRegistrationDb(target, QStringLiteral("110000"), true, ui::MsgBox), ProgramEnded);
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), QByteArray("\r\n\r\n"));
    // attachStatistics filled this file, so the empty lines show that the statistics database is
    // detached even though the switch ends the program.
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), QByteArray("\r\n\r\n"));
    // The unwritten code also fixes the order: the version is checked before the province is
    // saved.
    EXPECT_EQ(provinceIn(target), QVariant()) << "nothing is written to the refused file";
}

TEST_F(ParametersTest, TheOpenEditorIsAskedFirstAndListsTheNewDatabase)
{
    ScriptedDialogs dialogs;
    FakeEditor editor;
    shell::SetEditor(&editor);

    ASSERT_TRUE(parameters::SwitchRegistrationDb(newDb(), QStringLiteral("120000"), false, ui::MsgBox).switched);
    // Comparing the whole list also rules out a second question or a second reload.
    EXPECT_EQ(editor.calls, (QStringList{"settle", "forget", "all:new.mdb:120000"}))
        << "the pages forget the old database's registration before the new list is built";
}

TEST_F(ParametersTest, AFailedSaveOfTheEditorsChangesStopsTheSwitch)
{
    ScriptedDialogs dialogs;
    FakeEditor editor;
    // Makes the fake answer that the switch must not go on. The target is an acceptable database,
    // so the refusal below can come only from the editor.
    editor.keepGoing = false;
    shell::SetEditor(&editor);
    attachStatistics();
    const Snapshot before = snapshot();

    EXPECT_FALSE(parameters::SwitchRegistrationDb(newDb(), QStringLiteral("120000"), true, ui::MsgBox).switched);
    EXPECT_EQ(editor.calls, QStringList{"settle"});
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(ParametersTest, AClosedEditorIsNeitherAskedNorRefreshed)
{
    ScriptedDialogs dialogs;
    FakeEditor editor;
    shell::SetEditor(&editor);
    // The test leaves the pointer set above registered and only reports the editor as closed, so
    // that report has to be enough to keep the switch away from it.
    shell::EditorClosed(QString());

    ASSERT_TRUE(parameters::SwitchRegistrationDb(newDb(), QStringLiteral("120000"), false, ui::MsgBox).switched);
    EXPECT_TRUE(editor.calls.isEmpty());
}

} // namespace
