#include "frm_zycl.h"
#include "reserve_fixture.h"
#include "reserve_lines.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using reserves_testing::QualityRow;
using reserves_testing::ReserveRow;
using testing_support::ScriptedDialogs;
using reserves_testing::kTitle;
using reserves_testing::u;

class ReserveDialogTest : public reserves_testing::ReserveDbTest {
protected:
    void SetUp() override
    {
        // Has to come first: the base SetUp opens the database and resets context to its defaults,
        // which would wipe the fields set below.
        ReserveDbTest::SetUp();
        context.EditRowMineralCode = 13001;
        context.EditRowStatObject = 0;
        context.EditRowOreType = 13101;
        context.EditRowOreGrade = 1;
        context.EditRowOrderBase = 200;
        context.EditRowCombination = u("单一");
        context.EditRowCombinationCode = 1;
    }
    // The column order matters to the expected texts: three groups of code, metal and ore, then
    // the combination, the order number and the two overlap keys. A row of the registration's own
    // reserves ends in Null|Null.
    QStringList reserveRows(const char* where = "1")
    {
        return dump("资源储量",
                    "\"储量类型\",\"金属量1\",\"矿石量1\",\"基础储量类型\",\"金属量2\",\"矿石量2\",\"资源量类型\",\"金属量3\",\"矿石量3\","
                    "\"矿产组合码\",\"矿产组合\",\"显示序号\",\"扣矿区编号\",\"扣登记分类编号\"",
                    where);
    }
    static reserves::ReserveBoxes line(int l, const char* c1, const char* m1, const char* o1, const char* c2 = "",
                                       const char* m2 = "", const char* o2 = "")
    {
        reserves::ReserveBoxes b;
        return with(b, l, c1, m1, o1, c2, m2, o2);
    }
    // Takes the boxes by value, so calls can be nested to fill several lines. All six boxes from
    // the base are overwritten, blanks included: giving only the first group clears the basic
    // group of that line. Offsets 6 to 8 stay as they were, so a resource entry is set by index.
    static reserves::ReserveBoxes with(reserves::ReserveBoxes b, int l, const char* c1, const char* m1, const char* o1,
                                       const char* c2 = "", const char* m2 = "", const char* o2 = "")
    {
        const int base = reserves::ReserveLineBase(l);
        const char* t[] = {c1, m1, o1, c2, m2, o2};
        for (int i = 0; i < 6; ++i)
            b[base + i] = u(t[i]);
        return b;
    }
};

// Choosing a reserve code also enters its partner with a trailing b among the basic codes, and the
// reverse. The partner goes to the same line if that box is empty, otherwise to the first empty
// box of its kind; it neither overwrites a code nor appears twice.
TEST_F(ReserveDialogTest, PairingPutsThePartnerCodeInTheRightBox)
{
    const struct {
        const char* what;
        int presetBox;
        const char* preset;
        int box;
        const char* code;
        int expectBox; // -1: nothing paired
        const char* expect;
    } cases[] = {
        {"own line's basic box empty", -1, "", 0, "111", 3, "111b"},
        {"own line's basic box taken: first empty basic box", 3, "2M11", 0, "111", 12, "111b"},
        {"partner already listed", 21, "111b", 0, "111", -1, ""},
        {"basic code pairs back", -1, "", 12, "121b", 9, "121"},
        {"2M11 pairs nothing", -1, "", 3, "2M11", -1, ""},
        {"resources pair nothing", -1, "", 6, "331", -1, ""},
    };
    for (const auto& c : cases) {
        reserves::ReserveBoxes b;
        if (c.presetBox >= 0)
            b[c.presetBox] = u(c.preset);
        const QList<int> changed = reserves::ChooseReserveCode(b, c.box, u(c.code));
        EXPECT_EQ(b[c.box], u(c.code)) << c.what;
        if (c.expectBox < 0) {
            EXPECT_EQ(changed, QList<int>{c.box}) << c.what;
        } else {
            // The result lists the chosen box first and the paired one second; the comparison is
            // sensitive to that order.
            EXPECT_EQ(changed, (QList<int>{c.box, c.expectBox})) << c.what;
            EXPECT_EQ(b[c.expectBox], u(c.expect)) << c.what;
        }
    }
    reserves::ReserveBoxes full; // every basic box taken: nothing added
    for (int l = 1; l <= 7; ++l)
        full[reserves::ReserveLineBase(l) + 3] = u("2M22");
    EXPECT_EQ(reserves::ChooseReserveCode(full, 0, u("111")), QList<int>{0});
}

// A code used on one line disappears from the list for all seven lines, since lists are built from
// the whole box array and not per line.
TEST_F(ReserveDialogTest, ListsLeaveOutCodesInUse)
{
    reserves::ReserveBoxes b;
    b[0] = u("121");
    b[15] = u(" 334 ");
    const auto lists = reserves::TypeCodeLists(b);
    EXPECT_EQ(lists[0], (QStringList{"111", "122"}));
    // No basic code is in use, so this list keeps its full six entries, while 121 and 334 are gone
    // from the other two.
    EXPECT_EQ(lists[1].size(), 6);
    EXPECT_EQ(lists[2], (QStringList{"2S11", "2S21", "2S22", "331", "332", "333"}));
}

TEST_F(ReserveDialogTest, PairCheckComparesAbsoluteQuantitiesOfTheLastLines)
{
    const struct {
        const char* what;
        reserves::ReserveBoxes boxes;
        const char* message;
    } cases[] = {
        {"negative basic larger in absolute value", with(line(1, "111", "10", "100"), 2, "", "", "", "111b", "-12", "100"), ""},
        {"basic metal smaller", with(line(1, "111", "10", "100"), 2, "", "", "", "111b", "5", "100"), "111数据比111b数据绝对值大"},
        {"equal passes", line(1, "121", "10", "100", "121b", "10", "100"), ""},
        {"two pairs fail, 111 first",
         with(with(line(1, "121", "9", "9", "121b", "1", "1"), 2, "111", "5", "5", "111b", "1", "1"), 3, "", "", ""),
         "111数据比111b数据绝对值大\r\n121数据比121b数据绝对值大"},
        {"only the later 111 line counts", with(line(1, "111", "99", "99", "111b", "10", "10"), 2, "111", "1", "1"), ""},
        {"empty counts as 0", line(1, "122", "", "1", "122b", "", ""), "122数据比122b数据绝对值大"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reserves::PairCheckMessage(c.boxes), u(c.message)) << c.what;

    ScriptedDialogs dialogs;
    int focus = 0;
    // The same failing boxes must also stop the full validation, with the pair message carried in
    // the verdict as a notice.
    const ui::Verdict verdict = reserves::ValidateReserveBoxes(cases[1].boxes, 0, focus, ui::MsgBox);
    EXPECT_FALSE(verdict.passes);
    EXPECT_EQ(verdict.problem, (ui::Notice{u("111数据比111b数据绝对值大"), ui::vbExclamation, kTitle}));
}

TEST_F(ReserveDialogTest, ValidationRefusesLinesWithoutCodesAndQuantitiesThatAreNoNumbers)
{
    int focus = 0;
    {
        ScriptedDialogs dialogs;
        const ui::Verdict verdict =
            reserves::ValidateReserveBoxes(with(line(1, "331", "1", "2"), 2, "", "5", ""), 0, focus, ui::MsgBox);
        EXPECT_FALSE(verdict.passes);
        EXPECT_EQ(verdict.problem, (ui::Notice{u("请填写第2行的资源储量类型编码！"), ui::vbInformation, kTitle}));
    }
    for (const char* bad : {"-", "1a", "1.2.3"}) {
        ScriptedDialogs dialogs;
        const ui::Verdict verdict = reserves::ValidateReserveBoxes(line(1, "331", bad, "2"), 0, focus, ui::MsgBox);
        EXPECT_FALSE(verdict.passes) << bad;
        EXPECT_EQ(verdict.problem, (ui::Notice{u("请填写数值型数据！"), ui::vbInformation, kTitle})) << bad;
        EXPECT_EQ(focus, 1);
    }
    ScriptedDialogs dialogs;
    // Empty boxes are refused as well, but without a notice, so a caller can't take a missing
    // problem for a pass and has to look at passes.
    const ui::Verdict nothing = reserves::ValidateReserveBoxes(reserves::ReserveBoxes{}, 0, focus, ui::MsgBox);
    EXPECT_FALSE(nothing.passes);
    EXPECT_FALSE(nothing.problem) << "nothing entered: silent";
    // A trailing decimal point and a negative number are both accepted, unlike the lone minus
    // above.
    EXPECT_TRUE(reserves::ValidateReserveBoxes(line(1, "331", "12.", "-3"), 0, focus, ui::MsgBox).passes);
}

TEST_F(ReserveDialogTest, OwnSaveWritesLinesWithTheirNumbersAndOnePlaceholder)
{
    // This overlap row shares 显示序号 201 and the ore keys with the first line to be saved; only its
    // area number keeps it out of the row set.
    add(ReserveRow{.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0, .deductArea = "410102001"});
    const auto set = reserves::ContextReserveRowSet(context);
    const auto boxes = with(line(1, "111", "10", "100", "111b", "12", "120"), 4, "", "", "", "", "", "");
    auto b = boxes;
    b[reserves::ReserveLineBase(4) + 6] = u("333");
    b[reserves::ReserveLineBase(4) + 8] = u("7.");
    EXPECT_EQ(reserves::SaveReserveLines(conn(), set, b, 200, 1, u("单一")), 2);
    // Saving twice shows that a save replaces the earlier rows: two lines are written each time
    // and the table still holds two, not four.
    EXPECT_EQ(reserves::SaveReserveLines(conn(), set, b, 200, 1, u("单一")), 2);
    EXPECT_EQ(reserveRows("\"扣矿区编号\" IS NULL"),
              (QStringList{u("111|10|100|111b|12|120|Null|Null|Null|1|单一|201|Null|Null"),
                           u("Null|Null|Null|Null|Null|Null|333|Null|7|1|单一|204|Null|Null")}));
    EXPECT_EQ(reserveRows("\"扣矿区编号\" IS NOT NULL").size(), 1) << "overlap rows untouched";
    // With no quality row for this ore type and grade, the save adds one with no component name.
    // The second save finds it and adds no other.
    EXPECT_EQ(dump("质量", "\"矿石类型\",\"矿石品级\",\"组分名\",\"均值标识\",\"显示序号\""),
              QStringList{u("13101|1|Null|0|201")});
}

// In overlap mode the area and class numbers join the key. Three rows alike in mineral, ore type
// and grade differ only there, so load, save and delete may reach just the one for 410102001.
TEST_F(ReserveDialogTest, OverlapModeTouchesOnlyItsKey)
{
    add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0});
    add(ReserveRow{.order = 102, .oreType = 13101, .oreGrade = 1, .code1 = "332", .metal1 = 2.0, .deductArea = "410102002"});
    add(ReserveRow{.order = 103, .oreType = 13101, .oreGrade = 1, .code1 = "333", .metal1 = 3.0, .deductArea = "410102001"});
    context.ReserveEditMode = 1;
    context.DeductAreaNumber = u("410102001");
    context.DeductClassNumber = u("1000");
    const auto set = reserves::ContextReserveRowSet(context);
    EXPECT_EQ(reserves::LoadReserveLines(conn(), set).boxes[0], u("333"));
    reserves::SaveReserveLines(conn(), set, line(1, "334", "4", ""), 200, 1, u("单一"));
    // 333 is replaced by 334, renumbered from the base to 201 and stamped with both overlap keys;
    // the own row and the other area's row keep their contents.
    EXPECT_EQ(reserveRows(),
              (QStringList{u("331|1|Null|Null|Null|Null|Null|Null|Null|Null|Null|101|Null|Null"),
                           u("332|2|Null|Null|Null|Null|Null|Null|Null|Null|Null|102|410102002|1000"),
                           u("334|4|Null|Null|Null|Null|Null|Null|Null|1|单一|201|410102001|1000")}));
    EXPECT_EQ(dump("质量", "\"显示序号\""), QStringList()) << "no placeholder for overlap reserves";
    reserves::DeleteReserveLines(conn(), set);
    EXPECT_EQ(reserveRows().size(), 2);
}

TEST_F(ReserveDialogTest, OwnDeleteRemovesTheRowsASaveReplaces)
{
    add(ReserveRow{.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0});
    add(ReserveRow{.order = 202, .oreType = 13101, .oreGrade = 1, .code1 = "332", .metal1 = 1.0, .deductClass = "1000"});
    context.EditRowReserveMark = u("有");
    FrmZycl f(context);
    EXPECT_EQ(f.Kn5Data[9]->text(), u("332"));
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("确定要删除资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command1_Click(1);
    EXPECT_EQ(reserveRows(), QStringList());
    EXPECT_EQ(f.outcome().EditRowReserveMark, QString());
    EXPECT_EQ(f.Kn5Data[0]->text(), u("331")) << "the boxes keep the deleted lines";
    EXPECT_FALSE(f.Command1[1]->isEnabled());
    // An edit after the delete lets the kept lines be saved again, which restores both rows and
    // the mark 有.
    f.Kn5Data[1]->setText(u("2"));
    f.Command1_Click(0);
    EXPECT_EQ(reserveRows().size(), 2);
    EXPECT_EQ(f.outcome().EditRowReserveMark, u("有"));
}

// Zero and empty are the same to the form, so saving a change to the ore quantity also turns the
// stored metal 0 into Null.
TEST_F(ReserveDialogTest, AStoredZeroLoadsEmptyAndIsSavedAsNull)
{
    add(ReserveRow{.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 0.0, .ore1 = 1234.5});
    FrmZycl f(context);
    EXPECT_EQ(f.Kn5Data[1]->text(), QString());
    EXPECT_EQ(f.Kn5Data[2]->text(), u("1234.5"));
    f.Kn5Data[2]->setText(u("1234.6"));
    f.Command1_Click(0);
    EXPECT_EQ(reserveRows().value(0).section(u'|', 0, 2), u("331|Null|1234.6"));
}

// The mineral and statistical object decide which quantities have a unit; a quantity without one
// is closed on all seven lines, while the code boxes stay open. The unknown mineral 99999 closes
// both quantities.
TEST_F(ReserveDialogTest, UnitsDecideWhichQuantityBoxesTakeInput)
{
    const struct {
        int mineral, stat;
        bool metal, ore;
    } cases[] = {{13001, 0, true, true}, {11001, 0, false, true}, {99999, 0, false, false}};
    for (const auto& c : cases) {
        context.EditRowMineralCode = c.mineral;
        context.EditRowStatObject = static_cast<int16_t>(c.stat);
        FrmZycl f(context);
        for (int l = 1; l <= 7; ++l) {
            const int b = reserves::ReserveLineBase(l);
            EXPECT_TRUE(f.Kn5Data[b]->isEnabled());
            for (int k : {1, 4, 7})
                EXPECT_EQ(f.Kn5Data[b + k]->isEnabled(), c.metal) << c.mineral;
            for (int k : {2, 5, 8})
                EXPECT_EQ(f.Kn5Data[b + k]->isEnabled(), c.ore) << c.mineral;
        }
    }
}

TEST_F(ReserveDialogTest, MoreRowsThanLinesAreToldAndDroppedOnlyWhenConfirmed)
{
    for (int k = 1; k <= 8; ++k)
        add(ReserveRow{.order = 200 + k, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = double(k)});
    ScriptedDialogs dialogs;
    // Scripted ahead of the form because loading eight rows raises this box inside the
    // constructor.
    dialogs.expectBox(u("共有8行数据，只能显示前7行！"), kTitle, ui::vbInformation);
    FrmZycl f(context);
    const QStringList before = reserveRows();
    f.Kn5Data[1]->setText(u("9"));
    dialogs.expectBox(u("保存将删除第7行以后的数据，确定要保存吗？"), kTitle, ui::vbOKCancel, ui::vbCancel);
    f.Command1_Click(0);
    // Cancel must stop the save before anything is deleted, so the eighth row and the old first
    // quantity are both still stored.
    EXPECT_EQ(reserveRows(), before);
    dialogs.expectBox(u("保存将删除第7行以后的数据，确定要保存吗？"), kTitle, ui::vbOKCancel, ui::vbOK);
    f.Command1_Click(0);
    EXPECT_EQ(reserveRows().size(), 7);
}

TEST_F(ReserveDialogTest, ChoosingFromAListPairsAndMarksTheDialogChanged)
{
    FrmZycl f(context);
    // Follows the user's path: focus on a code box brings up the button, the button opens the list
    // for that box's group, and a click on the current entry enters it. Each step relies on the
    // state left by the one before.
    f.Kn5Data_GotFocus(0);
    ASSERT_FALSE(f.Command5->isHidden());
    f.Command5_Click();
    EXPECT_EQ(f.OpenCodeList, 0);
    ASSERT_EQ(f.List2[0]->count(), 3);
    f.List2[0]->setCurrentRow(0);
    f.List2_Click(0);
    EXPECT_EQ(f.Kn5Data[0]->text(), u("111"));
    EXPECT_EQ(f.Kn5Data[3]->text(), u("111b"));
    EXPECT_TRUE(f.Command1[0]->isEnabled());
    f.Kn5Data_GotFocus(0);
    f.Command5_Click();
    EXPECT_EQ(f.List2[0]->count(), 2) << "111 is in use, the box being edited included";
}

TEST_F(ReserveDialogTest, AFailingInsertLeavesTheRowSetAsItWas)
{
    add(ReserveRow{.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0});
    conn().execute(u("CREATE TRIGGER fail BEFORE INSERT ON \"资源储量\" WHEN NEW.\"显示序号\"=202 "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QStringList before = reserveRows();
    FrmZycl f(context);
    f.Kn5Data[9]->setText(u("332"));
    f.Kn5Data[10]->setText(u("5"));
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    // Goes through the button's signal instead of calling the handler, so the error has to end in
    // a message box there. Qt ignores click() on a disabled button, so the edits must have enabled
    // it first.
    f.Command1[0]->click();
    EXPECT_EQ(reserveRows(), before);
}

TEST_F(ReserveDialogTest, ClosingWithUnsavedEditsAsksAndLiveCheckWarns)
{
    FrmZycl f(context);
    ScriptedDialogs dialogs;
    f.Kn5Data[1]->setText(u("-")); // a lone minus passes while typing
    dialogs.expectBox(u("请填写数值型数据！"), kTitle, ui::vbInformation);
    f.Kn5Data[1]->setText(u("1a"));
    dialogs.expectBox(u("资源储量信息已经修改，将不保存，确定要退出吗？"), kTitle, ui::vbInformation | ui::vbOKCancel,
                      ui::vbCancel);
    // Needed for the last check: a form that was never shown is not visible, whether or not the
    // cancelled exit kept it open.
    f.show();
    f.Command1_Click(2);
    EXPECT_TRUE(f.isVisible());
}

} // namespace
