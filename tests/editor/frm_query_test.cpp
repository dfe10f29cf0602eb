/*
 * Drives the query dialog FrmQuery, first on its own and then behind the query button of an open
 * editor. The dialogs of a test share one QueryState that outlives them: an accepted OK leaves the
 * typed texts in QueryInputs and the filter in QueryCondition, from which the next dialog and the
 * navigation's lists work. For the editor tests a callback takes the place of the modal loop and
 * plays the clerk while the button's click is still running. Expected message boxes and callbacks
 * therefore have to be set before the press that needs them.
 */
#include "frm_query.h"
#include "new_tab_test_access.h"

#include "editor_fixture.h"
#include "main_window_port.h"
#include "qt_dialogs.h"
#include "query_conditions.h"
#include "twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

const QString kHint = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;

// The index is the box's own number, which also indexes QueryInputs; it does not follow the order
// of the boxes on the screen.
QLineEdit* Box(const FrmQuery& d, int index)
{
    return d.findChild<QLineEdit*>(QStringLiteral("Text1_") + QString::number(index));
}
QPushButton* Button(const FrmQuery& d, const char* name) { return d.findChild<QPushButton*>(QString::fromUtf8(name)); }
QTreeWidget* Tree(const FrmQuery& d, const char* name) { return d.findChild<QTreeWidget*>(QString::fromUtf8(name)); }
QGroupBox* Frame(const FrmQuery& d) { return d.findChild<QGroupBox*>(QStringLiteral("Frame1")); }

// A null item gives an empty list, so a node that was not found shows up as a failed comparison of
// texts.
QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// A click of the clerk on a node of a drop-down.
void ClickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // An ASSERT in a helper returns from the helper only. The test goes on without the click, and
    // its own expectations then fail as well.
    ASSERT_NE(item, nullptr);
    // The row has to be in view before its rectangle is taken, or the click would miss it. That
    // rectangle is in viewport coordinates, hence the click on the viewport and not on the tree.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

class FrmQueryTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
    }
    void TearDown() override
    {
        // The opener and the window registry outlive a test. Left in place, their callbacks would
        // run in the next one with references to locals that are gone.
        ui::SetModalOpener({});
        shell::Windows().clear();
        EditorTest::TearDown();
    }
    // A point of the dialog itself, with no control under it: left of the frame, above the lines.
    editor::QueryState query; // what the dialogs opened here write
    // The query of the open editor's navigation, which its query button hands to the dialog.
    editor::QueryState& navigationQuery() const { return tab->navigation().query(); }
    // The point is fixed in twips and converted to pixels. The check that no child lies there
    // keeps the simulated click one that a real mouse could give to the dialog itself.
    static QPoint bareSpot(const FrmQuery& d)
    {
        const QPoint p(ui::TwipsToPixelsX(100), ui::TwipsToPixelsY(3750));
        EXPECT_EQ(d.childAt(p), nullptr);
        return p;
    }
    // Measured from the frame's bottom, 60 twips up, and in the frame's own coordinates, as the
    // click on the frame expects.
    static QPoint bareFrameSpot(const FrmQuery& d)
    {
        const QPoint p(ui::TwipsToPixelsX(100), Frame(d)->height() - ui::TwipsToPixelsY(60));
        EXPECT_EQ(Frame(d)->childAt(p), nullptr);
        return p;
    }
};

TEST_F(FrmQueryTest, TheDialogShowsTheInputsOfTheLastAcceptedOk)
{
    {
        FrmQuery dlg(query);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("查询条件设置"));
        // Equal minimum and maximum sizes mean that the dialog cannot be resized.
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        // The dialog is 7500 by 4770 twips; its centre is compared with the screen's, with 2
        // pixels of tolerance for the rounding to whole pixels.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_NEAR(dlg.x() + ui::TwipsToPixelsX(7500) / 2.0, screen.center().x(), 2);
        EXPECT_NEAR(dlg.y() + ui::TwipsToPixelsY(4770) / 2.0, screen.center().y(), 2);
        EXPECT_EQ(Button(dlg, "Command2_0")->text(), QStringLiteral("确 定"));
        EXPECT_EQ(Button(dlg, "Command2_1")->text(), QStringLiteral("取 消"));
        const struct {
            int box;
            const char* label;
            int maxLength;
        } boxes[] = {
            {6, "登 记 号：", 13}, {0, "登记年度：", 4}, {5, "矿种：", 5},         {1, "探矿权人：", 50},
            {2, "矿区名称：", 50}, {4, "矿区编号：", 9}, {3, "所在政区代码：", 6}, // as the form's boxes
        };
        for (const auto& b : boxes) {
            EXPECT_EQ(Box(dlg, b.box)->maxLength(), b.maxLength) << b.box;
            EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("Label3_") + QString::number(b.box))->text(),
                      QString::fromUtf8(b.label));
            EXPECT_TRUE(Box(dlg, b.box)->text().isEmpty()) << "the first opening is empty";
        }
        // Three of the seven boxes are filled, one with a trailing blank, to show that the texts
        // are taken over without trimming.
        Box(dlg, 0)->setText(QStringLiteral("2008"));
        Box(dlg, 1)->setText(QStringLiteral("河北 "));
        Box(dlg, 3)->setText(QStringLiteral("13"));
        Button(dlg, "Command2_0")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        // The first dialog is already destroyed here, so what this one shows can only have come
        // through query.
        FrmQuery dlg(query);
        EXPECT_EQ(Box(dlg, 0)->text(), QStringLiteral("2008"));
        EXPECT_EQ(Box(dlg, 1)->text(), QStringLiteral("河北 ")) << "kept as typed";
        EXPECT_EQ(Box(dlg, 3)->text(), QStringLiteral("13"));
        // Typed but never accepted: the third dialog has to show 2008 again.
        Box(dlg, 0)->setText(QStringLiteral("2024"));
        Button(dlg, "Command2_1")->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    FrmQuery dlg(query);
    EXPECT_EQ(Box(dlg, 0)->text(), QStringLiteral("2008")) << "cancel changes nothing";
    // No box of the dialog has the numbers 7 or 8, so an accepted OK leaves these two entries
    // empty.
    EXPECT_EQ(query.QueryInputs[7], QString());
    EXPECT_EQ(query.QueryInputs[8], QString());
}

TEST_F(FrmQueryTest, AFailedCheckKeepsTheDialogOpenOnItsBox)
{
    // One case for each kind of check: a year that is not four digits long, and a letter in the
    // registration number or in the region code.
    const struct {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {0, "08", "请填写4位数值！"},
        {6, "1130a", "请填写数字！"},
        {3, "13a", "请填写数值型代码！"},
    };
    for (const auto& c : cases) {
        FrmQuery dlg(query);
        dlg.show();
        Box(dlg, c.box)->setText(QString::fromUtf8(c.text));
        // Has to come before the click, because the message box is raised and answered inside
        // click().
        dialogs->expectBox(QString::fromUtf8(c.message), kHint, kInfo);
        Button(dlg, "Command2_0")->click();
        EXPECT_TRUE(dlg.isVisible()) << c.box;
        EXPECT_EQ(dlg.focusWidget(), Box(dlg, c.box)) << c.box;
        // A failed check must not store the texts, or the next dialog would open with the refused
        // one.
        EXPECT_EQ(query.QueryInputs[static_cast<size_t>(c.box)], QString()) << "inputs unchanged";
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

TEST_F(FrmQueryTest, CancelEmptiesTheFilter)
{
    // Filled in before the dialog is built, so that it opens with the year 2008 and only the
    // region has to be typed.
    query.QueryInputs[editor::kYearBox] = QStringLiteral("2008");
    FrmQuery dlg(query);
    dlg.show();
    Box(dlg, 3)->setText(QStringLiteral("13a"));
    dialogs->expectBox(QStringLiteral("请填写数值型代码！"), kHint, kInfo);
    Button(dlg, "Command2_0")->click();
    // The filter is built box by box while the checks run. A failure at the region therefore
    // leaves the part for the year behind, and this is what the cancel has to clear.
    EXPECT_FALSE(query.QueryCondition.chamingSql.isEmpty()) << "the year was built before the region failed";
    Button(dlg, "Command2_1")->click();
    EXPECT_TRUE(query.QueryCondition.chamingSql.isEmpty());
    EXPECT_TRUE(query.QueryCondition.chamingParams.empty());
    EXPECT_FALSE(dlg.isVisible());
    // Cancel empties the condition but not the inputs, so the next opening still offers the year.
    EXPECT_EQ(query.QueryInputs[editor::kYearBox], QStringLiteral("2008"));
}

TEST_F(FrmQueryTest, TheMineralDropDownWritesTheCodeOfAMineral)
{
    FrmQuery dlg(query);
    dlg.show();
    QTreeWidget* tree = Tree(dlg, "TreeView1");
    QLineEdit* box = Box(dlg, 5);
    EXPECT_TRUE(tree->isHidden());
    Button(dlg, "Command1")->click();
    ASSERT_TRUE(tree->isVisible());
    EXPECT_FALSE(tree->hasFocus());
    // The box is a child of the frame and the tree a child of the dialog, so the frame's position
    // is added before the two can be compared.
    EXPECT_EQ(tree->pos(), Frame(dlg)->pos() + box->pos() + QPoint(0, box->height())) << "right below the box";
    EXPECT_EQ(tree->size(), QSize(ui::TwipsToPixelsX(2500), ui::TwipsToPixelsY(2000)));
    // Nodes are found by keys made of a letter for the level and a code: A for the root, B for a
    // category, C for a mineral and D for a statistic object. D110032 holds the mineral 11003
    // followed by the object's own digit.
    QTreeWidgetItem* root = dlg.node(tree, QStringLiteral("A"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("矿产类别"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(ChildTexts(root).mid(0, 3), (QStringList{"能源矿产", "黑色金属矿产", "有色金属矿产"}));

    // Opening a category lists its minerals; a mineral with several statistic objects lists those.
    QTreeWidgetItem* energy = dlg.node(tree, QStringLiteral("B10001"));
    // A node that has not been opened holds one placeholder child named NULL, which makes it
    // expandable. Opening the node replaces the placeholder with the real children.
    EXPECT_EQ(ChildTexts(energy), QStringList{"NULL"});
    energy->setExpanded(true);
    EXPECT_EQ(ChildTexts(energy), (QStringList{"煤", "石煤", "油页岩", "铀矿"}));
    QTreeWidgetItem* shale = dlg.node(tree, QStringLiteral("C11003"));
    shale->setExpanded(true);
    EXPECT_EQ(ChildTexts(shale), (QStringList{"矿石  万吨", "页岩油  万吨"}));
    // Closing and opening again must not read the minerals a second time, which would give 8
    // children in place of 4.
    energy->setExpanded(false);
    energy->setExpanded(true);
    EXPECT_EQ(ChildTexts(energy).size(), 4) << "read once";

    // A mineral with objects below it is not a choice; an object writes its mineral.
    ClickNode(tree, shale);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(tree->isVisible());
    ClickNode(tree, dlg.node(tree, QStringLiteral("D110032")));
    EXPECT_EQ(box->text(), QStringLiteral("11003"));
    EXPECT_TRUE(tree->isHidden());

    // The tree is built once for the opening: shown again, it is as it was left.
    Button(dlg, "Command1")->click();
    // This object exists only because its mineral was opened earlier, so finding it proves that
    // the button showed the old tree and did not build a new one.
    EXPECT_NE(dlg.node(tree, QStringLiteral("D110031")), nullptr);
    // A mineral without objects below it is a choice itself; the code written is the key without
    // its letter.
    ClickNode(tree, dlg.node(tree, QStringLiteral("C11001")));
    EXPECT_EQ(box->text(), QStringLiteral("11001"));

    // Hidden by a double-click anywhere in it, by a click on the frame or on the dialog.
    Button(dlg, "Command1")->click();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(root).center());
    EXPECT_TRUE(tree->isHidden());
    Button(dlg, "Command1")->click();
    QTest::mouseClick(Frame(dlg), Qt::LeftButton, Qt::NoModifier, bareFrameSpot(dlg));
    EXPECT_TRUE(tree->isHidden());
    Button(dlg, "Command1")->click();
    QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, bareSpot(dlg));
    EXPECT_TRUE(tree->isHidden());
}

TEST_F(FrmQueryTest, TheRegionDropDownWritesTheDigitsOfEveryLevel)
{
    // With a province set the button opens the tree at once and does not ask for the parameters
    // first.
    myvbs::vars.SysConfig.ProvinceCode = 130000;
    FrmQuery dlg(query);
    dlg.show();
    QTreeWidget* tree = Tree(dlg, "TreeView2");
    QLineEdit* box = Box(dlg, 3);
    Button(dlg, "Command3")->click();
    ASSERT_TRUE(tree->isVisible());
    // Unlike the mineral tree, this one takes the focus when it opens.
    EXPECT_EQ(dlg.focusWidget(), tree);
    EXPECT_EQ(tree->x(), Frame(dlg)->x() + box->x());
    // The tree opens upwards: top plus height, the first row below it, must coincide with the top
    // of the box.
    EXPECT_EQ(tree->y() + tree->height(), Frame(dlg)->y() + box->y()) << "its bottom edge on the box's top";
    EXPECT_EQ(tree->width(), ui::TwipsToPixelsX(3500));

    QTreeWidgetItem* province = dlg.node(tree, QStringLiteral("A13"));
    ASSERT_NE(province, nullptr);
    EXPECT_EQ(province->text(0), QStringLiteral("河北省"));
    QTreeWidgetItem* city = dlg.node(tree, QStringLiteral("B1301"));
    EXPECT_EQ(ChildTexts(city), QStringList{"NULL"});
    province->setExpanded(true);
    city->setExpanded(true);
    EXPECT_EQ(ChildTexts(city).front(), QStringLiteral("长安区"));

    // The key without its letter is what gets written, so the three levels give 2, 4 and 6 digits.
    const struct {
        const char* key;
        const char* written;
    } cases[] = {{"A13", "13"}, {"B1301", "1301"}, {"C130102", "130102"}};
    for (const auto& c : cases) {
        QTreeWidgetItem* n = dlg.node(tree, QString::fromUtf8(c.key));
        ClickNode(tree, n);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.written)) << c.key;
        // The cursor stands behind the last digit, so typing on extends the code.
        EXPECT_EQ(box->cursorPosition(), box->text().size()) << c.key;
        EXPECT_TRUE(tree->isVisible()) << "the tree stays for another choice";
    }

    // A click on the frame leaves it; a double-click with a node selected hides it.
    QTest::mouseClick(Frame(dlg), Qt::LeftButton, Qt::NoModifier, bareFrameSpot(dlg));
    EXPECT_TRUE(tree->isVisible());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                       tree->visualItemRect(dlg.node(tree, QStringLiteral("B1301"))).center());
    EXPECT_TRUE(tree->isHidden());

    // Every press builds it again, collapsed; a click on the dialog hides it.
    Button(dlg, "Command3")->click();
    // The node was open before the tree was hidden. Finding the placeholder again shows that this
    // press built the tree anew, where the mineral tree keeps its state.
    EXPECT_EQ(ChildTexts(dlg.node(tree, QStringLiteral("B1301"))), QStringList{"NULL"});
    QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, bareSpot(dlg));
    EXPECT_TRUE(tree->isHidden());
}

TEST_F(FrmQueryTest, WithoutAProvinceTheParametersComeFirst)
{
    // In the second case the parameters are closed without a province being set.
    const struct {
        int setByParameters;
        bool treeFilled;
    } cases[] = {{130000, true}, {0, false}};
    for (const auto& c : cases) {
        myvbs::vars.SysConfig.ProvinceCode = 0;
        int opened = 0;
        // Takes the place of the parameter window: it counts its openings and sets the province
        // code as the clerk would.
        shell::Windows().add(QStringLiteral("FrmPara"), [&] {
            ++opened;
            myvbs::vars.SysConfig.ProvinceCode = c.setByParameters;
        });
        FrmQuery dlg(query);
        dlg.show();
        Button(dlg, "Command3")->click();
        EXPECT_EQ(opened, 1);
        QTreeWidget* tree = Tree(dlg, "TreeView2");
        // The tree is shown even when there is still no province; it is merely empty then.
        EXPECT_TRUE(tree->isVisible());
        EXPECT_EQ(tree->topLevelItemCount() > 0, c.treeFilled) << c.setByParameters;
        // Once a province is set the parameters stay closed.
        Button(dlg, "Command3")->click();
        // With 130000 set, the second press finds a province and the count stays at 1. With 0 it
        // has to ask again and reaches 2.
        EXPECT_EQ(opened, c.setByParameters ? 1 : 2);
    }
}

TEST_F(FrmQueryTest, ADropDownGoesWhenTheFocusMovesToAnotherControl)
{
    myvbs::vars.SysConfig.ProvinceCode = 130000;
    FrmQuery dlg(query);
    dlg.show();
    dlg.activateWindow();
    // Focus changes take effect only in an active window, so the test waits for activation before
    // it relies on hasFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTreeWidget* regions = Tree(dlg, "TreeView2");
    Button(dlg, "Command3")->click();
    ASSERT_TRUE(regions->hasFocus());
    Box(dlg, 1)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(regions->isHidden());

    QTreeWidget* minerals = Tree(dlg, "TreeView1");
    Button(dlg, "Command1")->click();
    // The mineral tree opens without the focus and so has none to lose. It is given the focus
    // first, as a click into it would do.
    minerals->setFocus(Qt::MouseFocusReason);
    Box(dlg, 2)->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(minerals->isHidden());
}

// ---- The query button of the editor with the dialog

class QueryButtonTest : public FrmQueryTest {
protected:
    void SetUp() override
    {
        FrmQueryTest::SetUp();
        // The four rows are chosen so that the conditions divide them. Only the second number has
        // 24 where the others have 08, so the year 2024 finds it alone. The first holder has an
        // apostrophe in its name, which the filter must carry through. The last row has no mining
        // area and lies in another province.
        registration("1130102082001", "130102001", "甲矿区", 130102, "河北O'Brien矿业");
        registration("1130102242002", "130102001", "甲矿区", 130102, "河北地勘局");
        registration("1130104082003", "130104001", "乙矿区", 130104, "冀中铁业");
        registration("1110101082001", "", "", 110101, "京铁业");
        editor::RegisterQueryDialog();
        // Comes last, because the editor lists the registrations when it opens and the dialog has
        // to be registered before its button is pressed.
        open();
    }
    void registration(const char* n, const char* areaNumber, const char* areaName, int region, const char* holder)
    {
        // The last three digits go into a field of the first page, so a test can read 001 there
        // and know which registration was loaded.
        row("登记", n, {{"填表人", QString::fromUtf8(n).right(3)}});
        row("查明", n, {{"矿区编号", areaNumber}, {"矿区名称", areaName}, {"行政区代码", region}, {"探矿权人", holder}});
    }
    // The clerk's part while the dialog is open.
    void whileOpen(std::function<void(FrmQuery&)> act)
    {
        // The callback runs instead of the modal loop, and the result it leaves in the dialog goes
        // back to the button's code. The cast to a reference throws if some other dialog is
        // opened. act is copied, since the opener is used after this function has returned.
        ui::SetModalOpener([act](QDialog& d) {
            act(dynamic_cast<FrmQuery&>(d));
            return d.result();
        });
    }
    // Boxes that are not named keep the text with which the dialog opened, that is, the inputs of
    // the last OK. To empty one it has to be named with an empty text.
    static void fillAndPress(FrmQuery& d, const std::vector<std::pair<int, const char*>>& boxes, const char* button)
    {
        for (const auto& [box, text] : boxes)
            Box(d, box)->setText(QString::fromUtf8(text));
        Button(d, button)->click();
    }
    // A selection of 0 means that no node is selected and gives an empty text.
    QString selected() const { return list().selected() ? list().node(list().selected()).text() : QString(); }
};

TEST_F(QueryButtonTest, OkListsTheMatchesAndLoadsTheFirst)
{
    whileOpen([](FrmQuery& d) { fillAndPress(d, {{0, "2008"}, {1, "O'Brien"}}, "Command2_0"); });
    // The click returns only after the dialog is finished and the list rebuilt, so the results can
    // be checked directly afterwards.
    tab->navigation().Command6->click();
    EXPECT_EQ(listTexts(), (QStringList{"1130102082001", "..."}));
    EXPECT_EQ(selected(), QStringLiteral("1130102082001"));
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102082001"));
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001"));

    // With every box empty everything is listed again.
    whileOpen([](FrmQuery& d) { fillAndPress(d, {{0, ""}, {1, ""}}, "Command2_0"); });
    tab->navigation().Command6->click();
    // Four registrations and the closing "..." entry.
    EXPECT_EQ(listTexts().size(), 5);
    EXPECT_TRUE(navigationQuery().QueryCondition.chamingSql.isEmpty());
}

TEST_F(QueryButtonTest, CancelListsEverythingAndKeepsTheEarlierInputs)
{
    // A region code works as a prefix: 1301 takes in 130102 and 130104 but not 110101.
    whileOpen([](FrmQuery& d) { fillAndPress(d, {{3, "1301"}}, "Command2_0"); });
    tab->navigation().Command6->click();
    EXPECT_EQ(listTexts(), (QStringList{"1130102082001", "1130102242002", "1130104082003", "..."}));

    QString shown;
    whileOpen([&](FrmQuery& d) {
        // Read before the box is overwritten, so it holds what the dialog offered and not the 11
        // typed next.
        shown = Box(d, 3)->text();
        fillAndPress(d, {{3, "11"}}, "Command2_1");
    });
    tab->navigation().Command6->click();
    EXPECT_EQ(shown, QStringLiteral("1301"));
    // Cancel drops the filter as well as the typed text: the list is back to all four
    // registrations, while the input of the earlier OK remains.
    EXPECT_EQ(listTexts().size(), 5);
    EXPECT_EQ(navigationQuery().QueryInputs[3], QStringLiteral("1301"));
}

TEST_F(QueryButtonTest, TheFilterAndTheInputsOutliveTheEditor)
{
    whileOpen([](FrmQuery& d) { fillAndPress(d, {{0, "2008"}, {1, "铁业"}}, "Command2_0"); });
    tab->navigation().Command6->click();
    ASSERT_EQ(listTexts(), (QStringList{"1110101082001", "1130104082003", "..."}));
    ASSERT_TRUE(tab->parentWidget()->close());
    QApplication::processEvents();
    // The first editor must be gone before open(), or the list would not show what a newly opened
    // one does.
    ASSERT_EQ(NewTab::instance(), nullptr);

    open();
    // The conditions have survived but are not applied on opening; picking a mode is what brings
    // them into effect.
    EXPECT_EQ(listTexts().size(), 5) << "the editor opens on every registration";
    pickMode(0);
    EXPECT_EQ(listTexts(), (QStringList{"1110101082001", "1130104082003", "..."})) << "a mode picked lists under the filter";
    QString shown;
    whileOpen([&](FrmQuery& d) {
        shown = Box(d, 1)->text();
        // Closing by the close box after no attempt at OK leaves the conditions and the inputs as
        // they were.
        d.close();
    });
    tab->navigation().Command6->click();
    EXPECT_EQ(shown, QStringLiteral("铁业")) << "the dialog shows the inputs of the last OK";
}

TEST_F(QueryButtonTest, TheCloseBoxAfterAFailedOkKeepsWhatWasBuilt)
{
    dialogs->expectBox(QStringLiteral("请填写数值型代码！"), kHint, kInfo);
    // The year passes its check and enters the filter before the region fails. Closing the window,
    // unlike cancel, does not clear that part.
    whileOpen([](FrmQuery& d) {
        fillAndPress(d, {{0, "2024"}, {3, "13a"}}, "Command2_0");
        d.close();
    });
    tab->navigation().Command6->click();
    EXPECT_EQ(listTexts(), (QStringList{"1130102242002", "..."})) << "filtered by the year alone";
    // The inputs are stored only by an accepted OK, so the year is in the filter but not among
    // them.
    EXPECT_EQ(navigationQuery().QueryInputs[0], QString());
}

TEST_F(QueryButtonTest, EveryModeIsRebuiltUnderTheConditions)
{
    // The conditions match 1110101082001 and 1130104082003. Mode 1 shows just the second, since
    // the first has no mining area. The region modes list the two districts together with the
    // cities and provinces above them.
    const struct {
        int mode;
        QStringList list;
        QStringList regions;
        QString loaded; // the registration on the pages afterwards
    } cases[] = {
        {0, {"1110101082001", "1130104082003", "..."}, {}, "1110101082001"},
        // the first node is a mining area: nothing is loaded
        {1, {"乙矿区", "1130104082003"}, {}, "1130102242002"},
        // the region modes leave the list empty until a region is clicked
        {2, {}, {"北京市(110000)", "市辖区(110100)", "东城区(110101)", "河北省(130000)", "石家庄市(130100)", "桥西区(130104)"},
         "1130102242002"},
        {3, {}, {"北京市(110000)", "市辖区(110100)", "东城区(110101)", "河北省(130000)", "石家庄市(130100)", "桥西区(130104)"},
         "1130102242002"},
    };
    for (const auto& c : cases) {
        // Each mode starts from a registration that the conditions leave out.
        navigationQuery().QueryCondition.clear();
        pickMode(0);
        clickListNode(QStringLiteral("1130102242002"));
        // Switching the mode alone must not change the loaded registration, or the expected values
        // for modes 1 to 3 would not hold.
        pickMode(c.mode);
        whileOpen([](FrmQuery& d) { fillAndPress(d, {{0, "2008"}, {1, "铁业"}}, "Command2_0"); });
        tab->navigation().Command6->click();
        EXPECT_EQ(listTexts(), c.list) << c.mode;
        QStringList regions;
        // The nodes of the region tree are numbered from 1 to count(), inclusive.
        for (int i = 1; i <= tab->navigation().regionTree().tree().count(); ++i)
            regions << tab->navigation().regionTree().tree().node(i).text();
        EXPECT_EQ(regions, c.regions) << c.mode;
        // Only mode 0 puts a registration first in the list and loads it. In the other modes
        // 1130102242002 stays on the pages although the conditions exclude it.
        EXPECT_EQ(TabParts(tab).CurrentRegNumber, c.loaded) << c.mode;
    }
}

} // namespace
