/*
 * Drives the two coordinate grids of the registration editor with key presses, mouse clicks,
 * clipboard texts and menu commands, then checks cells, row count, cursor, SAVE and the sketch
 * map. A key sent to a grid opens an edit box over the current cell; the key that ends the edit
 * writes the text back and may open the next cell. A filled grid has a heading row, its data rows
 * and one empty append row, with the number of data rows kept beside the table's own. Message
 * boxes are scripted before the action that raises them, and an unscripted one fails the test.
 */
#include "coord_rows_builder.h"
#include "new_tab_test_access.h"
#include "editor_page_fixture.h"
#include "form_widgets.h"
#include "grid_editor.h"
#include "registration_commands.h"
#include "sketch_map_page.h"
#include "twips.h"
#include "watched_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using coords::GridCursor;
using testing_support::ScriptedDialogs;

const QString kSave = QStringLiteral("SAVE");
const QString kError = QStringLiteral("错误");
// Refusals tells its cases apart by these two styles: both go with the title kError, any other
// style with 警告.
const int kCritical = ui::vbOKOnly | ui::vbCritical;
const int kExclamation = ui::vbOKOnly | ui::vbExclamation;

// Fixture for grids 0 and 1, with helpers for what the user does and for what is compared. Grid
// contents, SAVE, the clipboard and an open edit all carry over from one pass of a loop to the
// next, so a looping test has to reset whatever it judges.
class GridEditorTest : public coords_testing::EditorPageTest {
public: // the table of refusals prepares its cases through these
    void SetUp() override
    {
        // Creates tab_, which the rest of this method needs.
        EditorPageTest::SetUp();
        // The coordinates page has to be in front, as the grids take keys and show their boxes
        // there.
        TabParts(tab_).Tab1->setCurrentIndex(3);
        editor_ = &coords::GridEditorOf(*tab_);
        // SAVE starts disabled, so finding it enabled later proves that a change was noticed.
        main_->setButtonEnabled(kSave, false);
        // The clipboard outlives a single test, so what the one before copied is removed.
        QGuiApplication::clipboard()->clear();
    }
    using EditorPageTest::grid;
    coords::GridEditor& ed() { return *editor_; }
    // Box i belongs to grid i; outside an edit it is hidden.
    QLineEdit& box(int i) { return *ed().txtEdit[static_cast<size_t>(i)]; }
    bool saveEnabled() { return main_->buttonEnabled(kSave); }

    // Data rows written the short way ("拐点号|x|y|label|nature"), cursor on row 1, column 1.
    void fill(int i, std::initializer_list<const char*> lines)
    {
        const coords::CoordRows rows = coords_testing::Rows(lines);
        QTableWidget& g = grid(i);
        // Shrinking to the heading first drops the old rows with their contents, so no cell of an
        // earlier fill survives.
        g.setRowCount(1); // the heading row stays
        // Heading and append row come on top of the data: two lines make a table of four rows.
        g.setRowCount(static_cast<int>(rows.size()) + 2);
        coords::WriteDataRows(g, rows);
        // The count is stored apart from the table's size and has to follow it by hand here.
        coords::SetAreaRowCount(g, static_cast<int16_t>(rows.size()));
        // With no lines given, row 1 is the append row.
        g.setCurrentCell(1, 1);
    }
    // Reads the five data columns back; the row numbers in column 0 are left to numbers().
    QStringList lines(int i) { return coords_testing::Lines(coords::ReadDataRows(grid(i))); }
    // Runs on through the append row, so a correct grid ends the list with an empty text.
    QStringList numbers(int i)
    {
        QStringList out;
        for (int r = 1; r < grid(i).rowCount(); ++r)
            out << coords::CellText(grid(i), r, 0);
        return out;
    }
    int count(int i) { return coords::AreaRowCount(grid(i)); }
    // row and col are the cursor, rowSel and colSel the far corner of the selection. rowSel may be
    // smaller than row, for a block marked upwards.
    void select(int i, int row, int col, int rowSel, int colSel) { coords::SetCursor(grid(i), GridCursor{row, col, rowSel, colSel}); }
    // Types into a cell as the user does: the first character starts the edit, the rest goes into the box.
    void type(int i, int row, int col, const QString& text, Qt::Key end = Qt::Key_Tab)
    {
        grid(i).setCurrentCell(row, col);
        QTest::keyClicks(&grid(i), text.left(1));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(ed().Editing(i)) << "no edit started at " << row << "," << col;
        QTest::keyClicks(&box(i), text.mid(1));
        // Tab, and often Return as well, opens the next cell, so a test that needs the grid idle
        // sends Escape afterwards.
        QTest::keyClick(&box(i), end);
    }
    void key(int i, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&grid(i), k, m); }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }

    coords::GridEditor* editor_ = nullptr;
};

// ---- Typing

TEST_F(GridEditorTest, TheBoxesAreMadeWithTheirGridsAndLaidOverTheCell)
{
    for (int i = 0; i < 2; ++i) {
        // The box is looked up by object name, so a renamed box fails here.
        auto* found = tab_->findChild<QLineEdit*>(QStringLiteral("txtEdit_%1").arg(i));
        ASSERT_EQ(found, &box(i));
        EXPECT_TRUE(found->isHidden());
    }
    fill(0, {"1|3456700.00|38567800.00"});
    grid(0).setCurrentCell(1, 2);
    ed().Area_Flex_DblClick(0);
    ASSERT_TRUE(ed().Editing(0));
    EXPECT_EQ(box(0).text(), QStringLiteral("3456700.00"));
    // The cell's rectangle is relative to the viewport, the box's to its own parent, hence the
    // mapping before they are compared.
    const QRect cell = grid(0).visualRect(grid(0).model()->index(1, 2));
    const QPoint at = grid(0).viewport()->mapTo(box(0).parentWidget(), cell.topLeft());
    // The box starts 50 twips in from the left and top and is smaller by the same amount, so its
    // right and bottom edges meet those of the cell.
    EXPECT_EQ(box(0).geometry(), QRect(at.x() + ui::TwipsToPixelsX(50), at.y() + ui::TwipsToPixelsY(50),
                                       cell.width() - ui::TwipsToPixelsX(50), cell.height() - ui::TwipsToPixelsY(50)));
}

TEST_F(GridEditorTest, EnterOnTheEmptyAppendRowAddsNothing)
{
    fill(0, {"1|3456700.00|38567800.00"});
    // With one data row, row 2 is the append row.
    grid(0).setCurrentCell(2, 1);
    key(0, Qt::Key_Return);
    ASSERT_TRUE(ed().Editing(0));
    EXPECT_TRUE(box(0).text().isEmpty());
    // The first Return opened the box; this one commits an empty text, which must not turn the
    // append row into a data row.
    QTest::keyClick(&box(0), Qt::Key_Return);
    EXPECT_FALSE(ed().Editing(0));
    EXPECT_EQ(count(0), 1);
    EXPECT_EQ(grid(0).rowCount(), 3);
    EXPECT_EQ(grid(0).currentRow(), 2) << "nothing advances";
    EXPECT_EQ(grid(0).currentColumn(), 1);
    EXPECT_FALSE(saveEnabled());
}

TEST_F(GridEditorTest, PointNumbersOfExistingRowsAreWholeNumbers)
{
    // Numbers are made whole, with halves going to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4. Texts that are no number, such as * and J1, stay as they are.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"007", "7"}, {"2.5", "2"}, {"3.5", "4"}, {"*", "*"}, {"J1", "J1"}, {"-4", "-4"}};
    for (const auto& c : cases) {
        fill(0, {"1|3456700.00|38567800.00"});
        // fill leaves SAVE alone, so it is disabled again for each case.
        main_->setButtonEnabled(kSave, false);
        type(0, 1, 1, QString::fromUtf8(c.typed), Qt::Key_Return);
        EXPECT_EQ(coords::CellText(grid(0), 1, 1), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_TRUE(saveEnabled()) << c.typed;
        // Ends an edit that Return may have opened further on, so the next fill starts without
        // one.
        QTest::keyClick(&box(0), Qt::Key_Escape);
    }
}

TEST_F(GridEditorTest, TheFirstEntryOfTheAppendRowIsStoredAsTyped)
{
    fill(0, {"1|3456700.00|38567800.00"});
    // In an existing row 007 would be stored as 7; as the first entry of the append row it keeps
    // its zeros.
    type(0, 2, 1, QStringLiteral("007"));
    EXPECT_EQ(coords::CellText(grid(0), 2, 1), QStringLiteral("007"));
    EXPECT_EQ(count(0), 2);
    // The typed row received number 2 and a fresh append row follows it.
    EXPECT_EQ(numbers(0), (QStringList{"1", "2", ""}));
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(ed().Editing(0)) << "Tab opens the next cell";
    EXPECT_EQ(grid(0).currentRow(), 2);
    EXPECT_EQ(grid(0).currentColumn(), 2);
}

TEST_F(GridEditorTest, APointNumberBeyondSixteenBitsIsToldAndKeptAsTyped)
{
    fill(0, {"1|3456700.00|38567800.00"});
    ScriptedDialogs dialogs;
    // 70000 is above 32767, the largest signed 16-bit value, so the conversion to a whole number
    // fails with error 6. The typed text stays in the cell all the same.
    dialogs.expectBox(QStringLiteral("EDIT_FLEX_GRID模块出错。代码:  6\n\r溢出：数值超出了该项允许的范围。"), QStringLiteral("Quenlow"), ui::vbOKOnly);
    type(0, 1, 1, QStringLiteral("70000"), Qt::Key_Return);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(coords::CellText(grid(0), 1, 1), QStringLiteral("70000"));
}

TEST_F(GridEditorTest, LabelAndNatureOpenOnlyOnARingEnd)
{
    fill(0, {"1|3456700.00|38567800.00", "2|3456800.00|38567800.00"});
    // Columns 4 and 5 hold label and nature. On a plain corner neither a key nor a double click
    // may open them.
    for (int col : {4, 5}) {
        grid(0).setCurrentCell(2, col);
        QTest::keyClicks(&grid(0), QStringLiteral("K"));
        EXPECT_FALSE(ed().Editing(0)) << col;
        ed().Area_Flex_DblClick(0);
        EXPECT_FALSE(ed().Editing(0)) << col;
    }
    // The * in column 1 makes the row a ring end, after which column 4 opens.
    type(0, 2, 1, QStringLiteral("*"), Qt::Key_Return);
    QTest::keyClick(&box(0), Qt::Key_Escape);
    type(0, 2, 4, QStringLiteral("K1"), Qt::Key_Return);
    EXPECT_EQ(coords::CellText(grid(0), 2, 4), QStringLiteral("K1"));
}

TEST_F(GridEditorTest, TabMovesOnAlongTheRowAndToTheNextRow)
{
    // A plain corner ends at column 3, so Tab goes from 1,3 to 2,1. The ring end in row 2 goes on
    // through columns 4 and 5 before moving to 3,1.
    const struct {
        int row, col;
        int nextRow, nextCol;
    } cases[] = {{1, 1, 1, 2}, {1, 2, 1, 3}, {1, 3, 2, 1}, {2, 3, 2, 4}, {2, 4, 2, 5}, {2, 5, 3, 1}};
    for (const auto& c : cases) {
        fill(0, {"1|3456700.00|38567800.00", "*|100|200|K1|1", "3|3456700.00|38567900.00"});
        grid(0).setCurrentCell(c.row, c.col);
        // The double click opens the cell without changing it, so only the movement is tested.
        ed().Area_Flex_DblClick(0);
        QTest::keyClick(&box(0), Qt::Key_Tab);
        EXPECT_EQ(grid(0).currentRow(), c.nextRow) << c.row << "," << c.col;
        EXPECT_EQ(grid(0).currentColumn(), c.nextCol) << c.row << "," << c.col;
        EXPECT_TRUE(ed().Editing(0));
        QTest::keyClick(&box(0), Qt::Key_Escape);
    }
}

TEST_F(GridEditorTest, TheNextCornerOfAnAxisParallelBoundaryGetsItsSharedCoordinate)
{
    // Both corners have X 3456700.00, so this side runs along a line of equal X and the next one
    // is expected along equal Y. Row 3 is therefore created with Y 38568800.00 already filled in.
    fill(0, {"1|3456700.00|38567800.00", "2|3456700.00|"});
    type(0, 2, 3, QStringLiteral("38568800.00"), Qt::Key_Return);
    EXPECT_EQ(lines(0), (QStringList{"1|3456700.00|38567800.00||", "2|3456700.00|38568800.00||", "||38568800.00||"}));
    EXPECT_EQ(count(0), 3);
    // Three data rows, the heading and the append row.
    EXPECT_EQ(grid(0).rowCount(), 5);
    EXPECT_EQ(numbers(0), (QStringList{"1", "2", "3", ""}));
    EXPECT_TRUE(ed().Editing(0));
    EXPECT_EQ(grid(0).currentRow(), 3);
    EXPECT_EQ(grid(0).currentColumn(), 1);
}

TEST_F(GridEditorTest, SwappedCoordinatesOnTheFirstRowAreQuestionedAfterEachAdvancingCommit)
{
    // Column 2 takes X or a longitude, column 3 Y or a latitude. In metres the larger value
    // belongs second, in degrees first, so 38567800.00 before 3456700.00 and 32.1520 before
    // 118.3045 are questioned, while 500 before 30 is not.
    const struct {
        const char* x;
        const char* y;
        bool warned;
    } cases[] = {{"38567800.00", "3456700.00", true},
                 {"32.1520", "118.3045", true},
                 {"3456700.00", "38567800.00", false},
                 {"118.3045", "32.1520", false},
                 {"500", "30", false}};
    for (const auto& c : cases) {
        // The row exists with both coordinates empty; the commit of Y below completes it.
        fill(0, {"1||"});
        coords::SetCellText(grid(0), 1, 2, QString::fromUtf8(c.x));
        // Boxes are scripted in the order in which they appear, so the zone message has to come
        // before the question.
        ScriptedDialogs dialogs;
        if (QString::fromUtf8(c.x).startsWith(QLatin1String("38567800"))) // the map's conversion finds no zone first
            dialogs.expectBox(QStringLiteral("错误坐标系统:38567800|3456700"), QStringLiteral("Quenlow"), ui::vbOKOnly);
        if (c.warned)
            dialogs.expectBox(QStringLiteral("请检查坐标输入顺序是否正确！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
        type(0, 1, 3, QString::fromUtf8(c.y), Qt::Key_Tab);
        EXPECT_TRUE(dialogs.allAnswered()) << c.x;
        QTest::keyClick(&box(0), Qt::Key_Escape);
    }
}

TEST_F(GridEditorTest, EscAndScrollingLeaveTheCellAsItWas)
{
    // Twelve rows make the grid taller than its view, so the scroll bar has room to move.
    fill(0, {"1|3456700.00|38567800.00", "2|3456800.00|38567800.00", "3|3456900.00|38567800.00", "4|1|2",
             "5|1|2", "6|1|2", "7|1|2", "8|1|2", "9|1|2", "10|1|2", "11|1|2", "12|1|2"});
    grid(0).setCurrentCell(1, 2);
    QTest::keyClicks(&grid(0), QStringLiteral("9"));
    QTest::keyClick(&box(0), Qt::Key_Escape);
    EXPECT_FALSE(ed().Editing(0));
    grid(0).setCurrentCell(1, 3);
    QTest::keyClicks(&grid(0), QStringLiteral("9"));
    // One step of scrolling closes the box without writing the 9.
    grid(0).verticalScrollBar()->setValue(grid(0).verticalScrollBar()->value() + 1);
    EXPECT_FALSE(ed().Editing(0));
    // The focus handler runs after both edits were dropped and must not bring the typed text back.
    ed().Area_Flex_GotFocus(0);
    EXPECT_EQ(lines(0).front(), QStringLiteral("1|3456700.00|38567800.00||"));
    EXPECT_FALSE(saveEnabled());
}

TEST_F(GridEditorTest, ADoubleByteCharacterOrAnInputMethodCommitStartsTheEdit)
{
    // Row 2 is a ring end, as column 4 would not open on a plain corner.
    fill(0, {"1|3456700.00|38567800.00", "*|100|200||1"});
    grid(0).setCurrentCell(2, 4);
    // The event carries no key code, only its text, so the edit has to start from the text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("矿"));
    QApplication::sendEvent(&grid(0), &press);
    ASSERT_TRUE(ed().Editing(0));
    EXPECT_EQ(box(0).text(), QStringLiteral("矿"));
    QTest::keyClick(&box(0), Qt::Key_Escape);

    QInputMethodEvent commit;
    // An input method delivers a whole word at once, and all of it has to reach the box.
    commit.setCommitString(QStringLiteral("主矿体"));
    QApplication::sendEvent(&grid(0), &commit);
    ASSERT_TRUE(ed().Editing(0));
    EXPECT_EQ(box(0).text(), QStringLiteral("主矿体"));
}

TEST_F(GridEditorTest, LoadingOrEmptyingThePagesDropsAnOpenEdit)
{
    fill(0, {"1|3456700.00|38567800.00"});
    grid(0).setCurrentCell(1, 2);
    // The 123 is left uncommitted on purpose.
    QTest::keyClicks(&grid(0), QStringLiteral("123"));
    ASSERT_TRUE(ed().Editing(0));
    tab_->clear_data();
    EXPECT_FALSE(ed().Editing(0));
    load(0, "1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,");
    // Had the old edit survived, returning to the grid would write 123 over the longitude just
    // loaded.
    ed().Area_Flex_GotFocus(0);
    EXPECT_EQ(coords::CellText(grid(0), 1, 2), QStringLiteral("118.3045"));
}

TEST_F(GridEditorTest, UpAndDownCommitAndMove)
{
    fill(0, {"1|3456700.00|38567800.00", "2|3456800.00|38567800.00"});
    // Up writes the value, moves one row up and leaves the cell there closed.
    type(0, 2, 2, QStringLiteral("5"), Qt::Key_Up);
    EXPECT_EQ(coords::CellText(grid(0), 2, 2), QStringLiteral("5"));
    EXPECT_EQ(grid(0).currentRow(), 1);
    EXPECT_FALSE(ed().Editing(0));
    grid(0).setCurrentCell(1, 2);
    ed().Area_Flex_DblClick(0);
    // With Ctrl the arrows move between columns instead and open the cell they reach.
    QTest::keyClick(&box(0), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid(0).currentColumn(), 3);
    EXPECT_TRUE(ed().Editing(0)) << "Ctrl+Down opens the next column";
    QTest::keyClick(&box(0), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid(0).currentColumn(), 2);
    EXPECT_TRUE(ed().Editing(0));
}

TEST_F(GridEditorTest, ACommitRepaintsTheMap)
{
    // Three corners make the smallest ring that can be drawn.
    fill(1, {"1|116|40", "2|117|40", "3|117|40.3"});
    // Brings the map up to the filled rows, so the difference seen below comes from the commit.
    tab_->RedrawMap();
    EXPECT_TRUE(coords::SketchMapOf(*tab_).plan().ranges[1].drawable);
    // Only one latitude changes, from 40.3 to 56, and the whole range stops being drawable.
    type(1, 3, 3, QStringLiteral("56"), Qt::Key_Return);
    EXPECT_FALSE(coords::SketchMapOf(*tab_).plan().ranges[1].drawable) << "latitude 56 is outside the map";
}

// A ring end typed key by key into a grid whose corners are sound: while the row is half typed the
// map reads it as a corner in no zone, but says nothing until the row is complete, so no box takes
// the keys that follow. Every key goes to whatever holds the focus, as on the keyboard.
TEST_F(GridEditorTest, TypingARingEndRowShowsNoBoxAndLosesNoKey)
{
    fill(0, {"1|3456700.00|38567800.00", "2|3456800.00|38567800.00", "3|3456800.00|38567900.00"});
    tab_->RedrawMap();
    main_->activateWindow();
    // Without an active window QApplication::focusWidget() returns null, and the keys below would
    // have no receiver.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    grid(0).setFocus();
    // Row 4 is the append row under three corners.
    grid(0).setCurrentCell(4, 1);
    ScriptedDialogs dialogs; // any box fails the test
    for (const char* cell : {"*", "100", "500", "KT1", "1"}) {
        // The focus is asked for again before each key group, as it moves between the grid and its
        // box.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(cell));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(lines(0), (QStringList{"1|3456700.00|38567800.00||", "2|3456800.00|38567800.00||",
                                     "3|3456800.00|38567900.00||", "*|100|500|KT1|1"}));
    EXPECT_TRUE(coords::SketchMapOf(*tab_).plan().ranges[0].drawable);
    QTest::keyClick(&box(0), Qt::Key_Escape);
}

// A ring typed row by row, 拐点号 Tab X Tab Y Enter, every key to whatever holds the focus and handled
// before the next: each value stays in the cell it was typed into, also where the next corner's
// shared coordinate was filled in ahead of the clerk (rows 3, 4 and the ring end here).
TEST_F(GridEditorTest, ARingTypedRowByRowKeepsEveryValueWhereItWasTyped)
{
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    // Each side has an equal X or Y, so values are filled in ahead: rows 1 and 2 share X
    // 3456700.00 and give row 3 the Y 39432000.00, rows 2 and 3 share that Y and give row 4 the X
    // 3457700.00. The typed values must replace these rather than join them or slip a column.
    const std::vector<QStringList> typed{{"1", "3456700.00", "39431000.00"},
                                         {"2", "3456700.00", "39432000.00"},
                                         {"3", "3457700.00", "39432000.00"},
                                         {"4", "3457700.00", "39431000.00"},
                                         {"*", "100", "500", "K1", "1"}};
    const QStringList stored{"1|3456700.00|39431000.00||", "2|3456700.00|39432000.00||", "3|3457700.00|39432000.00||",
                             "4|3457700.00|39431000.00||", "*|100|500|K1|1"};
    for (int i = 0; i < 2; ++i) {
        // An empty grid has only the append row, so typing starts at row 1.
        fill(i, {});
        grid(i).setFocus();
        grid(i).setCurrentCell(1, 1);
        ScriptedDialogs dialogs; // any box fails the test
        for (const QStringList& row : typed)
            for (qsizetype k = 0; k < row.size(); ++k) {
                for (const QChar c : row[k]) {
                    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                    // Whatever the key has queued runs before the next one, as it would at human
                    // speed.
                    QCoreApplication::processEvents();
                }
                // Tab between the cells of a row, Return after its last one.
                QTest::keyClick(QApplication::focusWidget(), k + 1 < row.size() ? Qt::Key_Tab : Qt::Key_Return);
                QCoreApplication::processEvents();
            }
        EXPECT_EQ(lines(i), stored) << "grid " << i;
        EXPECT_EQ(count(i), 5);
        EXPECT_TRUE(ed().Editing(i));
        // After the ring end the editor goes on to the next append row, with its first cell open.
        EXPECT_EQ(grid(i).currentRow(), 6);
        EXPECT_EQ(grid(i).currentColumn(), 1);
        EXPECT_TRUE(coords::SketchMapOf(*tab_).plan().ranges[static_cast<size_t>(i)].drawable);
        QTest::keyClick(&box(i), Qt::Key_Escape);
    }
}

// A double click opens the cell to change its value: the cursor at the end, nothing selected.
TEST_F(GridEditorTest, ADoubleClickKeepsTheValueAndAddsToIt)
{
    fill(0, {"1|3456700.00|38567800.00"});
    grid(0).setCurrentCell(1, 2);
    ed().Area_Flex_DblClick(0);
    EXPECT_FALSE(box(0).hasSelectedText());
    // 3456700.00 has ten characters, so the cursor stands behind the last one and the 5 is added
    // to them. A selected text would have been replaced by it.
    EXPECT_EQ(box(0).cursorPosition(), 10);
    QTest::keyClicks(&box(0), QStringLiteral("5"));
    QTest::keyClick(&box(0), Qt::Key_Return);
    EXPECT_EQ(coords::CellText(grid(0), 1, 2), QStringLiteral("3456700.005"));
}

// Another registration opens on its first corner, wherever the grid of the one before was scrolled.
TEST_F(GridEditorTest, ALoadShowsTheGridFromItsFirstCorner)
{
    // Behind the corner count of 30 come number, X and Y of each corner, then the four fields of
    // the ring end.
    QString stored = QStringLiteral("1,30,");
    for (int k = 1; k <= 30; ++k)
        stored += QStringLiteral("%1,3456700.00,%2.00,").arg(k).arg(39431000 + k);
    stored += QStringLiteral("100,200,K1,1,");
    for (int i = 0; i < 2; ++i) {
        load(i, stored.toUtf8().constData());
        // Lets pending layout finish, so the scroll bars have their ranges before they are moved.
        QCoreApplication::processEvents();
        grid(i).setCurrentCell(25, 3);
        grid(i).scrollToBottom();
        grid(i).horizontalScrollBar()->setValue(grid(i).horizontalScrollBar()->maximum());
        // Were the grid not really scrolled here, the zeros below would prove nothing.
        ASSERT_GT(grid(i).verticalScrollBar()->value(), 0);
        // The same string is loaded again, so the return to the top cannot depend on the data
        // being different.
        load(i, stored.toUtf8().constData());
        QCoreApplication::processEvents();
        EXPECT_EQ(grid(i).verticalScrollBar()->value(), 0) << "grid " << i;
        EXPECT_EQ(grid(i).horizontalScrollBar()->value(), 0) << "grid " << i;
        EXPECT_EQ(grid(i).currentRow(), 1);
        EXPECT_EQ(grid(i).currentColumn(), 1);
    }
}

// The save's check completes a ring end whose 性质 was left empty: the map shows the ring at once.
TEST_F(GridEditorTest, TheMapShowsTheRingsTheSaveCheckCompleted)
{
    ScriptedDialogs dialogs;
    // Raised by RedrawMap, which takes the unfinished last row for a corner at 100, 500. One box
    // is scripted, so the check that follows must not raise it again.
    dialogs.expectBox(QStringLiteral("错误坐标系统:100|500"), QStringLiteral("Quenlow"), ui::vbOKOnly);
    fill(0, {"1|3456700.00|39431000.00", "2|3456700.00|39432000.00", "3|3457700.00|39432000.00", "*|100|500|K1|1",
             "5|3458700.00|39431000.00", "6|3458700.00|39432000.00", "7|3459700.00|39432000.00", "*|100|500|K2|"});
    tab_->RedrawMap();
    ASSERT_FALSE(coords::SketchMapOf(*tab_).plan().ranges[0].drawable) << "a ring end without 性质 reads as a corner";
    // The check passes and writes the missing 1 into column 5 of row 8. No redraw is asked for
    // here, so the map must have followed the check by itself.
    ASSERT_TRUE(editor::Services().ValidateCoordGrid(*tab_, 0, 0));
    EXPECT_EQ(coords::CellText(grid(0), 8, 5), QStringLiteral("1"));
    const coords::MapPlan& plan = coords::SketchMapOf(*tab_).plan();
    ASSERT_TRUE(plan.ranges[0].drawable);
    // With its nature in place, the second ring end closes a ring of its own beside the first.
    EXPECT_EQ(plan.ranges[0].rings.size(), 2u);
}

// A corner in no zone is still told, once, when its row is complete, and once after a load.
TEST_F(GridEditorTest, ABadZoneIsToldOnceTheRowIsComplete)
{
    fill(0, {"1|3456700.00|38567800.00"});
    tab_->RedrawMap();
    ScriptedDialogs dialogs;
    type(0, 2, 1, QStringLiteral("2"));
    type(0, 2, 2, QStringLiteral("100"));
    // Scripted only now, so a box during the two entries before would have failed the test.
    dialogs.expectBox(QStringLiteral("错误坐标系统:100|500"), QStringLiteral("Quenlow"), ui::vbOKOnly);
    type(0, 2, 3, QStringLiteral("500"));
    EXPECT_TRUE(dialogs.allAnswered());
    QTest::keyClick(&box(0), Qt::Key_Escape);
    // The fault has already been told, so a plain redraw stays silent.
    tab_->RedrawMap();
    // A load makes the fault new again. One box is expected for the load and the redraw after it
    // together.
    dialogs.expectBox(QStringLiteral("错误坐标系统:100|500"), QStringLiteral("Quenlow"), ui::vbOKOnly);
    load(0, "1,2,1,3456700.00,38567800.00,2,100,500,100,200,K1,1,");
    tab_->RedrawMap();
    EXPECT_TRUE(dialogs.allAnswered());
}

// ---- Block commands

TEST_F(GridEditorTest, CopyWritesTheBlockText)
{
    fill(0, {"1|3456700.00|38567800.00", "2|3456800.00|38567800.00", "3|3456800.00|38567900.00", "*|100|200|K1|1"});
    // Rows 2 to 4 over all five columns make a block of whole rows; empty cells are written as
    // blanks.
    select(0, 2, 1, 4, 5);
    key(0, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("STACOL=1;ENDCOL=5;ROWS=3\r\n"
                                          "2,3456800.00,38567800.00, , \r\n"
                                          "3,3456800.00,38567900.00, , \r\n"
                                          "*,100,200,K1,1\r\n"));
    EXPECT_FALSE(saveEnabled()) << "copy changes nothing";
    // The append row holds no data and is left out, so two selected rows give ROWS=1.
    select(0, 4, 2, 5, 3); // reaches the append row
    key(0, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("STACOL=2;ENDCOL=3;ROWS=1\r\n100,200\r\n"));
}

TEST_F(GridEditorTest, PastingWholeRowsIntoTheOtherGridInsertsThemAtTheCell)
{
    fill(0, {"1|3456700.00|38567800.00", "2|3456800.00|38567800.00", "3|3456800.00|38567900.00", "*|100|200|K1|1"});
    select(0, 2, 1, 4, 5);
    key(0, Qt::Key_C, Qt::ControlModifier);
    fill(1, {"a|1|2", "b|3|4"});
    // The cursor stands in column 2, yet whole rows go in from column 1, above the row of the
    // cursor.
    grid(1).setCurrentCell(2, 2);
    key(1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(lines(1), (QStringList{"a|1|2||", "2|3456800.00|38567800.00||", "3|3456800.00|38567900.00||",
                                     "*|100|200|K1|1", "b|3|4||"}));
    EXPECT_EQ(count(1), 5);
    EXPECT_EQ(numbers(1), (QStringList{"1", "2", "3", "4", "5", ""}));
    EXPECT_TRUE(saveEnabled());
    // Three rows went in at row 2, so the selection runs from the first of them to row 5, the old
    // row b now pushed down.
    const GridCursor c = coords::CursorOf(grid(1));
    EXPECT_EQ(c.row, 2);
    EXPECT_EQ(c.rowSel, 5);
}

TEST_F(GridEditorTest, TwoLinesPastedOverThreeSelectedRowsTakeTheirPlace)
{
    // Without a header the fields fill the row from column 1 on.
    QGuiApplication::clipboard()->setText(QStringLiteral("7,1,1\r\n8,2,2\r\n"));
    fill(0, {"a|0|0", "b|0|0", "c|0|0", "d|0|0", "e|0|0"});
    select(0, 2, 1, 4, 3);
    ed().Paste(0);
    EXPECT_EQ(lines(0), (QStringList{"a|0|0||", "7|1|1||", "8|2|2||", "e|0|0||"}));
    // Five rows less the three selected plus the two pasted.
    EXPECT_EQ(count(0), 4);
    EXPECT_EQ(grid(0).rowCount(), 6);
}

TEST_F(GridEditorTest, LinesWithoutCommasLeaveASelectionInPlace)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("no commas here\r\n"));
    fill(0, {"a|0|0", "b|0|0", "c|0|0"});
    select(0, 1, 1, 2, 3);
    ScriptedDialogs dialogs; // no question, no message
    // The text holds no fields to put in, so the selected rows must not be removed for it.
    ed().Paste(0);
    EXPECT_EQ(lines(0), (QStringList{"a|0|0||", "b|0|0||", "c|0|0||"}));
    EXPECT_EQ(count(0), 3);
}

TEST_F(GridEditorTest, APartialBlockOverwritesDataRowsOnlyAndAddsNone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("STACOL=2;ENDCOL=3;ROWS=4\r\n11,12\r\n21,22\r\n31,32\r\n41,42\r\n"));
    fill(0, {"a|0|0|x|y", "b|0|0", "c|0|0", "d|0|0"});
    // From row 3 there are only two data rows left, so the first two of the four lines are used
    // and the others dropped.
    grid(0).setCurrentCell(3, 2);
    ed().Paste(0);
    EXPECT_EQ(lines(0), (QStringList{"a|0|0|x|y", "b|0|0||", "c|11|12||", "d|21|22||"}));
    EXPECT_EQ(count(0), 4);
    EXPECT_TRUE(saveEnabled());
    // ENDCOL lies beyond the grid. From column 4 on, L and 1 find a place; x, y and z do not.
    QGuiApplication::clipboard()->setText(QStringLiteral("STACOL=4;ENDCOL=9;ROWS=1\r\nL,1,x,y,z\r\n"));
    grid(0).setCurrentCell(1, 4);
    ed().Paste(0);
    EXPECT_EQ(lines(0).front(), QStringLiteral("a|0|0|L|1")) << "fields beyond the last column are dropped";
}

TEST_F(GridEditorTest, DeletingEveryRowLeavesTheEmptyAppendRow)
{
    fill(0, {"1|1|2", "2|3|4", "3|5|6"});
    select(0, 1, 1, 3, 5);
    ScriptedDialogs dialogs;
    // The question names the direction and the number of rows, so a wrong count shows in its text.
    dialogs.expectBox(QStringLiteral("确认删除从当前记录行以下3行数据！"), QStringLiteral("警告"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
    key(0, Qt::Key_Delete);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(count(0), 0);
    // Only the heading and the append row remain.
    EXPECT_EQ(grid(0).rowCount(), 2);
    EXPECT_EQ(numbers(0), QStringList{""});
    EXPECT_EQ(grid(0).currentRow(), 1);
    EXPECT_TRUE(saveEnabled());
}

TEST_F(GridEditorTest, DeleteAsksAboutTheRowsAboveOrBelowAndMovesTheRestUp)
{
    // The direction follows from where the cursor stands against the other end of the selection: 3
    // to 2 is above, 3 to 4 below. In 4 to 5 the append row does not count, so one row is named.
    // Afterwards the cursor is on the first deleted position, or on the last data row when that
    // position is gone.
    const struct {
        int row, rowSel;
        const char* question;
        QStringList left;
        int current;
    } cases[] = {
        {2, 2, "确认删除当前记录行的数据！", {"a|1|1||", "c|3|3||", "d|4|4||"}, 2},
        {3, 2, "确认删除从当前记录行以上2行数据！", {"a|1|1||", "d|4|4||"}, 2},
        {3, 4, "确认删除从当前记录行以下2行数据！", {"a|1|1||", "b|2|2||"}, 2},
        {4, 5, "确认删除当前记录行的数据！", {"a|1|1||", "b|2|2||", "c|3|3||"}, 3},
    };
    for (const auto& c : cases) {
        fill(0, {"a|1|1", "b|2|2", "c|3|3", "d|4|4"});
        // Only column 2 is marked, yet the rows are deleted whole.
        select(0, c.row, 2, c.rowSel, 2);
        ScriptedDialogs dialogs;
        dialogs.expectBox(QString::fromUtf8(c.question), QStringLiteral("警告"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
        key(0, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(dialogs.allAnswered()) << c.question;
        EXPECT_EQ(lines(0), c.left) << c.row << "-" << c.rowSel;
        EXPECT_EQ(grid(0).currentRow(), c.current) << c.row << "-" << c.rowSel;
        EXPECT_EQ(grid(0).currentColumn(), 1);
    }
}

TEST_F(GridEditorTest, InsertLeavesAnEmptyRowUnderTheCursor)
{
    fill(0, {"a|1|1", "b|2|2"});
    select(0, 2, 1, 2, 3); // several columns of one row are accepted
    key(0, Qt::Key_N, Qt::ControlModifier);
    // The empty row takes place 2, and row b moves down to 3.
    EXPECT_EQ(lines(0), (QStringList{"a|1|1||", "||||", "b|2|2||"}));
    EXPECT_EQ(numbers(0), (QStringList{"1", "2", "3", ""}));
    EXPECT_EQ(grid(0).currentRow(), 2);
    EXPECT_TRUE(saveEnabled());
}

TEST_F(GridEditorTest, AppendOpensTheBoxOnTheAppendRow)
{
    fill(0, {"a|1|1"});
    // Ctrl+A goes to the append row, wherever the cursor was.
    key(0, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(ed().Editing(0));
    EXPECT_EQ(grid(0).currentRow(), 2);
    EXPECT_EQ(grid(0).currentColumn(), 1);
    EXPECT_EQ(count(0), 1) << "the row becomes a data row only when typed into";
    EXPECT_FALSE(saveEnabled());
}

// A command key held down asks once: its repeats do not reopen the question when it closes.
TEST_F(GridEditorTest, AHeldCommandKeyAsksOnce)
{
    fill(0, {"1|1|1", "2|2|2"});
    // The whole row is marked because Del on one cell does nothing.
    select(0, 1, 1, 1, 5);
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("确认删除当前记录行的数据！"), QStringLiteral("警告"), ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    QTest::keyPress(&grid(0), Qt::Key_Delete);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an automatic repeat, which is how the grid tells it
        // from a new press. Since only one box is scripted, a repeat that asked again would fail
        // the test.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&grid(0), &repeat);
    }
    QTest::keyRelease(&grid(0), Qt::Key_Delete);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(count(0), 2);
}

TEST_F(GridEditorTest, DelOnOneCellDoesNothing)
{
    fill(0, {"a|1|1"});
    ScriptedDialogs dialogs;
    // Unlike Ctrl+Y, which deletes the row of a single marked cell, Del does not act on one cell
    // alone.
    key(0, Qt::Key_Delete);
    EXPECT_EQ(lines(0), QStringList{"a|1|1||"});
}

// Every refusal leaves the grid, its row count, SAVE and the clipboard as they were.
TEST_F(GridEditorTest, Refusals)
{
    // prepare runs on a fresh grid of two rows, so row 3 is the append row. It opens an edit,
    // moves the cursor or sets the clipboard; the command must then show the message and change
    // nothing.
    const struct {
        const char* what;
        std::function<void(GridEditorTest&)> prepare;
        int command; // 1 append .. 6 paste, as the pop-up menu sets them
        const char* message;
        int style;
        int answer;
    } cases[] = {
        {"copy while editing", [](GridEditorTest& t) { t.ed().Area_Flex_DblClick(0); }, 5, "编辑状态不能执行拷贝操作...", kCritical, ui::vbOK},
        {"paste while editing", [](GridEditorTest& t) { t.ed().Area_Flex_DblClick(0); }, 6, "编辑状态不能执行粘贴操作...", kCritical, ui::vbOK},
        {"insert while editing", [](GridEditorTest& t) { t.ed().Area_Flex_DblClick(0); }, 2, "编辑状态不能执行插入操作...", kCritical, ui::vbOK},
        {"delete while editing", [](GridEditorTest& t) { t.ed().Area_Flex_DblClick(0); }, 3, "编辑状态不能执行删除操作...", kCritical, ui::vbOK},
        {"copy on the append row", [](GridEditorTest& t) { t.grid(0).setCurrentCell(3, 1); }, 5, "块操作中不能是无效记录行...", kCritical, ui::vbOK},
        {"insert on the append row", [](GridEditorTest& t) { t.grid(0).setCurrentCell(3, 1); }, 2, "该位置不能插入记录...", kCritical, ui::vbOK},
        {"insert over two rows", [](GridEditorTest& t) { t.select(0, 1, 1, 2, 1); }, 2, "不能选定多行执行插入操作...", kCritical, ui::vbOK},
        {"delete on the append row", [](GridEditorTest& t) { t.grid(0).setCurrentCell(3, 2); }, 3, "删除记录中不能是无效记录行...", kCritical, ui::vbOK},
        {"delete declined", [](GridEditorTest& t) { t.grid(0).setCurrentCell(1, 2); }, 3, "确认删除当前记录行的数据！", ui::vbYesNo | ui::vbQuestion, ui::vbNo},
        {"paste of an empty clipboard", [](GridEditorTest&) { QGuiApplication::clipboard()->setText(QStringLiteral("  ")); }, 6, "没有定义可拷贝的块数据...", kCritical, ui::vbOK},
        {"paste with a bad header", [](GridEditorTest&) { QGuiApplication::clipboard()->setText(QStringLiteral("STACOL=2\r\n1,2\r\n")); }, 6, "剪切板中数据不符合要求...", kExclamation, ui::vbOK},
        {"partial block in another column", [](GridEditorTest& t) { QGuiApplication::clipboard()->setText(QStringLiteral("STACOL=2;ENDCOL=3;ROWS=2\r\n1,2\r\n3,4\r\n")); t.grid(0).setCurrentCell(1, 3); }, 6, "光标所在位置与定义的块起始列不符...", kCritical, ui::vbOK},
        {"partial block on the append row", [](GridEditorTest& t) { QGuiApplication::clipboard()->setText(QStringLiteral("STACOL=2;ENDCOL=3;ROWS=1\r\n1,2\r\n")); t.grid(0).setCurrentCell(3, 2); }, 6, "剪切板中数据不符合要求...", kExclamation, ui::vbOK},
    };
    for (const auto& c : cases) {
        fill(0, {"a|1|1", "b|2|2"});
        main_->setButtonEnabled(kSave, false);
        // A copy that went ahead in spite of its refusal would replace this text.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        c.prepare(*this);
        // Taken after prepare, as the paste cases put a text of their own on the clipboard.
        const QString clip = clipboard();
        ScriptedDialogs dialogs;
        dialogs.expectBox(QString::fromUtf8(c.message), c.style == kCritical || c.style == kExclamation ? kError : QStringLiteral("警告"),
                          c.style, c.answer);
        // Names the grid the menu command works on, as the right click does.
        ed().GridPopupIndex = 0;
        tab_->RunGridEditCommand(c.command);
        EXPECT_TRUE(dialogs.allAnswered()) << c.what;
        // The pending command is cleared after a refusal too, so it cannot run later by itself.
        EXPECT_EQ(ed().GridEditCommand, 0) << c.what;
        EXPECT_EQ(lines(0), (QStringList{"a|1|1||", "b|2|2||"})) << c.what;
        EXPECT_EQ(count(0), 2) << c.what;
        EXPECT_EQ(grid(0).rowCount(), 4) << c.what;
        EXPECT_FALSE(saveEnabled()) << c.what;
        EXPECT_EQ(clipboard(), clip) << c.what;
        // A command that stops halfway must not leave the grid with its painting switched off.
        EXPECT_TRUE(grid(0).updatesEnabled()) << c.what;
        // Ends the edit that the first four cases opened.
        QTest::keyClick(&box(0), Qt::Key_Escape);
    }
}

TEST_F(GridEditorTest, CutOnTheAppendRowIsRefusedTwice)
{
    fill(0, {"a|1|1"});
    grid(0).setCurrentCell(2, 1);
    ScriptedDialogs dialogs;
    // Cut is a copy followed by a delete; each refuses the append row with its own message, in
    // this order.
    dialogs.expectBox(QStringLiteral("块操作中不能是无效记录行..."), kError, kCritical)
        .expectBox(QStringLiteral("删除记录中不能是无效记录行..."), kError, kCritical);
    ed().GridPopupIndex = 0;
    tab_->RunGridEditCommand(4);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(GridEditorTest, CutCopiesAndDeletes)
{
    fill(0, {"a|1|1", "b|2|2"});
    select(0, 1, 1, 1, 5);
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("确认删除当前记录行的数据！"), QStringLiteral("警告"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
    ed().GridPopupIndex = 0;
    tab_->RunGridEditCommand(4);
    // The row is on the clipboard in full, blanks included, before it leaves the grid.
    EXPECT_EQ(clipboard(), QStringLiteral("STACOL=1;ENDCOL=5;ROWS=1\r\na,1,1, , \r\n"));
    EXPECT_EQ(lines(0), QStringList{"b|2|2||"});
}

TEST_F(GridEditorTest, TheRightButtonOpensTheEditMenuAndMovesNothing)
{
    fill(1, {"a|1|1", "b|2|2"});
    select(1, 1, 1, 2, 3);
    // A command left over and a disabled menu item are set up, so that the click has something to
    // reset.
    ed().GridEditCommand = 3;
    main_->setMenuEnabled(QStringLiteral("EDIT_MENU"), 2, false);
    // Column 4 lies outside the selection of columns 1 to 3, so a click that moved the cursor
    // would be noticed.
    const QRect cell = grid(1).visualRect(grid(1).model()->index(2, 4));
    QTest::mouseClick(grid(1).viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(main_->popups_, QStringList{QStringLiteral("EDIT_MENU")});
    EXPECT_EQ(ed().GridEditCommand, 0);
    // The click records which grid the menu belongs to, for the command that follows.
    EXPECT_EQ(ed().GridPopupIndex, 1);
    for (int item : {0, 1, 2, 4, 6})
        EXPECT_TRUE(main_->menuEnabled(QStringLiteral("EDIT_MENU"), item)) << item;
    const GridCursor c = coords::CursorOf(grid(1));
    EXPECT_EQ((std::array<int, 4>{c.row, c.col, c.rowSel, c.colSel}), (std::array<int, 4>{1, 1, 2, 3}));
}

TEST_F(GridEditorTest, APasteRepaintsTheMap)
{
    // No header, so the four lines become whole rows, three corners and a ring end.
    QGuiApplication::clipboard()->setText(QStringLiteral("1,116,40\r\n2,117,40\r\n3,117,40.3\r\n*,1,2,K,1\r\n"));
    grid(1).setCurrentCell(1, 1);
    ed().Paste(1);
    EXPECT_EQ(count(1), 4);
    // No redraw is asked for between the paste and this check.
    EXPECT_TRUE(coords::SketchMapOf(*tab_).plan().ranges[1].drawable);
}

TEST_F(GridEditorTest, RandomClipboardTextsStayInsideTheGrid)
{
    // The fixed seed makes a failing text come back on the next run.
    QRandomGenerator random(15);
    const QString alphabet = QStringLiteral("STACOLEND=;,\r\n 0123456789-.*x");
    const QStringList headings = {"序号", "拐点号", "X(起标高)", "Y(止标高)", "矿体标识", "性质"};
    for (int k = 0; k < 300; ++k) {
        fill(0, {"a|1|1", "b|2|2", "*|1|2|K|1"});
        // About half of the texts get a header with columns from -2 to 7, so also some outside the
        // grid's 0 to 5 and some with the end before the start.
        QString text = random.bounded(2) ? QStringLiteral("STACOL=%1;ENDCOL=%2;ROWS=1\r\n").arg(random.bounded(-2, 8)).arg(random.bounded(-2, 8))
                                         : QString();
        const int length = random.bounded(60);
        for (int j = 0; j < length; ++j)
            text += alphabet[random.bounded(alphabet.size())];
        QGuiApplication::clipboard()->setText(text);
        // Rows 1 to 4, the last of them the append row.
        const int row = random.bounded(1, 5);
        select(0, row, random.bounded(1, 6), random.bounded(1, 5), random.bounded(1, 6));
        // Whatever the paste answers, the grid keeps its shape.
        struct Any : ui::Dialogs {
            // Which boxes a random text raises cannot be scripted, so each one is simply answered.
            int msgBox(const QString&, int, const QString&) override { return ui::vbOK; }
            QString openFile(const QString&, const QString&, const QString&, bool) override { return {}; }
            QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
        } any;
        ui::Dialogs* previous = ui::SetDialogs(&any);
        ed().Paste(0);
        // Put back before the checks: any ends with this pass, and a failed assertion would leave
        // the test with it still installed.
        ui::SetDialogs(previous);
        const int n = count(0);
        // Heading, data rows and append row must still add up, whatever was pasted.
        ASSERT_EQ(grid(0).rowCount(), n + 2) << qPrintable(text);
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(coords::CellText(grid(0), 0, c), headings[c]) << qPrintable(text);
            EXPECT_TRUE(coords::CellText(grid(0), n + 1, c).isEmpty()) << qPrintable(text);
        }
    }
}

// ---- The check before a save

// A grid's check on save shows its message and nothing more: whatever page the clerk is on stays in
// front, and the focus comes back to where it was, even when the fault lies in a grid out of sight.
TEST_F(GridEditorTest, TheSaveCheckLeavesThePageAndTheFocusWhereTheyWere)
{
    main_->activateWindow();
    // Focus can be given and read back only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    const char* const kRingEnd = "*|960|700|K1|1";
    const std::initializer_list<const char*> kGood = {"1|3456700|38567800", "2|3456700|38568800", "3|3456800|38568800", kRingEnd};
    // Places for the focus by name, because the widgets themselves are looked up anew in each
    // pass.
    enum Focus { kNumber, kFirstPageDate, kCoordsPageDate, kGoodGrid, kFaultyGrid };
    // Each case has a single fault in one grid, while the other holds a sound ring. The pages vary
    // between the one with the faulty grid and others, so a check that turned to the fault would
    // change the page or the focus. In the third case 55.0001 is one second above 55 degrees.
    const struct {
        const char* what;
        int grid;     // the faulty one
        bool degrees; // of the faulty grid
        std::initializer_list<const char*> faulty;
        const char* message; // the question answered No when it ends in "?"
        int page;
        Focus focus;
    } cases[] = {
        {"X out of range, from the cover", 0, false, {"1|3456700|38567800", "2|999|38568800", "3|3456800|38568800", kRingEnd},
         "第2行<X_坐标>列数据超范围...", 0, kNumber},
        {"Y out of range, from the first page", 1, false, {"1|3456700|38567800", "2|3456700|5", "3|3456800|38568800", kRingEnd},
         "第2行<Y_坐标>列数据超范围...", 1, kFirstPageDate},
        {"a latitude out of range, from a box of the coordinates page", 0, true,
         {"1|118.3045|32.1520", "2|118.3112|55.0001", "3|118.3112|32.1601", kRingEnd}, "第2行<纬度坐标>列数据超范围...", 3, kCoordsPageDate},
        {"an empty coordinate, from the other grid", 0, false, {"1|3456700|38567800", "2|3456700|38568800", "3||38568800", kRingEnd},
         "第3行<坐标>列必须输入数据值...", 3, kGoodGrid},
        {"an empty point number, from another cell of the grid", 1, false,
         {"1|3456700|38567800", "|3456700|38568800", "3|3456800|38568800", kRingEnd}, "第2行<拐点号>列中必须填写数值...", 3, kFaultyGrid},
        {"a bad nature, from the cover", 0, false, {"1|3456700|38567800", "2|3456700|38568800", "3|3456800|38568800", "*|960|700|K1|2"},
         "第4行<性质>数据填写错误...", 0, kNumber},
        {"a ring of two corners, from the other grid", 1, false, {"1|3456700|38567800", "2|3456700|38568800", kRingEnd},
         "第3行以上区域拐点个数小于3...", 3, kGoodGrid},
        {"no ring end, from the first page", 1, false, {"1|3456700|38567800", "2|3456700|38568800", "3|3456800|38568800"},
         "最后一个区域没有结束标记...", 1, kFirstPageDate},
        {"elevations missing, No, from the grid itself", 0, false,
         {"1|3456700|38567800", "2|3456700|38568800", "3|3456800|38568800", "*|960||K1|1"}, "第4行<标高>数据不全,继续?", 3, kFaultyGrid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int good = 1 - c.grid;
        TabParts(tab_).FieldsLoading = true; // the number without its change handling, as loaded
        editor::SetBoxText(TabParts(tab_).Kn1Data[0], QStringLiteral("1130102242001"));
        TabParts(tab_).FieldsLoading = false;
        fill(c.grid, c.faulty);
        fill(good, kGood);
        // Decides whether the columns are checked as X and Y or as longitude and latitude.
        tab_->degreesBox(c.grid)->setChecked(c.degrees);
        tab_->degreesBox(good)->setChecked(false);
        // Both grids' current cells lie away from any fault.
        grid(c.grid).setCurrentCell(1, 2);
        // The two cells differ, so a cursor moved in either grid shows below.
        grid(good).setCurrentCell(2, 3);
        TabParts(tab_).Tab1->setCurrentIndex(c.page);
        QWidget* const focus = c.focus == kNumber           ? TabParts(tab_).Kn1Data[1]
                               : c.focus == kFirstPageDate  ? TabParts(tab_).Kn2Data[14]
                               : c.focus == kCoordsPageDate ? TabParts(tab_).Kn1Data[10]
                               : c.focus == kGoodGrid       ? static_cast<QWidget*>(&grid(good))
                                                            : static_cast<QWidget*>(&grid(c.grid));
        // A hidden widget would not take the focus, and the comparison at the end would say
        // nothing.
        ASSERT_TRUE(focus->isVisible());
        focus->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        // The message box takes the focus while it is up and gives it back when it closes.
        testing_support::WatchedDialogs boxes;
        testing_support::BoxesTakeTheFocus(boxes, main_.get());
        const QString message = QString::fromUtf8(c.message);
        // Elevations may be left incomplete if the clerk agrees, so that case asks; No makes the
        // check fail like the others.
        if (message.endsWith(u'?'))
            boxes.expectBox(message, QStringLiteral("警告"), ui::vbYesNo | ui::vbQuestion, ui::vbNo);
        else
            boxes.expectBox(message, kError, kExclamation);
        // The whole form is checked, and only the grid's message is scripted, so a box about
        // another field would fail the case.
        EXPECT_FALSE(KCUTIL::ValidateRegistrationForm(*tab_, MAINBAS::SharedConnection()).passed);
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(TabParts(tab_).Tab1->currentIndex(), c.page);
        EXPECT_TRUE(tab_->page(c.page)->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), focus);
        // The message names the faulty row, but the cursor does not go there.
        EXPECT_EQ(grid(c.grid).currentRow(), 1);
        EXPECT_EQ(grid(c.grid).currentColumn(), 2);
        EXPECT_EQ(grid(good).currentRow(), 2);
        EXPECT_EQ(grid(good).currentColumn(), 3);
        EXPECT_FALSE(ed().Editing(0) || ed().Editing(1)) << "no cell is opened";
    }
}

} // namespace
