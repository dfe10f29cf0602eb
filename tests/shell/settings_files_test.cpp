/*
 * Checks how three small settings files travel between disk and the shared state in myvbs::vars.
 * The writers put one value on a line with CRLF ends, and the readers fill the same fields again.
 * Every test works in the fixture's program folder and compares either the fields or the raw
 * bytes. Because the state is global, a test sets or clears the fields it looks at before it calls
 * a reader.
 */
#include "program_state.h"
#include "settings_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

class SettingsFilesTest : public testing_support::ProgramFolderTest {};

TEST_F(SettingsFilesTest, EachFileRoundTrips)
{
    auto& v = myvbs::vars;
    v.SysConfig.DbFolder = QStringLiteral("/data/登记");
    v.SysConfig.DbFileName = QStringLiteral("reg 2024.mdb");
    v.TjkConfig.TjkFolder = QStringLiteral("/data/统计");
    v.TjkConfig.TjkFileName = QStringLiteral("tj.mdb");
    v.ViewConfig.NavViewMode = QStringLiteral("0");
    ASSERT_TRUE(MAINBAS::WriteDjkIni(path("djk.ini")));
    ASSERT_TRUE(MAINBAS::WriteTjkIni(path("tjk.ini")));
    ASSERT_TRUE(MAINBAS::WriteViewIni(path("view.ini")));
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), QStringLiteral("/data/登记\r\nreg 2024.mdb\r\n").toUtf8());
    EXPECT_EQ(readFile(QStringLiteral("view.ini")), QByteArray("0\r\n"));

    // Emptied between writing and reading, so the values compared below can only have come from
    // the files.
    v.reset();
    MAINBAS::ReadDjkIni(path("djk.ini"));
    MAINBAS::ReadTjkIni(path("tjk.ini"));
    MAINBAS::ReadViewIni(path("view.ini"));
    EXPECT_EQ(v.SysConfig.DbFolder, QStringLiteral("/data/登记"));
    EXPECT_EQ(v.SysConfig.DbFileName, QStringLiteral("reg 2024.mdb"));
    EXPECT_EQ(v.TjkConfig.TjkFolder, QStringLiteral("/data/统计"));
    EXPECT_EQ(v.TjkConfig.TjkFileName, QStringLiteral("tj.mdb"));
    EXPECT_EQ(v.ViewConfig.NavViewMode, QStringLiteral("0"));
}

TEST_F(SettingsFilesTest, ReadersSkipBlanksAndKeepValuesOfMissingLines)
{
    auto& v = myvbs::vars;
    const struct {
        const char* content;
        const char* folder;
        const char* file;
    } cases[] = {
        {"\r\n  /a/b  \r\n\r\n   x.mdb\r\nmore\r\n", "/a/b", "x.mdb"},
        {"/only/folder\r\n", "/only/folder", "prev.mdb"},
        {"/lone\rcr.mdb\r", "/lone", "cr.mdb"},
        {"", "prev", "prev.mdb"},
    };
    // The fields are seeded again for each case, so a line the file lacks shows up as an unchanged
    // "prev" value. "/only/folder\r\n" replaces the folder and leaves prev.mdb, and a bare \r ends
    // a line just as \r\n does.
    for (const auto& c : cases) {
        writeFile(QStringLiteral("djk.ini"), c.content);
        v.SysConfig.DbFolder = QStringLiteral("prev");
        v.SysConfig.DbFileName = QStringLiteral("prev.mdb");
        MAINBAS::ReadDjkIni(path("djk.ini"));
        EXPECT_EQ(v.SysConfig.DbFolder.toStdString(), c.folder) << c.content;
        EXPECT_EQ(v.SysConfig.DbFileName.toStdString(), c.file) << c.content;
    }
    v.SysConfig.DbFolder = QStringLiteral("kept");
    MAINBAS::ReadDjkIni(path("missing.ini"));
    EXPECT_EQ(v.SysConfig.DbFolder, QStringLiteral("kept"));
}

TEST_F(SettingsFilesTest, ViewModeTakesTheLastOneOrZeroLine)
{
    auto& v = myvbs::vars;
    const struct {
        const char* content;
        const char* mode;
    } cases[] = {{"0\r\nabc\r\n1\r\n", "1"}, {"1\r\n 0 \r\n", "0"}, {"2\r\n10\r\n", ""}, {"", ""}};
    // A line counts only when it is exactly 0 or 1 after trimming: " 0 " is taken, while "10" is
    // passed over and not read as its first digit. With no such line the mode stays as cleared
    // here.
    for (const auto& c : cases) {
        writeFile(QStringLiteral("view.ini"), c.content);
        v.ViewConfig.NavViewMode.clear();
        MAINBAS::ReadViewIni(path("view.ini"));
        EXPECT_EQ(v.ViewConfig.NavViewMode.toStdString(), c.mode) << c.content;
    }
    v.ViewConfig.NavViewMode.clear();
    ASSERT_TRUE(MAINBAS::WriteViewIni(path("view.ini")));
    EXPECT_EQ(readFile(QStringLiteral("view.ini")), QByteArray()) << "an empty mode writes an empty file";
}

TEST_F(SettingsFilesTest, UnwritableFileAnswersFalse)
{
    // The writer makes no missing parent folders; it reports the failure through its return value.
    EXPECT_FALSE(MAINBAS::WriteDjkIni(path("no/such/dir/djk.ini")));
}

} // namespace
