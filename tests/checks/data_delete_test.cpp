/*
 * Deletes registrations through the DataDelete window and checks what is left in the database, in
 * the two lists and in the editor. A test picks rows with choose(), presses the button with
 * remove() and then compares the lists, the row counts and the calls noted by the fake editor. The
 * boxes have to be scripted before remove(), because the press shows them before it returns.
 * Connection, editor and window registry are global, so SetUp fills them for each test and
 * TearDown empties the registry and the editor again.
 */
#include "data_delete.h"

#include "db.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "main_window_port.h"
#include "number_chooser.h"
#include "program_state.h"
#include "registration_delete.h"
#include "test_support.h"
#include "view_rows.h"

#include <QListView>
#include <QTest>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;

class DataDeleteTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        // Each number gets a row in every registration table, so a deletion that skips one table
        // leaves a count above 0 in rows().
        for (const char* n : {"1110101001001", "1110101001002", "1110101001003"})
            for (const QString& t : data_delete::RegistrationTables())
                conn().execute(QStringLiteral("INSERT INTO %1 (登记号) VALUES (?)").arg(t), {QString::fromUtf8(n)});
        // Opening the editor, as the main window's registry does, makes it open.
        shell::Windows().add(QStringLiteral("NewTab"), [this] {
            // Noted as "open", so a test can tell an editor opened by the deletion from one that
            // was open already.
            editor_.calls << QStringLiteral("open");
            shell::SetEditor(&editor_);
        });
    }
    void TearDown() override
    {
        // Checked here for all tests of the fixture: a scripted box that never appeared fails the
        // test.
        EXPECT_TRUE(dialogs_.allAnswered());
        // The registered opener captures `this`, so it has to go before the fixture does.
        shell::Windows().clear();
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    // A chosen number also stays in the available list, so row indexes do not shift during the
    // loop: {0, 2} chooses ...001 and ...003.
    static void choose(DataDelete& d, const QList<int>& rows)
    {
        auto* c = d.chooser();
        for (int r : rows) {
            // Without this, the row of the round before could still be selected and be moved a
            // second time.
            c->List1[0]->clearSelection();
            testing_support::SelectRow(c->List1[0], r);
            c->Command1_Click(0);
        }
    }
    // List 0 holds the available numbers, list 1 the chosen ones.
    static QStringList listed(DataDelete& d, int list)
    {
        return testing_support::RowTexts(d.chooser()->List1[static_cast<size_t>(list)]);
    }
    static void remove(DataDelete& d) { d.findChild<QPushButton*>(QStringLiteral("CommandDelete"))->click(); }
    // Adds up the number's rows over all registration tables, so 0 means that none of them has it
    // any more.
    int64_t rows(const char* number)
    {
        int64_t n = 0;
        for (const QString& t : data_delete::RegistrationTables())
            n += testing_support::CountRegistrationRows(conn(), t.toUtf8().constData(), QString::fromUtf8(number));
        return n;
    }

    FakeMainWindow main_;
    testing_support::FakeEditor editor_;
    ScriptedDialogs dialogs_;
};

TEST_F(DataDeleteTest, OpensWithTheNumbersAndItsStatusText)
{
    DataDelete dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("数据删除"));
    EXPECT_EQ(listed(dlg, 0), (QStringList{"1110101001001", "1110101001002", "1110101001003"}));
    EXPECT_TRUE(dlg.progressBar()->isHidden());
    EXPECT_EQ(main_.statusText(1), QStringLiteral("数据库删除..."));
    // With nothing chosen, the press ends in this box and the question whether to delete is not
    // asked.
    dialogs_.expectBox(QStringLiteral("请选择删除的登记号！"), kTitle, kInfo);
    remove(dlg);
}

// Shown on the screen, the available list takes the focus and with it a current row; that selects
// nothing, so "→" stays disabled until a number is chosen.
TEST_F(DataDeleteTest, ArrowIsDisabledOnOpeningUntilANumberIsChosen)
{
    DataDelete dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* c = dlg.chooser();
    c->List1[0]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(c->List1[0]->hasFocus());
    EXPECT_FALSE(c->Command1[0]->isEnabled()) << "→";
    EXPECT_FALSE(c->Command1[1]->isEnabled()) << "←";
    EXPECT_TRUE(c->Command1[2]->isEnabled()) << "全选";
    QTest::keyClick(c->List1[0], Qt::Key_Down);
    EXPECT_TRUE(c->Command1[0]->isEnabled()) << "a number chosen with the keyboard";
}

TEST_F(DataDeleteTest, NoChangesNothingAndYesDeletesAndRefreshesTheEditorEvenWhenClosed)
{
    // One window goes through the cases in order, each starting from what the one before left:
    // after "No" three numbers are listed, after the second case ...002 alone, which is then row 0
    // of the third.
    const struct Case {
        const char* name;
        QList<int> rows;
        bool editorOpen;
        int answer;
        QStringList calls;
        QStringList left;
    } cases[] = {
        {"No", {0, 1}, true, ui::vbNo, {}, {"1110101001001", "1110101001002", "1110101001003"}},
        {"two of three, editor open", {0, 2}, true, ui::vbYes, {"settle", "navigate"}, {"1110101001002"}},
        {"the last one, editor closed", {0}, false, ui::vbYes, {"open", "navigate"}, {}},
    };
    DataDelete dlg;
    for (const auto& c : cases) {
        editor_.calls.clear();
        shell::SetEditor(c.editorOpen ? &editor_ : nullptr);
        const QStringList before = listed(dlg, 0);
        dlg.chooser()->Command1_Click(3); // "全不选": what an earlier case left chosen
        choose(dlg, c.rows);
        // Read before the press, since a successful deletion empties this list.
        const QStringList chosen = listed(dlg, 1);
        dialogs_.expectBox(QStringLiteral("确定要删除？"), kTitle, ui::vbYesNo, c.answer);
        if (c.answer == ui::vbYes)
            dialogs_.expectBox(QStringLiteral("删除成功"), kTitle, kInfo);
        remove(dlg);
        EXPECT_EQ(listed(dlg, 0), c.left) << c.name;
        EXPECT_EQ(listed(dlg, 1), c.answer == ui::vbYes ? QStringList() : chosen) << c.name;
        // "No" leaves no call at all, so the editor is settled only after a Yes. An open editor is
        // settled before the deletion; a closed one is opened to navigate afterwards.
        EXPECT_EQ(editor_.calls, c.calls) << c.name;
        for (const QString& n : c.answer == ui::vbYes ? chosen : QStringList())
            EXPECT_EQ(rows(n.toUtf8().constData()), 0) << c.name;
        if (c.answer != ui::vbYes) {
            EXPECT_EQ(listed(dlg, 0), before) << c.name;
        }
    }
}

// The registration the editor shows is forgotten when it was deleted (its pages would otherwise
// stay on screen and its number be looked for again), and reloaded when it stays.
TEST_F(DataDeleteTest, TheShownRegistrationIsForgottenOnlyWhenItWasDeleted)
{
    const struct Case {
        const char* name;
        bool editorOpen;
        const char* shown;
        QStringList calls;
        const char* shownAfter;
    } cases[] = {
        // Each case deletes the first number still listed: ...001, then ...002, then ...003.
        {"shown one deleted", true, "1110101001001", {"settle", "forget", "navigate"}, ""},
        {"shown one stays", true, "1110101001003", {"settle", "navigate"}, "1110101001003"},
        {"editor closed, its last one deleted", false, "1110101001003", {"open", "navigate"}, ""},
    };
    DataDelete dlg;
    for (const auto& c : cases) {
        editor_.calls.clear();
        shell::SetEditor(c.editorOpen ? &editor_ : nullptr);
        // A closed editor shows no registration.
        editor_.CurrentRegNumber = c.editorOpen ? QString::fromUtf8(c.shown) : QString();
        choose(dlg, {0});
        dialogs_.expectBox(QStringLiteral("确定要删除？"), kTitle, ui::vbYesNo, ui::vbYes)
            .expectBox(QStringLiteral("删除成功"), kTitle, kInfo);
        remove(dlg);
        // The first case deletes ...001 while it is shown, so "forget" comes before "navigate".
        // The second deletes ...002 while ...003 is shown: no "forget", and the shown number
        // stays.
        EXPECT_EQ(editor_.calls, c.calls) << c.name;
        EXPECT_EQ(editor_.CurrentRegNumber, QString::fromUtf8(c.shownAfter)) << c.name;
    }
}

TEST_F(DataDeleteTest, AFailureDeletesNothingSaysNoSuccessAndKeepsTheLists)
{
    // ABORT takes back the refused statement but not the earlier ones of the transaction. The
    // equal dump below therefore shows that rows already deleted from other tables came back too.
    conn().executeScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON 资源储量 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString before = testing_support::DumpRegistrationTables(conn());
    shell::SetEditor(&editor_);
    DataDelete dlg;
    choose(dlg, {0, 1, 2});
    dialogs_.expectBox(QStringLiteral("确定要删除？"), kTitle, ui::vbYesNo, ui::vbYes).expectErrorBox();
    remove(dlg);
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
    EXPECT_EQ(listed(dlg, 1).size(), 3);
    EXPECT_TRUE(dlg.progressBar()->isHidden());
    // The editor was settled before the attempt, so it is navigated again even though nothing was
    // deleted.
    EXPECT_EQ(editor_.calls, (QStringList{"settle", "navigate"}));
}

TEST_F(DataDeleteTest, AFailedSaveOfTheEditorStopsBeforeDeleting)
{
    shell::SetEditor(&editor_);
    // Makes the fake editor refuse to go on when it is settled. The deletion must end there: the
    // rows stay and no "navigate" follows.
    editor_.keepGoing = false;
    DataDelete dlg;
    choose(dlg, {0});
    dialogs_.expectBox(QStringLiteral("确定要删除？"), kTitle, ui::vbYesNo, ui::vbYes);
    remove(dlg);
    EXPECT_GT(rows("1110101001001"), 0);
    EXPECT_EQ(editor_.calls, QStringList{QStringLiteral("settle")});
}

} // namespace
