/*
 * Runs myvbs::Main against prepared program folders and checks which database ends up open, what
 * happens to the settings and which boxes appear. A test lays out its files, queues the expected
 * boxes in a ScriptedDialogs, then calls start(). A start ends in one of three ways: true with the
 * window shown, false after a failed open or a missing template, or ProgramEnded when the database
 * is too old. State lives in globals that outlast a start, so tests that start twice clear some of
 * it in between.
 */
#include "db.h"
#include "program_state.h"
#include "startup.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testing_support::ProgramEnded;
using testing_support::ScriptedDialogs;

const QString kOpenFailed = QStringLiteral("数据库打开错误！请确认连接的数据库是否为登记库或是否已打开！");
const QString kTooOld = QStringLiteral("当前连接的数据库词表比最新发布的旧！请先使用数据库升级转换模块来升级数据库！再启动此系统");

class StartupTest : public testing_support::ProgramFolderTest {
protected:
    // Runs the start-up; answers whether the main window was shown.
    bool start()
    {
        // Zeroed on each run, so a second start in the same test is counted alone. The callback
        // must run exactly once when Main answers true and not at all when it answers false. If
        // Main throws, the check below is skipped, which is why the too-old test looks at shown_
        // itself.
        shown_ = 0;
        const bool running = myvbs::Main([this] { ++shown_; });
        EXPECT_EQ(shown_, running ? 1 : 0);
        return running;
    }
    // Without a connection this gives an empty string, so a comparison fails normally instead of
    // dereferencing null.
    QString openedPath() const { return MAINBAS::vars.AdoConn ? MAINBAS::vars.AdoConn->path() : QString(); }
    // A registration database in a subfolder, optionally made older than the template.
    QString otherDb(const QString& sub, bool old)
    {
        // The subfolder has to exist before the template is copied into it.
        QDir(dir_.path()).mkpath(sub);
        const QString p = copyTemplate(path(sub + QStringLiteral("/reg.mdb")));
        // The template carries version 2.0, so 1.5 is enough to count as older.
        if (old)
            db::Connection::Open(p)->execute(QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='1.5'"));
        return p;
    }
    int shown_ = 0;
};

TEST_F(StartupTest, FirstStartCopiesTheTemplateAndOpensItUnchecked)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_TRUE(QFileInfo(path("djk.mdb")).isFile());
    EXPECT_EQ(openedPath(), path("djk.mdb"));
    const auto& v = myvbs::vars;
    EXPECT_EQ(v.SysConfig.DbFolder, dir_.path());
    EXPECT_EQ(v.SysConfig.DbFileName, QStringLiteral("djk.mdb"));
    // No view.ini exists in this folder, so the mode keeps its empty default.
    EXPECT_EQ(v.ViewConfig.NavViewMode, QString());
    EXPECT_EQ(v.HelpFilePath, path("help/index.html"));
    EXPECT_TRUE(v.MapOptions.Fill && v.MapOptions.ShowAll);
    EXPECT_FALSE(v.MapOptions.ShowCorners || v.MapOptions.ShowLabels || v.MapOptions.OnlyMineralRight || v.MapOptions.OnlyReserves);
    EXPECT_EQ(v.SysConfig.ProvinceCode, 0);
    EXPECT_FALSE(QFileInfo::exists(path("djk.ini"))) << "settings are not rewritten";
}

// A backup that was killed midway left its part file and journal in the program folder: the start
// removes them, and leaves the backup itself.
TEST_F(StartupTest, TheStartRemovesThePartFileOfAKilledBackup)
{
    for (const char* name : {"DATABASE_BAKUP.MDB", ".DATABASE_BAKUP.MDB.part", ".DATABASE_BAKUP.MDB.part-journal"})
        writeFile(QString::fromUtf8(name), "x");
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_TRUE(QFileInfo::exists(path("DATABASE_BAKUP.MDB")));
    EXPECT_FALSE(QFileInfo::exists(path(".DATABASE_BAKUP.MDB.part")));
    EXPECT_FALSE(QFileInfo::exists(path(".DATABASE_BAKUP.MDB.part-journal")));
}

// The exports propose "导出数据" in the program folder: the build puts it there, and a start in a
// program folder without it (a fresh copy, a folder emptied by hand) makes it.
TEST_F(StartupTest, TheExportFolderIsPartOfTheProgramFolder)
{
    EXPECT_TRUE(QFileInfo(QFileInfo(QStringLiteral(QL_TEMPLATE_PATH)).dir().filePath(QStringLiteral("导出数据"))).isDir())
        << "the build's program folder has no 导出数据";
    // The fixture's folder must begin without the export folder, or the check after the start
    // would not show that the start made it.
    ASSERT_FALSE(QFileInfo::exists(path("导出数据")));
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_TRUE(QFileInfo(path("导出数据")).isDir());
    EXPECT_EQ(myvbs::ExportFolder(), path("导出数据"));
    // A second start finds it and keeps what it holds.
    QFile kept(path("导出数据/2024年3月5日.mdb"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    // Only the connection is dropped here; the settings in myvbs::vars carry over into the second
    // start.
    MAINBAS::vars.AdoConn.reset();
    ASSERT_TRUE(start());
    EXPECT_TRUE(QFileInfo::exists(path("导出数据/2024年3月5日.mdb")));
}

TEST_F(StartupTest, ConfiguredDatabaseIsCheckedAndOpened)
{
    const QString reg = otherDb(QStringLiteral("data"), false);
    // Blank lines, padding and a surplus line are mixed in on purpose: the first two lines with
    // text, once trimmed, give the folder "data" and the file reg.mdb.
    writeFile(QStringLiteral("djk.ini"), ("\r\n   " + path("data") + "  \r\n\r\n  reg.mdb \r\nignored\r\n").toUtf8());
    writeFile(QStringLiteral("view.ini"), "0\r\nsomething\r\n1\r\n");
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_EQ(openedPath(), reg);
    EXPECT_EQ(myvbs::vars.ViewConfig.NavViewMode, QStringLiteral("1"));
    // A configured database that opens leaves no reason to create the default one.
    EXPECT_FALSE(QFileInfo::exists(path("djk.mdb")));
}

// The configured file is gone: the program falls back on the default djk.mdb, which is never
// version-checked, even when it is older than the template.
TEST_F(StartupTest, AMissingConfiguredFileFallsBackOnTheDefaultUnchecked)
{
    copyTemplate(path("djk.mdb"));
    db::Connection::Open(path("djk.mdb"))->execute(QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"='1.5'"));
    writeFile(QStringLiteral("djk.ini"), (path("gone") + "\r\nreg.mdb\r\n").toUtf8());
    ScriptedDialogs dialogs; // the too-old message would be an unexpected box
    ASSERT_TRUE(start());
    EXPECT_EQ(openedPath(), path("djk.mdb"));
}

TEST_F(StartupTest, SingleLineDjkIniKeepsTheDefaultFileName)
{
    QDir(dir_.path()).mkpath(QStringLiteral("sub"));
    // The single line sets the folder only, so the file name stays djk.mdb and the start looks for
    // sub/djk.mdb.
    writeFile(QStringLiteral("djk.ini"), (path("sub") + "\r\n").toUtf8());
    {
        ScriptedDialogs dialogs;
        ASSERT_TRUE(start());
        EXPECT_EQ(openedPath(), path("djk.mdb")) << "no djk.mdb in that folder: the default";
    }
    copyTemplate(path("sub/djk.mdb"));
    // Clears what the first start left in the settings, so the folder is taken from djk.ini again.
    // This time the file is there and is used.
    myvbs::vars.reset();
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_EQ(openedPath(), path("sub/djk.mdb"));
}

TEST_F(StartupTest, DefaultDatabaseNamedExactlySkipsTheVersionCheck)
{
    copyTemplate(path("djk.mdb"));
    // Without its version row the database cannot pass the check, so the first start below
    // succeeds only because the check is skipped.
    db::Connection::Open(path("djk.mdb"))->execute(QStringLiteral("DELETE FROM \"数据库参数\""));
    writeFile(QStringLiteral("djk.ini"), (dir_.path() + "\r\ndjk.mdb\r\n").toUtf8());
    {
        ScriptedDialogs dialogs;
        ASSERT_TRUE(start()) << "exact folder and name: no check";
    }
    // The same file under another spelling of its folder is checked, found too old, and refused.
    myvbs::vars.reset();
    // The added "/." names the same directory but is a different string. The exemption goes by the
    // text of the path, not by the file it leads to.
    writeFile(QStringLiteral("djk.ini"), (dir_.path() + "/.\r\ndjk.mdb\r\n").toUtf8());
    ScriptedDialogs dialogs;
    dialogs.expectBox(kTooOld, QStringLiteral("提示"), ui::vbOKOnly);
    EXPECT_THROW(start(), ProgramEnded);
}

TEST_F(StartupTest, TooOldDatabaseEmptiesTheSettingsAndTheNextStartUsesTheDefault)
{
    otherDb(QStringLiteral("old"), true);
    // Both settings files are filled, because a refusal empties both, although only the
    // registration database was too old.
    writeFile(QStringLiteral("djk.ini"), (path("old") + "\r\nreg.mdb\r\n").toUtf8());
    writeFile(QStringLiteral("tjk.ini"), "/stats\r\ntj.mdb\r\n");
    {
        ScriptedDialogs dialogs;
        dialogs.expectBox(kTooOld, QStringLiteral("提示"), ui::vbOKOnly);
        EXPECT_THROW(start(), ProgramEnded);
        EXPECT_EQ(shown_, 0);
    }
    // Each file keeps its two lines, now empty. Readers skip blank lines, so the next start finds
    // nothing configured and falls back on djk.mdb.
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), QByteArray("\r\n\r\n"));
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), QByteArray("\r\n\r\n"));

    myvbs::vars.reset();
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_EQ(openedPath(), path("djk.mdb"));
    EXPECT_TRUE(myvbs::vars.TjkConfig.TjkFolder.isEmpty() && myvbs::vars.TjkConfig.TjkFileName.isEmpty());
}

TEST_F(StartupTest, DefaultFileThatIsNoDatabaseEndsAfterTheErrorBox)
{
    writeFile(QStringLiteral("djk.mdb"), "not a database");
    ScriptedDialogs dialogs;
    // The default file is not version-checked, so there is a single error box, from the failed
    // open, followed by the general message.
    dialogs.expectErrorBox().expectBox(kOpenFailed, QStringLiteral("提示"), ui::vbOKOnly | ui::vbExclamation);
    EXPECT_FALSE(start());
    EXPECT_EQ(readFile(QStringLiteral("djk.mdb")), QByteArray("not a database")) << "left as it was";
}

TEST_F(StartupTest, ConfiguredFileThatIsNoDatabaseShowsTheCheckErrorFirst)
{
    writeFile(QStringLiteral("bad.mdb"), "not a database");
    writeFile(QStringLiteral("djk.ini"), (dir_.path() + "\r\nbad.mdb\r\n").toUtf8());
    ScriptedDialogs dialogs;
    // One error box more than for a broken default file: the version check fails first, the start
    // still goes on to open the file, and that fails too.
    dialogs.expectErrorBox().expectErrorBox().expectBox(kOpenFailed, QStringLiteral("提示"), ui::vbOKOnly | ui::vbExclamation);
    EXPECT_FALSE(start());
}

TEST_F(StartupTest, DatabaseWithoutTheKindTablePassesTheCheckAndFailsToOpen)
{
    const QString p = otherDb(QStringLiteral("x"), false);
    // The version table stays intact, so the check passes. The missing table is noticed only on
    // opening, which brings the general message without an error box before it.
    db::Connection::Open(p)->execute(QStringLiteral("DROP TABLE \"查明\""));
    writeFile(QStringLiteral("djk.ini"), (path("x") + "\r\nreg.mdb\r\n").toUtf8());
    ScriptedDialogs dialogs;
    dialogs.expectBox(kOpenFailed, QStringLiteral("提示"), ui::vbOKOnly | ui::vbExclamation);
    EXPECT_FALSE(start());
}

TEST_F(StartupTest, MissingTemplateWhenTheDefaultMustBeCreatedSaysWhichFile)
{
    // With no djk.ini and no djk.mdb the start has to copy the template, so its absence matters
    // here.
    QFile::remove(path("djk.sys"));
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("找不到或无法读取模板数据库文件：") + path("djk.sys"), QStringLiteral("错误"),
                      ui::vbOKOnly | ui::vbCritical);
    EXPECT_FALSE(start());
    // The failed copy must not leave a djk.mdb behind, which a later start would take for the
    // default database.
    EXPECT_FALSE(QFileInfo::exists(path("djk.mdb")));
}

TEST_F(StartupTest, ProvinceCodeIsReadAtStart)
{
    copyTemplate(path("djk.mdb"));
    // An untouched template gives province code 0, so 410000 can only have come from this row.
    db::Connection::Open(path("djk.mdb"))->execute(QStringLiteral("UPDATE \"参数表\" SET \"省代码\"=410000"));
    ScriptedDialogs dialogs;
    ASSERT_TRUE(start());
    EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, 410000);
}

} // namespace
