/*
 * Checks helpers that split paths, test files, clean and measure text, validate dates, and pick
 * the combo item or check box that belongs to a stored value. The text helpers run over tables of
 * cases, while the control helpers are also tried on real widgets, to see that a value without a
 * match leaves them unchanged.
 */
#include "control_helpers.h"
#include "file_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PathHelpers, SplitAtTheLastSeparator)
{
    // ParentFolder is the plain text before the last separator, of either kind. FolderOfPath
    // differs where that text is no usable folder: C: becomes C:\, and an empty parent becomes the
    // path's own leading separator, or / when the path has none.
    const struct {
        const char* path;
        const char* file;
        const char* parent;
        const char* folder;
    } cases[] = {
        {"C:\\djk.mdb", "djk.mdb", "C:", "C:\\"},
        {"djk.mdb", "djk.mdb", "", "/"},
        {"\\djk.mdb", "djk.mdb", "", "\\"},
        {"D:\\data\\sub\\", "", "D:\\data\\sub", "D:\\data\\sub"},
        {"/home/clerk/djk.mdb", "djk.mdb", "/home/clerk", "/home/clerk"},
        {"/djk.mdb", "djk.mdb", "", "/"},
        {"/data\\mixed/reg.mdb", "reg.mdb", "/data\\mixed", "/data\\mixed"},
        {"", "", "", "/"},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(KCUTIL::FileNameOfPath(p).toStdString(), c.file) << c.path;
        EXPECT_EQ(KCUTIL::ParentFolder(p).toStdString(), c.parent) << c.path;
        EXPECT_EQ(KCUTIL::FolderOfPath(p).toStdString(), c.folder) << c.path;
    }
}

TEST(FileHelpers, FileExistsOnlyForReadableFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(myvbs::FileExists(file));
    EXPECT_FALSE(myvbs::FileExists(dir.path())) << "a folder";
    EXPECT_FALSE(myvbs::FileExists(QString()));
    EXPECT_FALSE(myvbs::FileExists(dir.filePath(QStringLiteral("missing"))));
}

TEST(TextHelpers, LengthLineBreaksAndDates)
{
    // The two Chinese characters count two bytes each and the digit one, which makes 5; in UTF-8
    // it would be 7.
    EXPECT_EQ(myvbs::AnsiByteLength(QStringLiteral("矿区1")), 5);
    EXPECT_EQ(myvbs::StripLineBreaks(QStringLiteral("a\r\nb\r\nc\n\rd")), QStringLiteral("abcd"));

    const struct {
        const char* text;
        bool valid;
    } dates[] = {
        {"1900/1/1", true},   {"4000/1/1", true},          {"1899/12/31", false}, {"4000/1/1 00:00:01", false},
        {"2023/2/30", false}, {"", false},                 {"2024/2/29", true},   {"2005年3月1日", true},
        {"abc", false},       {"3999/12/31 23:59", true},
    };
    for (const auto& d : dates)
        EXPECT_EQ(myvbs::IsValidDate(QString::fromUtf8(d.text)), d.valid) << d.text;
}

TEST(ControlHelpers, ComboShowsTheStoredCode)
{
    // The code 1 is also contained in "11. 国有", which stands earlier, so index 1 is found and not
    // "1. 集体" at index 2.
    const QStringList items = {QString(), QStringLiteral("11. 国有"), QStringLiteral("1. 集体"), QStringLiteral("2. 私营")};
    const struct {
        const char* tooltip;
        const char* value;
        int index;
    } cases[] = {
        {"经济类型", "1", 1}, // the first item containing the value wins
        {"经济类型", "2", 3},
        {"经济类型", "  ", -1},
        {"经济类型", "9", -1},
        {"含矿层位", "2. 私营", 3},
        {"含矿层位", "私营", -1}, // only a whole item matches on this combo
    };
    for (const auto& c : cases)
        EXPECT_EQ(myvbs::FindComboItemByCode(items, QString::fromUtf8(c.tooltip), QString::fromUtf8(c.value)), c.index)
            << c.tooltip << " " << c.value;

    QComboBox combo;
    combo.addItems(items);
    combo.setToolTip(QStringLiteral("经济类型"));
    combo.setCurrentIndex(2);
    // The spy is attached after the starting index is set, so it counts only what
    // SelectComboByCode causes: nothing for the blank value, one change from 2 to 3 for the code.
    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    myvbs::SelectComboByCode(&combo, QStringLiteral(" "));
    EXPECT_EQ(combo.currentIndex(), 2) << "a blank value leaves the combo untouched";
    myvbs::SelectComboByCode(&combo, QStringLiteral("2"));
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(spy.count(), 1) << "the combo's own selection handling runs";
}

TEST(ControlHelpers, OnlyTheFirstMatchingBoxIsTicked)
{
    QCheckBox a(QStringLiteral("大型")), b(QStringLiteral("大型")), c(QStringLiteral("小型"));
    c.setProperty("tag", QStringLiteral("3"));
    const std::vector<QCheckBox*> boxes = {&a, &b, &c};
    myvbs::TickCheckBoxByCaptionOrTag(boxes, QStringLiteral("大型"));
    EXPECT_TRUE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
    myvbs::TickCheckBoxByCaptionOrTag(boxes, QStringLiteral("3"));
    EXPECT_TRUE(c.isChecked()) << "found by its tag";
    EXPECT_TRUE(a.isChecked()) << "boxes that do not match are not touched";
    // There may be fewer tags than captions; a box without a tag is then compared by its caption
    // alone.
    EXPECT_EQ(myvbs::FindCheckBoxByCaptionOrTag({QStringLiteral("x")}, {}, QStringLiteral("y")), -1);
}

} // namespace
