/*
 * Drives the main window's toolbar, menus, status bar and pop-ups and checks what each command
 * reaches. Apart from the progress bar arithmetic, the tests build a loaded TabMain after SetUp
 * has put a fake editor and an empty window registry into the shell's global state. Results are
 * read from two records: the call list of the fake editor, and the names of fake windows that were
 * opened. Windows registered before loading decide which commands start enabled, so the order of
 * registering and loading matters. TearDown takes the fixture's objects out of the global state
 * again.
 */
#include "fake_editor.h"
#include "help.h"
#include "main_window_port.h"
#include "printers.h"
#include "program.h"
#include "program_state.h"
#include "qt_print_surface.h"
#include "tab_main.h"
#include "test_support.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

// The shell keeps a raw pointer to editor_, and the registered lambdas capture this. Both must be
// unhooked in TearDown, before the fixture is destroyed.
class TabMainTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A fixed clock, because the date panel of the status bar is compared with a literal date.
        program::SetNow(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        myvbs::vars.SysConfig.DbFolder = dir_.path();
        myvbs::vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
        // The registry is global. A name left over from elsewhere could enable a command that a
        // test expects to be disabled.
        shell::Windows().clear();
        shell::SetEditor(&editor_);
    }
    void TearDown() override
    {
        // Drops the pointer to editor_ and the lambdas that hold this while the fixture still
        // exists. The base class tears down last, the reverse of SetUp.
        shell::SetEditor(nullptr);
        shell::Windows().clear();
        // Puts back the printer settings that the print test replaces. Doing it here covers a test
        // that stops early.
        printers::SetPdfPrinterOffered(true);
        printer::InstallQtPrinters();
        ProgramFolderTest::TearDown();
    }
    // Registers a window that only counts its openings.
    void fakeWindow(const QString& name)
    {
        // Each opening appends the name, so opened_ shows the order of openings as well as how
        // often a window was opened.
        shell::Windows().add(name, [this, name] { opened_ << name; });
    }
    // Loading is a separate step from construction. Register fake windows before calling this when
    // the enabled state of their commands matters to the test.
    std::unique_ptr<TabMain> loaded()
    {
        auto w = std::make_unique<TabMain>();
        w->MDIForm_Load();
        return w;
    }

    // Records each call as a string; its valid, saves and KeyFieldsChanged fields let a test steer
    // the outcome of a save.
    testing_support::FakeEditor editor_;
    QStringList opened_;
};

TEST_F(TabMainTest, AfterLoadingTheRecordCommandsAreDisabledAndTheStatusBarIsFilled)
{
    auto w = loaded();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Corvessa"));
    for (const char* key : {"SAVE", "DEL", "PRINT"})
        EXPECT_FALSE(w->buttonEnabled(QString::fromUtf8(key))) << key;
    // Items 2, 3 and 5 are the menu's save, delete and print, the counterparts of the three
    // buttons above; 6 is batch printing.
    for (int i : {2, 3, 5, 6})
        EXPECT_FALSE(w->menuEnabled(QStringLiteral("MENU_DJ"), i)) << i;
    EXPECT_TRUE(w->buttonEnabled(QStringLiteral("EXIT")));
    EXPECT_EQ(w->statusText(1), QStringLiteral("待命..."));
    EXPECT_EQ(w->statusText(2), dir_.path() + QStringLiteral("/djk.mdb"));
    // Month and day carry no leading zero: 7 March gives 3月7日, not 03月07日.
    EXPECT_EQ(w->statusText(3), QStringLiteral("2026年3月7日"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("SBar_2"))->toolTip(), QStringLiteral("文件名称"));
    // Loading also makes this window the shell's main window, which other code reaches through
    // shell::MainWindow().
    EXPECT_EQ(shell::MainWindow(), w.get());
}

TEST_F(TabMainTest, ToolbarButtonsAndMenusByKeyAndIndex)
{
    auto w = loaded();
    const struct {
        const char* key;
        const char* caption;
        const char* tooltip;
    } buttons[] = {
        {"NEW", "登记", "储量登记"},   {"EXPORT", "导出", "导出登记数据"}, {"IMPORT", "导入", "导入登记数据"},
        {"CHECK", "检查", "数据检查"}, {"SAVE", "保存", "保存登记书"},     {"DEL", "删除", "删除登记书"},
        {"PRINT", "打印", "打印登记书"}, {"CODE", "词表", "系统词典"},     {"PARA", "参数", "系统参数"},
        {"SYS", "系统", "显示方式"},   {"EXIT", "退出", "退出报盘子系统"}, {"HELP", "帮助", "帮助信息"},
    };
    for (const auto& b : buttons) {
        const QAction* a = w->toolbarButton(QString::fromUtf8(b.key));
        // A fatal assertion, because the next lines dereference the action.
        ASSERT_NE(a, nullptr) << b.key;
        EXPECT_EQ(a->text().toStdString(), b.caption);
        EXPECT_EQ(a->toolTip().toStdString(), b.tooltip);
    }
    // Indices count separators too: item 1 of MENU_DJ is one, as checked below. The ampersands are
    // part of the action's text and are compared as they stand.
    const struct {
        const char* menu;
        int index;
        const char* text;
        bool visible;
    } items[] = {
        {"MENU_DJ", 0, "固体查明资源储量登记(&R)", true}, {"MENU_DJ", 6, "批量打印", true},
        {"MENU_DJ", 8, "退出(&E)", true},                  {"MENU_DATA", 7, "导入XML数据(&P)", true},
        {"MENU_DATA", 9, "数据检查(&C)", false},           {"MENU_DATA", 10, "数据检查2(&C)", false},
        {"MENU_ELSE", 12, "清理错误的矿石类型和品级", true}, {"MENU_ELSE", 13, "数据修改", true},
        {"MENU_HELP", 2, "关于Corvessa(&A)...", true},       {"EDIT_MENU", 6, "粘贴(&P)", true},
        {"draw", 6, "仅储量", true},                       {"EDIT_MENU_FJ", 4, "删除(&D)", true},
    };
    for (const auto& it : items) {
        const QAction* a = w->menuItem(QString::fromUtf8(it.menu), it.index);
        ASSERT_NE(a, nullptr) << it.menu << it.index;
        EXPECT_EQ(a->text().toStdString(), it.text);
        // QAction::isVisible() is the action's own flag, so it can be read although the window was
        // never shown.
        EXPECT_EQ(a->isVisible(), it.visible) << it.menu << it.index;
    }
    EXPECT_TRUE(w->menuItem(QStringLiteral("MENU_DJ"), 1)->isSeparator());
    EXPECT_FALSE(w->menuItem(QStringLiteral("MenuQuery"), 1)->isEnabled());
    for (int i : {0, 1, 2, 4, 5, 6})
        EXPECT_TRUE(w->menuItem(QStringLiteral("draw"), i)->isChecked()) << "every map option starts checked";
}

TEST_F(TabMainTest, ProgressBarWidthFollowsTheFrame)
{
    // From 8300 up the values follow the frame minus 8400, held between 0 and 7000: 9000 gives 600
    // and 15400 gives 7000, while 8300 would be -100 and gives 0, and 16000 would be 7600 and
    // gives 7000. At 8249 and below the width is a fixed 1000.
    const struct {
        int frame;
        int width;
    } cases[] = {{5000, 1000}, {8249, 1000}, {8300, 0}, {9000, 600}, {15400, 7000}, {16000, 7000}};
    for (const auto& c : cases)
        EXPECT_EQ(MBarWidthForFrame(c.frame), c.width) << c.frame;
}

TEST_F(TabMainTest, CommandsWithoutTheirWindowAreDisabled)
{
    // The only window registered before loading, so just the button and the menu item that open it
    // are expected to be enabled among those checked here.
    fakeWindow(QStringLiteral("FrmCode"));
    auto w = loaded();
    EXPECT_TRUE(w->buttonEnabled(QStringLiteral("CODE")));
    EXPECT_TRUE(w->menuEnabled(QStringLiteral("MENU_ELSE"), 0));
    EXPECT_FALSE(w->buttonEnabled(QStringLiteral("PARA")));
    EXPECT_FALSE(w->menuEnabled(QStringLiteral("MENU_ELSE"), 2));
    EXPECT_FALSE(w->menuEnabled(QStringLiteral("MENU_DATA"), 0));

    // trigger() goes through the action's signal, so this checks the wiring from action to
    // handler, which the direct _Click calls of the dispatch test pass by.
    w->toolbarButton(QStringLiteral("CODE"))->trigger();
    w->menuItem(QStringLiteral("MENU_ELSE"), 0)->trigger();
    EXPECT_EQ(opened_, (QStringList{"FrmCode", "FrmCode"}));
    EXPECT_FALSE(w->buttonPressed(QStringLiteral("CODE"))) << "a click does not leave the button pressed";
}

TEST_F(TabMainTest, DispatchReachesTheRegisteredWindows)
{
    for (const char* name : {"NewTab", "DataExport", "DataExportXzq", "DataXmlExport", "DataImport", "DataImportXzq",
                             "DataImportAll", "XMLImport", "DataCheck", "FrmCheckData", "FrmPara", "FrmSysView",
                             "DBDelete", "DataDelete", "RunDataCheck:1", "RunDataCheck:2", "FrmClearLX_PJ",
                             "DataModification", "About", "FrmPrintMany"})
        fakeWindow(QString::fromUtf8(name));
    auto w = loaded();
    const struct {
        const char* menu;
        int index;
        const char* window;
    } cases[] = {
        {"MENU_DJ", 0, "NewTab"},         {"MENU_DJ", 6, "FrmPrintMany"},      {"MENU_DATA", 0, "DataExport"},
        {"MENU_DATA", 1, "DataExportXzq"}, {"MENU_DATA", 2, "DataXmlExport"},  {"MENU_DATA", 4, "DataImport"},
        {"MENU_DATA", 5, "DataImportXzq"}, {"MENU_DATA", 6, "DataImportAll"},  {"MENU_DATA", 7, "XMLImport"},
        {"MENU_DATA", 9, "DataCheck"},     {"MENU_DATA", 10, "FrmCheckData"},  {"MENU_ELSE", 2, "FrmPara"},
        {"MENU_ELSE", 4, "FrmSysView"},    {"MENU_ELSE", 6, "DBDelete"},       {"MENU_ELSE", 7, "DataDelete"},
        {"MENU_ELSE", 9, "RunDataCheck:1"}, {"MENU_ELSE", 10, "RunDataCheck:2"}, {"MENU_ELSE", 12, "FrmClearLX_PJ"},
        {"MENU_ELSE", 13, "DataModification"}, {"MENU_HELP", 2, "About"},
    };
    // Cleared before each case, so the comparison with a one-element list catches a missing, a
    // wrong and a doubled opening. Items 9 and 10 of MENU_DATA are hidden in the menu but still
    // dispatch when called.
    for (const auto& c : cases) {
        opened_.clear();
        const QString menu = QString::fromUtf8(c.menu);
        if (menu == QLatin1String("MENU_DJ"))
            w->MENU_DJ_Click(c.index);
        else if (menu == QLatin1String("MENU_DATA"))
            w->MENU_DATA_Click(c.index);
        else if (menu == QLatin1String("MENU_ELSE"))
            w->MENU_ELSE_Click(c.index);
        else
            w->MENU_HELP_Click(c.index);
        EXPECT_EQ(opened_, QStringList{QString::fromUtf8(c.window)}) << c.menu << " " << c.index;
    }
    // The data menu cases above leave this window as the XML parent. It is reset to null below so
    // that the toolbar cases can be seen not to set it.
    EXPECT_EQ(myvbs::vars.XmlParentHwnd, w.get());

    // EXPORT and IMPORT on the toolbar open the Xzq windows, the same as items 1 and 5 of
    // MENU_DATA, not the plain DataExport and DataImport of items 0 and 4.
    const struct {
        const char* key;
        const char* window;
    } keys[] = {{"NEW", "NewTab"},   {"EXPORT", "DataExportXzq"}, {"IMPORT", "DataImportXzq"},
                {"CODE", "FrmCode"}, {"PARA", "FrmPara"},         {"SYS", "FrmSysView"}};
    // Registered after loading, so the CODE case passes only if the window is looked up at the
    // click.
    fakeWindow(QStringLiteral("FrmCode"));
    myvbs::vars.XmlParentHwnd = nullptr;
    for (const auto& k : keys) {
        opened_.clear();
        w->Toolbar_ButtonClick(QString::fromUtf8(k.key));
        EXPECT_EQ(opened_, QStringList{QString::fromUtf8(k.window)}) << k.key;
    }
    EXPECT_EQ(myvbs::vars.XmlParentHwnd, nullptr) << "the toolbar's exchange commands leave the XML parent alone";

    opened_.clear();
    // Pressed by hand first, so the check below proves that the command releases the button.
    w->setButtonPressed(QStringLiteral("CHECK"), true);
    w->Toolbar_ButtonClick(QStringLiteral("CHECK"));
    EXPECT_EQ(opened_, QStringList{QStringLiteral("RunDataCheck:1")});
    EXPECT_FALSE(w->buttonPressed(QStringLiteral("CHECK")));
    // opened_ is not cleared here: the size of 1 is the opening made by CHECK just before.
    w->Toolbar_ButtonClick(QStringLiteral("PRO"));
    EXPECT_EQ(opened_.size(), 1) << "an unknown key does nothing";
}

TEST_F(TabMainTest, MenuDeleteLeavesTheNavigationButToolbarDeleteRebuildsIt)
{
    auto w = loaded();
    // Item 3 is delete. From the menu it calls the editor's delete alone; the toolbar's DEL adds a
    // rebuild of the navigation.
    w->MENU_DJ_Click(3);
    EXPECT_EQ(editor_.calls, QStringList{QStringLiteral("delete")});
    editor_.calls.clear();
    w->Toolbar_ButtonClick(QStringLiteral("DEL"));
    EXPECT_EQ(editor_.calls, (QStringList{"delete", "navigate"}));

    // A delete that left unsaved edits (cancelled, or failed) is not followed by a reload over them.
    editor_.calls.clear();
    // An enabled SAVE button is the sign of unsaved edits that the toolbar command looks at after
    // the delete.
    w->setButtonEnabled(QStringLiteral("SAVE"), true);
    w->Toolbar_ButtonClick(QStringLiteral("DEL"));
    EXPECT_EQ(editor_.calls, QStringList{QStringLiteral("delete")});
}

TEST_F(TabMainTest, SaveCommandValidatesSavesAndRebuildsOnAKeyChange)
{
    auto w = loaded();
    // saves stands last with a default of true, so only the row for a failed save names it. In the
    // first row the failed validation stops the command before anything is saved, although the key
    // changed.
    const struct {
        bool valid;
        bool keyChanged;
        QStringList calls;
        bool saves = true;
    } cases[] = {
        {false, true, {"validate"}},
        {true, false, {"validate", "save"}},
        {true, true, {"validate", "save", "navigate"}},
        // The save did not go through: no rebuild reloads over what was typed, the key change waits.
        {true, true, {"validate", "save"}, false},
    };
    for (const auto& c : cases)
        for (bool fromToolbar : {true, false}) {
            editor_.calls.clear();
            editor_.valid = c.valid;
            editor_.saves = c.saves;
            editor_.KeyFieldsChanged = c.keyChanged;
            if (fromToolbar)
                w->Toolbar_ButtonClick(QStringLiteral("SAVE"));
            else
                w->MENU_DJ_Click(2);
            EXPECT_EQ(editor_.calls, c.calls);
            // The flag is cleared only by a save that went through. The third row ends with false,
            // while the first and the fourth keep true, so a later save can still rebuild the
            // navigation.
            EXPECT_EQ(editor_.KeyFieldsChanged, c.keyChanged && !(c.valid && c.saves));
        }
}

TEST_F(TabMainTest, MenuPrintNeedsAPrinterButToolbarPrintDoesNot)
{
    fakeWindow(QStringLiteral("FrmPrintSelect"));
    auto w = loaded();
    // An empty source and no PDF printer together leave the program without any printer.
    printers::SetInstalledSource({});
    printers::SetPdfPrinterOffered(false);
    {
        ScriptedDialogs dialogs;
        dialogs.expectBox(QStringLiteral("没有安装任何打印机，无法执行打印操作..."), QStringLiteral("错误"),
                          ui::vbOKOnly | ui::vbCritical);
        w->MENU_DJ_Click(5);
    }
    // The printer check comes before the window opens and before the status text changes, so a
    // refusal leaves both untouched.
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_EQ(w->statusText(1), QStringLiteral("待命..."));
    w->Toolbar_ButtonClick(QStringLiteral("PRINT"));
    EXPECT_EQ(opened_, QStringList{QStringLiteral("FrmPrintSelect")});
    EXPECT_EQ(w->statusText(1), QStringLiteral("打印输出登记书..."));

    // The PDF printer alone is enough, as the installed source is still empty. The count of 2
    // includes the toolbar's opening above.
    printers::SetPdfPrinterOffered(true);
    w->MENU_DJ_Click(5);
    EXPECT_EQ(opened_.size(), 2);
}

TEST_F(TabMainTest, MapOptionsToggleAndChooseExclusively)
{
    auto w = loaded();
    auto& o = myvbs::vars.MapOptions;
    // Brings the global options to a known state. The menu items keep their own check marks, which
    // all start checked, so the steps below line up mark and option before triggering.
    o = {};
    o.Fill = o.ShowAll = true;
    QAction* fill = w->menuItem(QStringLiteral("draw"), 0);
    fill->trigger();
    EXPECT_FALSE(fill->isChecked());
    EXPECT_FALSE(o.Fill);
    // ShowCorners is false after the reset but the item is still checked. Unchecking it first
    // means that the trigger turns both on.
    w->menuItem(QStringLiteral("draw"), 1)->setChecked(false);
    w->menuItem(QStringLiteral("draw"), 1)->trigger();
    EXPECT_TRUE(o.ShowCorners);

    // Items 4, 5 and 6 are one choice: picking 5 clears ShowAll and OnlyReserves with their marks.
    // Picking 5 again clears it too, so the choice may be empty.
    w->menuItem(QStringLiteral("draw"), 5)->setChecked(false);
    w->menuItem(QStringLiteral("draw"), 5)->trigger();
    EXPECT_TRUE(o.OnlyMineralRight);
    EXPECT_FALSE(o.ShowAll || o.OnlyReserves);
    EXPECT_FALSE(w->menuItem(QStringLiteral("draw"), 4)->isChecked());
    EXPECT_FALSE(w->menuItem(QStringLiteral("draw"), 6)->isChecked());
    w->menuItem(QStringLiteral("draw"), 5)->trigger();
    EXPECT_FALSE(o.OnlyMineralRight) << "clicking the checked choice unchecks it";
    EXPECT_FALSE(w->menuItem(QStringLiteral("draw"), 5)->isChecked());
    // One redraw for each of the four triggers; the two setChecked calls cause none.
    EXPECT_EQ(editor_.calls.count(QStringLiteral("redraw")), 4);
}

TEST_F(TabMainTest, GridPopupSetsTheCommandAndReachesTheActiveEditor)
{
    auto w = loaded();
    // The separator at index 3 takes no command number, so items 0 to 2 give 1 to 3, while items 4
    // to 6 give their own index.
    const struct {
        int item;
        int command;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {5, 5}, {6, 6}};
    for (const auto& c : cases)
        w->E_MENU_Click(c.item);
    EXPECT_TRUE(editor_.calls.isEmpty()) << "only the active editor acts";
    myvbs::vars.ActiveEditorSlot = 1;
    for (const auto& c : cases) {
        editor_.calls.clear();
        w->E_MENU_Click(c.item);
        EXPECT_EQ(editor_.calls, QStringList{QStringLiteral("grid%1").arg(c.command)}) << c.item;
    }
    editor_.calls.clear();
    w->E_MENU_Click(3); // the separator
    EXPECT_TRUE(editor_.calls.isEmpty());
}

TEST_F(TabMainTest, DialogsPressTheirButtonAndWriteThePanel)
{
    auto w = loaded();
    {
        shell::DialogStatusScope scope(QStringLiteral("CODE"), QStringLiteral("数据词表浏览..."));
        EXPECT_TRUE(w->buttonPressed(QStringLiteral("CODE")));
        EXPECT_EQ(w->statusText(1), QStringLiteral("数据词表浏览..."));
    }
    EXPECT_FALSE(w->buttonPressed(QStringLiteral("CODE")));
    EXPECT_EQ(w->statusText(1), QStringLiteral("待命..."));
    {
        // With LeaveText the panel keeps the dialog's text after the scope ends, where the default
        // above puts the idle text back.
        shell::DialogStatusScope scope(QString(), QStringLiteral("数据库删除..."), shell::DialogStatusScope::OnClose::LeaveText);
    }
    EXPECT_EQ(w->statusText(1), QStringLiteral("数据库删除..."));
}

TEST_F(TabMainTest, HelpOpensOnlyAnExistingFile)
{
    QStringList opened;
    help::SetOpener([&](const QString& p) { opened << p; });
    myvbs::vars.HelpFilePath = path("Dravenmark.chm");
    auto w = loaded();
    // The file does not exist yet, so the opener must not be called. Once it is written, the menu
    // and the toolbar each open it once.
    w->Toolbar_ButtonClick(QStringLiteral("HELP"));
    EXPECT_TRUE(opened.isEmpty());
    writeFile(QStringLiteral("Dravenmark.chm"), "help");
    w->MENU_HELP_Click(0);
    w->Toolbar_ButtonClick(QStringLiteral("HELP"));
    EXPECT_EQ(opened, (QStringList{path("Dravenmark.chm"), path("Dravenmark.chm")}));
    // The opener refers to the local list, so it is removed before the test returns.
    help::SetOpener({});
}

// A child window that refuses to close, as the editor does when its question is cancelled.
class StubbornChild : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST_F(TabMainTest, ClosingAsksTheEditorFirstAndStaysOpenWhenItRefuses)
{
    auto w = loaded();
    w->show();
    QMdiSubWindow* sub = w->mdiArea()->addSubWindow(new StubbornChild);
    sub->show();
    // The child ignores its close event, so its sub-window stays open and close() on the main
    // window returns false.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // removeSubWindow() does not delete the sub-window but hands it back without a parent, so the
    // test deletes it, and its child with it.
    w->mdiArea()->removeSubWindow(sub);
    delete sub;
    EXPECT_TRUE(w->close());
}

TEST_F(TabMainTest, PopUpMenusAreMarkedAndShownThroughThePort)
{
    auto w = loaded();
    shell::MainWindowPort& port = *w;
    port.setMenuChecked(QStringLiteral("draw"), 1, true);
    EXPECT_TRUE(w->menuItem(QStringLiteral("draw"), 1)->isChecked());
    port.setMenuChecked(QStringLiteral("draw"), 0, false);
    EXPECT_FALSE(port.menuChecked(QStringLiteral("draw"), 0));
    // An unknown menu name reads as unchecked.
    EXPECT_FALSE(port.menuChecked(QStringLiteral("nomenu"), 0));
    // The call must return while the menu is still open, or the next line would never see it
    // visible.
    port.showPopupMenu(QStringLiteral("EDIT_MENU"), QPoint(20, 20));
    EXPECT_TRUE(w->popupMenu(QStringLiteral("EDIT_MENU"))->isVisible());
    w->popupMenu(QStringLiteral("EDIT_MENU"))->close();
}

} // namespace
