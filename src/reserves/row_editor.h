#pragma once
// What the reserve-row editor and the overlap reserves editor share: the grid of 25 reserve rows
// with its drop button, the mineral tree and the three code lists. Each editor supplies its columns,
// its row buttons, what a mark column opens and how a list choice is stored.
#include "asking_dialog.h"
#include "qt_dialogs.h"
#include "reserve_context.h"
#include "row_grid.h"

#include <array>
#include <functional>

class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace reserves {

class RowEditorWindow : public ui::AskingDialog {
public:
    // editMode: 0 own reserves, 1 overlap reserves.
    RowEditorWindow(int columnCount, int16_t editMode, QWidget* parent);
    ~RowEditorWindow() override;

    // The grid laid out empty (captions and row numbers; no repaint meanwhile).
    void InitEditGrid();
    // The data cells shown from `grid`.
    void PaintGrid();
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);

    void MSFlexGrid1_Click();
    void MSFlexGrid1_Scroll();
    void Command1_Click();
    void LoadMineralTree();
    void TreeView1_Expand(QTreeWidgetItem* node);
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    void TreeView1_DblClick();
    void TreeView1_LostFocus();
    void LoadOreTypeGradeList(int k);
    void List1_Click(int index);
    bool FindDuplicateRow(int listIndex, int32_t code);
    void hidePickers();
    // The mineral tree and the combination list, as each editor loads them.
    void LoadPickers();
    // The context the quality and reserve dialogs open with over grid row r.
    ReserveContext rowContext(int row) const;
    // Takes back from a closed dialog the digest its writes left; answers the outcome.
    const ReserveOutcome& takeOutcome(const ReserveOutcome& outcome);
    // The rows-without-data question of the buttons and of every way of closing; false: Cancel.
    bool ConfirmRowsWithoutData();
    // Opens an empty row above row r; false, after saying so when the grid is full, when nothing was inserted.
    bool insertRowAt(int r);
    // The clerk's OK to delete grid row r.
    bool confirmDeleteRow(int r);
    // The names of row r's empty cells among columns 1 ("矿产代码及名称") to lastColumn ("矿石类型"),
    // in column order; with blanksEmpty a cell of blanks counts as empty.
    QStringList missingPrerequisites(int r, int lastColumn, bool blanksEmpty) const;
    // Says which cells must be filled first; false, saying nothing, when none is missing.
    bool saysMissing(const QStringList& missing);

    RowGrid grid;
    const int16_t ReserveEditMode;
    // The registration's rows as this editor read them: its writes and its dialogs' compare with them.
    QByteArray LoadedDigest;
    int DuplicateRowNumber = 0;
    QTableWidget* MSFlexGrid1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    std::array<QListWidget*, 3> List1{};

protected:
    // What every dialog the editor opens is handed: the registration, the mode, the digest (and the
    // overlap editor's key).
    virtual ReserveContext editorContext() const;
    // The row buttons (delete, insert) follow whether the clicked row has a mineral.
    virtual void setRowButtonsEnabled(bool enabled) = 0;
    // False stops a click before the grid's own rules (the overlap editor without a key).
    virtual bool gridClickAllowed() { return true; }
    // The drop button over a mark column ("..."): opens the quality or reserve dialog.
    virtual void openMarkDialog(int column) = 0;
    // Stores a list choice for the current row; the grid's codes are still those before the change.
    // False when nothing was stored (the editor shows the stored rows again where the clerk chose so).
    virtual bool applyListChoice(int listIndex, int32_t code, const QString& name) = 0;
    // A choice the list ignores without a word (coal grades above 50 in the reserve-row editor).
    virtual bool ignoresChoice(int listIndex, int32_t code) const { return false; }
    static QString keyOf(const QTreeWidgetItem* node);
    // A bottom-row button "Command2_<index>" (1125 x 285 twips) whose click runs guarded.
    QPushButton* addRowButton(int index, const char* caption, int left, int top, std::function<void()> click);
    // The question's first line ("以下数据无…数据，将不保存：").
    virtual QString rowsWithoutDataText() const = 0;
    // Esc, the close box, 退  出 and reject() ask as the buttons do; Cancel keeps the window open.
    bool mayClose() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tells when the stored rows fill more grid rows than the grid has.
    static void tellRowsNotShown(int runs);

private:
    void placePicker(QWidget* picker, int widthTwips, int heightTwips);
};

// Registers a modal window under its name: the window registry opens it over the main window.
void RegisterModalWindow(const QString& name, std::function<void(QWidget* parent)> open);

// Registers window class W under its name, shown modal over the parent.
template <class W>
void RegisterModalWindowOf(const QString& name)
{
    RegisterModalWindow(name, [](QWidget* parent) {
        W window(parent);
        ui::showModal(window);
    });
}

} // namespace reserves
