/*
 * Tests the ore-quality dialog together with the free functions behind it that validate boxes,
 * build pick lists and decide when a drop button is offered. The fixture's context names the grid
 * row being edited; a test adjusts it and seeds quality rows before constructing the form, which
 * loads them. Edits go through the boxes, a slot call saves, deletes or closes, and the result is
 * read back from the quality table and from the form's outcome. Ore type and grade both zero mark
 * an average record, which is stored with descriptions in place of codes.
 */
#include "frm_kszl.h"
#include "quality_group.h"
#include "reserve_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using reserves_testing::QualityRow;
using reserves_testing::ReserveRow;
using testing_support::ScriptedDialogs;
using reserves_testing::kTitle;
using reserves_testing::u;

// Supplies a context for one ordinary row, plus helpers that fill a line of the form and dump the
// quality table.
class QualityDialogTest : public reserves_testing::ReserveDbTest {
protected:
    // The base setup comes first because it prepares the database; the default is then a row with
    // type 13101, grade 1 and base 200, so its quality lines are stored from 201 on.
    void SetUp() override
    {
        ReserveDbTest::SetUp();
        row(13001, 0, 13101, 1, 200);
    }
    void row(int mineral, int stat, int type, int grade, int base)
    {
        context.EditRowMineralCode = mineral;
        context.EditRowStatObject = static_cast<int16_t>(stat);
        context.EditRowOreType = type;
        context.EditRowOreGrade = static_cast<int16_t>(grade);
        context.EditRowOrderBase = static_cast<int16_t>(base);
    }
    // The default condition is true for every record, so it dumps the whole table. An entry reads
    // "13101|1|Cu|1.2|%|0|201", where the last two parts are the average flag and the display
    // order.
    QStringList quality(const char* where = "1")
    {
        return dump("质量", "\"矿石类型\",\"矿石品级\",\"组分名\",\"组分值\",\"组分单位\",\"均值标识\",\"显示序号\"", where);
    }
    static void fill(FrmKszl& f, int line, const char* name, const char* value, const char* unit)
    {
        f.setBoxText(reserves::QualityNameBox(line), u(name));
        f.setBoxText(reserves::QualityValueBox(line), u(value));
        f.setBoxText(reserves::QualityUnitBox(line), u(unit));
    }
};

// With neither type nor grade there are no codes to file components under, so the average box is
// ticked and cannot be cleared. Nothing is edited or stored yet, hence both the save and the
// delete button are off.
TEST_F(QualityDialogTest, AnAverageRecordWithoutRowsOpensTickedDisabledWithZeroDescriptions)
{
    row(13001, 0, 0, 0, 300);
    FrmKszl f(context);
    EXPECT_TRUE(f.Check1->isChecked());
    EXPECT_FALSE(f.Check1->isEnabled());
    EXPECT_EQ(f.boxText(0), u("0"));
    EXPECT_EQ(f.boxText(1), u("0"));
    EXPECT_FALSE(f.Command1[1]->isEnabled());
    EXPECT_FALSE(f.Command1[0]->isEnabled());
    EXPECT_FALSE(f.Kn4Data[0]->isHidden());
    // Boxes 5 to 7 belong to the second line, so this also shows that the hints repeat with each
    // group of three.
    EXPECT_EQ(f.Kn4Data[5]->toolTip(), u("组分名"));
    EXPECT_EQ(f.Kn4Data[6]->toolTip(), u("组分值"));
    EXPECT_EQ(f.Kn4Data[7]->toolTip(), u("组分单位"));
}

TEST_F(QualityDialogTest, CheckBoxStateFollowsStoredRows)
{
    {
        FrmKszl f(context); // type and grade, no rows: the box may be ticked
        EXPECT_FALSE(f.Check1->isChecked());
        EXPECT_TRUE(f.Check1->isEnabled());
        EXPECT_TRUE(f.Kn4Data[0]->isHidden());
        f.Check1->setChecked(true);
        f.Check1_Click();
        EXPECT_FALSE(f.Kn4Data[0]->isHidden());
        EXPECT_EQ(f.boxText(0), u("13101"));
        EXPECT_EQ(f.boxText(1), u("1"));
        // Ticking sets the codes in the form's context to zero, while the description boxes keep
        // the old codes as text.
        EXPECT_EQ(f.context().EditRowOreType, 0);
        EXPECT_FALSE(f.Command1[0]->isEnabled()) << "ticking is no edit";
    }
    row(13001, 0, 13101, 1, 200);
    // A stored component under the row's own codes decides the question: the box is unticked and
    // locked, and there is now something to delete.
    add(QualityRow{.order = 201, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.5, .unit = "%"});
    FrmKszl f(context);
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_FALSE(f.Check1->isEnabled());
    EXPECT_TRUE(f.Command1[1]->isEnabled());
}

// Ticking zeroes the type and grade, so unticking must bring the original codes back. Otherwise
// the component would be saved as an average and not under 13101 and 1.
TEST_F(QualityDialogTest, ClearingTheAverageBoxAgainFilesComponentsUnderTheRowsOwnCodes)
{
    FrmKszl f(context);
    f.Check1->setChecked(true);
    f.Check1_Click();
    f.Check1->setChecked(false);
    f.Check1_Click();
    EXPECT_EQ(f.context().EditRowOreType, 13101);
    EXPECT_EQ(f.context().EditRowOreGrade, 1);
    EXPECT_EQ(f.boxText(0), u("13101"));
    fill(f, 1, "Cu", "1.2", "%");
    f.Command1_Click(0);
    EXPECT_EQ(quality(), QStringList{u("13101|1|Cu|1.2|%|0|201")});
    EXPECT_EQ(f.outcome().EditRowQualityMark, u("有"));
}

TEST_F(QualityDialogTest, LinesKeepTheirNumbersAndReloadClosedUp)
{
    {
        FrmKszl f(context);
        fill(f, 1, "Cu", "1.25", "%");
        // The trailing point is accepted while typing and goes when the value is stored as the
        // number 12.
        fill(f, 3, "Ag", "12.", "g/t");
        EXPECT_TRUE(f.Command1[0]->isEnabled());
        f.Command1_Click(0);
        // Saving clears the edited state, and with rows now stored the delete button becomes
        // available.
        EXPECT_FALSE(f.Command1[0]->isEnabled());
        EXPECT_TRUE(f.Command1[1]->isEnabled());
    }
    EXPECT_EQ(quality(), (QStringList{u("13101|1|Cu|1.25|%|0|201"), u("13101|1|Ag|12|g/t|0|203")}));
    FrmKszl f(context);
    EXPECT_EQ(f.boxText(reserves::QualityNameBox(2)), u("Ag"));
    EXPECT_EQ(f.boxText(reserves::QualityValueBox(2)), u("12"));
    EXPECT_EQ(f.boxText(reserves::QualityNameBox(3)), QString());
}

TEST_F(QualityDialogTest, AverageRecordsStoreTheirDescriptions)
{
    row(13001, 0, 0, 0, 100);
    FrmKszl f(context);
    f.setBoxText(0, u("原生矿"));
    f.setBoxText(1, u("富矿"));
    fill(f, 1, "Cu", "0.8", "%");
    f.Command1_Click(0);
    // Free text takes the place of the type and grade codes, the average flag is 1, and base 100
    // puts the first line at 101. The mark handed back differs from that of ordinary rows as well.
    EXPECT_EQ(quality(), QStringList{u("原生矿|富矿|Cu|0.8|%|1|101")});
    EXPECT_EQ(f.outcome().EditRowQualityMark, u("平均含量"));
}

TEST_F(QualityDialogTest, ValidationRefusesIncompleteAndNonNumericLines)
{
    const struct {
        const char *name, *value, *unit;
        const char* message;
        int focus;
    } cases[] = {
        {"Cu", "", "%", "请将第2组数据填写完整！", -1},
        {"Cu", "  ", "%", "请填写数值型数据！", 6},
        {"Cu", "-", "%", "请填写数值型数据！", 6},
        {"Cu", "1a", "%", "请填写数值型数据！", 6},
        {"", "", " ", "请将第2组数据填写完整！", -1},
    };
    for (const auto& c : cases) {
        reserves::QualityBoxes boxes;
        boxes[2] = u("Zn"), boxes[3] = u("1"), boxes[4] = u("%");
        boxes[5] = u(c.name), boxes[6] = u(c.value), boxes[7] = u(c.unit);
        ScriptedDialogs dialogs;
        // 99 is none of the expected results, so a validation that forgot to set the focus would
        // be noticed.
        int focus = 99;
        // The refusal comes back in the verdict and is not shown here: no box is scripted, and the
        // notice is compared as a value.
        const ui::Verdict verdict = reserves::ValidateQualityBoxes(boxes, false, 0, focus, ui::MsgBox);
        EXPECT_FALSE(verdict.passes) << c.value;
        EXPECT_EQ(verdict.problem, (ui::Notice{u(c.message), ui::vbInformation, kTitle})) << c.value;
        EXPECT_EQ(focus, c.focus) << c.value;
    }
    reserves::QualityBoxes blanks; // a line of blanks only counts as filled, and is not stored
    blanks[5] = u(" "), blanks[6] = u(" "), blanks[7] = u(" ");
    int focus = 0;
    EXPECT_TRUE(reserves::ValidateQualityBoxes(blanks, false, 0, focus, ui::MsgBox).passes);
}

TEST_F(QualityDialogTest, TheAverageReminderDoesNotStopTheSave)
{
    reserves::QualityBoxes boxes;
    boxes[2] = u("Cu"), boxes[3] = u("1"), boxes[4] = u("%");
    ScriptedDialogs dialogs;
    // Unlike a refusal, this reminder is shown through the callback passed in, and the verdict
    // still passes. Boxes 0 and 1 are empty, which is what triggers it.
    dialogs.expectBox(u("请填写平均组分含量描述信息：矿石类型/矿石品级！"), kTitle, ui::vbInformation);
    int focus = 0;
    EXPECT_TRUE(reserves::ValidateQualityBoxes(boxes, true, 0, focus, ui::MsgBox).passes);
}

TEST_F(QualityDialogTest, LiveNumberCheck)
{
    // The two flags differ for a lone minus sign: the reserves form lets it stand, the quality
    // form refuses it. An empty text and an unfinished "12." pass in both.
    const struct {
        const char* text;
        bool quality, reserves;
    } cases[] = {{"", true, true}, {"12.", true, true}, {"-3.5", true, true}, {"1e3", true, true},
                 {"-", false, true}, {"1a", false, false}, {"a", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(reserves::LiveNumberAccepted(u(c.text), false), c.quality) << c.text;
        EXPECT_EQ(reserves::LiveNumberAccepted(u(c.text), true), c.reserves) << c.text;
    }
    FrmKszl f(context);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("请填写数值型数据！"), kTitle, ui::vbInformation);
    // The check runs as soon as the text of a value box changes, without a save. Exactly one box
    // is scripted, so the name box set next must stay silent.
    f.setBoxText(3, u("1a"));
    f.setBoxText(2, u("1a")); // a name box is not checked
}

TEST_F(QualityDialogTest, AStoredZeroLoadsEmpty)
{
    // Zero is shown as an empty box, and longer values are rounded for display: 1.234567 becomes
    // 1.2346.
    add(QualityRow{.order = 201, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 0.0, .unit = "%"});
    add(QualityRow{.order = 202, .oreType = "13101", .oreGrade = "1", .name = "Ag", .value = 1.234567, .unit = "%"});
    FrmKszl f(context);
    EXPECT_EQ(f.boxText(3), QString());
    EXPECT_EQ(f.boxText(6), u("1.2346"));
}

TEST_F(QualityDialogTest, MoreRowsThanLinesAreToldAndDroppedOnlyWhenConfirmed)
{
    // Twelve rows with values 1 to 12 at orders 201 to 212, two more than the form has lines for.
    for (int k = 1; k <= 12; ++k)
        add(QualityRow{.order = 200 + k, .oreType = "13101", .oreGrade = "1", .name = "C", .value = double(k), .unit = "%"});
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("共有12行数据，只能显示前10行！"), kTitle, ui::vbInformation);
    FrmKszl f(context);
    EXPECT_EQ(f.boxText(30), u("10"));
    const QStringList before = quality();
    f.setBoxText(3, u("7"));
    // Saving rewrites the group from the ten visible lines, so the two rows beyond them would be
    // lost; that is why the save asks. On Cancel the table stays as it was.
    dialogs.expectBox(u("保存将删除第10行以后的数据，确定要保存吗？"), kTitle, ui::vbOKCancel, ui::vbCancel);
    f.Command1_Click(0);
    EXPECT_EQ(quality(), before);
    dialogs.expectBox(u("保存将删除第10行以后的数据，确定要保存吗？"), kTitle, ui::vbOKCancel, ui::vbOK);
    f.Command1_Click(0);
    // The edit survived the cancelled attempt, so the second save stores 7 in the first row and
    // drops the last two.
    EXPECT_EQ(quality().size(), 10);
    EXPECT_EQ(quality().first(), u("13101|1|C|7|%|0|201"));
}

TEST_F(QualityDialogTest, SavingEmptyOrDeletingLeavesTheMarkEmptyAndKeepsAPlaceholderForReserves)
{
    add(QualityRow{.order = 201, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"});
    add(ReserveRow{.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "111", .metal1 = 1.0, .ore1 = 2.0});
    // Starts with a mark, so that an empty mark afterwards shows that the save cleared it.
    context.EditRowQualityMark = u("有");
    {
        FrmKszl f(context);
        fill(f, 1, "", "", "");
        f.Command1_Click(0);
        EXPECT_EQ(f.outcome().EditRowQualityMark, QString());
    }
    // The components are gone, but one record with null name, value and unit stays at 201 because
    // the row still has reserves.
    EXPECT_EQ(quality(), QStringList{u("13101|1|Null|Null|Null|0|201")});

    // Deleting: the same placeholder stays; without reserves nothing stays.
    add(QualityRow{.order = 301, .mineral = 12001, .oreType = "12101", .oreGrade = "0", .name = "Pb", .value = 2.0, .unit = "%"});
    // Switches to a row without reserves, so its deletion has no reason to leave a placeholder.
    row(12001, 0, 12101, 0, 300);
    context.EditRowQualityMark = u("有");
    FrmKszl f(context);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("确定要删除组分含量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command1_Click(1);
    EXPECT_EQ(f.outcome().EditRowQualityMark, QString());
    EXPECT_FALSE(f.Command1[1]->isEnabled());
    EXPECT_EQ(quality("\"矿产代码\"=12001"), QStringList());
    // The placeholder of the first row belongs to another mineral and must survive this deletion.
    EXPECT_EQ(quality("\"矿产代码\"=13001").size(), 1);
}

// Deleting the components of a row keeps its placeholder while the row has reserves of its own, so
// the row and its reserves stay in the editor; reserves of an overlapped area or of another grade
// keep nothing.
TEST_F(QualityDialogTest, DeletingTheQualityOfARowWithOwnReservesKeepsItsPlaceholder)
{
    // The cases differ only in the reserves: the same type and grade without an area number keeps
    // the placeholder, while a deducted area or grade 2 in place of 1 does not.
    const struct {
        const char* what;
        ReserveRow reserves;
        QStringList left;
    } cases[] = {
        {"own reserves", {.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "111", .metal1 = 1.0},
         {u("13101|1|Null|Null|Null|0|201")}},
        {"overlap reserves only",
         {.order = 201, .oreType = 13101, .oreGrade = 1, .code1 = "111", .metal1 = 1.0, .deductArea = "410102001"},
         {}},
        {"own reserves of another grade", {.order = 301, .oreType = 13101, .oreGrade = 2, .code1 = "111", .metal1 = 1.0}, {}},
    };
    for (const auto& c : cases) {
        // Empties the tables between cases, as each one seeds the same quality orders 201 and 202.
        clearRows();
        add(QualityRow{.order = 201, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"});
        add(QualityRow{.order = 202, .oreType = "13101", .oreGrade = "1", .name = "Ag", .value = 2.0, .unit = "g/t"});
        add(c.reserves);
        context.EditRowQualityMark = u("有");
        FrmKszl f(context);
        ScriptedDialogs dialogs;
        dialogs.expectBox(u("确定要删除组分含量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
        f.Command1_Click(1);
        EXPECT_EQ(f.outcome().EditRowQualityMark, QString()) << c.what;
        EXPECT_EQ(quality(), c.left) << c.what;
        // The reserves themselves must be untouched, whether or not a placeholder was kept.
        EXPECT_EQ(dump("资源储量", "\"储量类型\"").size(), 1) << c.what;
    }
}

TEST_F(QualityDialogTest, AFailingInsertLeavesTheGroupAsItWas)
{
    add(QualityRow{.order = 201, .oreType = "13101", .oreGrade = "1", .name = "Cu", .value = 1.0, .unit = "%"});
    // Lets the line at 201 in and aborts on the one at 202, so the failure comes when part of the
    // group is already written. Without a rollback, Cu would be replaced by Zn.
    conn().execute(u("CREATE TRIGGER fail BEFORE INSERT ON \"质量\" WHEN NEW.\"显示序号\"=202 "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QStringList before = quality();
    FrmKszl f(context);
    fill(f, 1, "Zn", "3", "%");
    fill(f, 2, "Pb", "4", "%");
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    // Uses a real click, unlike the direct slot calls elsewhere, so the error travels through the
    // button's connection before it reaches the error box.
    f.Command1[0]->click();
    EXPECT_EQ(quality(), before);
}

TEST_F(QualityDialogTest, ComponentAndUnitListsInOrderOfFirstAppearance)
{
    const QStringList components = reserves::ComponentListItems(conn(), 11001);
    ASSERT_GE(components.size(), 3);
    // Both lists start with an empty entry, which lets a choice clear the box again.
    EXPECT_EQ(components[0], QString());
    EXPECT_EQ(components[1], u("Ad（灰分）"));
    EXPECT_EQ(components[2], u("Vdaf（挥发分）"));
    const QStringList units = reserves::UnitListItems(conn(), 11001);
    EXPECT_EQ(units.mid(0, 3), (QStringList{QString(), u("%"), u("MJ/kg")}));
    const struct {
        const char *item, *name;
    } names[] = {{"Ad（灰分）", "Ad"}, {"", ""}, {"Cu", "Cu"}};
    // The name stored is the part before the full-width bracket; an entry without one is taken
    // whole.
    for (const auto& n : names)
        EXPECT_EQ(reserves::ComponentNameOfItem(u(n.item)), u(n.name));

    row(11001, 0, 0, 0, 100);
    FrmKszl f(context);
    // The order matters: clicking a name box offers the drop button beside it, the button opens
    // the list, and picking an entry fills the box and hides the list.
    f.Kn4Data_Click(2);
    ASSERT_FALSE(f.Command2->isHidden());
    f.Command2_Click();
    ASSERT_FALSE(f.List1[0]->isHidden()) << f.Command2->toolTip().toStdString() << f.List1[0]->count();
    f.List1[0]->setCurrentRow(1);
    f.List1_Click(0);
    EXPECT_EQ(f.boxText(2), u("Ad"));
    EXPECT_TRUE(f.List1[0]->isHidden());
    // Picking from the list counts as an edit, just as typing does.
    EXPECT_TRUE(f.Command1[0]->isEnabled());
}

TEST_F(QualityDialogTest, DropButtonOnlyForLinesFilledFromTheTop)
{
    reserves::QualityBoxes boxes;
    EXPECT_TRUE(reserves::QualityDropButtonOffered(boxes, 2));
    EXPECT_TRUE(reserves::QualityDropButtonOffered(boxes, 4));
    EXPECT_FALSE(reserves::QualityDropButtonOffered(boxes, 3));
    EXPECT_FALSE(reserves::QualityDropButtonOffered(boxes, 8)) << "row 3's name under an empty row 2";
    EXPECT_FALSE(reserves::QualityDropButtonOffered(boxes, 10)) << "row 3's unit beside an empty name";
    boxes[5] = u("Cu");
    boxes[8] = u("Ag");
    EXPECT_TRUE(reserves::QualityDropButtonOffered(boxes, 8));
    EXPECT_TRUE(reserves::QualityDropButtonOffered(boxes, 10));
    EXPECT_FALSE(reserves::QualityDropButtonOffered(boxes, 0));
}

TEST_F(QualityDialogTest, ClosingWithUnsavedEditsAsks)
{
    FrmKszl f(context);
    f.setBoxText(2, u("Cu"));
    ScriptedDialogs dialogs;
    // The first attempt is cancelled and must leave the window open with the edit pending, so the
    // second attempt has to ask again.
    dialogs.expectBox(u("矿石质量信息已经修改，将不保存，确定要退出吗？"), kTitle, ui::vbInformation | ui::vbOKCancel,
                      ui::vbCancel);
    // The window has to be shown first, otherwise the visibility checks would say nothing about
    // closing.
    f.show();
    f.Command1_Click(2);
    EXPECT_TRUE(f.isVisible());
    dialogs.expectBox(u("矿石质量信息已经修改，将不保存，确定要退出吗？"), kTitle, ui::vbInformation | ui::vbOKCancel,
                      ui::vbOK);
    f.Command1_Click(2);
    EXPECT_FALSE(f.isVisible());
    // Leaving with OK discards the edit, so no record may have reached the table.
    EXPECT_EQ(quality(), QStringList());
}

} // namespace
