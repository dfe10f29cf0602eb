// The grids' block commands (copy, paste, append, insert, delete, cut), reached by keys in a grid
// and by the main window's pop-up menu; the typing into the grids is in grid_editor.cpp.
#include "grid_editor.h"

#include "area_grid.h"
#include "grid_block.h"
#include "grid_keys.h"
#include "main_window_port.h"
#include "pages_view.h"
#include "qt_dialogs.h"
#include "ui_service.h"

#include <QApplication>
#include <QClipboard>
#include <QTableWidget>
#include <algorithm>

namespace coords {

using namespace gridkeys;

namespace {

const QString kError = QStringLiteral("错误");

// Drawing of a grid off for the life of the guard, on again on every way out.
class DrawingOff {
public:
    explicit DrawingOff(QTableWidget& grid) : grid_(grid) { grid_.setUpdatesEnabled(false); }
    ~DrawingOff() { grid_.setUpdatesEnabled(true); }
    // A copy would switch drawing back on when it is destroyed, while the first guard still relies
    // on it being off. For the same reason two guards on one grid must not be nested.
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;

private:
    QTableWidget& grid_;
};

} // namespace

// Runs when the grid gets the focus, from the FocusIn event or called by focusGrid. With no
// command waiting it writes back an open edit. With one waiting that write is skipped, so Copy,
// Paste, Insert and Delete still see the edit and refuse.
void GridEditor::Area_Flex_GotFocus(int i)
{
    const int command = GridEditCommand;
    if (command < 1 || command > 6) {
        EDIT_FLEX_GRID(i);
        return;
    }
    GridEditCommand = 0; // before the command, which gives the grid the focus again
    // Commands 1 to 6 are replayed as Ctrl keys: 1 appends, 2 inserts, 3 deletes, 4 and 5 copy, 6
    // pastes. Entry 0 only fills the place so that the command can be the index.
    static constexpr int kKeys[] = {0, kA, kN, kY, kIns, kIns, kV};
    Area_Flex_KeyDown(i, kKeys[command], kCtrl);
    // Command 4 is a cut: the copy has to come first because the delete takes the rows away. The
    // delete removes whole rows even when only some columns were copied.
    if (command == 4)
        Area_Flex_KeyDown(i, kY, kCtrl);
}

// Runs a block command on the grid that was last right-clicked. It calls no command itself:
// focusGrid makes Area_Flex_GotFocus run, and that takes up GridEditCommand.
void GridEditor::RunGridEditCommand(int command)
{
    const int i = GridPopupIndex;
    if (i < 0 || i > 1 || !grids_[static_cast<size_t>(i)])
        return;
    GridEditCommand = command; // taken up as the grid gets the focus
    focusGrid(i);
    // The handler clears only the values 1 to 6; any other value must not wait for a later focus
    // change.
    GridEditCommand = 0;
}

// Returns true when the key is used up, which makes eventFilter keep it from the table. Modifiers
// are compared as a whole, so Ctrl with Shift matches neither group. IsBlockCommandKey in
// grid_editor.cpp lists the same keys and has to follow changes made here.
bool GridEditor::Area_Flex_KeyDown(int i, int keyCode, int shift)
{
    if (shift == kCtrl) {
        switch (keyCode) {
        case kC:
        case kIns:
            Copy(i);
            return true;
        case kV:
            Paste(i);
            return true;
        case kA:
            Append(i);
            return true;
        case kN:
            Insert(i);
            return true;
        case kY:
            Delete(i, false);
            return true;
        default:
            // Any other key with Ctrl: the menu and the map are brought up to date.
            pages_.syncRegMenu();
            repaint();
            return false;
        }
    }
    if (shift == kShift && keyCode == kIns) {
        Paste(i);
        return true;
    }
    if (keyCode == kDel && shift != kCtrl) {
        Delete(i, true);
        return true;
    }
    return false;
}

// Button 2 is the right button, as eventFilter passes it. GridPopupIndex keeps the clicked grid
// for RunGridEditCommand.
void GridEditor::Area_Flex_MouseDown(int i, int button, int, const QPoint& globalPos)
{
    if (button != 2)
        return;
    GridEditCommand = 0;
    GridPopupIndex = i;
    shell::MainWindowPort* main = shell::MainWindow();
    if (!main)
        return;
    for (int item : {0, 1, 2, 4, 6})
        main->setMenuEnabled(QString::fromUtf8(shell::kGridEditMenu), item, true);
    main->showPopupMenu(QString::fromUtf8(shell::kGridEditMenu), globalPos);
}

// The edit stays open and its box gets the focus back, so typing can go on after the message.
void GridEditor::refuseWhileEditing(int i, const char* text)
{
    ui::MsgBox(QString::fromUtf8(text), ui::vbOKOnly | ui::vbCritical, kError);
    focusBox(i);
}

void GridEditor::Copy(int i)
{
    if (Editing(i)) {
        refuseWhileEditing(i, "编辑状态不能执行拷贝操作...");
        return;
    }
    QTableWidget& g = grid(i);
    const GridCursor c = CursorOf(g);
    const int appendRow = AreaRowCount(g) + 1;
    if (c.row == appendRow && c.rowSel == appendRow) {
        ui::MsgBox(QStringLiteral("块操作中不能是无效记录行..."), ui::vbOKOnly | ui::vbCritical, kError);
        return;
    }
    // The anchor may lie on either side of the current cell, hence min and max. The append row is
    // cut off: with 5 records and rows 4 to 6 selected, rows 4 and 5 are copied.
    const int r1 = std::max(1, std::min(c.row, c.rowSel));
    const int r2 = std::min(std::max(c.row, c.rowSel), appendRow - 1);
    const int c1 = std::max(1, std::min(c.col, c.colSel));
    const int c2 = std::max(c.col, c.colSel);
    std::vector<QStringList> rows;
    for (int r = r1; r <= r2; ++r) {
        QStringList cells;
        for (int col = c1; col <= c2; ++col)
            cells << CellText(g, r, col);
        rows.push_back(cells);
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(GridBlockText(rows, c1, c2));
    focusGrid(i);
    pages_.syncRegMenu();
    repaint();
}

// Makes an empty record at the given row by shifting texts one row down. Column 0 is not shifted,
// so callers run renumber afterwards.
void GridEditor::moveDown(int i, int row)
{
    QTableWidget& g = grid(i);
    const int newAppend = g.rowCount();
    g.setRowCount(newAppend + 1);
    // Bottom up, because each row takes the text of the one above; top down would spread one row
    // over all below it. With 7 table rows and row 3, row 6 takes 5, then 5 takes 4 and 4 takes 3.
    for (int r = newAppend - 1; r >= row + 1; --r)
        for (int col = 1; col < g.columnCount(); ++col)
            SetCellText(g, r, col, CellText(g, r - 1, col));
    for (int col = 1; col < g.columnCount(); ++col)
        SetCellText(g, row, col, QString());
    SetAreaRowCount(g, static_cast<int16_t>(AreaRowCount(g) + 1));
}

// Removes records first to last, both included; callers keep that range within 1 to n. With 5
// records and rows 2 to 3, row 4 moves to 2 and row 5 to 3, and the table shrinks from 7 rows to
// 5. Column 0 does not move, so the numbers still run from 1.
void GridEditor::removeRows(int i, int first, int last)
{
    QTableWidget& g = grid(i);
    const int n = AreaRowCount(g);
    const int k = last - first + 1;
    for (int r = last + 1; r <= n; ++r)
        for (int col = 1; col < g.columnCount(); ++col)
            SetCellText(g, r - k, col, CellText(g, r, col));
    setCurrent(i, g.currentRow(), 1);
    focusGrid(i);
    g.setRowCount(g.rowCount() - k);
    // The new last row is now the append row but still holds an old record's text and number, so
    // both are cleared.
    for (int col = 0; col < g.columnCount(); ++col)
        SetCellText(g, g.rowCount() - 1, col, QString());
    SetAreaRowCount(g, static_cast<int16_t>(n - k));
}

void GridEditor::renumber(int i)
{
    QTableWidget& g = grid(i);
    const int n = AreaRowCount(g);
    for (int r = 1; r <= n; ++r)
        SetCellText(g, r, 0, QString::number(r));
    SetCellText(g, n + 1, 0, QString());
    SetAreaRowHeights(g);
}

void GridEditor::finishChange()
{
    markChanged();
    repaint();
}

// A block of some columns overwrites existing records in place, while whole rows are inserted as
// new records. The clipboard is read and its header checked before the grid is touched.
void GridEditor::Paste(int i)
{
    if (Editing(i)) {
        refuseWhileEditing(i, "编辑状态不能执行粘贴操作...");
        return;
    }
    GridBlock block;
    const GridBlockRead read = ReadGridBlockText(QGuiApplication::clipboard()->text(), block);
    if (read == GridBlockRead::Empty) {
        ui::MsgBox(QStringLiteral("没有定义可拷贝的块数据..."), ui::vbOKOnly | ui::vbCritical, kError);
        return;
    }
    if (read == GridBlockRead::BadHeader) {
        ui::MsgBox(QStringLiteral("剪切板中数据不符合要求..."), ui::vbOKOnly | ui::vbExclamation, kError);
        return;
    }
    QTableWidget& g = grid(i);
    const int lastCol = g.columnCount() - 1;
    // In a grid of 6 columns a header counts as whole rows only with STACOL=1 and ENDCOL=5.
    const bool wholeRows = !block.hasHeader || (block.firstCol == 1 && block.lastCol == lastCol);
    {
        const Quiet quiet(*this);
        DrawingOff drawingOff(g);
        ui::WaitPointer wait;
        const GridCursor c = CursorOf(g);
        if (!wholeRows) {
            if (c.col != block.firstCol) {
                wait.restore();
                ui::MsgBox(QStringLiteral("光标所在位置与定义的块起始列不符..."), ui::vbOKOnly | ui::vbCritical, kError);
                return;
            }
            if (c.row < 1 || c.row > AreaRowCount(g)) {
                wait.restore();
                ui::MsgBox(QStringLiteral("剪切板中数据不符合要求..."), ui::vbOKOnly | ui::vbExclamation, kError);
                return;
            }
            int r = c.row;
            // No record is added here: three lines pasted at row 4 of 5 fill rows 4 and 5, and the
            // third is dropped, as are fields beyond the last column.
            for (const QStringList& fields : block.lines) {
                if (r > AreaRowCount(g))
                    break;
                for (int k = 0; k < fields.size() && block.firstCol + k <= lastCol; ++k)
                    SetCellText(g, r, block.firstCol + static_cast<int>(k), fields[k]);
                ++r;
            }
            wait.restore();
            focusGrid(i);
        } else {
            int start = c.row;
            int col = c.col;
            const bool severalCells = c.row != c.rowSel || c.col != c.colSel;
            const int first = std::min(c.row, c.rowSel);
            const int last = std::min(std::max(c.row, c.rowSel), static_cast<int>(AreaRowCount(g)));
            // The selection gives way only to lines that will be pasted.
            const bool anyLine = !block.lines.empty() && block.lines.front().size() > 1;
            // With only the append row selected, first is n + 1 and last is n, so nothing is
            // removed.
            if (severalCells && first <= last && anyLine) {
                removeRows(i, first, last);
                start = first;
                col = 1;
            }
            int r = start;
            for (const QStringList& fields : block.lines) {
                // An empty line splits into a single empty field and so ends the block.
                if (fields.size() < 2)
                    break;
                moveDown(i, r);
                for (int k = 0; k < fields.size() && k < lastCol; ++k)
                    SetCellText(g, r, k + 1, fields[k]);
                ++r;
            }
            SetCursor(g, GridCursor{start, col, std::min(r, g.rowCount() - 1), col});
        }
        renumber(i);
    }
    // Outside the scope above, so drawing is on again and the rows are numbered when the repaint
    // callback runs.
    finishChange();
}

// Adds no record yet; EDIT_FLEX_GRID does that once text is committed in the append row.
void GridEditor::Append(int i)
{
    QTableWidget& g = grid(i);
    setCurrent(i, AreaRowCount(g) + 1, 1);
    SET_EDIT_CONTROL(i);
    StartCellEdit(QString(), i);
    pages_.syncRegMenu();
    repaint();
}

void GridEditor::Insert(int i)
{
    if (Editing(i)) {
        refuseWhileEditing(i, "编辑状态不能执行插入操作...");
        return;
    }
    QTableWidget& g = grid(i);
    const GridCursor c = CursorOf(g);
    const char* refusal = nullptr;
    if (c.row == AreaRowCount(g) + 1)
        refusal = "该位置不能插入记录...";
    else if (c.row != c.rowSel)
        refusal = "不能选定多行执行插入操作...";
    if (refusal) {
        ui::MsgBox(QString::fromUtf8(refusal), ui::vbOKOnly | ui::vbCritical, kError);
        focusGrid(i);
        return;
    }
    {
        const Quiet quiet(*this);
        ui::WaitPointer wait;
        moveDown(i, c.row);
        setCurrent(i, c.row, c.col);
        renumber(i);
    }
    finishChange();
}

void GridEditor::Delete(int i, bool delKey)
{
    if (Editing(i)) {
        refuseWhileEditing(i, "编辑状态不能执行删除操作...");
        return;
    }
    QTableWidget& g = grid(i);
    const GridCursor c = CursorOf(g);
    const int n = AreaRowCount(g);
    if (c.row == n + 1 && c.rowSel == n + 1) {
        ui::MsgBox(QStringLiteral("删除记录中不能是无效记录行..."), ui::vbOKOnly | ui::vbCritical, kError);
        focusGrid(i);
        return;
    }
    // The Delete key needs all data columns selected: with 6 columns, 1 to 5 is a distance of 4,
    // which is 6 - 2. Otherwise it does nothing, without a message.
    if (delKey && std::abs(c.col - c.colSel) != g.columnCount() - 2)
        return;
    const int first = std::max(1, std::min(c.row, c.rowSel));
    const int last = std::min(std::max(c.row, c.rowSel), n);
    const int k = last - first + 1;
    const QString question = k == 1 ? QStringLiteral("确认删除当前记录行的数据！")
                                    : QStringLiteral("确认删除从当前记录行以") + (c.rowSel < c.row ? u'上' : u'下')
                                          + QString::number(k) + QStringLiteral("行数据！");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("警告")) != ui::vbYes) {
        focusGrid(i);
        return;
    }
    {
        const Quiet quiet(*this);
        ui::WaitPointer wait;
        removeRows(i, first, last);
        // With 5 records, deleting 4 to 5 leads to row 3, and deleting 2 to 3 stays on row 2,
        // which now holds the former row 4.
        setCurrent(i, last == n ? std::max(1, first - 1) : first, 1);
    }
    finishChange();
}

bool GridEditor::RowBeingTyped() const
{
    for (int i = 0; i < 2; ++i)
        if (grids_[static_cast<size_t>(i)] && RowBeingTyped(i))
            return true;
    return false;
}

} // namespace coords
