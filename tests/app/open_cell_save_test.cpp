// A value typed into a coordinate cell, its box still open, is part of what every way of saving
// stores: the toolbar's 保存, the menu item by mouse and by its keys, and Yes to the question that
// closing the editor, leaving the program or opening another registration asks.
#include "coords_services.h"
#include "db.h"
#include "form_widgets.h"
#include "grid_editor.h"
#include "main_window_port.h"
#include "new_tab_test_access.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "page_services.h"
#include "program.h"
#include "program_state.h"
#include "reserve_grids.h"
#include "sketch_map.h"
#include "tab_main.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The edited registration is the first of the pair; the second is there to be clicked, so that
// leaving the first brings up the question.
const QString kA = QStringLiteral("1130102242001");
const QString kB = QStringLiteral("1130102242002");
// As the cases below show, rows 1 to 4 of a grid hold number, X and Y in columns 1 to 3, and row 5
// holds the values after the last point: 960 is at column 2 and K1 at column 4. Typing 980 at row
// 5, column 2 therefore changes 960 and nothing else in the string.
const QString kRing = QStringLiteral("1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,38510000.00,"
                                     "4,3860000.00,38500000.00,960,700,K1,1,");
const QString kQuestion = QStringLiteral("[查明矿产资源储量登记书]已经发生改变,保存吗?");

// The first three ways give the save command itself; the last three leave the registration and
// save through the answer Yes.
enum class Way { ToolbarButton, MenuByMouse, MenuByKeys, CloseEditor, ExitProgram, OtherRegistration };

class OpenCellSaveTest : public testing_support::ProgramFolderTest {
protected:
    // The window list, the editor's services and the settings are global, so each test sets them
    // up again here and TearDown clears the lists it filled.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A fixed time keeps whatever reads the program's clock the same on each run.
        program::SetNow(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        conn_ = db::Connection::Open(copyTemplate(path(QStringLiteral("djk.mdb"))));
        // The program and the test share one connection, so stored() reads what the editor has
        // just written.
        MAINBAS::vars.AdoConn = conn_;
        myvbs::vars.SysConfig.DbFolder = dir_.path();
        myvbs::vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
        myvbs::vars.MapOptions.Fill = true;
        myvbs::vars.MapOptions.ShowAll = true;
        shell::Windows().clear();
        editor::RegisterWindows();
        coords::RegisterServices();
        reserves::RegisterServices();
    }
    void TearDown() override
    {
        // Each pass of the test's loop destroys its window, so one is left here only when a failed
        // assertion ended the test early. It must go before the window list and the services below
        // are cleared.
        if (main_) {
            // Nothing left to ask about when the window goes.
            main_->setButtonEnabled(QStringLiteral("SAVE"), false);
            main_.reset();
        }
        shell::Windows().clear();
        editor::Services() = editor::PageServices{};
        ProgramFolderTest::TearDown();
    }

    // Both registrations stored afresh, each with one ring in both grids.
    void store()
    {
        // What the previous case saved would otherwise remain, and its changed ring would be taken
        // for this case's result.
        for (const char* t : {"登记", "查明", "报告", "坐标"})
            conn_->execute(QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromUtf8(t)));
        for (const QString& n : {kA, kB}) {
            conn_->insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), db::Value(n)}});
            conn_->insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), db::Value(n)},
                                                    {QStringLiteral("行政区代码"), db::Value(int64_t{130102})}});
            conn_->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), db::Value(n)}});
            conn_->insertRow(QStringLiteral("坐标"), {{QStringLiteral("登记号"), db::Value(n)},
                                                    {QStringLiteral("矿权坐标"), db::Value(kRing)},
                                                    {QStringLiteral("计算坐标"), db::Value(kRing)}});
        }
    }
    // The program's main window with the editor open on registration A, as the clerk gets there.
    void openEditor()
    {
        // Each case gets a new window, because some ways of saving close the editor or the whole
        // program.
        main_ = std::make_unique<TabMain>();
        main_->MDIForm_Load();
        main_->show();
        main_->activateWindow();
        // Keys are sent to QApplication::focusWidget(), which is null until a window of the
        // program is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        main_->MENU_DJ_Click(0);
        tab_ = NewTab::instance();
        ASSERT_NE(tab_, nullptr);
        clickListNode(kA);
        ASSERT_EQ(shell::CurrentRegNumber(), kA);
        // With saving off after loading, a later enabled button can only come from what the test
        // typed.
        ASSERT_FALSE(saveEnabled());
    }
    // Sends a real mouse click, so the tree's own handling of a node change runs, with its
    // question if there is one. A failed assertion leaves only this helper; the caller has to
    // check for it.
    void clickListNode(const QString& number)
    {
        const int node = tab_->navigation().listTree().tree().find(number);
        ASSERT_NE(node, 0) << number.toStdString();
        editor::NavTreeView* view = tab_->navigation().TvmDataList;
        const QModelIndex index = view->navModel()->indexOf(node);
        // A node outside the visible part has a rectangle outside the viewport, and the click
        // would miss it.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        QCoreApplication::processEvents();
    }
    // Keys as the keyboard sends them: to the open menu, else to the focused widget, one at a time.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, m);
        QCoreApplication::processEvents();
    }
    // The target is looked up again for each character because the focus moves while typing: in a
    // cell, the "3" of "3850500" goes to the grid, which opens its box, and "850500" goes to the
    // box. Only Latin-1 characters can be typed, as toLatin1() gives 0 for others.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    // Clicks a cell of a grid on the coordinates page and types into it without leaving it.
    void typeIntoCell(int grid, int row, int col, const QString& text)
    {
        QTest::mouseClick(TabParts(tab_).Tab1, Qt::LeftButton, Qt::NoModifier, TabParts(tab_).Tab1->tabRect(3).center());
        QTableWidget* g = TabParts(tab_).Area_Flex[static_cast<size_t>(grid)];
        g->scrollTo(g->model()->index(row, col)); // the right-hand columns lie beyond the grid's width
        const QRect cell = g->visualRect(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCoreApplication::processEvents();
        // The grid itself has the focus and no box is open yet, so the first character is what
        // opens it.
        ASSERT_EQ(QApplication::focusWidget(), g);
        type(text);
        const QLineEdit* box = coords::GridEditorOf(*tab_).txtEdit[static_cast<size_t>(grid)];
        ASSERT_EQ(QApplication::focusWidget(), box);
        // The typed text must replace the old value and lose no key: "9" typed over "3" has to
        // read "9", not "39".
        ASSERT_EQ(box->text(), text);
    }
    void clickToolbar(const char* key)
    {
        auto* bar = main_->findChild<QToolBar*>(QStringLiteral("Toolbar"));
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(main_->toolbarButton(QString::fromUtf8(key)));
        ASSERT_NE(button, nullptr);
        // A click on a disabled button does nothing, so the failure is reported here and not later
        // as a wrong stored value.
        ASSERT_TRUE(button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void clickMenuItem(const char* menuName, int index)
    {
        auto* menu = main_->menuBar()->findChild<QMenu*>(QString::fromUtf8(menuName));
        ASSERT_NE(menu, nullptr);
        // The menu is opened by a click on its title first, since its item can only be clicked
        // while the menu is shown.
        QTest::mouseClick(main_->menuBar(), Qt::LeftButton, Qt::NoModifier,
                          main_->menuBar()->actionGeometry(menu->menuAction()).center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(menu->isVisible());
        QAction* item = main_->menuItem(QString::fromUtf8(menuName), index);
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        QCoreApplication::processEvents();
    }
    bool saveEnabled() const { return main_->buttonEnabled(QStringLiteral("SAVE")); }
    // A column name cannot be a bound parameter, so it is put into the SQL text; the number is
    // bound.
    QString stored(const char* column, const QString& number) const
    {
        return conn_->query(QStringLiteral("SELECT \"%1\" FROM \"坐标\" WHERE \"登记号\"=?").arg(QString::fromUtf8(column)),
                            {db::Value(number)})
            .field(0)
            .toText();
    }
    // A null filler reads as an empty string, so a save that never happened fails the comparison
    // plainly.
    QString storedFiller(const QString& number) const
    {
        const db::Recordset rs = conn_->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"=?"), {db::Value(number)});
        return rs.field(0).isNull() ? QString() : rs.field(0).toText();
    }

    db::ConnectionPtr conn_;
    std::unique_ptr<TabMain> main_;
    // Not owned here: it is set after the menu opens the editor and nulled once the window is
    // destroyed.
    NewTab* tab_ = nullptr;
};

TEST_F(OpenCellSaveTest, WhatIsTypedInAnOpenCellIsSavedByEveryWayOfSaving)
{
    const struct {
        const char* what;
        Way way;
        // 0 is the grid stored in 矿权坐标, 1 the one stored in 计算坐标.
        int grid;
        int row, col;
        const char* typed;
        const char* ring; // the grid's stored string afterwards
    } cases[] = {
        {"toolbar 保存", Way::ToolbarButton, 0, 1, 2, "3850500",
         "1,4,1,3850500,38500000.00,2,3850000.00,38510000.00,3,3860000.00,38510000.00,4,3860000.00,38500000.00,960,700,K1,1,"},
        {"menu item 保存 by mouse", Way::MenuByMouse, 1, 2, 3, "38512000",
         "1,4,1,3850000.00,38500000.00,2,3850000.00,38512000,3,3860000.00,38510000.00,4,3860000.00,38500000.00,960,700,K1,1,"},
        {"menu keys Alt+R, S", Way::MenuByKeys, 0, 5, 2, "980",
         "1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,38510000.00,4,3860000.00,38500000.00,980,700,K1,1,"},
        {"closing the editor, Yes", Way::CloseEditor, 1, 3, 1, "9",
         "1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,9,3860000.00,38510000.00,4,3860000.00,38500000.00,960,700,K1,1,"},
        {"退出, Yes", Way::ExitProgram, 0, 4, 3, "38500500",
         "1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,38510000.00,4,3860000.00,38500500,960,700,K1,1,"},
        {"another registration's node, Yes", Way::OtherRegistration, 0, 5, 4, "K2",
         "1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,38510000.00,4,3860000.00,38500000.00,960,700,K2,1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store();
        openEditor();
        // A fatal assertion inside a helper returns from that helper alone, so the test has to
        // stop itself.
        if (HasFatalFailure())
            return;
        testing_support::ScriptedDialogs dialogs;
        const char* column = c.grid == 0 ? "矿权坐标" : "计算坐标";
        const bool buttonOrMenu = c.way == Way::ToolbarButton || c.way == Way::MenuByMouse || c.way == Way::MenuByKeys;
        // The other three ways skip this step, so there the open cell is the only change and must
        // raise the question by itself.
        if (buttonOrMenu) {
            // 保存 is offered once something else changed: a box typed into first.
            TabParts(tab_).Tab1->setCurrentIndex(0);
            TabParts(tab_).Kn1Data[1]->setFocus(Qt::OtherFocusReason);
            type(QStringLiteral("Li"));
            ASSERT_TRUE(saveEnabled());
        }
        typeIntoCell(c.grid, c.row, c.col, QString::fromUtf8(c.typed));
        if (HasFatalFailure())
            return;
        switch (c.way) {
        case Way::ToolbarButton:
            clickToolbar("SAVE");
            break;
        case Way::MenuByMouse:
            clickMenuItem("MENU_DJ", 2);
            break;
        case Way::MenuByKeys:
            // The key goes to the cell's open box, which has the focus, and must still reach the
            // menu bar.
            key(Qt::Key_R, Qt::AltModifier);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+R opens 日常登记";
            key(Qt::Key_S);
            break;
        case Way::CloseEditor:
            // The answer is queued before the action, because the question is asked and answered
            // while close() is still running.
            dialogs.expectBox(kQuestion, QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
            ASSERT_TRUE(tab_->parentWidget()->close());
            break;
        case Way::ExitProgram:
            dialogs.expectBox(kQuestion, QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
            clickToolbar("EXIT");
            EXPECT_FALSE(main_->isVisible());
            break;
        case Way::OtherRegistration:
            // Only this question also offers Cancel.
            dialogs.expectBox(kQuestion, QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion, ui::vbYes);
            clickListNode(kB);
            EXPECT_EQ(shell::CurrentRegNumber(), kB);
            break;
        }
        // Proves that the question really came up; without it, a silent save would pass too.
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(stored(column, kA).toStdString(), c.ring);
        EXPECT_EQ(stored(c.grid == 0 ? "计算坐标" : "矿权坐标", kA), kRing) << "the other grid as it was";
        // Only after these ways is the editor still open on the same registration, so its boxes
        // can be compared with the database.
        if (buttonOrMenu) {
            EXPECT_EQ(storedFiller(kA), QStringLiteral("Li"));
            // The cell shows what was saved, its box closed, and nothing is left to save.
            EXPECT_FALSE(coords::GridEditorOf(*tab_).Editing(c.grid));
            EXPECT_EQ(editor::BoxText(TabParts(tab_).Kn1Data[1]), QStringLiteral("Li"));
            EXPECT_FALSE(saveEnabled());
        }
        main_->setButtonEnabled(QStringLiteral("SAVE"), false);
        // The old window goes before the next pass builds its own; assigning over it would have
        // both alive at once.
        main_.reset();
        tab_ = nullptr;
    }
}

} // namespace
