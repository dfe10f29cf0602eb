/*
 * Checks reading and writing whole text files as lists of lines, down to the bytes on disk.
 * WriteLines ends each line with CR LF and returns false when it fails, while ReadLines splits at
 * several kinds of line end and gives an empty optional for a missing file. The last test makes a
 * write fail halfway to show that the earlier file survives.
 */
#include "file_size_limit.h"
#include "report_file.h"
#include "text_files.h"
#include "text_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TextFiles, LinesEndAtCrLfLoneCrOrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // CR LF counts as one end, so no empty line appears between one and two, and the last line
    // needs no end.
    f.write("one\r\ntwo\rthree\nfour");
    f.close();
    EXPECT_EQ(*textfiles::ReadLines(path), (QStringList{"one", "two", "three", "four"}));
    EXPECT_FALSE(textfiles::ReadLines(dir.filePath(QStringLiteral("missing.txt"))).has_value());
}

TEST(TextFiles, WrittenWithCrLfAndReadBackInEitherCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.ini"));
    textfiles::SetCodePageOverride(textfiles::CodePage::Utf8);
    ASSERT_TRUE(textfiles::WriteLines(path, {QStringLiteral("D:\\登记库"), QString(), QStringLiteral("djk.mdb")}));
    EXPECT_EQ(readAll(path), QStringLiteral("D:\\登记库\r\n\r\ndjk.mdb\r\n").toUtf8());

    // The override is still UTF-8 while this GBK file is read, so reading does not depend on the
    // override alone.
    QFile g(dir.filePath(QStringLiteral("g.ini")));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(textrules::ToGbk(QStringLiteral("统计库\r\n")));
    g.close();
    EXPECT_EQ(*textfiles::ReadLines(g.fileName()), QStringList{QStringLiteral("统计库")});

    EXPECT_FALSE(textfiles::WriteLines(dir.filePath(QStringLiteral("no/such/folder/x.ini")), {QStringLiteral("x")}));
}

TEST(TextFiles, AFileCutShortByAFullDiskIsNotPutInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
    old.close();
    const QStringList lines(20, QStringLiteral("1110000002001 扣矿区编号"));
    {
        // The first line alone is longer than 16 bytes in either code page. The inner block lifts
        // the limit before the folder is checked.
        testing_support::FileSizeLimit limit(16);
        EXPECT_FALSE(textfiles::WriteLines(path, lines));
    }
    EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.txt")});
}

} // namespace
