#pragma once
// What the reserve-row editor and the overlap reserves editor share: the grid of 25 reserve rows
// with its drop button, the mineral tree and the three code lists. Each editor supplies its columns,
// its row buttons, what a mark column opens and how a list choice is stored.
#include "row_grid.h"

#include <QDialog>
#include <array>

class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace reserves {

class RowEditorWindow : public QDialog {
public:
    RowEditorWindow(int columnCount, QWidget* parent);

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
    void LoadOreTypeGradeList(int k);
    void List1_Click(int index);
    bool FindDuplicateRow(int listIndex, int32_t code);
    void hidePickers();

    RowGrid grid;
    int DuplicateRowNumber = 0;
    QTableWidget* MSFlexGrid1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    std::array<QListWidget*, 3> List1{};

protected:
    // The row buttons (delete, insert) follow whether the clicked row has a mineral.
    virtual void setRowButtonsEnabled(bool enabled) = 0;
    // False stops a click before the grid's own rules (the overlap editor without a key).
    virtual bool gridClickAllowed() { return true; }
    // The drop button over a mark column ("..."): opens the quality or reserve dialog.
    virtual void openMarkDialog(int column) = 0;
    // Stores a list choice for the current row; the grid's codes are still those before the change.
    virtual void applyListChoice(int listIndex, int32_t code, const QString& name) = 0;
    // A choice the list ignores without a word (coal grades above 50 in the reserve-row editor).
    virtual bool ignoresChoice(int listIndex, int32_t code) const { return false; }
    static QString keyOf(const QTreeWidgetItem* node);

private:
    void placePicker(QWidget* picker, int widthTwips, int heightTwips);
};

} // namespace reserves
