/*
 * Checks the replacement of one region code by another in the registration tables, first through
 * the bare validation function with scripted lookups, then through the dialog working on a
 * database file. A dialog test opens DataModification, fills it with the fixture's helpers, queues
 * the message boxes it expects in dialogs_ and only then presses OK, because the press runs the
 * whole replacement before it returns. The outcome is read back from codes() for the stored rows,
 * from editor_.calls for what the open editor was told, and from the dialog's own boxes, focus and
 * visibility.
 */
#include "data_modification.h"

#include "db.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "program_state.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using data_modification::Which;
using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

// Each row fixes both lookup answers, so its message shows which check comes first and which
// checks a side has at all. "110100" as the new code passes length, digits and first digit and
// fails for its final 00, while "011000" passes as the old code although it starts with 0 and the
// dictionary says no. The old code is looked up in the registrations, the new one in the
// dictionary.
TEST(RegionCodeChecks, TheFirstFailingCheckGivesItsMessage)
{
    const struct Case {
        // Blanks around the code do not count: three blanks give the message for an empty code,
        // and " 110101 ", eight characters long, passes as a code of six.
        const char* code;
        Which which;
        bool inDictionary;
        bool inRegistrations;
        const char* message;
    } cases[] = {
        {"", Which::OldCode, true, true, "替换的内容不能为空！"},
        {"   ", Which::NewCode, true, true, "替换的内容不能为空！"},
        {"11010", Which::NewCode, true, true, "行政区代码为6位有效数字！"},
        {"1101011", Which::OldCode, true, true, "行政区代码为6位有效数字！"},
        {"11o101", Which::OldCode, true, true, "行政区代码为6位有效数字！"}, // pasted, not typed
        {"011010", Which::NewCode, true, true, "行政区代码首位不能为零！"},
        {"110100", Which::NewCode, true, true, "必须填写县级行政区代码！"},
        {"110000", Which::NewCode, true, true, "必须填写县级行政区代码！"},
        {"130110", Which::NewCode, true, false, ""}, // a county ending in one 0
        {"110199", Which::NewCode, false, true, "行政区词表中不存在此行政区代码！"},
        {"011000", Which::OldCode, false, true, ""}, // the old code may start with 0 or name a city
        {"110101", Which::OldCode, true, false, "登记表表中不存在此行政区代码！"},
        {" 110101 ", Which::OldCode, false, true, ""},
    };
    for (const auto& c : cases) {
        // Both lookups ignore the code they are asked about and answer from the row. They hold c
        // by reference, which is enough because look ends with the iteration.
        const data_modification::CodeLookups look{[&](const QString&) { return c.inDictionary; },
                                                  [&](const QString&) { return c.inRegistrations; }};
        EXPECT_EQ(data_modification::ValidateRegionCode(QString::fromUtf8(c.code), c.which, look), QString::fromUtf8(c.message))
            << c.code;
    }
}

// Registrations in 东城区 (110101) of kind 1, one 占用 in 西城区 (110102) only, and a 停办 in 东城区.
class DataModificationTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base comes first, and the database has to be open before conn() is used, since
        // conn() dereferences the shared connection.
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        // The counts in the tests follow from these rows: 110101 stands in two 查明 rows and one 停办
        // row, so a replacement counts 2 registrations in the 查明 scope and 3 over all kinds.
        conn().executeScript(QStringLiteral(
            "INSERT INTO 查明 (登记号, 行政区代码) VALUES ('1110101001001', 110101), ('1110101001002', 110101), "
            "('1130110001001', 130110);"
            "INSERT INTO 占用 (登记号, 行政区代码) VALUES ('2110102001001', 110102);"
            "INSERT INTO 停办 (登记号, 行政区代码) VALUES ('3110101001001', 110101);"));
    }
    void TearDown() override
    {
        // A box that was queued but never shown fails the test here, so a test need not check that
        // its messages appeared.
        EXPECT_TRUE(dialogs_.allAnswered());
        // editor_ is a member and dies after TearDown, so the shell must not keep a pointer to it
        // for the next test.
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    // Looked up anew at each call, because some tests close the shared connection and open another
    // on a restored file.
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    // Gives one "number=code" entry per row, such as 1110101001001=110101, with the tables in the
    // order 查明, 占用, 停办 and the rows sorted by number. The expected lists below are written in
    // exactly this order, so a change here has to be made there too.
    QStringList codes()
    {
        QStringList out;
        for (const char* t : {"查明", "占用", "停办"}) {
            auto rs = conn().query(QStringLiteral("SELECT 登记号, 行政区代码 FROM %1 ORDER BY 登记号").arg(QString::fromUtf8(t)));
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                out << rs.field(0).toText() + u'=' + rs.field(1).toText();
        }
        return out;
    }
    // The two object names differ by one letter: txtReplaced holds the old code and txtReplace the
    // new one.
    static QLineEdit* oldBox(DataModification& d) { return d.findChild<QLineEdit*>(QStringLiteral("txtReplaced")); }
    static QLineEdit* newBox(DataModification& d) { return d.findChild<QLineEdit*>(QStringLiteral("txtReplace")); }
    static void chooseField(DataModification& d)
    {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("Combo1"));
        combo->setCurrentIndex(0);
        // The handler is called directly, so choosing the field does not depend on a change of
        // index made in code raising it.
        d.Combo1_Click();
    }
    static void fill(DataModification& d, const char* oldCode, const char* newCode, bool allKinds)
    {
        chooseField(d);
        // setText sends no key events and so passes by the digits filter on typing; this is how a
        // test gets a wrong code such as "99" into a box.
        oldBox(d)->setText(QString::fromUtf8(oldCode));
        newBox(d)->setText(QString::fromUtf8(newCode));
        d.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(allKinds ? 1 : 0))->setChecked(true);
    }
    static void ok(DataModification& d) { d.findChild<QPushButton*>(QStringLiteral("Command1_0"))->click(); }
    // The question before the replacement, answered.
    void expectQuestion(const char* oldCode, const char* newCode, int registrations, int answer = ui::vbYes)
    {
        // The first arg call fills %1 and %2 together and the second one %3. With "110101",
        // "110105" and 3 the text ends as 确定将行政区代码【110101】改为【110105】吗？共3个登记。
        dialogs_.expectBox(QStringLiteral("确定将行政区代码【%1】改为【%2】吗？共%3个登记。")
                               .arg(QString::fromUtf8(oldCode), QString::fromUtf8(newCode))
                               .arg(registrations),
                           QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, answer);
    }

    FakeMainWindow main_;
    // The dialog meets this editor only after a test hands it to shell::SetEditor. calls keeps the
    // order in which it was told things, and keepGoing set to false makes it refuse to let the
    // work continue.
    testing_support::FakeEditor editor_;
    ScriptedDialogs dialogs_;
};

TEST_F(DataModificationTest, OpensWithNoFieldChosenAndItsStatusText)
{
    DataModification dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("数据修改"));
    // An index of -1 is Qt's value for a combo box with nothing chosen.
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentIndex(), -1);
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("Option1_0"))->isChecked());
    EXPECT_EQ(main_.statusText(1), QStringLiteral("修改行政区代码..."));
    // Both code boxes are empty as well, so this message shows that the missing field is reported
    // before the codes are looked at.
    dialogs_.expectBox(QStringLiteral("修改字段不能为空！"), QStringLiteral("提示"), ui::vbOKOnly);
    ok(dlg);
}

TEST_F(DataModificationTest, ChecksRunOldCodeFirstAndEmptyOnlyTheFailingBox)
{
    // One snapshot serves all the cases, because none of them may change a row.
    const QStringList before = codes();
    // Exactly one message is queued per case, so in "both wrong" the check has to stop at the old
    // code and leave 110100 in the new box. 110102 exists, but only in 占用, and therefore counts as
    // not found when the scope is 查明.
    const struct Case {
        const char* name;
        const char* oldCode;
        const char* newCode;
        bool allKinds;
        const char* message; // empty: replaced
        bool oldEmptied;
        bool newEmptied;
    } cases[] = {
        {"both wrong", "99", "110100", false, "行政区代码为6位有效数字！", true, false},
        {"empty old code", "", "110105", false, "替换的内容不能为空！", true, false},
        {"old only in 占用, 查明 scope", "110102", "110105", false, "登记表表中不存在此行政区代码！", true, false},
        {"new names a city", "110101", "110100", false, "必须填写县级行政区代码！", false, true},
        {"new not in cb08", "110101", "110199", true, "行政区词表中不存在此行政区代码！", false, true},
    };
    for (const auto& c : cases) {
        DataModification dlg;
        dlg.show();
        fill(dlg, c.oldCode, c.newCode, c.allKinds);
        dialogs_.expectBox(QString::fromUtf8(c.message), QStringLiteral("提示"), ui::vbOKOnly);
        ok(dlg);
        EXPECT_EQ(oldBox(dlg)->text().isEmpty(), c.oldEmptied) << c.name;
        EXPECT_EQ(newBox(dlg)->text().isEmpty(), c.newEmptied) << c.name;
        // focusWidget() of a window is the child that last took its focus, so this holds even when
        // the window is not the active one.
        EXPECT_EQ(dlg.focusWidget(), c.oldEmptied ? oldBox(dlg) : newBox(dlg)) << c.name;
        EXPECT_TRUE(dlg.isVisible()) << c.name;
        EXPECT_EQ(codes(), before) << c.name;
    }
    EXPECT_TRUE(editor_.calls.isEmpty());
}

// A lookup that fails shows the database's description under "提示" and counts as not found, so the
// check it serves fails with its own message.
TEST_F(DataModificationTest, ALookupThatFailsShowsItsDescriptionAndCountsAsNotFound)
{
    // The old code 110103 stands in none of the inserted rows, so no other table can answer before
    // 压覆 has to be read. In the cb08 case the old code is found and the failure falls on the new
    // one.
    const struct Case {
        const char* name;
        const char* dropped;
        const char* oldCode;
        const char* newCode;
        bool allKinds;
        const char* message;
        bool oldEmptied;
    } cases[] = {
        {"cb08 unreadable", "cb08", "110101", "110105", false, "行政区词表中不存在此行政区代码！", false},
        {"压覆 unreadable", "压覆", "110103", "110105", true, "登记表表中不存在此行政区代码！", true},
    };
    const QByteArray start = readFile(QStringLiteral("djk.mdb"));
    for (const auto& c : cases) {
        // The connection is dropped before the file under it is overwritten, then opened again on
        // the restored copy; each case drops a table and must not leave that to the next.
        MAINBAS::vars.AdoConn.reset();
        writeFile(QStringLiteral("djk.mdb"), start);
        MAINBAS::vars.AdoConn = db::Connection::Open(path(QStringLiteral("djk.mdb")));
        conn().execute(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(c.dropped)));
        const QStringList before = codes();
        DataModification dlg;
        dlg.show();
        fill(dlg, c.oldCode, c.newCode, c.allKinds);
        // Two boxes in a fixed order: the database's description from the failed lookup, then the
        // message of the check. Only the beginning of the first is compared, up to the table name.
        dialogs_.expectBoxStarting(QStringLiteral("数据库“%1”操作失败。\nno such table: %2")
                                       .arg(path(QStringLiteral("djk.mdb")), QString::fromUtf8(c.dropped)),
                                   QStringLiteral("提示"), ui::vbOKOnly)
            .expectBox(QString::fromUtf8(c.message), QStringLiteral("提示"), ui::vbOKOnly);
        ok(dlg);
        EXPECT_EQ(oldBox(dlg)->text().isEmpty(), c.oldEmptied) << c.name;
        EXPECT_EQ(newBox(dlg)->text().isEmpty(), !c.oldEmptied) << c.name;
        EXPECT_EQ(codes(), before) << c.name;
        EXPECT_TRUE(dlg.isVisible()) << c.name;
    }
}

TEST_F(DataModificationTest, ReplacesInTheScopesTablesAndRefreshesAnOpenEditor)
{
    // The lists in after name every row, so a row outside the scope that changed would show. In
    // "查明 only" the 停办 row keeps 110101. Replacing 130110 by itself is allowed and runs the full
    // course: question, completion message and editor refresh, with the rows as before.
    const struct Case {
        const char* name;
        const char* oldCode;
        const char* newCode;
        bool allKinds;
        bool editorOpen;
        int registrations; // the question's count
        QStringList after;
        QStringList calls;
    } cases[] = {
        {"查明 only", "110101", "110105", false, true, 2,
         {"1110101001001=110105", "1110101001002=110105", "1130110001001=130110", "2110102001001=110102",
          "3110101001001=110101"},
         {"settle", "navigate"}},
        {"all kinds, editor closed", "110101", "110105", true, false, 3,
         {"1110101001001=110105", "1110101001002=110105", "1130110001001=130110", "2110102001001=110102",
          "3110101001001=110105"},
         {}},
        {"old only in 占用, all kinds", "110102", "130110", true, false, 1,
         {"1110101001001=110101", "1110101001002=110101", "1130110001001=130110", "2110102001001=130110",
          "3110101001001=110101"},
         {}},
        {"the same code twice", "130110", "130110", false, true, 1,
         {"1110101001001=110101", "1110101001002=110101", "1130110001001=130110", "2110102001001=110102",
          "3110101001001=110101"},
         {"settle", "navigate"}},
    };
    const QByteArray start = readFile(QStringLiteral("djk.mdb"));
    for (const auto& c : cases) {
        MAINBAS::vars.AdoConn.reset();
        writeFile(QStringLiteral("djk.mdb"), start);
        MAINBAS::vars.AdoConn = db::Connection::Open(path(QStringLiteral("djk.mdb")));
        // The editor is shared by the cases, so its record is emptied before each.
        editor_.calls.clear();
        shell::SetEditor(c.editorOpen ? &editor_ : nullptr);
        DataModification dlg;
        dlg.show();
        fill(dlg, c.oldCode, c.newCode, c.allKinds);
        expectQuestion(c.oldCode, c.newCode, c.registrations);
        dialogs_.expectBox(QStringLiteral("替换完成！"), QStringLiteral("提示"), ui::vbOKOnly);
        ok(dlg);
        EXPECT_EQ(codes(), c.after) << c.name;
        EXPECT_EQ(editor_.calls, c.calls) << c.name;
        // A completed replacement closes the dialog; the refused, failed and declined ones in the
        // other tests leave it open.
        EXPECT_FALSE(dlg.isVisible()) << c.name;
    }
    EXPECT_EQ(main_.statusText(1), QStringLiteral("修改行政区代码..."));
}

TEST_F(DataModificationTest, AFailedSaveOfTheEditorStopsBeforeAnyChange)
{
    const QStringList before = codes();
    shell::SetEditor(&editor_);
    // The editor is settled after the question is answered and before the first write. With a
    // refusal nothing is stored, "navigate" does not follow and no completion message is queued.
    editor_.keepGoing = false;
    DataModification dlg;
    dlg.show();
    fill(dlg, "110101", "110105", true);
    expectQuestion("110101", "110105", 3);
    ok(dlg);
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(editor_.calls, QStringList{QStringLiteral("settle")});
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DataModificationTest, AFailureMidwayChangesNothingAndStillRefreshesTheOpenEditor)
{
    // RAISE(ABORT) undoes only the statement that met it. For codes() to be unchanged, rows
    // already updated in 查明 have to be taken back too, so the replacement must be one transaction.
    conn().executeScript(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON 停办 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QStringList before = codes();
    shell::SetEditor(&editor_);
    DataModification dlg;
    dlg.show();
    fill(dlg, "110101", "110105", true);
    expectQuestion("110101", "110105", 3);
    dialogs_.expectErrorBox();
    ok(dlg);
    EXPECT_EQ(codes(), before);
    // The editor was settled before the attempt, so it is shown its registration again even though
    // the attempt failed.
    EXPECT_EQ(editor_.calls, (QStringList{"settle", "navigate"}));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DataModificationTest, KeysAreFilteredOnceTheFieldIsChosen)
{
    DataModification dlg;
    dlg.show();
    // Without a field every key passes, and its release empties the box with a message.
    dialogs_.expectBox(QStringLiteral("请先选择修改的字段"), QStringLiteral("提示"), ui::vbOKOnly);
    QTest::keyClick(oldBox(dlg), Qt::Key_A);
    EXPECT_EQ(oldBox(dlg)->text(), QString());

    chooseField(dlg);
    // Of the ten keys only 1, 1, 0, 1, 0 and 5 get through, which makes 110105.
    QTest::keyClicks(newBox(dlg), QStringLiteral("1a1-0.1x05"));
    EXPECT_EQ(newBox(dlg)->text(), QStringLiteral("110105"));
    QTest::keyClick(newBox(dlg), Qt::Key_Backspace);
    EXPECT_EQ(newBox(dlg)->text(), QStringLiteral("11010"));
    QTest::keyClicks(newBox(dlg), QStringLiteral("99"));
    EXPECT_EQ(newBox(dlg)->text(), QStringLiteral("110109")); // at most 6 characters
}

// The codes are typed, not seen: nothing is replaced before the clerk has confirmed both codes and
// how many registrations move. No writes nothing and leaves the open editor alone.
TEST_F(DataModificationTest, NoToTheQuestionWritesNothing)
{
    const QStringList before = codes();
    shell::SetEditor(&editor_);
    DataModification dlg;
    dlg.show();
    fill(dlg, "110101", "110105", true);
    expectQuestion("110101", "110105", 3, ui::vbNo);
    ok(dlg);
    EXPECT_EQ(codes(), before);
    // Not even "settle" is recorded, so the question comes before the editor is touched.
    EXPECT_TRUE(editor_.calls.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
}

// Select all, then typing, replaces the whole code; Tab leaves either box.
TEST_F(DataModificationTest, EditingKeysAndTabPassTheDigitsFilter)
{
    DataModification dlg;
    dlg.show();
    dlg.activateWindow();
    // Moving the focus with Tab, and QApplication::focusWidget() below, need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    chooseField(dlg);
    for (QLineEdit* box : {oldBox(dlg), newBox(dlg)}) {
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("110101"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // The box is full at six characters, so these keys could not enter unless Ctrl+A had
        // selected the old text for them to replace.
        QTest::keyClicks(box, QStringLiteral("110100"));
        EXPECT_EQ(box->text(), QStringLiteral("110100")) << box->objectName().toStdString();
        // From 110100, Delete at the start leaves 10100; End and Left put the cursor before the
        // last 0, and the 9 typed there gives 101090.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClicks(box, QStringLiteral("9"));
        EXPECT_EQ(box->text(), QStringLiteral("101090")) << box->objectName().toStdString();
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("10100")) << "Ctrl+Z undoes";
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << box->objectName().toStdString();
    }
}

// The box a key release opens comes once: not again from the release of the Enter that closed it
// (its press went to the box), nor from the releases of a key held down.
TEST_F(DataModificationTest, TheNoFieldMessageIsNotReopenedByTheKeyThatClosedIt)
{
    DataModification dlg;
    dlg.show();
    dialogs_.expectBox(QStringLiteral("请先选择修改的字段"), QStringLiteral("提示"), ui::vbOKOnly);
    QTest::keyClick(oldBox(dlg), Qt::Key_1);
    QTest::keyRelease(oldBox(dlg), Qt::Key_Return);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks auto-repeat, which Qt sets on every press but the first and
        // every release but the final one while a key is held. The loop sends three presses and
        // two repeat releases.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), i > 0);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), i < 2);
        QApplication::sendEvent(oldBox(dlg), &press);
        if (i < 2)
            QApplication::sendEvent(oldBox(dlg), &release);
    }
    // Queued only after the loop, so a box opened by one of the repeat releases would have met no
    // script. The real release below opens it.
    dialogs_.expectBox(QStringLiteral("请先选择修改的字段"), QStringLiteral("提示"), ui::vbOKOnly);
    QKeyEvent last(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QApplication::sendEvent(oldBox(dlg), &last);
    EXPECT_EQ(oldBox(dlg)->text(), QString());
}

} // namespace
