/*
 * Drives the reserve row editor and its overlap counterpart against a test database, from loading
 * the grid through inserting, deleting and choosing codes to the dialogs opened from a cell. A
 * test sets the current cell, calls the handler behind a control, then compares grid texts, grid
 * codes and stored rows. Grid row r owns the quality rows numbered from r * 100 + 1, and many
 * checks follow that numbering. Message boxes must be scripted before the action that raises them,
 * including those raised while an editor is constructed. Modal dialogs are replaced by an opener
 * callback that acts as the clerk. A second connection to the same file plays another desk
 * changing the data.
 */
#include "db.h"
#include "frm_edit.h"
#include "frm_edit_over.h"
#include "frm_kszl.h"
#include "frm_zycl.h"
#include "main_window_port.h"
#include "new_tab_test_access.h"
#include "page_services.h"
#include "reserve_fixture.h"
#include "reserve_grids.h"
#include "reserve_rows.h"
#include "qt_dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using reserves_testing::QualityRow;
using reserves_testing::ReserveRow;
using testing_support::ScriptedDialogs;
using reserves_testing::kTitle;
using reserves_testing::u;

// Adds to the database fixture the clean-up of window state and short helpers for storing quality
// groups and reading grid cells.
class RowEditorTest : public reserves_testing::ReserveDbTest {
protected:
    void TearDown() override
    {
        // The openers are lambdas that capture a test's locals by reference. The opener outlives
        // the test body, so it is removed before anything can call it again.
        ui::SetModalOpener({});
        // Registered windows go before the base class takes down its part of the fixture.
        shell::Windows().clear();
        ReserveDbTest::TearDown();
    }
    // One ordinary quality group of copper, ore type t and grade g, with component lines.
    void group(int order, int type, int grade, int lines = 1, int mineral = 13001)
    {
        // Consecutive orders keep the lines in one run: group(401, 13101, 4, 2) stores 401 and
        // 402, which load as one grid row. Type and grade are written as text in the quality
        // table, unlike the numbers in the reserve rows.
        for (int l = 1; l <= lines; ++l)
            add(QualityRow{.order = order + l - 1, .mineral = mineral, .oreType = QString::number(type),
                           .oreGrade = QString::number(grade), .name = "Cu", .value = 1.0, .unit = "%"});
    }
    // Gives one "type|grade|order" text per quality row. The argument is an SQL condition, and the
    // default "1" is true for every row.
    QStringList orders(const char* where = "1") { return dump("质量", "\"矿石类型\",\"矿石品级\",\"显示序号\"", where); }
    // A QTableWidget cell that never received an item returns a null pointer; it counts as empty
    // text here.
    static QString cell(FrmEdit& f, int r, int c)
    {
        const auto* item = f.MSFlexGrid1->item(r, c);
        return item ? item->text() : QString();
    }
};

TEST_F(RowEditorTest, AnEmptyRegistrationOffersOnlyTheFirstCell)
{
    FrmEdit f;
    EXPECT_TRUE(myvbs::vars.ReserveEditorOpen);
    // Row 0 holds the headings and column 0 the row numbers, which leaves 25 data rows and seven
    // data columns.
    EXPECT_EQ(f.MSFlexGrid1->rowCount(), 26);
    EXPECT_EQ(f.MSFlexGrid1->columnCount(), 8);
    EXPECT_EQ(cell(f, 0, 6), u("矿石质量"));
    EXPECT_EQ(cell(f, 25, 0), u("25"));
    // A new row has to begin with its mineral, and rows fill from the top, so the button is
    // offered at (1, 1) alone.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(f.grid.dropButtonOffered(r, c), r == 1 && c == 1) << r << "," << c;
    // Button 0 deletes and button 2 inserts a row; neither has anything to work on while the grid
    // is empty.
    EXPECT_FALSE(f.Command2[0]->isEnabled());
    EXPECT_FALSE(f.Command2[2]->isEnabled());
    EXPECT_EQ(f.List1[0]->item(0)->text(), u("1. 单一矿产")) << "no blank item in the combination list";
}

TEST_F(RowEditorTest, RunsOfEqualKeysMakeRowsAndASplitKeyMakesTwo)
{
    // Orders 101 and 102 share a key and form one row. Order 301 has the same key but follows
    // another one, so it becomes row 3 instead of joining row 1.
    group(101, 13101, 1, 2);
    group(201, 13101, 2);
    group(301, 13101, 1);
    add(QualityRow{.order = 401, .oreType = "原生", .oreGrade = "富", .name = "Cu", .value = 1.0, .unit = "%", .average = true});
    add(QualityRow{.order = 501, .oreType = "13101", .oreGrade = "500"}); // a placeholder: reserves only
    // An own reserve row: it gives grid row 5 its reserve mark, and its combination appears in the
    // rows of the whole mineral.
    add(ReserveRow{.order = 501, .oreType = 13101, .oreGrade = 500, .code1 = "331", .metal1 = 1.0,
                   .combination = "单一矿产", .combinationCode = 1});
    // A deducted area makes this an overlap row. It matches the key of grid rows 1 and 3, but must
    // neither mark their reserve cell nor supply their combination.
    add(ReserveRow{.order = 502, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0, .combination = "主矿产",
                   .deductArea = "410102001", .combinationCode = 2});
    FrmEdit f;
    // Expected texts for the mineral, combination, ore type, quality and reserve cells, then the
    // codes of type and grade. The average row shows no type and has both codes 0, although its
    // stored texts are filled.
    const struct {
        int row;
        const char *c1, *c2, *c4, *c6, *c7;
        int type, grade;
    } rows[] = {
        {1, "铜矿", "单一矿产", "硫化矿石", "有", "", 13101, 1},
        {2, "铜矿", "单一矿产", "硫化矿石", "有", "", 13101, 2},
        {3, "铜矿", "单一矿产", "硫化矿石", "有", "", 13101, 1},
        {4, "铜矿", "单一矿产", "", "平均含量", "", 0, 0},
        {5, "铜矿", "单一矿产", "硫化矿石", "", "有", 13101, 500},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(cell(f, r.row, 1), u(r.c1)) << r.row;
        EXPECT_EQ(cell(f, r.row, 2), u(r.c2)) << r.row << " own rows give the combination first";
        EXPECT_EQ(cell(f, r.row, 4), u(r.c4)) << r.row;
        EXPECT_EQ(cell(f, r.row, 6), u(r.c6)) << r.row;
        EXPECT_EQ(cell(f, r.row, 7), u(r.c7)) << r.row;
        EXPECT_EQ(f.grid.code(r.row, 4), r.type) << r.row;
        EXPECT_EQ(f.grid.code(r.row, 5), r.grade) << r.row;
        EXPECT_EQ(f.grid.code(r.row, 2), 1) << r.row;
    }
    EXPECT_EQ(cell(f, 6, 1), QString());
    // An average row offers no button in 4, 5 and 7; a row with data none in 1.
    for (int c : {4, 5, 7})
        EXPECT_FALSE(f.grid.dropButtonOffered(4, c)) << c;
    EXPECT_TRUE(f.grid.dropButtonOffered(4, 6));
    EXPECT_FALSE(f.grid.dropButtonOffered(1, 1));
    EXPECT_TRUE(f.grid.dropButtonOffered(1, 4));
    EXPECT_FALSE(f.grid.dropButtonOffered(1, 3));
    // Row 6 is the first free row and may be started; row 7 has to wait until row 6 has data.
    EXPECT_TRUE(f.grid.dropButtonOffered(6, 1));
    EXPECT_FALSE(f.grid.dropButtonOffered(7, 1));
}

TEST_F(RowEditorTest, InsertingMovesTheHundredsOfEachRowsOwnQualityRows)
{
    // Grade equals the row number here, so a stored row can be followed after it moves. Row 4 gets
    // two lines to show that the whole run keeps its last digits.
    for (int r = 1; r <= 5; ++r)
        group(r * 100 + 1, 13101, r, r == 4 ? 2 : 1);
    FrmEdit f;
    f.setCurrentCell(3, 1);
    // Setting the current cell alone is not enough for the button check: the grid click updates
    // which buttons are enabled.
    f.MSFlexGrid1_Click();
    EXPECT_TRUE(f.Command2[2]->isEnabled());
    f.Command2_Click(2);
    // Rows from the insertion point down gain 100: 301 becomes 401, and 401 and 402 become 501 and
    // 502. Rows 1 and 2 keep their numbers.
    EXPECT_EQ(orders(), (QStringList{"13101|1|101", "13101|2|201", "13101|3|401", "13101|4|501", "13101|4|502",
                                     "13101|5|601"}));
    EXPECT_EQ(cell(f, 3, 1), QString());
    EXPECT_EQ(f.grid.code(3, 1), 0);
    // The old third row now sits in row 4 with its grade code. Codes must move together with the
    // texts, or later writes would use the wrong key.
    EXPECT_EQ(f.grid.code(4, 5), 3);
    // The current row is now the blank one, and a further insert there is not offered.
    EXPECT_FALSE(f.Command2[2]->isEnabled());
}

TEST_F(RowEditorTest, ASplitKeyKeepsItsTwoRowsApartWhenRenumbered)
{
    // Rows 1 and 3 have the same key. Renumbering by key would give both runs the same hundreds
    // and merge them, so the move has to address each row's own quality rows.
    group(101, 13101, 1);
    group(201, 13101, 2);
    group(301, 13101, 1);
    FrmEdit f;
    f.setCurrentCell(1, 1);
    f.Command2_Click(2);
    EXPECT_EQ(orders(), (QStringList{"13101|1|201", "13101|2|301", "13101|1|401"}));
    // The blank row is not stored, so a fresh editor closes the gap: orders 201, 301 and 401 load
    // as rows 1, 2 and 3.
    FrmEdit again;
    EXPECT_EQ(again.grid.code(3, 5), 1) << "the split key still loads as two rows";
    EXPECT_EQ(again.grid.code(1, 5), 1);
}

TEST_F(RowEditorTest, TwelveMovesToThirteenAndAFullGridRefusesAnInsert)
{
    // Moving 1201 to 1301 checks that the hundreds are handled as a number when the row number has
    // two digits.
    for (int r = 1; r <= 12; ++r)
        group(r * 100 + 1, 13101, r);
    {
        FrmEdit f;
        f.setCurrentCell(12, 1);
        f.Command2_Click(2);
    }
    EXPECT_EQ(orders("\"矿石品级\"='12'"), QStringList{"13101|12|1301"});
    clearRows();
    // All 25 data rows are taken, so an insert would push the last one off the grid. It is refused
    // before anything is written.
    for (int r = 1; r <= 25; ++r)
        group(r * 100 + 1, 13101, r);
    FrmEdit f;
    const QStringList before = orders();
    f.setCurrentCell(3, 1);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("数据已达到最大，无法再插入行！"), kTitle, ui::vbInformation);
    f.Command2_Click(2);
    EXPECT_EQ(orders(), before);
    EXPECT_EQ(f.grid.code(3, 5), 3);
}

TEST_F(RowEditorTest, MoreThanTwentyFiveGroupsAreToldAndTheRestLeftAlone)
{
    for (int r = 1; r <= 27; ++r)
        group(r * 100 + 1, 13101, r);
    ScriptedDialogs dialogs;
    // The constructor reads the rows and raises this box, so it is scripted before the editor
    // exists.
    dialogs.expectBox(u("共有27行数据，只能显示前25行！"), kTitle, ui::vbInformation);
    FrmEdit f;
    f.setCurrentCell(1, 1);
    dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    // After the deletion 26 groups remain, still one too many, and reading them again repeats the
    // notice.
    dialogs.expectBox(u("共有26行数据，只能显示前25行！"), kTitle, ui::vbInformation);
    f.Command2_Click(0);
    // Group 26 now fills row 25; group 27 is still outside the grid and keeps its number.
    EXPECT_EQ(orders("\"矿石品级\" IN ('25','26','27')"), (QStringList{"13101|25|2401", "13101|26|2501", "13101|27|2701"}));
}

TEST_F(RowEditorTest, DeletingRemovesTheGroupAndOwnReservesOnly)
{
    group(101, 13101, 1);
    // The two average rows have different type and grade texts but load as one grid row, so
    // deleting row 2 must remove both.
    add(QualityRow{.order = 201, .oreType = "a", .oreGrade = "b", .name = "Cu", .value = 1.0, .unit = "%", .average = true});
    add(QualityRow{.order = 202, .oreType = "c", .oreGrade = "d", .name = "Ag", .value = 1.0, .unit = "%", .average = true});
    group(301, 13101, 2);
    add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0});
    add(ReserveRow{.order = 102, .oreType = 13101, .oreGrade = 1, .code1 = "332", .metal1 = 1.0, .deductArea = "410102001"});
    FrmEdit f;
    ScriptedDialogs dialogs;
    f.setCurrentCell(2, 1);
    dialogs.expectBox(u("确定要删除第2行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command2_Click(0);
    // The group at 301 moves up to 201, closing the gap left by the deleted row.
    EXPECT_EQ(orders(), (QStringList{"13101|1|101", "13101|2|201"}));
    f.setCurrentCell(1, 1);
    dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command2_Click(0);
    EXPECT_EQ(orders(), QStringList{"13101|2|101"});
    EXPECT_EQ(dump("资源储量", "\"储量类型\""), QStringList{"332"}) << "overlap rows stay";
    // Codes are held apart from the cell texts. Any left below the last row would act as hidden
    // data for a row that looks empty.
    for (int r = 2; r <= 25; ++r)
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(f.grid.code(r, c), 0) << r << "," << c;
}

// The deletion and the renumbering of the rows below are one change.
TEST_F(RowEditorTest, AFailingRenumberingLeavesTheDeletedRowInPlace)
{
    group(101, 13101, 1);
    group(201, 13101, 2);
    add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0});
    // The trigger blocks changes of the display order but not deletions. The delete itself
    // therefore succeeds, and the failure comes in the renumbering that follows.
    conn().execute(u("CREATE TRIGGER fail BEFORE UPDATE OF \"显示序号\" ON \"质量\" "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QStringList quality = orders();
    FrmEdit f;
    f.setCurrentCell(1, 1);
    // Enables the delete button; QPushButton::click() does nothing on a disabled one.
    f.MSFlexGrid1_Click();
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    dialogs.expectErrorBox();
    f.Command2[0]->click();
    // Both tables are checked, because the quality rows and the own reserve rows of the deleted
    // group have to come back together.
    EXPECT_EQ(orders(), quality);
    EXPECT_EQ(dump("资源储量", "\"储量类型\""), QStringList{"331"});
    EXPECT_EQ(cell(f, 1, 7), u("有")) << "the grid still shows the row";
    EXPECT_EQ(f.grid.code(1, 5), 1);
    EXPECT_EQ(f.grid.code(2, 5), 2);
}

// Another desk changed the registration after the editor read it: a write asks first, with the
// file free meanwhile, and each answer does what it says.
TEST_F(RowEditorTest, AWriteOverAnotherDesksChangeAsksAndEachAnswerDoesWhatItSays)
{
    group(101, 13101, 1);
    group(201, 13101, 2);
    FrmEdit f;
    ScriptedDialogs dialogs;
    const QString changed = u("该登记已被其他用户修改。是：用本机内容覆盖；否：放弃本机修改并重新读取；取消：返回继续编辑。");
    // Writes through a separate connection, so the editor does not take part in the change and its
    // copy of the rows becomes outdated.
    const auto otherDeskAdds = [&](int order, int grade) {
        auto otherDesk = db::Connection::Open(conn().path());
        otherDesk->execute(u("INSERT INTO \"质量\" (\"登记号\", \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\", \"组分名\", "
                             "\"均值标识\", \"显示序号\") VALUES (?, 13001, 0, '13101', ?, 'Cu', 0, ?)"),
                           {u(reserves_testing::kReg), QString::number(grade), order});
    };
    // Scripts the two questions in the order they must appear: first whether to delete, then what
    // to do about the other desk's change. Checking that both were answered catches a write that
    // skipped the second question.
    const auto deleteFirstRow = [&](int answer) {
        f.setCurrentCell(1, 1);
        dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel)
            .expectBox(changed, kTitle, ui::vbYesNoCancel | ui::vbQuestion, answer);
        f.Command2_Click(0);
        EXPECT_TRUE(dialogs.allAnswered());
    };

    otherDeskAdds(301, 3);
    const QStringList withTheirs = orders();
    deleteFirstRow(ui::vbCancel);
    EXPECT_EQ(orders(), withTheirs) << "Cancel writes nothing";
    // Row 3 exists in the database but not in the grid, so code 0 shows that Cancel did not
    // reread.
    EXPECT_EQ(f.grid.code(3, 5), 0) << "and leaves the grid as it was";

    deleteFirstRow(ui::vbNo);
    EXPECT_EQ(orders(), withTheirs) << "No writes nothing";
    // After No the grid has the added row with grade 3, and the deletion that was asked for has
    // been dropped.
    EXPECT_EQ(f.grid.code(3, 5), 3) << "and shows the stored rows";

    // The rows are as read now: this desk's own delete asks nothing.
    f.setCurrentCell(3, 1);
    dialogs.expectBox(u("确定要删除第3行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
    f.Command2_Click(0);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(orders(), (QStringList{"13101|1|101", "13101|2|201"}));

    otherDeskAdds(301, 4);
    deleteFirstRow(ui::vbYes);
    // Yes carries out this desk's deletion without losing the other row: grade 4 is kept and
    // renumbered from 301 to 201, next to grade 2 at 101.
    EXPECT_EQ(orders(), (QStringList{"13101|2|101", "13101|4|201"})) << "Yes deletes, over their row";
}

// A dialog writes over the rows as the editor that opened it read them and hands back what its
// writes left: after its own save the editor's next write asks nothing; when the clerk gave up its
// save for another desk's change, the editor shows the stored rows too, and its next write asks
// nothing. Each editor with one row, the row another desk adds (grid row 2, grade 2) and the rows left
// once the editor deleted its first row.
TEST_F(RowEditorTest, ADialogHandsItsWritesAndItsRereadBackToTheEditorThatOpenedIt)
{
    const QString changed = u("该登记已被其他用户修改。是：用本机内容覆盖；否：放弃本机修改并重新读取；取消：返回继续编辑。");
    // `overlap` selects the editor and its dialog, `otherDesk` adds a foreign row before the
    // dialog saves, and `left` is what remains after the final deletion. The row editor closes the
    // gap, 201 to 101, while the overlap case leaves its remaining row at 102.
    const struct {
        const char* what;
        bool overlap;
        bool otherDesk;
        QStringList left;
    } cases[] = {
        {"row editor, own save", false, false, {}},
        {"row editor, another desk's change, No", false, true, {u("13101|2|101")}},
        {"overlap editor, own save", true, false, {}},
        {"overlap editor, another desk's change, No", true, true, {u("13101|2|102")}},
    };
    for (const auto& c : cases) {
        clearRows();
        // The deducted area alone decides whether this row belongs to the overlap editor or is an
        // own reserve row.
        add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0,
                       .combination = "单一矿产", .deductArea = c.overlap ? db::Value("410102001") : db::Value(),
                       .combinationCode = 1});
        // The row editor builds its rows from quality data; the overlap editor works here from the
        // reserve row alone.
        if (!c.overlap)
            group(101, 13101, 1);
        std::unique_ptr<reserves::RowEditorWindow> f;
        if (c.overlap)
            f = std::make_unique<FrmEditOver>();
        else
            f = std::make_unique<FrmEdit>();
        // The editor has already read its rows at this point. Adding the foreign row earlier would
        // make it part of that reading, and no conflict would arise.
        if (c.otherDesk) {
            auto otherDesk = db::Connection::Open(conn().path());
            if (c.overlap)
                otherDesk->execute(u("INSERT INTO \"资源储量\" (\"登记号\", \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\", "
                                     "\"储量类型\", \"显示序号\", \"扣矿区编号\", \"扣登记分类编号\", \"矿产组合\", "
                                     "\"矿产组合码\") VALUES (?, 13001, 0, 13101, 2, '332', 102, '410102001', '1000', '单一矿产', 1)"),
                                   {u(reserves_testing::kReg)});
            else
                otherDesk->execute(u("INSERT INTO \"质量\" (\"登记号\", \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\", "
                                     "\"组分名\", \"均值标识\", \"显示序号\") VALUES (?, 13001, 0, '13101', '2', 'Cu', 0, 201)"),
                                   {u(reserves_testing::kReg)});
        }
        ScriptedDialogs dialogs;
        // Stands in for the clerk: changes one field, then saves. The casts rely on the editor
        // kind, since the overlap editor opens FrmZycl from column 6 and the row editor opens
        // FrmKszl.
        ui::SetModalOpener([&](QDialog& d) {
            if (c.overlap)
                static_cast<FrmZycl&>(d).Kn5Data[2]->setText(u("3"));
            else
                static_cast<FrmKszl&>(d).setBoxText(reserves::QualityValueBox(1), u("2"));
            // Scripted inside the opener because the question comes from the dialog's own save.
            // Answering No gives up that save and rereads.
            if (c.otherDesk)
                dialogs.expectBox(changed, kTitle, ui::vbYesNoCancel | ui::vbQuestion, ui::vbNo);
            if (c.overlap)
                static_cast<FrmZycl&>(d).Command1_Click(0);
            else
                static_cast<FrmKszl&>(d).Command1_Click(0);
            return 0;
        });
        f->setCurrentCell(1, 6);
        f->Command1_Click();
        EXPECT_TRUE(dialogs.allAnswered()) << c.what;
        // Grade 2 in row 2 shows that the reread reached the editor's grid and did not stay in the
        // dialog.
        EXPECT_EQ(f->grid.code(2, 5), c.otherDesk ? 2 : 0) << c.what << ": the grid shows the stored rows";

        f->setCurrentCell(1, 1);
        // Only the delete question is scripted. If the editor still held its earlier reading, a
        // conflict question would follow here.
        dialogs.expectBox(u("确定要删除第1行资源储量数据吗？"), kTitle, ui::vbQuestion | ui::vbOKCancel);
        // The delete button has a different index in each editor: 2 in the overlap editor, 0 in
        // the row editor.
        if (c.overlap)
            static_cast<FrmEditOver&>(*f).Command2_Click(2);
        else
            static_cast<FrmEdit&>(*f).Command2_Click(0);
        EXPECT_TRUE(dialogs.allAnswered()) << c.what;
        EXPECT_EQ(c.overlap ? dump("资源储量", "\"矿石类型\",\"矿石品级\",\"显示序号\"") : orders(), c.left) << c.what;
    }
}

TEST_F(RowEditorTest, RowsWithoutDataAreListedAndCancelKeepsThem)
{
    FrmEdit f;
    // The rows are put straight into the grid, so they have a mineral but no stored quality or
    // reserve data.
    for (int r : {1, 2}) {
        f.grid.setText(r, 1, r == 1 ? u("铜矿") : u("铁矿"));
        f.grid.setCode(r, 1, r == 1 ? 13001 : 12001);
    }
    ScriptedDialogs dialogs;
    const QString question = u("以下数据无矿石质量/资源储量数据，将不保存：\n铜矿、铁矿");
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbCancel);
    f.show();
    // Button 1 closes the editor, and Cancel must keep the window with its unsaved rows.
    f.Command2_Click(1);
    EXPECT_TRUE(f.isVisible());
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbCancel);
    f.close(); // the close box asks too
    EXPECT_TRUE(f.isVisible());
    dialogs.expectBox(question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbOK);
    f.Command2_Click(1);
    EXPECT_FALSE(f.isVisible());
    // The flag set by opening the editor has to be cleared once the window closes.
    EXPECT_FALSE(myvbs::vars.ReserveEditorOpen);
}

// The mineral tree serves the cell it was opened over: it goes when it loses the focus, and when the
// keyboard moves to another cell, so a later choice cannot land in a row it was not opened for.
TEST_F(RowEditorTest, TheMineralTreeHidesOnFocusLossAndWhenTheCellMoves)
{
    FrmEdit f;
    f.show();
    f.activateWindow();
    // Focus changes reach widgets properly only in an active window, so the test waits for that
    // before relying on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // A failed ASSERT inside the lambda leaves the lambda only; the test goes on after the call.
    const auto openTree = [&f] {
        f.setCurrentCell(1, 1);
        f.MSFlexGrid1_Click();
        f.Command1_Click();
        ASSERT_TRUE(f.TreeView1->isVisible());
    };
    openTree();
    // The tree must have the focus first, or moving it to the button would not be a loss for the
    // tree.
    f.TreeView1->setFocus(Qt::MouseFocusReason); // a click into the tree
    f.Command2[1]->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(f.TreeView1->isVisible()) << "focus loss";

    openTree();
    f.MSFlexGrid1->setFocus();
    QTest::keyClick(f.MSFlexGrid1, Qt::Key_Down);
    EXPECT_EQ(f.currentRow(), 2);
    EXPECT_FALSE(f.TreeView1->isVisible()) << "the cell moved";
    // Row 1 is still empty, so no button is offered at (2, 1); a button left visible would belong
    // to the former cell.
    EXPECT_FALSE(f.Command1->isVisible());
}

TEST_F(RowEditorTest, ACombinationBelongsToTheMineralAndIsStoredInOwnRowsOnly)
{
    group(101, 13101, 1);
    group(201, 13101, 2);
    add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .metal1 = 1.0});
    add(ReserveRow{.order = 102, .oreType = 13101, .oreGrade = 1, .code1 = "332", .metal1 = 1.0, .deductArea = "410102001"});
    FrmEdit f;
    f.setCurrentCell(2, 2);
    // List rows count from 0, so row 2 is the third entry and gives combination code 3.
    f.List1[0]->setCurrentRow(2); // "3. 共生矿产"
    f.List1_Click(0);
    // The choice was made in row 2, but row 1 has the same mineral and changes with it.
    EXPECT_EQ(cell(f, 1, 2), u("共生矿产"));
    EXPECT_EQ(f.grid.code(1, 2), 3);
    // Of the two stored reserve rows the own one takes code and text; the overlap row keeps Null
    // in both.
    EXPECT_EQ(dump("资源储量", "\"矿产组合码\",\"矿产组合\""), (QStringList{u("3|共生矿产"), u("Null|Null")}));
}

TEST_F(RowEditorTest, ATypeChoiceMovesTheGroupAndEveryOwnReserveRowOfTheKey)
{
    group(101, 13101, 1);
    group(201, 13101, 2);
    // Three rows share one key but differ in standing: two are own rows with different
    // combinations, and the third is an overlap row. The first two must follow the new grade and
    // the third must stay.
    add(ReserveRow{.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "331", .combinationCode = 1});
    add(ReserveRow{.order = 102, .oreType = 13101, .oreGrade = 1, .code1 = "332", .combinationCode = 4}); // another combination
    add(ReserveRow{.order = 103, .oreType = 13101, .oreGrade = 1, .code1 = "333", .deductArea = "410102001"});
    FrmEdit f;
    f.setCurrentCell(1, 5);
    // Argument 2 fills the grade list and 1 the ore type list, for the mineral of the current row.
    f.LoadOreTypeGradeList(2);
    // List row 3 is selected further down, so the list has to reach that far.
    ASSERT_GE(f.List1[2]->count(), 4);
    EXPECT_EQ(f.List1[2]->item(0)->text(), QString());
    // grade 2 would make row 1 equal row 2
    f.List1[2]->setCurrentRow(2);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("数据与第【2】行重复！请重新输入！"), kTitle, ui::vbExclamation);
    f.List1_Click(2);
    // The refusal comes before any change: two grid rows with the same mineral, type and grade are
    // not accepted as the result of a choice.
    EXPECT_EQ(f.grid.code(1, 5), 1);
    f.List1[2]->setCurrentRow(3); // grade 500
    f.List1_Click(2);
    EXPECT_EQ(f.grid.code(1, 5), 500);
    EXPECT_EQ(orders(), (QStringList{"13101|500|101", "13101|2|201"}));
    // 331 and 332 now carry grade 500 although their combinations differ; 333 keeps grade 1
    // because of its deducted area.
    EXPECT_EQ(dump("资源储量", "\"储量类型\",\"矿石品级\""), (QStringList{"331|500", "332|500", "333|1"}));
    // The blank type item stores 0 and empties the cell.
    f.setCurrentCell(1, 4);
    f.LoadOreTypeGradeList(1);
    f.List1[1]->setCurrentRow(0);
    f.List1_Click(1);
    // The blank item is a real choice. It writes type 0 to the stored row and leaves grade 500 and
    // order 101 alone.
    EXPECT_EQ(orders(), (QStringList{"0|500|101", "13101|2|201"}));
    EXPECT_EQ(cell(f, 1, 4), QString());
}

TEST_F(RowEditorTest, AnUnchangedCodeRunsNoStatement)
{
    group(101, 13101, 1);
    // Any UPDATE on the quality table would now abort, so choosing the same type again passes only
    // when no statement is sent.
    conn().execute(u("CREATE TRIGGER nochange BEFORE UPDATE ON \"质量\" BEGIN SELECT RAISE(ABORT, 'updated'); END"));
    FrmEdit f;
    f.setCurrentCell(1, 4);
    f.LoadOreTypeGradeList(1);
    f.List1[1]->setCurrentRow(1); // 13101 again
    f.List1_Click(1);
    EXPECT_EQ(cell(f, 1, 4), u("硫化矿石"));
}

TEST_F(RowEditorTest, CoalGradesAboveThirteenComeFirstAndAboveFiftyAreIgnored)
{
    // Adds a coal grade above 50 to the code table, so the list contains an entry that must be
    // shown but not accepted.
    conn().execute(u("INSERT INTO \"cb03\" VALUES (11001, 60, '特')"));
    group(101, 10001, 1, 1, 11001);
    FrmEdit f;
    f.setCurrentCell(1, 5);
    f.LoadOreTypeGradeList(2);
    QStringList codes;
    // Entries read "code. name"; the part before the first dot is the code, and the blank entry
    // yields an empty text.
    for (int i = 0; i < f.List1[2]->count(); ++i)
        codes << f.List1[2]->item(i)->text().section(u'.', 0, 0);
    EXPECT_EQ(codes.mid(0, 3), (QStringList{"", "14", "15"}));
    // After the blank entry come the grades from 14 upwards, ending with 60 at index 18. Grades 1
    // to 13 follow, from index 19 to the end.
    EXPECT_EQ(codes.indexOf("60"), 18);
    EXPECT_EQ(codes.indexOf("1"), 19);
    EXPECT_EQ(codes.last(), u("13"));
    EXPECT_TRUE(cell(f, 1, 5).endsWith(u("(58牌号)")));
    // The list is shown first, otherwise the final check that it is still open would prove
    // nothing.
    f.List1[2]->show();
    // Index 18 is the entry for grade 60; choosing it leaves the row at grade 1.
    f.List1[2]->setCurrentRow(18);
    f.List1_Click(2);
    EXPECT_EQ(f.grid.code(1, 5), 1);
    EXPECT_FALSE(f.List1[2]->isHidden()) << "ignored: the list stays open";
}

TEST_F(RowEditorTest, TheMineralTreeFillsLazilyAndLeavesWriteTheRow)
{
    FrmEdit f;
    QTreeWidgetItem* root = f.TreeView1->topLevelItem(0);
    ASSERT_TRUE(root);
    QTreeWidgetItem* metals = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, Qt::UserRole + 1).toString() == u("B10003"))
            metals = root->child(i);
    ASSERT_TRUE(metals);
    f.TreeView1_Expand(metals);
    const int count = metals->childCount();
    // Children are read on the first expansion; doing it again must not append them a second time.
    f.TreeView1_Expand(metals);
    EXPECT_EQ(metals->childCount(), count) << "a second expansion adds nothing";
    f.setCurrentCell(1, 1);
    // Copper has a single statistic object, so the mineral item acts as a leaf and fills the
    // mineral and object cells together.
    f.TreeView1_NodeClick(metals->child(0)); // 13001 copper, one statistic object
    EXPECT_EQ(cell(f, 1, 1), u("铜矿"));
    EXPECT_EQ(cell(f, 1, 3), u("吨/千吨"));
    EXPECT_EQ(f.grid.code(1, 1), 13001);
    EXPECT_EQ(dump("质量", "\"显示序号\""), QStringList()) << "a tree choice writes nothing";
}

TEST_F(RowEditorTest, TheQualityCellAsksForItsPrerequisitesAndTakesTheDialogsMark)
{
    FrmEdit f;
    // The row is filled step by step: mineral and object are present, the combination is missing,
    // and that is the gap the first box names.
    f.grid.setText(1, 1, u("铜矿"));
    f.grid.setCode(1, 1, 13001);
    f.grid.setText(1, 3, u("铜"));
    f.setCurrentCell(1, 6);
    ScriptedDialogs dialogs;
    dialogs.expectBox(u("请先填写以下数据：\n矿产组合"), kTitle, ui::vbInformation);
    f.Command1_Click();
    f.grid.setText(1, 2, u("单一矿产"));
    f.grid.setCode(1, 2, 1);
    // With no type and no grade the entry would be an average content, so the editor asks first.
    // Cancel ends the attempt before a dialog opens.
    dialogs.expectBox(u("矿石类型/矿石品级未选择，确定是要填写平均组分含量吗？"), kTitle, ui::vbInformation | ui::vbOKCancel,
                      ui::vbCancel);
    f.Command1_Click();
    dialogs.expectBox(u("矿石类型/矿石品级未选择，确定是要填写平均组分含量吗？"), kTitle, ui::vbInformation | ui::vbOKCancel);
    int16_t orderBase = 0;
    ui::SetModalOpener([&](QDialog& d) {
        auto& k = static_cast<FrmKszl&>(d);
        // The dialog receives the hundreds of its row, 100 for row 1, and numbers its components
        // from there: the first one is stored as 101.
        orderBase = k.context().EditRowOrderBase;
        k.setBoxText(0, u("原生"));
        k.setBoxText(2, u("Cu"));
        k.setBoxText(3, u("1"));
        k.setBoxText(4, u("%"));
        k.Command1_Click(0);
        return 0;
    });
    f.Command1_Click();
    EXPECT_EQ(cell(f, 1, 6), u("平均含量"));
    EXPECT_EQ(orderBase, 100);
    // The editor also keeps the ids of the rows the dialog wrote, which later moves and deletions
    // of this grid row depend on.
    EXPECT_EQ(f.grid.qualityRowids[1].size(), 1);
    EXPECT_EQ(dump("质量", "\"矿石类型\",\"组分名\",\"均值标识\",\"显示序号\""), QStringList{u("原生|Cu|1|101")});
}

// The reserves need the ore type as well (not the grade), and there a cell of blanks is empty.
TEST_F(RowEditorTest, TheReserveCellAsksForItsPrerequisitesTheOreTypeIncluded)
{
    // Missing items are named in the order of the columns. An ore type of two blanks and an object
    // of one blank count as missing; the grade is empty in every case and is never asked for.
    const struct {
        const char *combination, *object, *type;
        const char* missing; // nullptr: the dialog opens
    } cases[] = {
        {"单一矿产", "铜", "", "矿石类型"},
        {"", "铜", "  ", "矿产组合、矿石类型"},
        {"单一矿产", " ", "原生矿", "统计对象及单位"},
        {"单一矿产", "铜", "原生矿", nullptr},
    };
    int opened = 0;
    // Counts the openings and checks that the reserve cell leads to the reserve dialog, not the
    // quality one.
    ui::SetModalOpener([&](QDialog& d) {
        ++opened;
        EXPECT_EQ(d.objectName(), u("FrmZycl"));
        return 0;
    });
    for (const auto& c : cases) {
        FrmEdit f;
        f.grid.setText(1, 1, u("铜矿"));
        f.grid.setCode(1, 1, 13001);
        f.grid.setText(1, 2, u(c.combination));
        f.grid.setCode(1, 2, *c.combination ? 1 : 0);
        f.grid.setText(1, 3, u(c.object));
        f.grid.setText(1, 4, u(c.type));
        // Gives a blank type the code 0, so text and code agree as they would after a real choice.
        f.grid.setCode(1, 4, QString::fromUtf8(c.type).trimmed().isEmpty() ? 0 : 13101);
        f.setCurrentCell(1, 7);
        ScriptedDialogs dialogs;
        if (c.missing)
            dialogs.expectBox(u("请先填写以下数据：\n") + u(c.missing), kTitle, ui::vbInformation);
        // The counter runs across the cases, so the difference shows what this click alone opened.
        const int before = opened;
        f.Command1_Click();
        EXPECT_EQ(opened - before, c.missing ? 0 : 1) << (c.missing ? c.missing : "complete");
        EXPECT_TRUE(dialogs.allAnswered());
    }
}

TEST_F(RowEditorTest, AMineralWithSeveralObjectsOpensToThemAndIsNotChosenItself)
{
    FrmEdit f;
    QTreeWidgetItem* root = f.TreeView1->topLevelItem(0);
    QTreeWidgetItem* category = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, Qt::UserRole + 1).toString() == u("B10004"))
            category = root->child(i);
    ASSERT_TRUE(category);
    f.TreeView1_Expand(category);
    QTreeWidgetItem* gold = nullptr;
    for (int i = 0; i < category->childCount(); ++i)
        if (category->child(i)->data(0, Qt::UserRole + 1).toString() == u("C14001"))
            gold = category->child(i);
    ASSERT_TRUE(gold);
    ASSERT_EQ(gold->childCount(), 1);
    EXPECT_EQ(gold->child(0)->text(0), u("JSDX"));
    f.setCurrentCell(1, 1);
    f.TreeView1->show();
    f.TreeView1_NodeClick(gold);
    // Gold has several statistic objects, so a click on the mineral alone would leave the object
    // undecided and writes no code.
    EXPECT_EQ(f.grid.code(1, 1), 0);
    EXPECT_FALSE(f.TreeView1->isHidden()) << "the tree stays open";
    f.TreeView1_Expand(gold);
    ASSERT_EQ(gold->childCount(), 3);
    QTreeWidgetItem* object = gold->child(1);
    const QString key = object->data(0, Qt::UserRole + 1).toString();
    f.TreeView1_NodeClick(object);
    EXPECT_EQ(f.grid.code(1, 1), 14001);
    // The object's code follows the first six characters of its key, the length of a mineral key
    // such as C14001.
    EXPECT_EQ(f.grid.code(1, 3), key.mid(6).toInt());
    EXPECT_EQ(cell(f, 1, 1), gold->text(0));
    EXPECT_EQ(cell(f, 1, 3), object->text(0));
    EXPECT_TRUE(f.TreeView1->isHidden());
}

TEST_F(RowEditorTest, TheReserveCellsDialogKeepsItsPlaceholderWithTheRowWhenRowsMove)
{
    group(101, 13101, 1);
    FrmEdit f;
    // Row 2 is filled in the grid only, with a type but no grade and no quality data.
    f.grid.setText(2, 1, u("铜矿"));
    f.grid.setCode(2, 1, 13001);
    f.grid.setText(2, 2, u("单一矿产"));
    f.grid.setCode(2, 2, 1);
    f.grid.setText(2, 3, u("铜"));
    f.grid.setText(2, 4, u("氧化矿"));
    f.grid.setCode(2, 4, 13102);
    f.setCurrentCell(2, 7);
    // Acts as the clerk in the reserve dialog: enters code 331 and a quantity, then saves.
    ui::SetModalOpener([&](QDialog& d) {
        auto& z = static_cast<FrmZycl&>(d);
        z.Kn5Data[0]->setText(u("331"));
        z.Kn5Data[1]->setText(u("5"));
        z.Command1_Click(0);
        return 0;
    });
    f.Command1_Click();
    EXPECT_EQ(cell(f, 2, 7), u("有"));
    // Saving reserves for a row without quality data also stores a placeholder quality row. Its
    // order 201 holds the row's place, and its grade 0 means none was chosen.
    EXPECT_EQ(orders(), (QStringList{"13101|1|101", "13102|0|201"}));
    f.setCurrentCell(1, 1);
    f.Command2_Click(2);
    // The placeholder is renumbered like any other quality row, from 201 to 301. Left behind, it
    // would share the hundreds with the row moved down from 101.
    EXPECT_EQ(orders(), (QStringList{"13101|1|201", "13102|0|301"}));
}

// The upper button edits the rows the table shows and reloads it; the lower one edits the reserves
// of overlapped areas, which the table does not show.
TEST_F(RowEditorTest, TheSecondPageButtonsOpenTheirEditorsAndOnlyTheUpperReloadsTheTable)
{
    group(101, 13101, 1);
    // `reloads` tells whether the page's table has to be read again once the editor closes.
    const struct {
        void (NewTab::*click)();
        const char* window;
        bool reloads;
    } cases[] = {
        {&NewTab::Command2_Click, "FrmEdit", true},
        {&NewTab::Command3_Click, "FrmEditOver", false},
    };
    for (const auto& c : cases) {
        // Each case registers its editors afresh, so no window from the previous case can answer
        // the button.
        shell::Windows().clear();
        reserves::RegisterRowEditor();
        reserves::RegisterOverlapEditor();
        NewTab tab;
        TabParts(tab).CurrentRegNumber = QString::fromUtf8(reserves_testing::kReg);
        editor::Services() = {};
        reserves::RegisterServices();
        editor::Services().InitReserveGrids(tab);
        // Counted after the grids are set up but before any data is loaded. The stored group
        // therefore makes the count grow when the table is read again.
        const int rows = TabParts(tab).TBFLEX0->rowCount();
        int opened = 0;
        ui::SetModalOpener([&](QDialog& d) {
            ++opened;
            EXPECT_EQ(d.objectName(), u(c.window));
            return 0;
        });
        (tab.*c.click)();
        EXPECT_EQ(opened, 1) << c.window;
        if (c.reloads)
            EXPECT_GT(TabParts(tab).TBFLEX0->rowCount(), rows) << c.window;
        else
            EXPECT_EQ(TabParts(tab).TBFLEX0->rowCount(), rows) << c.window;
        // The services are shared state outside the page, so they are emptied before the page goes
        // out of scope and the next case starts.
        editor::Services() = {};
    }
}

} // namespace
