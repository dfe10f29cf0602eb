#pragma once
// Typing into the coordinate grids (grid_editor.cpp) and their block commands (grid_commands.cpp).
// Each grid has a hidden text box txtEdit(i) laid over the cell being typed into; editing means the
// box is shown. The block commands (copy, paste, append, insert, delete, cut) are reached by keys in
// a grid and by the main window's pop-up menu EDIT_MENU, and travel through the clipboard as the grid
// block text.
//
// A grid's "current cell" is where its selection began and the far corner where it ended; the table
// widget keeps its own current index on the far corner, so the current cell is read as the corner of
// the selected range opposite to it.
#include <QObject>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>

class QLineEdit;
class QTableWidget;

namespace editor {
class PagesView;
} // namespace editor

namespace coords {

struct GridCursor {
    int row = 0;    // current cell
    int col = 0;
    int rowSel = 0; // far corner of the selection
    int colSel = 0;
};

GridCursor CursorOf(const QTableWidget& grid);
// Selects the block from the current cell to the far corner.
void SetCursor(QTableWidget& grid, const GridCursor& cursor);

class GridEditor : public QObject {
public:
    // Edits the coordinate grids of `pages`; the editor and its boxes live as long as `parent`.
    GridEditor(editor::PagesView& pages, QObject* parent);

    std::array<QLineEdit*, 2> txtEdit{};
    bool AdvanceAfterCommit = false;
    // The block command chosen in the pop-up menu (1 to 6), pending until the grid takes the focus.
    int GridEditCommand = 0;
    // The grid the pop-up menu was last shown over.
    int GridPopupIndex = 0;
    // Called when what the map reads may have changed: after an edit or a command, and on keys that
    // bring the map up to date. The page installs the map's recompute here.
    std::function<void()> Changed;

    bool Editing(int i) const;
    // Handlers of the grids and their boxes. keyCode and shift as the keyboard reports them
    // (38 up, 40 down, 9 Tab, 13 Enter, 27 Esc; shift 1 Shift, 2 Ctrl, 4 Alt).
    void Area_Flex_DblClick(int i);
    // typed: the character(s) of the key; "\r" for Enter. Control characters and the blank start nothing.
    void Area_Flex_KeyPress(int i, const QString& typed);
    void Area_Flex_LeaveCell(int i);
    void Area_Flex_Scroll(int i);
    void Area_Flex_GotFocus(int i);
    // True when the key was one of the grid's commands (the table then does not see it).
    bool Area_Flex_KeyDown(int i, int keyCode, int shift);
    void Area_Flex_MouseDown(int i, int button, int shift, const QPoint& globalPos);
    // True when the key was taken (Tab, Enter, Esc, Up, Down).
    bool EditBoxKeyDown(int i, int keyCode, int shift);

    void SET_EDIT_CONTROL(int i);
    // typed: the text the box starts with; empty: the current cell's text.
    void StartCellEdit(const QString& typed, int i);
    void EDIT_FLEX_GRID(int i);

    // The pop-up menu's block command (1 append, 2 insert, 3 delete, 4 cut, 5 copy, 6 paste) on the
    // grid it was opened over (GridPopupIndex).
    void RunGridEditCommand(int command);

    void Copy(int i);
    void Paste(int i);
    void Append(int i);
    void Insert(int i);
    void Delete(int i, bool delKey);

    // Hides the box without writing it (a load or emptying of the pages lays the grid out afresh).
    void DiscardEdit(int i);
    // Writes what is typed into either grid's open box into its cell, as leaving the cell does, with
    // the focus left on that grid: a save takes the pages as the clerk sees them.
    void CommitEdits();
    // Whether grid i has an edit open, or its row last typed into is still incomplete: no
    // coordinates yet, or a ring end ("*") without its 性质, which the map would read as a corner.
    bool RowBeingTyped(int i) const;
    // Whether a row of either grid is being typed.
    bool RowBeingTyped() const;

    // While it lives, moves of the current cell are not cell leaves: the grids are being laid out or
    // a command moves rows, and the map is repainted once at the end.
    class Quiet {
    public:
        explicit Quiet(GridEditor& editor) : editor_(editor) { ++editor_.quiet_; }
        ~Quiet() { --editor_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        GridEditor& editor_;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTableWidget& grid(int i) const;
    int gridIndexOf(const QObject* o) const;
    // Starts editing the current cell as a double click does; with `typingReplaces` the box opens
    // with the cell's text selected.
    void openCell(int i, bool typingReplaces);
    void focusGrid(int i);
    void focusBox(int i);
    void markChanged();
    void repaint();
    void refuseWhileEditing(int i, const char* text);
    void addAppendRow(int i, int row);
    void moveDown(int i, int row);
    void removeRows(int i, int first, int last);
    void renumber(int i);
    void finishChange();
    void setCurrent(int i, int row, int col);
    void autoFillCorner(int i, int row);
    void checkCoordinateOrder(int i);

    editor::PagesView& pages_;
    std::array<QTableWidget*, 2> grids_{}; // kept: events may come while the pages are being destroyed
    std::array<QPoint, 2> boxCell_{}; // (column, row) the box was opened over
    std::array<int, 2> typedRow_{};   // the row of the last edit; 0 after a load
    std::array<int, 2> focusIns_{};
    int quiet_ = 0;
};

} // namespace coords
