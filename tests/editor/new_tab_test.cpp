/*
 * Opens the registration editor in a fake main window over a small database and checks how it
 * starts, locks, scrolls, follows the wheel and closes. A test goes through NewTab::Open, then
 * drives the window by Qt calls or the program's own functions and reads the result from TabParts,
 * the navigation panel and the toolbar, menu and status texts recorded by main_. The database
 * connection, the editor slot and the registry of windows are shared program state, so the fixture
 * sets up what the editor needs before it opens and clears the registry and the main window
 * afterwards. The SAVE button doubles as the mark for unsaved changes: tests switch it by hand to
 * choose whether closing asks.
 */
#include "db.h"
#include "fake_main_window.h"
#include "form_widgets.h"
#include "main_window_port.h"
#include "record_state.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "new_tab_test_access.h"
#include "program_state.h"
#include "test_support.h"
#include "twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

// Fixture with four stored registrations and a shown main window, but no editor yet: a test calls
// open() itself, so it can still change the database or the window registry first.
class NewTabTest : public testing_support::ProgramFolderTest {
protected:
    // The order matters: the base class prepares the folder that path() points into, the
    // connection must exist before rows go in, and all of it must stand before a test opens the
    // editor, which fills its list from the database.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        const QString file = copyTemplate(path("djk.mdb"));
        MAINBAS::vars.AdoConn = db::Connection::Open(file);
        // The numbers go in unsorted, and one begins with 2. The opening test expects the list as
        // 1110101242005, 1410102242001, 1410102242003, so these rows check both the sorting and
        // that 2410102242001 is left out.
        for (const char* n : {"1410102242003", "1410102242001", "2410102242001", "1110101242005"})
            MAINBAS::vars.AdoConn->execute(QStringLiteral("INSERT INTO \"登记\" (\"登记号\") VALUES (?)"), {db::Value(n)});
        main_ = std::make_unique<FakeMainWindow>();
        main_->show();
        // As in the program, where the print windows are registered: PRINT is offered.
        for (const char* name : {"FrmPrintSelect", "FrmPrintMany"})
            shell::Windows().add(QString::fromUtf8(name), [] {});
    }
    // Undoes SetUp in reverse. The registry outlives the fixture object, so names left in it would
    // still offer PRINT in a later test; the main window goes before the base class cleans up.
    void TearDown() override
    {
        shell::Windows().clear();
        main_.reset();
        ProgramFolderTest::TearDown();
    }
    // Opens the editor as the program does and returns the one instance. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value; after a failure the null pointer is
    // still returned.
    NewTab* open()
    {
        NewTab::Open();
        NewTab* tab = NewTab::instance();
        EXPECT_NE(tab, nullptr);
        return tab;
    }
    // The editor's parent is its MDI frame, and closing or resizing has to go through that frame.
    // The cast gives null if the parent is of another class.
    QMdiSubWindow* frameOf(NewTab* tab) { return qobject_cast<QMdiSubWindow*>(tab->parentWidget()); }
    // Texts of the top-level nodes in list order. Children are not visited, which is enough for
    // the flat list these tests open with.
    QStringList listTexts(const editor::NavTreeModel& model)
    {
        QStringList texts;
        for (int node : model.tree().topLevel())
            texts << model.tree().node(node).text();
        return texts;
    }

    // Held by pointer so that TearDown can destroy the window at a chosen point, before the base
    // class tears down.
    std::unique_ptr<FakeMainWindow> main_;
};

TEST_F(NewTabTest, OpeningShowsTheCoverAndTheFlatList)
{
    NewTab* tab = open();
    EXPECT_EQ(tab->windowTitle(), QStringLiteral("查明矿产资源储量登记书"));
    EXPECT_EQ(shell::Editor(), tab);
    EXPECT_EQ(myvbs::vars.ActiveEditorSlot, 1);
    EXPECT_EQ(TabParts(tab).CurrentPage, 0);
    EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), 0);
    EXPECT_EQ(TabParts(tab).Tab1->tabText(0), QStringLiteral("封 页"));
    EXPECT_EQ(TabParts(tab).Tab1->tabData(2).toString(), QStringLiteral("Scond"));
    // isVisibleTo asks whether the page would show if Pic1 did, so the check depends on the page's
    // own hidden state and not on what covers or hides the window.
    EXPECT_TRUE(TabParts(tab).KNPIC[0]->isVisibleTo(TabParts(tab).Pic1));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(TabParts(tab).KNPIC[static_cast<size_t>(i)]->isVisibleTo(TabParts(tab).Pic1)) << i;
    EXPECT_EQ(tab->navigation().cobNavigate->currentText(), QStringLiteral("登记号"));
    EXPECT_EQ(listTexts(tab->navigation().listTree()), (QStringList{"1110101242005", "1410102242001", "1410102242003", "..."}));
    // Nodes are numbered from 1 in the order they were added: three registrations, then the new
    // entry as node 4. Its key is empty, so it is recognised by the tag and text \"...\".
    EXPECT_EQ(tab->navigation().listTree().tree().node(4).tag(), QStringLiteral("..."));
    EXPECT_TRUE(tab->navigation().listTree().tree().node(4).key().isEmpty());
    EXPECT_TRUE(main_->buttonEnabled(QStringLiteral("PRINT")));
    EXPECT_TRUE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 6));

    // Pick lists: an empty first item, then the code list.
    ASSERT_GT(TabParts(tab).Combo1[1]->count(), 1);
    EXPECT_TRUE(TabParts(tab).Combo1[1]->itemText(0).isEmpty());
    EXPECT_GT(TabParts(tab).List2->count(), 0);
    EXPECT_GT(TabParts(tab).Combo5[2]->count(), 1);

    EXPECT_EQ(TabParts(tab).Kn1Data.size(), 25u);
    EXPECT_EQ(TabParts(tab).Kn2Data.size(), 93u);
    EXPECT_EQ(TabParts(tab).Kn1Data[0]->toolTip(), QStringLiteral("登记号"));
    EXPECT_EQ(TabParts(tab).Kn1Data[0]->property("tag").toString(), QStringLiteral("T13"));
    // The object name and the array index must name the same box, since boxes are also looked up
    // by names such as Kn1Data_1.
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("Kn2Data_5")), TabParts(tab).Kn2Data[5]);
}

TEST_F(NewTabTest, ActivationPressesNewAndSelectsTheNewEntry)
{
    NewTab* tab = open();
    tab->Form_Activate();
    EXPECT_TRUE(main_->buttonPressed(QStringLiteral("NEW")));
    // Entry 0 goes off while NEW is pressed; closing the editor has to bring it back.
    EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 0));
    const editor::NavTree& list = tab->navigation().listTree().tree();
    ASSERT_NE(list.selected(), 0);
    EXPECT_EQ(list.node(list.selected()).text(), QStringLiteral("..."));
    // The tree's selected node and the view's current row are stored separately, so both are
    // compared: a selection made in the model alone would leave the view behind.
    EXPECT_EQ(tab->navigation().TvmDataList->currentIndex(), tab->navigation().listTree().indexOf(list.selected())) << "the view shows it";
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("DEL")));
    EXPECT_TRUE(main_->buttonEnabled(QStringLiteral("PRINT"))) << "the new entry leaves PRINT as it was";
    EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 3));
}

// The activation chooses the new entry at the end of the list for the record buttons; the list still
// opens on its first registrations, so a click near its top picks one of them.
TEST_F(NewTabTest, TheListOpensOnItsFirstRegistrations)
{
    // Enough rows to overflow the list. The counter is padded to three digits, so 7 gives
    // 1510102242007 and the numbers keep their 13 digits and their sort order.
    for (int i = 0; i < 300; ++i)
        MAINBAS::vars.AdoConn->execute(QStringLiteral("INSERT INTO \"登记\" (\"登记号\") VALUES (?)"),
                                       {db::Value(QStringLiteral("1510102242%1").arg(i, 3, 10, QLatin1Char('0')))});
    NewTab* tab = open();
    tab->Form_Activate();
    // Layout and any queued scrolling must run first, or the scroll bar would be read before it
    // has its final range and value.
    QApplication::processEvents();
    const editor::NavTree& list = tab->navigation().listTree().tree();
    ASSERT_NE(list.selected(), 0);
    EXPECT_EQ(list.node(list.selected()).text(), QStringLiteral("..."));
    EXPECT_GT(tab->navigation().TvmDataList->verticalScrollBar()->maximum(), 0) << "more registrations than the list shows";
    EXPECT_EQ(tab->navigation().TvmDataList->verticalScrollBar()->value(), 0);
    // The point is in viewport coordinates, two pixels from the corner, so the row there is the
    // topmost one shown; it must be node 1.
    EXPECT_EQ(tab->navigation().TvmDataList->indexAt(QPoint(2, 2)), tab->navigation().listTree().indexOf(1));
}

TEST_F(NewTabTest, ClosingWithoutChangesAsksNothingAndResetsTheCommands)
{
    NewTab* tab = open();
    tab->Form_Activate();
    // SAVE off means there is nothing to save. The status text is filled in next so that its
    // clearing on close can be seen.
    main_->setButtonEnabled(QStringLiteral("SAVE"), false);
    main_->setStatusText(3, QStringLiteral("共有3个项目"));
    // No answer is scripted, so a question asked during the close would fail the test.
    ScriptedDialogs dialogs;
    EXPECT_TRUE(frameOf(tab)->close());
    // Lets a deletion that Qt postpones to the event loop take place before the instance is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(NewTab::instance(), nullptr);
    EXPECT_EQ(shell::Editor(), nullptr);
    EXPECT_EQ(myvbs::vars.ActiveEditorSlot, 0);
    EXPECT_FALSE(main_->buttonPressed(QStringLiteral("NEW")));
    EXPECT_TRUE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 0));
    EXPECT_EQ(main_->statusText(1), QStringLiteral("待命..."));
    EXPECT_EQ(main_->statusText(3), QString());
    for (const char* key : {"SAVE", "DEL", "PRINT"})
        EXPECT_FALSE(main_->buttonEnabled(QString::fromUtf8(key))) << key;
    for (int i : {2, 3, 5, 6})
        EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), i)) << i;
    EXPECT_EQ(shell::Editor(), nullptr);
}

TEST_F(NewTabTest, ClosingWithChangesAsksAndAFailedSaveKeepsTheWindowOpen)
{
    const QString question = QStringLiteral("[查明矿产资源储量登记书]已经发生改变,保存吗?");
    NewTab* tab = open();
    main_->setButtonEnabled(QStringLiteral("SAVE"), true);
    main_->onToolbar = [](const QString&) {}; // the save stops at the validation: SAVE stays enabled
    {
        // The script lives in its own block so that this close and the next each have their own
        // expected question.
        ScriptedDialogs dialogs;
        dialogs.expectBox(question, QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
        EXPECT_FALSE(frameOf(tab)->close());
    }
    // The list holds one SAVE, so the failed close pressed the button once and did not retry.
    EXPECT_EQ(main_->fired_, QStringList{QStringLiteral("SAVE")});
    EXPECT_EQ(NewTab::instance(), tab);
    EXPECT_EQ(shell::Editor(), tab);
    EXPECT_TRUE(main_->buttonEnabled(QStringLiteral("SAVE")));

    // A passing save is imitated by switching SAVE off, because the editor judges the outcome by
    // that button once the toolbar call returns.
    main_->onToolbar = [this](const QString&) { main_->setButtonEnabled(QStringLiteral("SAVE"), false); };
    {
        ScriptedDialogs dialogs;
        dialogs.expectBox(question, QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
        EXPECT_TRUE(frameOf(tab)->close()) << "a save that passes closes the window";
    }
    QApplication::processEvents();
    EXPECT_EQ(NewTab::instance(), nullptr);
}

TEST_F(NewTabTest, ClosingWithChangesAndNoDiscardsThem)
{
    NewTab* tab = open();
    main_->setButtonEnabled(QStringLiteral("SAVE"), true);
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("[查明矿产资源储量登记书]已经发生改变,保存吗?"), QStringLiteral("提示"),
                      ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    EXPECT_TRUE(frameOf(tab)->close());
    // After No the window closes without pressing any toolbar button, so nothing is written.
    EXPECT_TRUE(main_->fired_.isEmpty());
}

TEST_F(NewTabTest, LockAndUnlockAreNotMirrorImages)
{
    NewTab* tab = open();
    // Switched on first, so that finding it off after the lock proves the lock did it.
    TabParts(tab).Command2->setEnabled(true);
    NAVIGATE::SetEditMode(*tab, 1);
    EXPECT_FALSE(TabParts(tab).Kn1Data[0]->isEnabled());
    EXPECT_FALSE(TabParts(tab).Kn6Data[8]->isEnabled());
    EXPECT_FALSE(TabParts(tab).Kn7Data->isEnabled());
    EXPECT_FALSE(TabParts(tab).CheckGroups[QStringLiteral("Check20")][5]->isEnabled());
    EXPECT_FALSE(TabParts(tab).Combo5[5]->isEnabled());
    EXPECT_FALSE(TabParts(tab).Command2->isEnabled());
    EXPECT_FALSE(TabParts(tab).Command7->isEnabled());
    EXPECT_TRUE(tab->navigation().Command6->isEnabled()) << "the query button stays usable";
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("SAVE")));
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("DEL")));

    // Set off by hand while SAVE is about to come on, which makes the two differ until
    // SyncRegMenuWithToolbar copies the button's state to the menu.
    main_->setMenuEnabled(QStringLiteral("MENU_DJ"), 2, false);
    NAVIGATE::SetEditMode(*tab, 2);
    EXPECT_TRUE(TabParts(tab).Kn1Data[0]->isEnabled());
    EXPECT_TRUE(TabParts(tab).Check1[1]->isEnabled());
    EXPECT_TRUE(TabParts(tab).Combo1[0]->isEnabled());
    EXPECT_TRUE(TabParts(tab).Command7->isEnabled());
    EXPECT_FALSE(TabParts(tab).Command2->isEnabled()) << "the reserve buttons wait for a stored registration";
    EXPECT_FALSE(TabParts(tab).Command3->isEnabled());
    EXPECT_TRUE(main_->buttonEnabled(QStringLiteral("SAVE")));
    EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 2)) << "the menu follows only at the next mirror";
    KCUTIL::SyncRegMenuWithToolbar();
    EXPECT_TRUE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 2));

    NAVIGATE::SetEditMode(*tab, 3);
    EXPECT_TRUE(TabParts(tab).Kn1Data[0]->isEnabled()) << "another mode changes nothing";
}

TEST_F(NewTabTest, EachPageKeepsItsScrollPosition)
{
    NewTab* tab = open();
    // Just above the minimum size, and too low for a whole page, so the vertical bar is needed;
    // the assertion below confirms it.
    frameOf(tab)->resize(ui::TwipsToPixelsX(9000), ui::TwipsToPixelsY(6500));
    QApplication::processEvents();
    ASSERT_TRUE(TabParts(tab).VScroll1->isVisibleTo(tab));
    TabParts(tab).Tab1->setCurrentIndex(2);
    EXPECT_EQ(TabParts(tab).CurrentPage, 2);
    TabParts(tab).VScroll1->setValue(500);
    // A page's top is 100 minus the bar's value, in twips: value 0 gives 100, and 500 gives -400.
    EXPECT_EQ(tab->pageOrigin(2).y(), -400);
    TabParts(tab).Tab1->setCurrentIndex(0);
    EXPECT_EQ(TabParts(tab).VScroll1->value(), 0);
    EXPECT_EQ(tab->pageOrigin(0).y(), 100);
    TabParts(tab).Tab1->setCurrentIndex(2);
    EXPECT_EQ(TabParts(tab).VScroll1->value(), 500);
    EXPECT_EQ(tab->pageOrigin(2).y(), -400);

    TabParts(tab).VScroll1->setValue(TabParts(tab).VScroll1->maximum());
    // The page is 9000 high. With a viewport of 5000 the top stands at 5000 - 9000 - 100 = -4100,
    // and the lower edge at 4900, which is 100 above the viewport's.
    EXPECT_EQ(tab->pageOrigin(2).y(), tab->pic1Twips().height() - 9000 - 100)
        << "at the end the page's lower edge stands 100 above the viewport's";
}

TEST_F(NewTabTest, WheelScrollsOnlyOverThePageArea)
{
    NewTab* tab = open();
    frameOf(tab)->resize(ui::TwipsToPixelsX(9000), ui::TwipsToPixelsY(6500));
    QApplication::processEvents();
    // Away from the start of the range, so a turn upwards has room to move the full step.
    TabParts(tab).VScroll1->setValue(1000);
    const auto wheel = [&](QWidget* target, QPointF pos, int delta) {
        QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // A turn that no control took reaches the editor (sent events do not travel up, so send it there):
    // in the middle of the page area it scrolls, over the navigation panel it does nothing.
    const QPointF middle = TabParts(tab).Pic1->geometry().center();
    const int before = TabParts(tab).VScroll1->value();
    wheel(tab, middle, 120);
    EXPECT_EQ(TabParts(tab).VScroll1->value(), before - 300);
    // -360 is three notches, yet it must only undo the 300 of the single notch above: the step per
    // turn does not grow with the angle.
    wheel(tab, middle, -360);
    EXPECT_EQ(TabParts(tab).VScroll1->value(), before);
    wheel(tab, tab->navigation().geometry().center(), 120);
    EXPECT_EQ(TabParts(tab).VScroll1->value(), before);

    wheel(TabParts(tab).Tab1, QPointF(5, 5), 120);
    // A QScrollBar would by itself move on a wheel turn, and a QTabBar would change its tab, so
    // the editor has to keep these events from them.
    wheel(TabParts(tab).VScroll1, QPointF(5, 5), 120);
    wheel(&tab->navigation(), QPointF(5, 5), 120);
    EXPECT_EQ(TabParts(tab).VScroll1->value(), before) << "the tab strip, the bars and the panel do not scroll the page";
    EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), 0);
}

// The wheel goes to the control under the pointer: on a page none of them takes it, the page scrolls.
TEST_F(NewTabTest, TheWheelOverAControlOfAPageScrollsThePageAndLeavesTheValue)
{
    NewTab* tab = open();
    // Wide enough that each control stands inside the page's viewport, beside the navigation panel.
    frameOf(tab)->resize(ui::TwipsToPixelsX(9500), ui::TwipsToPixelsY(6500));
    QApplication::processEvents();
    QComboBox* combo = TabParts(tab).Combo1.front();
    combo->setCurrentIndex(1);
    QCheckBox* check = TabParts(tab).CheckGroups.at(QStringLiteral("Check11")).front();
    QWidget* box = TabParts(tab).Kn2Data[3];
    editor::SetBoxText(box, QStringLiteral("原样"));
    const auto wheel = [&](QWidget* target, QPoint angle) {
        const QPointF pos(2, 2);
        QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (QWidget* target : {static_cast<QWidget*>(combo), static_cast<QWidget*>(check), box}) {
        const struct {
            QWidget* target;
        } c{target};
        // Finds the page that holds the control, as it must be the current page to be shown. The
        // search tests pages 0 to 2 and falls through to 3.
        int page = 0;
        while (page < 3 && !TabParts(tab).KNPIC[static_cast<size_t>(page)]->isAncestorOf(c.target))
            ++page;
        TabParts(tab).Tab1->setCurrentIndex(page);
        QApplication::processEvents();
        TabParts(tab).VScroll1->setValue(TabParts(tab).VScroll1->minimum());
        const bool checked = check->isChecked();
        wheel(c.target, QPoint(0, -120));
        // One notch down adds 300 from the start of the range, or stops at its end: with a range
        // of 0 to 200 the expected value is 200.
        EXPECT_EQ(TabParts(tab).VScroll1->value(), std::min(TabParts(tab).VScroll1->minimum() + 300, TabParts(tab).VScroll1->maximum()))
            << c.target->objectName().toStdString();
        // With an empty range the comparison above would pass without any scrolling.
        EXPECT_GT(TabParts(tab).VScroll1->maximum(), 0);
        // Sideways: nothing moves.
        const int now = TabParts(tab).VScroll1->value();
        wheel(c.target, QPoint(-120, 0));
        // This turn also has a vertical part of 10, but the sideways 120 outweighs it, so it must
        // not scroll either.
        wheel(c.target, QPoint(120, 10));
        EXPECT_EQ(TabParts(tab).VScroll1->value(), now) << c.target->objectName().toStdString();
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(check->isChecked(), checked);
        EXPECT_EQ(editor::BoxText(box), QStringLiteral("原样"));
    }
}

// Without a print window a click on PRINT could only write its status text: the commands stay off.
TEST_F(NewTabTest, PrintCommandsStayOffWhileNoPrintWindowIsRegistered)
{
    // Takes back what SetUp registered, before the editor opens.
    shell::Windows().clear();
    NewTab* tab = open();
    // Node 1 is a stored registration, so DEL comes on. That shows PRINT is off for lack of a
    // print window and not for lack of a selection.
    tab->navigation().listTree().select(1);
    KCUTIL::UpdateRecordButtons(*tab);
    EXPECT_TRUE(main_->buttonEnabled(QStringLiteral("DEL")));
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("PRINT")));
    EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 5));
    EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 6));
}

TEST_F(NewTabTest, TheWindowKeepsItsMinimumSize)
{
    NewTab* tab = open();
    QMdiSubWindow* frame = frameOf(tab);
    frame->resize(100, 100);
    QApplication::processEvents();
    // One pixel is allowed for rounding: at 15 twips to the pixel, 8600 twips are 573.33 pixels.
    EXPECT_GE(frame->width(), ui::TwipsToPixelsX(8600) - 1);
    EXPECT_GE(frame->height(), ui::TwipsToPixelsY(6000) - 1);
}

TEST_F(NewTabTest, OpensOnlyOnce)
{
    NewTab* tab = open();
    NewTab::Open();
    EXPECT_EQ(NewTab::instance(), tab);
    // A second frame would show up here even if instance() still returned the first editor.
    EXPECT_EQ(main_->mdiArea()->subWindowList().size(), 1);
}

TEST_F(NewTabTest, ForgettingTheRegistrationEmptiesAndLocksThePages)
{
    NewTab* tab = open();
    // Unlocks the pages and then fills in a text, a number and SAVE, so that each check below sees
    // a state ForgetRegistration had to change.
    NAVIGATE::SetEditMode(*tab, 2);
    editor::SetBoxText(TabParts(tab).Kn2Data[3], QStringLiteral("东山矿区"));
    TabParts(tab).CurrentRegNumber = QStringLiteral("1410102242001");
    main_->setButtonEnabled(QStringLiteral("SAVE"), true);
    tab->ForgetRegistration();
    EXPECT_TRUE(editor::BoxText(TabParts(tab).Kn2Data[3]).isEmpty());
    EXPECT_TRUE(TabParts(tab).CurrentRegNumber.isEmpty());
    EXPECT_FALSE(TabParts(tab).Kn2Data[3]->isEnabled());
    // With SAVE off the emptied pages do not count as unsaved changes.
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("SAVE")));
    EXPECT_FALSE(main_->menuEnabled(QStringLiteral("MENU_DJ"), 2));
}

} // namespace
