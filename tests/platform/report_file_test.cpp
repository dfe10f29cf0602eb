/*
 * Checks how report files are written: which code page a locale selects, the bytes of each line,
 * and what is left on disk when a report is not finished or cannot be opened. A ReportWriter takes
 * lines one by one, and only commit() puts the result at the path. The code page override is
 * shared by the whole process, so the test that sets it also clears it.
 */
#include "report_file.h"

#include "errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST(ReportFile, CodePageFollowsTheLocaleCodeset)
{
    // The codeset after the dot decides, whatever its case and with any @ modifier ignored:
    // gb18030@pinyin still gives Gbk. A locale without a codeset, or with another one, gives Utf8.
    const struct {
        const char* locale;
        textfiles::CodePage page;
    } cases[] = {{"zh_CN.GBK", textfiles::CodePage::Gbk},       {"zh_CN.gb2312", textfiles::CodePage::Gbk},
                 {"zh_CN.GB18030", textfiles::CodePage::Gbk},   {"zh_CN.gb18030@pinyin", textfiles::CodePage::Gbk},
                 {"zh_CN.UTF-8", textfiles::CodePage::Utf8},    {"C", textfiles::CodePage::Utf8},
                 {"", textfiles::CodePage::Utf8},               {"en_US.ISO-8859-1", textfiles::CodePage::Utf8}};
    for (const auto& c : cases)
        EXPECT_EQ(textfiles::CodePageOfLocale(QString::fromUtf8(c.locale)), c.page) << c.locale;
}

TEST(ReportFile, LinesInTheChosenCodePageWithTheirOwnEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    for (const auto page : {textfiles::CodePage::Utf8, textfiles::CodePage::Gbk}) {
        textfiles::SetCodePageOverride(page);
        textfiles::ReportWriter w(path);
        // The line's own carriage return is kept and the writer's CR LF follows it, hence \r\r\n
        // in the expected bytes.
        w.writeLine(QStringLiteral("a：\r"));
        w.writeLine(QStringLiteral("b"));
        w.commit();
        // The full-width colon is two bytes in GBK and three in UTF-8, so the bytes show which
        // code page was used.
        const QByteArray colon = page == textfiles::CodePage::Gbk ? QByteArray("\xA3\xBA") : QByteArray("\xEF\xBC\x9A");
        EXPECT_EQ(ReadAll(path), "a" + colon + "\r\r\nb\r\n");
    }
    textfiles::SetCodePageOverride(std::nullopt);
}

TEST(ReportFile, UnfinishedReportKeepsThePreviousOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        // The writer goes out of scope without commit(), so the new line must not reach the old
        // file and no second file may remain.
        textfiles::ReportWriter w(path);
        w.writeLine(QStringLiteral("new"));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.txt")});
}

TEST(ReportFile, FolderThatCannotTakeTheReportIsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    try {
        textfiles::ReportWriter w(dir.filePath(QStringLiteral("missing/r.txt")));
        FAIL() << "opened";
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(e.description().contains(QStringLiteral("r.txt")));
    }
}

} // namespace
