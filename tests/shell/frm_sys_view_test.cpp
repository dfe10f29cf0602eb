/*
 * Tests the options dialog FrmSysView, which chooses whether the navigation list shows names or
 * numbers. The choice is held in NavViewMode, written to view.ini when it changes, and passed to
 * an open editor, which then swaps its labels. A fake editor logs its calls so the swaps can be
 * counted, and a fake main window shows the button and status text. The editor is reached through
 * shell::SetEditor, so a test has to register it before confirming the dialog.
 */
#include "frm_sys_view.h"

#include "fake_editor.h"
#include "fake_main_window.h"
#include "main_window_port.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "test_support.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

class FrmSysViewTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        main_.setStatusText(1, QStringLiteral("待命..."));
    }
    void TearDown() override
    {
        // The registered editor is a member of this fixture, so the pointer must be cleared before
        // the fixture is destroyed.
        shell::SetEditor(nullptr);
        ui::SetModalOpener({});
        ProgramFolderTest::TearDown();
    }
    static QRadioButton* names(FrmSysView& d) { return d.findChild<QRadioButton*>(QStringLiteral("view_name")); }
    static QRadioButton* numbers(FrmSysView& d) { return d.findChild<QRadioButton*>(QStringLiteral("view_num")); }
    // Index 0 is the confirming button and index 1 the cancelling one, named Command1_0 and
    // Command1_1.
    static QPushButton* button(FrmSysView& d, int i)
    {
        return d.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(i));
    }
    bool viewIniExists() const { return QFile::exists(path(QStringLiteral("view.ini"))); }

    // The re-labellings of the navigation list.
    int swaps() const { return static_cast<int>(editor_.calls.count(QStringLiteral("swap"))); }

    FakeMainWindow main_;
    testing_support::FakeEditor editor_;
};

// Only "0" selects numbers. An empty mode, "1" and an unexpected "2" all open on names.
TEST_F(FrmSysViewTest, OpensOnNumbersOnlyForModeZero)
{
    const struct {
        const char* mode;
        bool numbers;
    } cases[] = {{"", false}, {"1", false}, {"0", true}, {"2", false}};
    for (const auto& c : cases) {
        myvbs::vars.ViewConfig.NavViewMode = QString::fromUtf8(c.mode);
        FrmSysView dlg;
        EXPECT_EQ(numbers(dlg)->isChecked(), c.numbers) << c.mode;
        EXPECT_EQ(names(dlg)->isChecked(), !c.numbers) << c.mode;
    }
}

// What counts is whether the choice differs from what the dialog opened with, not the stored text.
// Starting from "2" with names chosen therefore keeps "2" and writes no file, while "0" with names
// chosen becomes "1".
TEST_F(FrmSysViewTest, OkStoresAChangedModeAndRelabelsTheOpenEditor)
{
    const struct {
        const char* start;
        bool chooseNumbers;
        bool editorOpen;
        const char* mode;    // NavViewMode afterwards
        const char* viewIni; // null: no file written
        int swaps;
    } cases[] = {
        {"", false, true, "", nullptr, 0},       // names, unchanged: nothing written, nothing swapped
        {"", true, true, "0", "0\r\n", 1},       // to numbers
        {"0", false, true, "1", "1\r\n", 1},     // back to names
        {"0", true, true, "0", nullptr, 0},      // numbers, unchanged
        {"1", true, false, "0", "0\r\n", 0},     // editor closed: stored only
        {"2", false, true, "2", nullptr, 0},     // an odd stored value already counts as names
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        // Removed for each case, so that a file found afterwards was written by this case.
        QFile::remove(path(QStringLiteral("view.ini")));
        myvbs::vars.ViewConfig.NavViewMode = QString::fromUtf8(c.start);
        shell::SetEditor(c.editorOpen ? &editor_ : nullptr);
        // The fake editor is shared by all cases, so earlier swaps must not be counted again.
        editor_.calls.clear();
        FrmSysView dlg;
        dlg.show();
        (c.chooseNumbers ? numbers(dlg) : names(dlg))->setChecked(true);
        QTest::mouseClick(button(dlg, 0), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(myvbs::vars.ViewConfig.NavViewMode, QString::fromUtf8(c.mode)) << c.start << c.chooseNumbers;
        // A null entry means the file must not exist at all, which is stricter than being empty.
        if (c.viewIni) {
            EXPECT_EQ(readFile(QStringLiteral("view.ini")), QByteArray(c.viewIni)) << c.start << c.chooseNumbers;
        } else {
            EXPECT_FALSE(viewIniExists()) << c.start << c.chooseNumbers;
        }
        EXPECT_EQ(swaps(), c.swaps) << c.start << c.chooseNumbers;
    }
}

TEST_F(FrmSysViewTest, NamesToNumbersAndBackSwapsTwice)
{
    ScriptedDialogs dialogs;
    shell::SetEditor(&editor_);
    // The second dialog starts from the "0" stored by the first, so choosing names is a change
    // again and swaps a second time.
    for (bool toNumbers : {true, false}) {
        FrmSysView dlg;
        (toNumbers ? numbers(dlg) : names(dlg))->setChecked(true);
        dlg.Command1_Click(0);
    }
    EXPECT_EQ(swaps(), 2);
    // The file holds the last mode alone, so each save replaces the earlier content.
    EXPECT_EQ(readFile(QStringLiteral("view.ini")), QByteArray("1\r\n"));
}

TEST_F(FrmSysViewTest, CancelChangesNothing)
{
    ScriptedDialogs dialogs;
    shell::SetEditor(&editor_);
    FrmSysView dlg;
    dlg.show();
    // A real change is made before cancelling, otherwise there would be nothing to discard.
    numbers(dlg)->setChecked(true);
    QTest::mouseClick(button(dlg, 1), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(myvbs::vars.ViewConfig.NavViewMode, QString());
    EXPECT_FALSE(viewIniExists());
    EXPECT_EQ(swaps(), 0);
}

TEST_F(FrmSysViewTest, OpeningPressesSysAndClosingReleasesIt)
{
    ScriptedDialogs dialogs;
    shell::Windows().clear();
    shell::RegisterSystemOptions();
    bool opened = false;
    // Runs in place of the modal loop, so the pressed button and the status text can be checked
    // while the dialog is open.
    ui::SetModalOpener([&](QDialog& d) {
        opened = true;
        auto& dlg = dynamic_cast<FrmSysView&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("系统选项"));
        EXPECT_TRUE(main_.buttonPressed(QStringLiteral("SYS")));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("系统选项..."));
        EXPECT_EQ(button(dlg, 0)->text(), QStringLiteral("确定"));
        EXPECT_EQ(button(dlg, 1)->text(), QStringLiteral("取消"));
        dlg.show();
        // Leaving by the Escape key must release the toolbar button and restore the idle text too.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(main_.buttonPressed(QStringLiteral("SYS")));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
        return 0;
    });
    EXPECT_TRUE(shell::Windows().open(QStringLiteral("FrmSysView")));
    // Proves that the opener ran, and with it the checks inside.
    EXPECT_TRUE(opened);
    shell::Windows().clear();
}

} // namespace
