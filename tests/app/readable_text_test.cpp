// The form's texts in the fonts the program draws them with: each widest value fits its cell or box
// whole, and no grid or tree shortens a text with "…".
#include "cell_delegate.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "qt_dialogs.h"
#include "twips.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

QFont formFont()
{
    ui::InstallFontSubstitutes();
    return QFont(QStringLiteral("宋体"), 9);
}

TEST(ReadableText, TheFormFontsAreMingAndKaiFacesWithHalfWidthLatin)
{
    if (!QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")))
        GTEST_SKIP() << "fonts-arphic-uming is not installed";
    EXPECT_EQ(QFontInfo(formFont()).family(), QStringLiteral("AR PL UMing CN"));
    if (QFontDatabase::families().contains(QStringLiteral("AR PL UKai CN")))
        EXPECT_EQ(QFontInfo(QFont(QStringLiteral("楷体_GB2312"), 9)).family(), QStringLiteral("AR PL UKai CN"));
}

TEST(ReadableText, TheWidestValueOfEachCellFitsItsWidth)
{
    if (!QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")))
        GTEST_SKIP() << "fonts-arphic-uming is not installed";
    const struct {
        const char* where;
        int widthTwips;
        const char* widest;
    } cases[] = {
        {"coordinate grid X", 1100, "38567890.12"},
        {"coordinate grid Y", 1100, "38567890.12"},
        {"coordinate grid elevation", 1100, "380.8"},
        {"reserves table class code", 454, "111b"},
        {"reserves table class code", 454, "122b"},
        {"reserves table class code", 454, "2M11"},
        {"reserves table code", 567, "编码"},
        {"reserves table object and unit", 1417, "统计对象及单位"},
        {"reserves table year", 567, "2012"},
        {"reserves table amount", 1077, "380.8"},
        {"code browser code", 1050, "2012"},
    };
    const QFont font = formFont();
    for (const auto& c : cases)
        EXPECT_LE(ui::CellWidthFor(font, QString::fromUtf8(c.widest)), ui::TwipsToPixelsX(c.widthTwips))
            << c.where << ": " << c.widest;
}

TEST(ReadableText, GridsAndTreesNeverShortenATextWithAnEllipsis)
{
    editor::NavTreeModel model;
    const QString number = QStringLiteral("1530423092001");
    model.add(0, number, number, number);
    editor::NavTreeView tree;
    tree.setNavModel(&model);
    tree.resize(40, 100);
    tree.show();
    EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
    EXPECT_GE(tree.columnWidth(0), QFontMetrics(tree.font()).horizontalAdvance(QStringLiteral("1530423092001")));
    EXPECT_EQ(ui::CellDisplayText(QStringLiteral("储量\r单位")), QStringLiteral("储量\n单位"));
}

} // namespace
