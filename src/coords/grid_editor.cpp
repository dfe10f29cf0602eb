/*
 * Lets the user type into two coordinate grids through a borderless line edit laid over the
 * current cell. eventFilter turns Qt events into handler calls; SET_EDIT_CONTROL places the box
 * and notes its cell in boxCell_, then StartCellEdit fills and shows it. Focusing the grid or
 * moving its current cell leads to EDIT_FLEX_GRID, which writes the text back. A box that is not
 * hidden is the only sign of an open edit, so hiding it first discards the text. Tab and Enter set
 * AdvanceAfterCommit, which makes the commit go on to the next cell.
 */
#include "grid_editor.h"

#include "area_grid.h"
#include "errors.h"
#include "grid_keys.h"
#include "main_window_port.h"
#include "pages_view.h"
#include "qt_dialogs.h"
#include "text_rules.h"
#include "twips.h"
#include "ui_service.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

namespace coords {

using namespace gridkeys;

namespace {

// Letters and digits pass through unchanged because Qt numbers them by their ASCII codes. Backtab
// becomes the same code as Tab, so Shift+Tab moves forward too. Keys without a code here give 0.
int KeyCodeOf(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Escape:
        return kEsc;
    case Qt::Key_Up:
        return kUp;
    case Qt::Key_Down:
        return kDown;
    case Qt::Key_Insert:
        return kIns;
    case Qt::Key_Delete:
        return kDel;
    case Qt::Key_Control:
        return kCtrlKey;
    case Qt::Key_Shift:
        return kShiftKey;
    default:
        return 0;
    }
}

// Adds 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl with Shift is 3 and equals neither modifier
// alone.
int ShiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// "<module>模块出错。代码: " with the error number as the number-to-text form writes it (a blank before
// a number that is not negative), LF, CR and the description.
void ShowModuleError(const char* module, const std::exception& e)
{
    // Exceptions other than AppError are reported under number 5 with their what() text.
    long number = 5;
    QString description = QString::fromUtf8(e.what());
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e)) {
        number = app->number();
        description = app->description();
    }
    const QString numberText = (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number);
    ui::MsgBox(QString::fromUtf8(module) + QStringLiteral("模块出错。代码: ") + numberText + QStringLiteral("\n\r") + description,
               ui::vbOKOnly);
}

// The keys of the block commands in a grid (Area_Flex_KeyDown).
bool IsBlockCommandKey(int keyCode, int shift)
{
    if (shift == kCtrl)
        return keyCode == kC || keyCode == kIns || keyCode == kV || keyCode == kA || keyCode == kN || keyCode == kY;
    // Delete counts with any modifiers except Ctrl alone, which has already returned above.
    return (shift == kShift && keyCode == kIns) || keyCode == kDel;
}

// A text that reads as a number above 0.
bool PositiveNumber(const QString& text)
{
    const auto n = textrules::StrictNumber(text);
    return n && *n > 0;
}

} // namespace

// Rebuilds an anchor and a current end from Qt's selection. The range that holds the current cell
// is used, and the anchor is its opposite corner: with rows 2 to 5 selected and row 2 current, the
// anchor is row 5. Without such a range both ends are the current cell.
GridCursor CursorOf(const QTableWidget& grid)
{
    GridCursor c;
    c.rowSel = std::max(1, grid.currentRow()); // a grid without a current cell is on its first cell
    c.colSel = std::max(1, grid.currentColumn());
    c.row = c.rowSel;
    c.col = c.colSel;
    for (const QTableWidgetSelectionRange& r : grid.selectedRanges())
        if (r.topRow() <= c.rowSel && c.rowSel <= r.bottomRow() && r.leftColumn() <= c.colSel && c.colSel <= r.rightColumn()) {
            c.row = c.rowSel == r.topRow() ? r.bottomRow() : r.topRow();
            c.col = c.colSel == r.leftColumn() ? r.rightColumn() : r.leftColumn();
            break;
        }
    return c;
}

void SetCursor(QTableWidget& grid, const GridCursor& c)
{
    // Goes first because setting the current cell changes the selection, which would undo the
    // range selected below.
    grid.setCurrentCell(c.rowSel, c.colSel);
    grid.clearSelection();
    grid.setRangeSelected(QTableWidgetSelectionRange(std::min(c.row, c.rowSel), std::min(c.col, c.colSel),
                                                     std::max(c.row, c.rowSel), std::max(c.col, c.colSel)),
                          true);
}

GridEditor::GridEditor(editor::PagesView& pages, QObject* parent) : QObject(parent), pages_(pages)
{
    for (int i = 0; i < 2; ++i) {
        QTableWidget* g = grids_[static_cast<size_t>(i)] = pages.coordGrid(i);
        if (!g)
            continue;
        // The box is a child of the grid's parent, which owns it, and so a sibling of the grid.
        // Its position therefore has to be mapped from the viewport and it has to be raised above
        // the grid.
        auto* box = new QLineEdit(g->parentWidget());
        box->setObjectName(QStringLiteral("txtEdit_%1").arg(i));
        box->setFrame(false);
        box->setStyleSheet(QStringLiteral("QLineEdit { background: white; }")); // not the page's grey boxes
        // Without an explicit hide the box would be shown together with its parent, and Editing
        // would report an open edit.
        box->hide();
        box->installEventFilter(this);
        txtEdit[static_cast<size_t>(i)] = box;

        // Text composed by an input method reaches the grid only with this attribute; eventFilter
        // then opens the cell with it.
        g->setAttribute(Qt::WA_InputMethodEnabled);
        // Keys and focus events go to the table itself, mouse events to its viewport, so both are
        // watched.
        g->installEventFilter(this);
        g->viewport()->installEventFilter(this);
        connect(g, &QTableWidget::currentCellChanged, this, [this, i, g](int row, int col) {
            // Row 0 and the number column are never current.
            if (quiet_ > 0)
                return;
            if (row >= 0 && (row == 0 || col == 0)) {
                // This emits the signal again for the corrected cell, and that nested call runs
                // Area_Flex_LeaveCell.
                g->setCurrentCell(std::max(row, 1), std::max(col, 1));
                return;
            }
            Area_Flex_LeaveCell(i);
        });
        connect(g, &QTableWidget::cellDoubleClicked, this, [this, i] { Area_Flex_DblClick(i); });
        for (QScrollBar* bar : {g->verticalScrollBar(), g->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this, i] { Area_Flex_Scroll(i); });
    }
}

// The index is checked by at(), the pointer is not: callers must know that the page has this grid.
QTableWidget& GridEditor::grid(int i) const { return *grids_.at(static_cast<size_t>(i)); }

int GridEditor::gridIndexOf(const QObject* o) const
{
    for (int i = 0; i < 2; ++i) {
        const QTableWidget* g = grids_[static_cast<size_t>(i)];
        if (g && (o == g || o == g->viewport() || o == txtEdit[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

// isHidden rather than isVisible: an open box on a page that is not showing still holds text to be
// written.
bool GridEditor::Editing(int i) const
{
    const QLineEdit* box = txtEdit.at(static_cast<size_t>(i));
    return box && !box->isHidden();
}

// ---- Events

bool GridEditor::eventFilter(QObject* watched, QEvent* e)
{
    const int i = gridIndexOf(watched);
    if (i < 0)
        return false;
    QTableWidget& g = grid(i);
    QLineEdit* box = txtEdit[static_cast<size_t>(i)];
    bool taken = false;
    ui::Guarded([&] {
        if (watched == box) {
            if (e->type() == QEvent::KeyPress) {
                const auto* ke = static_cast<QKeyEvent*>(e);
                taken = EditBoxKeyDown(i, KeyCodeOf(ke->key()), ShiftOf(ke->modifiers()));
            }
            return;
        }
        if (watched == &g) {
            if (e->type() == QEvent::FocusIn) {
                // Counted before the handler runs, so that focusGrid can tell whether the event
                // came.
                ++focusIns_[static_cast<size_t>(i)];
                Area_Flex_GotFocus(i);
            } else if (e->type() == QEvent::KeyPress) {
                const auto* ke = static_cast<QKeyEvent*>(e);
                const int shift = ShiftOf(ke->modifiers());
                // Only repeats of a held key are swallowed here; the first press goes on to
                // Area_Flex_KeyDown.
                if (ke->isAutoRepeat() && IsBlockCommandKey(KeyCodeOf(ke->key()), shift)) {
                    // A command key held down would reopen its question or refusal as soon as it closes.
                    taken = true;
                } else if (Area_Flex_KeyDown(i, KeyCodeOf(ke->key()), shift)) {
                    taken = true;
                } else if (!(shift & (kCtrl | 4))) {
                    // Combinations with Ctrl or Alt are not typing. Both Enter keys are passed on
                    // as CR, which opens the cell with its present text. Characters up to code 32,
                    // such as the blank, are left to the table.
                    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
                    const QString typed = enter ? QStringLiteral("\r") : ke->text();
                    if (enter || (!typed.isEmpty() && typed[0].unicode() > 32)) {
                        Area_Flex_KeyPress(i, typed);
                        taken = true; // no search by the typed letter
                    }
                }
            } else if (e->type() == QEvent::InputMethod) {
                // One commit may bring several characters, and all of them start the edit. Text
                // still being composed has an empty commit string and is left to the table.
                const auto* ie = static_cast<QInputMethodEvent*>(e);
                if (!ie->commitString().isEmpty()) {
                    Area_Flex_KeyPress(i, ie->commitString());
                    taken = true;
                }
            }
            return;
        }
        // The viewport: the right button opens the menu and moves neither the cell nor the selection.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                Area_Flex_MouseDown(i, 2, ShiftOf(me->modifiers()), me->globalPosition().toPoint());
                taken = true;
            }
        } else if (e->type() == QEvent::MouseButtonRelease) {
            taken = static_cast<QMouseEvent*>(e)->button() == Qt::RightButton;
        } else if (e->type() == QEvent::ContextMenu) {
            taken = true;
        }
    });
    return taken;
}

void GridEditor::focusGrid(int i)
{
    // If the count is unchanged after setFocus, no FocusIn arrived and the handler is called by
    // hand. Callers can therefore rely on an open edit being committed, or a waiting command
    // started, when this returns.
    const int before = focusIns_[static_cast<size_t>(i)];
    grid(i).setFocus(Qt::OtherFocusReason);
    // Already focused, or not on screen: the focus event does not come, its handler runs all the same.
    if (focusIns_[static_cast<size_t>(i)] == before)
        Area_Flex_GotFocus(i);
}

void GridEditor::focusBox(int i) { txtEdit[static_cast<size_t>(i)]->setFocus(Qt::OtherFocusReason); }

void GridEditor::markChanged() { pages_.markEdited(); }

void GridEditor::repaint()
{
    if (Changed)
        Changed();
}

// Clamped to the data cells, so a step past an edge stays on it. The grid needs at least two rows
// and two columns, since std::clamp requires a lower bound not above the upper one. When the cell
// really changes, the signal also commits an open edit.
void GridEditor::setCurrent(int i, int row, int col)
{
    QTableWidget& g = grid(i);
    g.setCurrentCell(std::clamp(row, 1, g.rowCount() - 1), std::clamp(col, 1, g.columnCount() - 1));
}

// ---- In-cell editing

namespace {

// No edit in columns 4 and 5 of a row that is not a ring end, nor outside the data columns.
bool EditAllowed(const QTableWidget& g, const GridCursor& c)
{
    if (c.row < 1 || c.col < 1)
        return false;
    // Columns 1 to 3 are open in every row, later ones only where column 1 holds "*".
    return !(c.col != 1 && CellText(g, c.row, 1) != QLatin1String("*") && c.col > 3);
}

} // namespace

void GridEditor::Area_Flex_DblClick(int i) { openCell(i, false); }

// Opens the current cell with its own text. Clearing the flag first means that this edit is
// committed in place unless Tab or Enter ends it.
void GridEditor::openCell(int i, bool typingReplaces)
{
    AdvanceAfterCommit = false;
    if (!EditAllowed(grid(i), CursorOf(grid(i))))
        return;
    SET_EDIT_CONTROL(i);
    StartCellEdit(QString(), i);
    // Moved onto by the keyboard: what the clerk types next is the cell's value, not an addition to
    // the one the cell holds (a coordinate filled in for a new corner, a value typed before).
    if (typingReplaces)
        txtEdit[static_cast<size_t>(i)]->selectAll();
}

void GridEditor::Area_Flex_KeyPress(int i, const QString& typed)
{
    if (typed.isEmpty() || (typed != QLatin1String("\r") && typed[0].unicode() <= 32))
        return;
    AdvanceAfterCommit = false;
    if (!EditAllowed(grid(i), CursorOf(grid(i))))
        return;
    SET_EDIT_CONTROL(i);
    // CR keeps the cell's text for editing, while any other typed text takes its place.
    StartCellEdit(typed == QLatin1String("\r") ? QString() : typed, i);
    repaint();
}

// The current cell has already changed here, but the commit writes to the cell noted in boxCell_,
// not to the current one.
void GridEditor::Area_Flex_LeaveCell(int i)
{
    EDIT_FLEX_GRID(i);
    repaint();
}

void GridEditor::Area_Flex_Scroll(int i)
{
    if (!Editing(i))
        return;
    // The box does not travel with the cells, so scrolling closes it. Hidden before the focus
    // call, it leaves nothing to commit and its text is dropped.
    txtEdit[static_cast<size_t>(i)]->hide();
    focusGrid(i);
}

void GridEditor::DiscardEdit(int i)
{
    if (QLineEdit* box = txtEdit.at(static_cast<size_t>(i)))
        box->hide();
    typedRow_.at(static_cast<size_t>(i)) = 0;
}

void GridEditor::CommitEdits()
{
    for (int i = 0; i < 2; ++i) {
        QLineEdit* box = txtEdit.at(static_cast<size_t>(i));
        if (!Editing(i))
            continue;
        // Read before the commit, because hiding the box takes the focus away from it.
        const bool focused = box->hasFocus();
        AdvanceAfterCommit = false; // written in place: a save moves no cell and opens no other
        Area_Flex_LeaveCell(i);
        // The hidden box would hand the focus on to whatever control comes next on the page.
        if (focused)
            focusGrid(i);
    }
}

// True while the row last opened for typing is incomplete: an edit is open, column 2 or 3 is
// empty, or a "*" row has no text in column 5. A row with "7" in column 1 needs only columns 2 and
// 3. Row 0 means none, and the append row does not count.
bool GridEditor::RowBeingTyped(int i) const
{
    if (Editing(i))
        return true;
    const int row = typedRow_.at(static_cast<size_t>(i));
    const QTableWidget& g = grid(i);
    if (row < 1 || row > AreaRowCount(g))
        return false;
    if (CellText(g, row, 2).isEmpty() || CellText(g, row, 3).isEmpty())
        return true;
    return textrules::Trim(CellText(g, row, 1)) == QLatin1String("*") && textrules::Trim(CellText(g, row, 5)).isEmpty();
}

bool GridEditor::EditBoxKeyDown(int i, int keyCode, int shift)
{
    AdvanceAfterCommit = false;
    QTableWidget& g = grid(i);
    switch (keyCode) {
    case kTab:
    case kEnter:
        AdvanceAfterCommit = true;
        // Focusing the grid runs EDIT_FLEX_GRID, which writes the text and, with the flag set,
        // opens the next cell.
        focusGrid(i);
        return true;
    case kEsc:
        // Hidden first, so the commit started by focusGrid finds no open edit and the cell keeps
        // its old text.
        txtEdit[static_cast<size_t>(i)]->hide();
        focusGrid(i);
        return true;
    case kUp: {
        // The text is committed before the cursor is read and moved. Plain Up only moves a row up;
        // with Ctrl it goes one column left and opens that cell, or reopens column 1 when already
        // there.
        focusGrid(i);
        const GridCursor c = CursorOf(g);
        if (shift == kCtrl) {
            if (c.col != 1)
                setCurrent(i, c.row, c.col - 1);
            openCell(i, true);
        } else if (c.row != 1) {
            setCurrent(i, c.row - 1, c.col);
        }
        return true;
    }
    case kDown: {
        // The mirror of Up: plain Down moves a row down, and with Ctrl it opens the cell to the
        // right, or the same cell again in the last column.
        focusGrid(i);
        const GridCursor c = CursorOf(g);
        if (shift == kCtrl) {
            if (c.col != g.columnCount() - 1)
                setCurrent(i, c.row, c.col + 1);
            openCell(i, true);
        } else if (c.row != g.rowCount() - 1) {
            setCurrent(i, c.row + 1, c.col);
        }
        return true;
    }
    default:
        return false;
    }
}

void GridEditor::SET_EDIT_CONTROL(int i)
{
    try {
        QTableWidget& g = grid(i);
        QLineEdit* box = txtEdit[static_cast<size_t>(i)];
        const GridCursor c = CursorOf(g);
        const QRect cell = g.visualRect(g.model()->index(c.row, c.col));
        const QPoint at = g.viewport()->mapTo(box->parentWidget(), cell.topLeft());
        const int dx = ui::TwipsToPixelsX(50);
        const int dy = ui::TwipsToPixelsY(50);
        // The inset shifts the left and top edges and is taken off the size, so right and bottom
        // stay on the cell's edges: with 3 pixels, a cell at 100 of width 80 gives a box at 103 of
        // width 77, both ending at 180.
        box->setGeometry(at.x() + dx, at.y() + dy, cell.width() - dx, cell.height() - dy);
        QFont font = box->font();
        font.setFamily(g.font().family());
        box->setFont(font);
        box->raise();
        // Column in x, row in y. StartCellEdit and the commit depend on it, so this method has to
        // run before StartCellEdit.
        boxCell_[static_cast<size_t>(i)] = QPoint(c.col, c.row);
    } catch (const std::exception& e) {
        ShowModuleError("SET_EDIT_CONTROL", e);
    }
}

void GridEditor::StartCellEdit(const QString& typed, int i)
{
    QLineEdit* box = txtEdit[static_cast<size_t>(i)];
    const QPoint cell = boxCell_[static_cast<size_t>(i)];
    box->setText(typed.isEmpty() ? CellText(grid(i), cell.y(), cell.x()) : typed);
    // The caret goes to the end with nothing selected, so further keys add to the text.
    box->end(false);
    typedRow_[static_cast<size_t>(i)] = cell.y();
    box->show();
    focusBox(i);
}

// Turns the append row into a record and puts a new empty append row below it. With 5 records, row
// 6 gets number 6 and row 7 becomes the unnumbered append row.
void GridEditor::addAppendRow(int i, int row)
{
    QTableWidget& g = grid(i);
    g.setRowCount(g.rowCount() + 1);
    SetAreaRowCount(g, static_cast<int16_t>(AreaRowCount(g) + 1));
    SetCellText(g, row, 0, QString::number(row));
    SetCellText(g, g.rowCount() - 1, 0, QString());
    SetAreaRowHeights(g);
    markChanged();
}

// Writes the box back to its cell, then moves on if Tab or Enter asked for it. Several paths lead
// here, some during a commit, so a call without an open edit returns at once.
void GridEditor::EDIT_FLEX_GRID(int i)
{
    if (!Editing(i))
        return;
    QTableWidget& g = grid(i);
    QLineEdit* box = txtEdit[static_cast<size_t>(i)];
    const int row = boxCell_[static_cast<size_t>(i)].y();
    const int col = boxCell_[static_cast<size_t>(i)].x();
    try {
        QString t = textrules::Trim(box->text());
        if (row == AreaRowCount(g) + 1) {
            // Nothing new in the append row: no record is added and, even after Enter, no next
            // cell is opened.
            if (t.isEmpty() || t == CellText(g, row, col)) {
                box->hide();
                return;
            }
            addAppendRow(i, row);
            SetCellText(g, row, col, t);
        } else if (t != CellText(g, row, col)) {
            // In an existing record, a number in column 1 is rewritten in the form of a 16-bit
            // integer; "*" and other text are stored as typed.
            if (col == 1 && textrules::Trim(t) != QLatin1String("*"))
                if (const auto n = textrules::StrictNumber(t)) {
                    try {
                        t = QString::number(textrules::ToShort(*n));
                    } catch (const std::exception& e) {
                        ShowModuleError("EDIT_FLEX_GRID", e); // the text stays as typed
                    }
                }
            SetCellText(g, row, col, t);
            markChanged();
        }
    } catch (const std::exception& e) {
        ShowModuleError("EDIT_FLEX_GRID", e);
    }
    // Must come before setCurrent below, whose signal leads back into this method and would
    // otherwise commit the same box again.
    box->hide();
    if (!AdvanceAfterCommit)
        return;

    // Tab or Enter: on to the next cell of the row, or to column 1 of the next row.
    int nextRow = row;
    // With 6 columns, a "*" row runs through columns 1 to 5 and other rows through 1 to 3, then
    // both go on to column 1 of the next row.
    int nextCol = col + 1;
    if (col == 1) {
        nextCol = 2;
    } else if (textrules::Trim(CellText(g, row, 1)) == QLatin1String("*")) {
        if (col == g.columnCount() - 1) {
            nextRow = row + 1;
            nextCol = 1;
        }
    } else if (col == 3) {
        nextRow = row + 1;
        nextCol = 1;
    } else if (col == g.columnCount() - 1) {
        nextCol = col;
    }
    setCurrent(i, nextRow, nextCol);
    autoFillCorner(i, g.currentRow());
    openCell(i, true);
    pages_.syncRegMenu();
    AdvanceAfterCommit = false;
    checkCoordinateOrder(i);
}

// A new corner of an axis-parallel boundary shares one coordinate with the corner before it: the one
// the last edge did not share.
void GridEditor::autoFillCorner(int i, int row)
{
    QTableWidget& g = grid(i);
    // Only an append row with empty columns 2 and 3 and at least two rows above it is filled.
    if (row != AreaRowCount(g) + 1 || row <= 2 || !CellText(g, row, 2).isEmpty() || !CellText(g, row, 3).isEmpty())
        return;
    const int a = row - 1;
    const int b = row - 2;
    const auto text = [&](int r, int c) { return CellText(g, r, c); };
    bool filled = false;
    if (PositiveNumber(text(a, 2)) && text(b, 2) == text(a, 2) && PositiveNumber(text(a, 3)) && PositiveNumber(text(b, 3))
        && text(a, 3) != text(b, 3)) {
        // Rows (100, 200) and (100, 300) share column 2, so the new corner takes 300 in column 3
        // and column 2 is left to type. The shared values are compared as text, so "100" and
        // "100.0" do not match.
        SetCellText(g, row, 3, text(a, 3));
        filled = true;
    } else if (PositiveNumber(text(a, 3)) && text(b, 3) == text(a, 3) && PositiveNumber(text(a, 2))
               && PositiveNumber(text(b, 2)) && text(a, 2) != text(b, 2)) {
        // The other direction: after (100, 300) and (250, 300) the new corner takes 250 in column
        // 2.
        SetCellText(g, row, 2, text(a, 2));
        filled = true;
    }
    // The filled row counts as a record from here on, so what is typed into it next is an ordinary
    // change.
    if (filled)
        addAppendRow(i, row);
}

// Looks only at columns 2 and 3 of the first record and changes nothing. 500 with 400 brings the
// message, and so does 30 with 110; a pair on different sides of 360, or with a value of exactly
// 360, does not.
void GridEditor::checkCoordinateOrder(int i)
{
    const QTableWidget& g = grid(i);
    const double x = textrules::Val(CellText(g, 1, 2));
    const double y = textrules::Val(CellText(g, 1, 3));
    if ((x > 360 && y > 360 && y < x) || (x < 360 && y < 360 && y > x))
        ui::MsgBox(QStringLiteral("请检查坐标输入顺序是否正确！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
}

} // namespace coords
