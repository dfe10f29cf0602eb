/*
 * Drives the region picker of the editor page through real clicks, focus changes and direct
 * handler calls, and checks what it writes into the boxes. Pressing Command7 builds a tree of one
 * province and its cities, and a city reads its counties when it is first expanded. Clicking a
 * node without children writes its six-digit code and, if the number box is empty, also generates
 * a registration number. The remaining tests cover the missing province, what hides the tree, and
 * where the focus ends up. The clock and the province code are global, so they are set before the
 * editor opens.
 */
#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "main_window_port.h"
#include "program.h"
#include "region_picker.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

// Opens the editor on a new registration, whose number box is still empty. The number generation
// checked below depends on that.
class RegionPickerTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The generated numbers contain the two-digit year, so the date is fixed: 2026 gives the
        // 26 in 1130102262001.
        program::SetNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
        shell::Windows().clear();
        myvbs::vars.SysConfig.ProvinceCode = 130000;
        open();
        activate();
        clickListNode("...");
    }
    void TearDown() override
    {
        // The window registry is global, and one test registers handlers that capture its local
        // variables by reference. Clearing it here keeps a later test from calling a handler whose
        // variables are gone.
        shell::Windows().clear();
        EditorTest::TearDown();
    }
    editor::RegionPicker* press()
    {
        // The pointer is read after the click because it is null before the first press. Tests
        // keep it over later presses, so a press has to refill the same widget and not create
        // another.
        TabParts(tab).Command7->click();
        return TabParts(tab).TreeView2;
    }
    // Looks the item up afresh on each call. A press rebuilds the items, so an item pointer kept
    // from before it must not be used again.
    QTreeWidgetItem* node(const char* key) const { return TabParts(tab).TreeView2->node(QString::fromUtf8(key)); }
    static QStringList childTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    static QStringList childKeys(const QTreeWidgetItem* item)
    {
        QStringList keys;
        for (int i = 0; i < item->childCount(); ++i)
            keys << editor::RegionPicker::keyOf(item->child(i));
        return keys;
    }
    // The names of cb08 under a code prefix, in code order, read here on their own.
    QStringList names(const QString& sql)
    {
        QStringList out;
        const db::Recordset rs = conn->query(sql);
        for (size_t r = 0; r < rs.rowCount(); ++r)
            out << rs.row(r).at(0).toText();
        return out;
    }
    void clickItem(QTreeWidgetItem* item)
    {
        QTreeWidget* tree = TabParts(tab).TreeView2;
        // An item outside the visible part has no clickable place in the viewport, so it is
        // scrolled into view before its rectangle is taken. The click goes to the viewport because
        // that is where item views receive the mouse.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }
};

TEST_F(RegionPickerTest, TheTreeDropsBelowTheBoxWithTheProvinceAndItsCities)
{
    EXPECT_EQ(TabParts(tab).TreeView2, nullptr) << "no picker before the first press";
    editor::RegionPicker* tree = press();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(tree->hasFocus());
    QWidget* box = TabParts(tab).Kn2Data[5];
    // The box may sit in nested containers. Its corner is therefore converted to the coordinates
    // of the page, in which the tree's geometry is compared.
    const QPoint at = box->mapTo(TabParts(tab).KNPIC[0], QPoint(0, 0));
    EXPECT_EQ(tree->geometry().topLeft(), QPoint(at.x(), at.y() + box->height()));
    EXPECT_EQ(tree->width(), box->width() + TabParts(tab).Command7->width());

    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("河北省"));
    // The pattern 13__00 finds the province and its cities, and 130000 itself is excluded. A
    // city's key keeps the first four digits, so 130100 becomes B1301.
    EXPECT_EQ(childTexts(root), names(QStringLiteral("SELECT MC FROM cb08 WHERE DM LIKE '13__00' AND DM<>130000 ORDER BY DM")));
    EXPECT_EQ(editor::RegionPicker::keyOf(root->child(0)), QStringLiteral("B1301"));
    for (int i = 0; i < root->childCount(); ++i) {
        // The placeholder child makes a city expandable before its counties are read. The
        // placeholders are numbered over the whole tree: C0 under the first city, C1 under the
        // second.
        EXPECT_EQ(childTexts(root->child(i)), QStringList{"NULL"}) << i;
        EXPECT_EQ(childKeys(root->child(i)), QStringList{QStringLiteral("C%1").arg(i)}) << i;
    }

    // Opening a city lists its counties once; closing and opening again reads nothing more.
    QTreeWidgetItem* city = node("B1301");
    city->setExpanded(true);
    const QStringList counties =
        names(QStringLiteral("SELECT MC FROM cb08 WHERE DM LIKE '1301__' AND DM<>130100 ORDER BY DM"));
    EXPECT_EQ(childTexts(city), counties);
    // A county's key carries the full six digits, unlike the four of a city.
    EXPECT_EQ(childKeys(city).front(), QStringLiteral("C130102"));
    city->setExpanded(false);
    city->setExpanded(true);
    EXPECT_EQ(childTexts(city), counties);

    // Pressing again rebuilds the tree closed, the placeholders counted from C0 again.
    press();
    EXPECT_EQ(childTexts(node("B1301")), QStringList{"NULL"});
    EXPECT_EQ(childKeys(node("B1301")), QStringList{"C0"});
}

TEST_F(RegionPickerTest, ACountyWritesItsCodeAndANewRegistrationGetsItsNumber)
{
    editor::RegionPicker* tree = press();
    node("B1301")->setExpanded(true);

    // The province and a city that still has its counties are no choice.
    for (const char* key : {"A13", "B1301", "B1302"}) {
        clickItem(node(key));
        EXPECT_EQ(text("Kn2Data_5"), QString()) << key;
    }
    clickItem(node("C130102"));
    EXPECT_EQ(text("Kn2Data_5"), QStringLiteral("130102"));
    // Six is the length of the code, so the cursor stands behind the last digit.
    EXPECT_EQ(qobject_cast<QLineEdit*>(TabParts(tab).Kn2Data[5])->cursorPosition(), 6);
    // The number is 1, then the region 130102, the year 26 and 2001.
    EXPECT_EQ(text("Kn1Data_0"), QStringLiteral("1130102262001"));
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(TabParts(tab).KeyFieldsChanged);
    EXPECT_FALSE(tree->isVisible()) << "the number generation hides the tree";

    // With a number in its box another county changes only the region, and the tree stays.
    press();
    node("B1301")->setExpanded(true);
    clickItem(node("C130104"));
    EXPECT_EQ(text("Kn2Data_5"), QStringLiteral("130104"));
    EXPECT_EQ(text("Kn1Data_0"), QStringLiteral("1130102262001"));
    EXPECT_TRUE(tree->isVisible());
}

TEST_F(RegionPickerTest, ACityWithoutCountiesIsChosenWithItsSixDigitCode)
{
    // The province is read at the press, so changing it after the editor has opened is enough.
    myvbs::vars.SysConfig.ProvinceCode = 440000;
    press();
    QTreeWidgetItem* city = node("B4419");
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->text(0), QStringLiteral("东莞市"));
    EXPECT_EQ(childTexts(city), QStringList{"NULL"});
    clickItem(city);
    EXPECT_EQ(text("Kn2Data_5"), QString()) << "unopened, it still has its placeholder";
    // Expanding removes the placeholder and finds no counties, which turns the city into a leaf.
    // The next click then writes 4419 filled up to 441900.
    city->setExpanded(true);
    EXPECT_EQ(city->childCount(), 0);
    clickItem(city);
    EXPECT_EQ(text("Kn2Data_5"), QStringLiteral("441900"));
    EXPECT_EQ(text("Kn1Data_0"), QStringLiteral("1441900262001"));
}

TEST_F(RegionPickerTest, WithoutAProvinceTheParametersDialogOpensFirst)
{
    struct Case {
        // A province code of 0 counts as not set. If the dialog leaves it at 0, the tree still
        // shows, but without a root.
        int32_t setByDialog; // what the parameters dialog leaves behind
        int roots;
    } cases[] = {{0, 0}, {130000, 1}};
    for (const Case& c : cases) {
        myvbs::vars.SysConfig.ProvinceCode = 0;
        int opened = 0;
        // The handler runs inside the press, before the tree is built. That is why the province it
        // sets already decides the number of roots of the same press.
        shell::Windows().add(QStringLiteral("FrmPara"), [&] {
            ++opened;
            myvbs::vars.SysConfig.ProvinceCode = c.setByDialog;
        });
        editor::RegionPicker* tree = press();
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(tree->isVisible());
        EXPECT_EQ(tree->topLevelItemCount(), c.roots) << c.setByDialog;
    }
    // With a province set the dialog is not opened.
    int opened = 0;
    shell::Windows().add(QStringLiteral("FrmPara"), [&] { ++opened; });
    press();
    EXPECT_EQ(opened, 0);
}

TEST_F(RegionPickerTest, TheTreeHidesOnAPageClickOnLosingTheFocusAndOnADoubleClickOnALeaf)
{
    editor::RegionPicker* tree = press();
    const struct {
        const char* what;
        std::function<void()> act;
        bool hidden;
    } cases[] = {
        {"a click on the page", [&] { QTest::mouseClick(TabParts(tab).KNPIC[0], Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); }, true},
        {"a double click on a node with children",
         [&] {
             tree->setCurrentItem(node("B1301"));
             // The handler takes no item and works on the current one, so that is set first. B1301
             // has its placeholder child here and does not count as a leaf.
             tab->TreeView2_DblClick();
         },
         false},
        {"a double click on a leaf",
         [&] {
             node("B1301")->setExpanded(true);
             tree->setCurrentItem(node("C130102"));
             tab->TreeView2_DblClick();
         },
         true},
        {"the focus moving on",
         [&] {
             tree->setFocus(Qt::MouseFocusReason);
             TabParts(tab).Kn2Data[3]->setFocus(Qt::MouseFocusReason);
         },
         true},
        {"another program getting the focus",
         [&] {
             tree->setFocus(Qt::MouseFocusReason);
             // Sent by hand, since switching to another program cannot be done from the test. Only
             // the reason differs from an ordinary loss of focus, and the tree must stay open for
             // it.
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(tree, &out);
         },
         false},
    };
    for (const auto& c : cases) {
        // The previous case may have hidden the tree, so each one starts with a fresh press. This
        // also closes all cities again, and a case that needs a county has to expand B1301 first.
        press();
        ASSERT_TRUE(tree->isVisible());
        c.act();
        EXPECT_EQ(tree->isHidden(), c.hidden) << c.what;
    }
}

// After the editor opens, after a click on a page tab and after a region is picked, the focus is in
// the list or on a page: a key typed then never lands in the navigation combo's text.
TEST_F(EditorTest, AKeyTypedAfterARoutineClickLeavesTheNavigationMode)
{
    // This test uses EditorTest directly, so the date and province that RegionPickerTest sets up
    // have to be given here.
    program::SetNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    myvbs::vars.SysConfig.ProvinceCode = 130000;
    const auto clickTab = [this](int index) {
        // From a box of the cover page, as the clerk leaves it.
        TabParts(tab).Kn2Data[2]->setFocus();
        QTest::mouseClick(TabParts(tab).Tab1, Qt::LeftButton, Qt::NoModifier, TabParts(tab).Tab1->tabRect(index).center());
        ASSERT_EQ(TabParts(tab).Tab1->currentIndex(), index);
    };
    const auto pickRegion = [this](bool doubleClick) {
        TabParts(tab).Command7->click();
        QTreeWidget* tree = TabParts(tab).TreeView2;
        tree->setFocus(); // a click in the tree gives it the focus
        tree->setCurrentItem(TabParts(tab).TreeView2->node(QStringLiteral("B1301")));
        TabParts(tab).TreeView2->node(QStringLiteral("B1301"))->setExpanded(true);
        QTreeWidgetItem* county = TabParts(tab).TreeView2->node(QStringLiteral("C130102"));
        tree->setCurrentItem(county);
        tab->TreeView2_NodeClick(county);
        // With a number already in its box, the node click leaves the tree open, and it takes the
        // double click to hide it. With an empty box the number generation has hidden it before.
        if (doubleClick)
            tab->TreeView2_DblClick();
        ASSERT_FALSE(tree->isVisible());
    };
    const struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"opening", [] {}},
        {"a tab click", [&] { clickTab(2); }},
        {"a tab click back to the cover", [&] { clickTab(2), clickTab(0); }},
        {"a region picked for a new registration", [&] { clickListNode("..."), pickRegion(false); }},
        {"a region picked with a double click", [&] {
             clickListNode("...");
             // Fills the number box so that picking the county generates nothing and the double
             // click is what closes the tree.
             editor::SetBoxText(TabParts(tab).Kn1Data[0], QStringLiteral("1130102262009"));
             pickRegion(true);
         }},
    };
    for (const Case& c : cases) {
        open();
        activate();
        c.act();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << c.name;
        // An editable combo passes the focus to a line edit inside it, so the children are checked
        // as well as the combo itself.
        EXPECT_FALSE(tab->navigation().cobNavigate->isAncestorOf(focus) || focus == tab->navigation().cobNavigate) << c.name;
        // Home and End would choose the first or last entry of a focused combo that is not
        // editable, and the 9 would be typed into an editable one. The focus widget is asked for
        // again before each key, since a key may move the focus.
        for (Qt::Key key : {Qt::Key_Home, Qt::Key_End})
            QTest::keyClick(QApplication::focusWidget(), key);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
        EXPECT_EQ(tab->navigation().cobNavigate->currentText(), QStringLiteral("登记号")) << c.name;
        main->setButtonEnabled(QStringLiteral("SAVE"), false); // closes without the question
        EXPECT_TRUE(tab->parentWidget()->close()) << c.name;
    }
}

} // namespace
