/*
 * Drives the overlap editor and the overlap viewer against a test database and compares their
 * lists, boxes, grids and message boxes with what the reserves table then holds. A test seeds rows
 * first, because the forms read them while being constructed, then sets a current cell or list row
 * and calls the slot or sends key events. Message boxes are scripted with ScriptedDialogs before
 * the action that raises them. A key is an area number plus a four-digit class, shown as
 * "410102001-1000"; the editor keeps one of them as the current key, and most grid actions depend
 * on it.
 */
#include "frm_edit_over.h"
#include "frm_view_over.h"
#include "frm_zycl.h"
#include "overlap_rows.h"
#include "qt_dialogs.h"
#include "reserve_fixture.h"
#include "statistics_db.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using reserves_testing::kTitle;
using reserves_testing::ReserveRow;
using reserves_testing::u;
using testing_support::ScriptedDialogs;

// Adds seeding and reading helpers for keyed reserve rows to the database fixture, and undoes the
// global hooks that some tests install.
class OverlapEditorTest : public reserves_testing::ReserveDbTest {
protected:
    // The modal opener and the printer hook outlive a test, and the lambdas installed here capture
    // locals by reference. Clearing both before the base teardown keeps a later test from calling
    // into a dead stack frame.
    void TearDown() override
    {
        ui::SetModalOpener({});
        reserves::SetOverlapPrinter({});
        ReserveDbTest::TearDown();
    }
    // Seeds one reserve row that carries a key. Rows that share key, type, grade and combination
    // land in one grid row even when their reserve codes differ, so the defaults put repeated
    // calls for a key into a single group.
    void keyRow(int order, const char* area, const char* cls, int type = 13101, int grade = 1, const char* code = "331",
                int combination = 1)
    {
        add(ReserveRow{.order = order, .oreType = type, .oreGrade = grade, .code1 = code, .metal1 = 1.0, .ore1 = 2.0,
                       .combination = "单一矿产", .deductArea = area, .deductClass = cls, .combinationCode = combination});
    }
    // Counts stored rows, not distinct keys: two rows under one key give two entries. An entry
    // joins its columns with bars, as in "410102008|2005|13101|1". The default condition leaves
    // out the rows without an area number.
    QStringList keys(const char* where = "\"扣矿区编号\" IS NOT NULL")
    {
        return dump("资源储量", "\"扣矿区编号\",\"扣登记分类编号\",\"矿石类型\",\"矿石品级\"", where);
    }
    // A grid position may have no item at all; returning an empty string lets the tests compare an
    // untouched cell and a blanked cell the same way.
    static QString cell(FrmEditOver& f, int r, int c)
    {
        const auto* item = f.MSFlexGrid1->item(r, c);
        return item ? item->text() : QString();
    }
};

TEST_F(OverlapEditorTest, WithoutKeysTheGridAsksForOneAndOldKeysAreForgotten)
{
    // This row belongs to the other registration, so the first editor finds a key and the second,
    // opened for kReg, must find none.
    add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .deductArea = "410102009",
                   .reg = reserves_testing::kOtherReg});
    {
        // The registration is switched just long enough to construct one editor and then put back.
        // If the chosen key survived in shared state, the next editor would start with 410102009
        // instead of an empty key.
        shownEditor.CurrentRegNumber = u(reserves_testing::kOtherReg);
        FrmEditOver other; // a key chosen for another registration
        ASSERT_EQ(other.DeductAreaNumber, u("410102009"));
        shownEditor.CurrentRegNumber = u(reserves_testing::kReg);
    }
    FrmEditOver f;
    EXPECT_EQ(f.List2->count(), 0);
    EXPECT_EQ(f.DeductAreaNumber, QString());
    EXPECT_EQ(f.ReserveEditMode, 1);
    EXPECT_EQ(f.MSFlexGrid1->columnCount(), 7);
    EXPECT_EQ(cell(f, 0, 6), u("资源储量"));
    ScriptedDialogs dialogs;
    // One box for each of the three calls below: the grid click, Command2_Click(0) and
    // Command2_Click(4).
    for (int i = 0; i < 3; ++i)
        dialogs.expectBox(u("请先输入扣矿区编号！"), kTitle, ui::vbInformation);
    f.setCurrentCell(1, 1);
    f.MSFlexGrid1_Click();
    // The grid click stops at the message, so the cell's button must not be offered either.
    EXPECT_TRUE(f.Command1->isHidden());
    f.Command2_Click(0);
    f.Command2_Click(4);
}

// A key typed into the boxes is the clerk's input until 增 加 takes it: the grid and the browse
// buttons say it has yet to be added, and every way of closing asks before it is dropped.
TEST_F(OverlapEditorTest, AKeyTypedAndNotAddedIsNamedAndAskedAbout)
{
    FrmEditOver f;
    f.show();
    f.activateWindow();
    // Key events go to the application's focus widget, which is null until the window is active;
    // without this wait the typing loop could have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(f.List2->count(), 0);
    f.Text1->setFocus();
    for (const QChar c : QStringLiteral("410102005")) {
        // Sends each digit to whichever widget has the focus at that moment, and lets pending
        // events run in between. If focus moved away partway, the remaining digits would land
        // elsewhere and the check on Text1 would fail.
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(f.Text1->text(), u("410102005"));
    ScriptedDialogs dialogs;
    const QString notAdded = u("扣矿区编号尚未增加，请先点击“增 加”！");
    // The same three entry points as in the test without keys, but with text in the box the
    // message asks for the pending key to be added rather than for one to be typed.
    for (int i = 0; i < 3; ++i)
        dialogs.expectBox(notAdded, kTitle, ui::vbInformation);
    f.setCurrentCell(1, 1);
    f.MSFlexGrid1_Click();
    f.Command2_Click(0);
    f.Command2_Click(4);
    // Confirms the three notices were used up before the exit questions are queued, so a missing
    // notice is not confused with a missing question.
    EXPECT_TRUE(dialogs.allAnswered());

    const QString question = u("扣矿区编号尚未增加，将不保存，确定要退出吗？");
    // Escape is answered with Cancel and close() with OK, which covers two ways of leaving and
    // both answers.
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbCancel);
    f.Text1->setFocus();
    QTest::keyClick(f.Text1, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible()) << "Cancel keeps the window";
    EXPECT_EQ(f.Text1->text(), u("410102005"));
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbOK);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dialogs.allAnswered());
}

// The boxes showing the chosen key are no typed input; changing them is.
TEST_F(OverlapEditorTest, TheChosenKeyInTheBoxesIsNoInputToAskAbout)
{
    keyRow(101, "410102001", "1000");
    FrmEditOver f;
    f.show();
    ASSERT_EQ(f.Text1->text(), u("410102001"));
    ScriptedDialogs dialogs;
    f.Text1->setFocus();
    // No box is scripted here, so Escape has to close the window without asking.
    QTest::keyClick(f.Text1, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    f.show();
    f.Text1->setFocus();
    // Replaces the last digit: the text has nine characters again but no longer matches the chosen
    // key, which is enough to bring up the question.
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    QTest::keyClick(f.Text1, Qt::Key_7);
    dialogs.expectBox(u("扣矿区编号尚未增加，将不保存，确定要退出吗？"), kTitle, ui::vbInformation | ui::vbOKCancel,
                      ui::vbOK);
    QTest::keyClick(f.Text1, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dialogs.allAnswered());
}

// The key with the higher area number has the lower display order (101 against 201), so finding
// 410102001 first shows that the list is sorted by key and not by display order.
TEST_F(OverlapEditorTest, KeysAreListedInOrderAndTheFirstIsChosen)
{
    keyRow(101, "410102002", "1000");
    keyRow(201, "410102001", "1000", 13101, 1);
    keyRow(202, "410102001", "1000", 13101, 1, "332"); // same group: one grid row
    keyRow(203, "410102001", "1000", 13101, 1, "333", 2); // another combination: a second row
    add(ReserveRow{.order = 301, .oreType = 13101, .oreGrade = 1, .code1 = "334"}); // own row
    FrmEditOver f;
    ASSERT_EQ(f.List2->count(), 2);
    EXPECT_EQ(f.List2->item(0)->text(), u("410102001-1000"));
    EXPECT_EQ(f.DeductAreaNumber, u("410102001"));
    EXPECT_EQ(f.StatsYear, u("2024"));
    EXPECT_EQ(f.Text1->text(), u("410102001"));
    // The second box holds only the last three digits of the class: 1000 is shown as 000.
    EXPECT_EQ(f.Text2->text(), u("000"));
    EXPECT_EQ(cell(f, 1, 1), u("铜矿"));
    EXPECT_EQ(cell(f, 1, 6), u("有"));
    // The grid keeps a numeric code behind the displayed text; 2 is the combination code of the
    // row seeded with order 203.
    EXPECT_EQ(f.grid.code(2, 2), 2);
    // Row 3 stays blank because the row with order 301 has no key and therefore does not belong in
    // this grid.
    EXPECT_EQ(cell(f, 3, 1), QString());
    // Key B after key A: only B's rows remain.
    f.List2->setCurrentRow(1);
    f.List2_Click();
    // Key B has one grid row where key A had two. Both the text and the code of row 2 must be
    // cleared, since a leftover code would outlive the text that explained it.
    EXPECT_EQ(cell(f, 2, 1), QString());
    EXPECT_EQ(f.grid.code(2, 1), 0);
}

// Runs the refusals first and the accepted keys after them, on one form, so a refusal that changed
// the list would also upset the later counts.
TEST_F(OverlapEditorTest, AddingAKeyChecksTheBoxesAndTheStatisticsDatabase)
{
    keyRow(101, "410102001", "1000");
    // Points the statistics lookup at a file in the test's own directory; it has to be set before
    // a key is added.
    myvbs::vars.TjkConfig = {dir_.path(), u("tjk.mdb")};
    auto stats = db::Connection::Create(path(u("tjk.mdb")));
    // Two known keys: 410102005 with class 1000 and 410102006 with class 2003. The first is filed
    // under 2023 and is still accepted below.
    stats->executeScript(u("CREATE TABLE KCL_ZYCL (ND LONG, KQBH TEXT(9), DJFLBH LONG);"
                           "INSERT INTO KCL_ZYCL VALUES (2023, '410102005', 1000), (2024, '410102006', 2003);"));
    FrmEditOver f;
    const struct {
        const char *text1, *text2, *combo, *message;
        // The missing statistics record is the one refusal shown with a different box style, so
        // the style is part of each case.
        int style;
    } refused[] = {
        {"41010200", "", "查明", "请填写9位扣减矿区编号!", ui::vbInformation},
        {"410102005", "", "", "请选择登记分类", ui::vbInformation},
        {"410102005", "0", "占用", "占用扣减矿区编号不能为0，请重新填写！", ui::vbInformation},
        {"410102005", "000", "停办", "停办扣减矿区编号不能为000，请重新填写！", ui::vbInformation},
        {"410102005", "", "占用", "占用扣减矿区编号不能为空，请重新填写！", ui::vbInformation},
        {"410102001", "000", "查明", "扣减矿区编号和所属矿山编号已存在列表中，请重新填写！", ui::vbInformation},
        {"410102007", "000", "查明", "统计库中无对应记录，请重新填写扣减矿区编号！", ui::vbOKOnly},
    };
    ScriptedDialogs dialogs;
    for (const auto& r : refused) {
        f.Text1->setText(u(r.text1));
        f.Text2->setText(u(r.text2));
        f.Combo1->setEditText(u(r.combo));
        dialogs.expectBox(u(r.message), kTitle, r.style);
        f.Command3_Click();
        // A refused key must leave the list as it was and the typed text in place, so that the
        // clerk can correct it.
        EXPECT_EQ(f.List2->count(), 1) << r.message;
        EXPECT_EQ(f.Text1->text(), u(r.text1));
    }
    // Another class passes its full class number to the check.
    f.Text1->setText(u("410102006"));
    // The class is put together from the combo box and the second box: 占用 supplies the thousands
    // digit 2, and 3 becomes 003, which gives 2003 and matches the statistics record.
    f.Text2->setText(u("3"));
    f.Combo1->setEditText(u("占用"));
    f.Command3_Click();
    EXPECT_EQ(f.List2->count(), 2);
    EXPECT_EQ(f.List2->item(1)->text(), u("410102006-2003"));
    f.Text1->setText(u("410102005"));
    // 查明 yields class 1000 although this step does not set the second box, which was last given 3.
    f.Combo1->setEditText(u("查明"));
    f.Command3_Click();
    ASSERT_EQ(f.List2->count(), 3);
    // A new key goes to the end of the list and becomes the current one, so rows entered next
    // belong to it.
    EXPECT_EQ(f.List2->currentRow(), 2);
    EXPECT_EQ(f.DeductAreaNumber, u("410102005"));
    EXPECT_EQ(f.DeductClassNumber, u("1000"));
    EXPECT_EQ(f.Text1->text(), u("410102005"));
    EXPECT_EQ(keys().size(), 1) << "adding stores nothing";
    // A second editor reads the keys from stored rows. It finds only the seeded one, because the
    // two added keys have no rows yet.
    FrmEditOver again;
    EXPECT_EQ(again.List2->count(), 1);
}

// Key 410102001 has two rows of different grades, so a change that reached only the first of them
// would show in the counts at the end.
TEST_F(OverlapEditorTest, ChangingAKeyIsCheckedAndRekeysItsRows)
{
    keyRow(101, "410102001", "1000");
    keyRow(102, "410102001", "1000", 13101, 2);
    keyRow(201, "410102002", "1000");
    FrmEditOver f;
    // An area number that is too short, a suffix of one digit, a letter among the digits, and a
    // key that is already listed. Adding accepted a one-digit 3, whereas changing refuses a
    // one-digit 0.
    const struct {
        const char *text1, *text2, *message;
    } refused[] = {
        {"41010200", "000", "该编号不正确!"},
        {"410102003", "0", "该编号不正确!"},
        {"4101020x3", "000", "该编号不正确!"},
        {"410102002", "000", "扣减矿区编号和所属矿山编号已存在列表中，请重新填写！"},
    };
    ScriptedDialogs dialogs;
    const QStringList before = keys();
    for (const auto& r : refused) {
        f.Text1->setText(u(r.text1));
        f.Text2->setText(u(r.text2));
        dialogs.expectBox(u(r.message), kTitle, ui::vbInformation);
        f.Command4_Click();
        // Compares the stored rows and not just the list, since a successful change writes to the
        // database at once.
        EXPECT_EQ(keys(), before) << r.message;
    }
    f.Text1->setText(u("410102009"));
    f.Text2->setText(u("000"));
    f.Command4_Click();
    EXPECT_EQ(f.List2->item(0)->text(), u("410102009-1000"));
    EXPECT_EQ(f.DeductAreaNumber, u("410102009"));
    // Both rows moved to the new number and none stayed behind under the old one.
    EXPECT_EQ(keys("\"扣矿区编号\"='410102009'").size(), 2);
    EXPECT_EQ(keys("\"扣矿区编号\"='410102001'").size(), 0);
}

TEST_F(OverlapEditorTest, ChangingWithoutAChosenKeyChangesNothing)
{
    FrmEditOver f;
    // The first class entry fixes the suffix: the second box is filled with 000 and locked.
    f.Combo1->setCurrentIndex(0);
    f.Combo1_Click();
    EXPECT_FALSE(f.Text2->isEnabled());
    EXPECT_EQ(f.Text2->text(), u("000"));
    // These boxes would pass the format check, so the refusal can come only from there being no
    // chosen key to change.
    f.Text1->setText(u("410102009"));
    f.Text2->setText(u("000"));
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("请先输入扣矿区编号！"), kTitle, ui::vbInformation);
    f.Command4_Click();
    EXPECT_EQ(f.List2->count(), 0);
}

// Three rows start with the same ore type: one under the current key, one under another key and
// one without a key. An update that left the key out of its condition would change more than the
// first.
TEST_F(OverlapEditorTest, ATypeChoiceTouchesOnlyTheCurrentKey)
{
    keyRow(101, "410102001", "1000");
    keyRow(102, "410102002", "1000");
    add(ReserveRow{.order = 103, .oreType = 13101, .oreGrade = 1, .code1 = "334"});
    FrmEditOver f;
    f.setCurrentCell(1, 4);
    // The list must be loaded for the current cell before a row in it can be picked.
    f.LoadOreTypeGradeList(1);
    f.List1[1]->setCurrentRow(2); // 13102
    f.List1_Click(1);
    // The row without a key appears as "Null", so the dump shows that it kept 13101 as well.
    EXPECT_EQ(dump("资源储量", "\"扣矿区编号\",\"矿石类型\""),
              (QStringList{u("410102001|13102"), u("410102002|13101"), u("Null|13101")}));
    EXPECT_EQ(dump("质量", "\"显示序号\""), QStringList()) << "quality is never touched";
}

// Orders 201 and 202 differ only in reserve code and share one grid row. Deleting that grid row
// therefore removes two records and leaves the key without rows, so it drops off the list.
TEST_F(OverlapEditorTest, DeletingTheLastRowOfAKeyDropsTheKeyAndShowsTheFirst)
{
    keyRow(101, "410102001", "1000");
    keyRow(201, "410102002", "1000");
    keyRow(202, "410102002", "1000", 13101, 1, "332", 1);
    FrmEditOver f;
    f.List2->setCurrentRow(1);
    f.List2_Click();
    f.setCurrentCell(1, 1);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command2_Click(2);
    EXPECT_EQ(f.List2->count(), 1);
    // The deleted key was the current one, so the editor has to fall back to the first key still
    // listed.
    EXPECT_EQ(f.DeductAreaNumber, u("410102001"));
    EXPECT_EQ(keys().size(), 1);
}

// With its last key gone the editor has no current key: browsing asks for one instead of showing
// the deleted key.
TEST_F(OverlapEditorTest, DeletingTheOnlyRowOfTheOnlyKeyLeavesNoKeyToBrowse)
{
    keyRow(101, "410102001", "1000");
    FrmEditOver f;
    ASSERT_EQ(f.DeductAreaNumber, u("410102001"));
    f.setCurrentCell(1, 1);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command2_Click(2);
    EXPECT_EQ(f.List2->count(), 0);
    EXPECT_EQ(f.Text1->text(), QString()) << "the boxes no longer show the key that went";
    int opened = 0;
    // Counts any dialog that would be opened and returns at once, so a wrongly opened window shows
    // up as a count and does not block the test.
    ui::SetModalOpener([&](QDialog&) { return ++opened, 0; });
    dialogs.expectBox(u("请先输入扣矿区编号！"), kTitle, ui::vbInformation);
    f.Command2_Click(0);
    EXPECT_EQ(opened, 0);
    // The key fields themselves must be empty, not just the boxes, because the browse button works
    // from the current key.
    EXPECT_EQ(f.DeductAreaNumber, QString());
    EXPECT_EQ(f.DeductClassNumber, QString());
}

// A changed key keeps its class's thousands digit: only the three digits after it are typed.
TEST_F(OverlapEditorTest, ChangingAKeyKeepsItsClass)
{
    // The thousands digit comes from the old class and the rest from the box: 2003 with 005 gives
    // 2005, and 3001 with 000 gives 3000.
    const struct {
        const char *cls, *text2, *changed;
    } cases[] = {
        {"2003", "005", "2005"},
        {"3001", "000", "3000"},
    };
    for (const auto& c : cases) {
        // Both cases seed display order 101, so the row of the previous case has to go first.
        clearRows();
        keyRow(101, "410102001", c.cls);
        FrmEditOver f;
        f.Text1->setText(u("410102008"));
        f.Text2->setText(u(c.text2));
        f.Command4_Click();
        EXPECT_EQ(f.List2->item(0)->text(), u("410102008-") + u(c.changed)) << c.cls;
        EXPECT_EQ(f.DeductClassNumber, u(c.changed)) << c.cls;
        EXPECT_EQ(keys(), QStringList{u("410102008|") + u(c.changed) + u("|13101|1")}) << c.cls;
    }
}

TEST_F(OverlapEditorTest, RowsWithoutReservesAreAskedAboutByEveryButtonAndTheCloseBox)
{
    keyRow(101, "410102001", "1000");
    FrmEditOver f;
    // Row 2 gets a mineral but no mark in column 6, which makes it a row without reserves; the
    // question names it by its mineral.
    f.grid.setText(2, 1, u("铁矿"));
    f.grid.setCode(2, 1, 12001);
    ScriptedDialogs dialogs;
    const QString question = u("以下数据无资源储量数据，将不保存：\n铁矿");
    f.show();
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbCancel);
    f.Command2_Click(1);
    EXPECT_TRUE(f.isVisible());
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbCancel);
    f.close();
    EXPECT_TRUE(f.isVisible());
    f.setCurrentCell(2, 1);
    // OK lets the insert continue, and it then meets the second box because the grid is full. The
    // order of these two expectations follows the order of the checks.
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbOK);
    dialogs.expectBox(u("数据已达到最大，无法再插入行！"), kTitle, ui::vbInformation);
    // Fills rows 3 to 25 so that no free row is left. The mark in column 6 keeps them out of the
    // question, which must still name only 铁矿.
    for (int r = 3; r <= 25; ++r)
        f.grid.setText(r, 1, u("x")), f.grid.setText(r, 6, u("有"));
    f.Command2_Click(3);
}

TEST_F(OverlapEditorTest, TheReserveCellOpensTheInputDialogInOverlapMode)
{
    keyRow(101, "410102001", "1000");
    FrmEditOver f;
    f.setCurrentCell(1, 6);
    // Examines the dialog without running it. The cast relies on the object name checked just
    // before it.
    ui::SetModalOpener([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), u("FrmZycl"));
        auto& dialog = static_cast<FrmZycl&>(d);
        // The stored row has display order 101, so the base handed to the dialog is 100.
        EXPECT_EQ(dialog.context().EditRowOrderBase, 100);
        EXPECT_EQ(dialog.context().ReserveEditMode, 1);
        // Clearing the mark in the outcome imitates a dialog that left no reserves; the editor
        // must copy it back, which empties a cell that showed 有.
        dialog.outcome().EditRowReserveMark.clear();
        return 0;
    });
    f.Command1_Click();
    EXPECT_EQ(cell(f, 1, 6), QString());
    f.grid.setText(2, 1, u("铜矿"));
    f.setCurrentCell(2, 6);
    ScriptedDialogs dialogs;
    // Row 2 has only its mineral, so the click lists the three fields still missing in place of
    // opening the dialog.
    dialogs.expectBox(u("请先填写以下数据：\n矿产组合、统计对象及单位、矿石类型"), kTitle, ui::vbInformation);
    f.Command1_Click();
}

// Checks the row builder first, then the viewer on the same data. The rows with orders 104 and 105
// belong to another key and to no key, so three rows must remain.
TEST_F(OverlapEditorTest, TheViewerListsOneKeysRowsAndPrintsThroughTheHook)
{
    keyRow(102, "410102001", "1000", 13101, 1, "111b");
    add(ReserveRow{.order = 101, .mineral = 12001, .oreType = 12101, .oreGrade = 0, .code1 = "122b", .metal1 = 5.0,
                   .ore1 = 1234.5, .code2 = "", .metal2 = 1.0, .combination = "单一矿产", .deductArea = "410102001"});
    add(ReserveRow{.order = 103, .mineral = 11001, .oreType = 10001, .oreGrade = 14, .code3 = "333", .metal3 = db::Value(),
                   .ore3 = 0.0, .deductArea = "410102001"});
    keyRow(104, "410102002", "1000");
    add(ReserveRow{.order = 105, .oreType = 13101, .oreGrade = 1, .code1 = "334"});
    context.DeductAreaNumber = u("410102001");
    context.DeductClassNumber = u("1000");
    const reserves::CellRows rows = reserves::OverlapViewRows(conn(), shell::CurrentRegNumber(), u("410102001"), u("1000"), true);
    ASSERT_EQ(rows.size(), 3u);
    // The iron row was seeded second but has order 101, so it comes first: rows follow the display
    // order.
    EXPECT_EQ(rows[0][0], u("铁矿"));
    EXPECT_EQ(rows[0][4], u("122b"));
    EXPECT_EQ(rows[0][5], u("\n1234.5")) << "ore only: the quantity on the second line";
    EXPECT_EQ(rows[0][6], QString()) << "an empty code hides its quantities";
    // Metal above ore with a rule between them, from the seeded 1.0 and 2.0.
    EXPECT_EQ(rows[1][5], u("1\n──\n2"));
    EXPECT_EQ(rows[1][3], u("硫化矿石\n富矿"));
    EXPECT_TRUE(rows[2][3].endsWith(u("(86牌号)")));
    // With a code present, an ore quantity of zero is printed as 0, and the metal line stays
    // empty.
    EXPECT_EQ(rows[2][9], u("\n0"));

    FrmViewOver viewer(context);
    EXPECT_EQ(viewer.Label4->text(), u("扣矿区编号：410102001"));
    EXPECT_EQ(viewer.TBFLEX[0]->rowCount(), 3);
    EXPECT_EQ(viewer.THFLEX[0]->rowCount(), 2);
    EXPECT_FALSE(viewer.Command1[0]->isEnabled()) << "no printout until printing provides it";

    bool printed = false;
    // The hook returns the local by reference, so one printer can fail on the first click and
    // succeed on the second. It must be set before the viewer is built, because the button's state
    // is settled by then.
    reserves::SetOverlapPrinter([&](const reserves::OverlapJob&) { return printed; });
    FrmViewOver withPrinter(context);
    EXPECT_TRUE(withPrinter.Command1[0]->isEnabled());
    withPrinter.Command1_Click(0); // a failed printout says nothing
    printed = true;
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("输出完毕！"), kTitle, ui::vbInformation);
    withPrinter.Command1_Click(0);
}

// The key boxes refuse only the characters their rule excludes: Tab leaves each of them, and the
// editing keys and shortcuts work in them.
TEST_F(OverlapEditorTest, TheKeyBoxesLetNavigationAndEditingKeysThrough)
{
    FrmEditOver f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (QWidget* box : std::initializer_list<QWidget*>{f.Text1, f.Text2, f.Combo1->lineEdit()}) {
        box->setFocus();
        // Without this check, a box that never received the focus would pass the Tab test below
        // for the wrong reason.
        ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus()) << "Tab leaves " << box->objectName().toStdString();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(box->hasFocus()) << "Shift+Tab leaves " << box->objectName().toStdString();
    }
    // The letter and the hyphen are dropped and the digits kept, so "41a0-1" becomes "4101".
    QTest::keyClicks(f.Text1, QStringLiteral("41a0-1"));
    EXPECT_EQ(f.Text1->text(), QStringLiteral("4101"));
    QTest::keyClick(f.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.Text1, QStringLiteral("9"));
    EXPECT_EQ(f.Text1->text(), QStringLiteral("9")) << "select all, then a digit replaces the text";
    QTest::keyClick(f.Text1, Qt::Key_Home);
    QTest::keyClick(f.Text1, Qt::Key_Delete);
    EXPECT_EQ(f.Text1->text(), QString());
    // QTest's key functions work with Latin-1 characters, so a Chinese character needs a hand-made
    // event. sendEvent delivers it synchronously and does not take ownership, which is why it may
    // live on the stack.
    QKeyEvent cjk(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("查"));
    QApplication::sendEvent(f.Combo1->lineEdit(), &cjk);
    QTest::keyClicks(f.Combo1->lineEdit(), QStringLiteral("x1"));
    EXPECT_EQ(f.Combo1->currentText(), QString()) << "typed characters are discarded";
}

// A key of more grid rows than the grid holds is told, as the reserve-row editor tells it.
TEST_F(OverlapEditorTest, MoreThanTwentyFiveRowsOfAKeyAreTold)
{
    // Grades 1 to 27 make 27 separate groups under one key, with display orders 101, 201 and so on
    // up to 2701.
    for (int i = 0; i < 27; ++i)
        keyRow(101 + 100 * i, "410102001", "1000", 13101, i + 1);
    ScriptedDialogs dialogs;
    // Scripted before the form exists, since the notice comes up while the constructor loads the
    // rows.
    dialogs.expectBox(u("共有27行数据，只能显示前25行！"), kTitle, ui::vbInformation);
    FrmEditOver f;
    EXPECT_EQ(cell(f, 25, 1), cell(f, 1, 1));
    EXPECT_TRUE(dialogs.allAnswered());
}

} // namespace
