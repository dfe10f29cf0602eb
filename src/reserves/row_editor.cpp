/*
 * Runs a dialog in which up to 25 rows of reserve data are edited through a table widget, a drop
 * button, a mineral tree and three code lists. The texts and codes live in the `grid` member; the
 * table is only its picture, so a change to `grid` shows after the next PaintGrid. A click on a
 * cell places the button, the button opens the picker or dialog for the current column, and the
 * choice goes back into the current row. InitEditGrid must size the table before PaintGrid fills
 * it, and LoadPickers must fill the tree and the combination list before they are opened.
 */
#include "row_editor.h"

#include "code_lookups.h"
#include "editor_port.h"
#include "main_window_port.h"
#include "mineral_tree.h"
#include "program_state.h"
#include "reserve_rows.h"
#include "twips.h"
#include "ui_service.h"

#include <QFocusEvent>
#include <QFont>
#include <cmath>
#include <map>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>

namespace reserves {

namespace {
// Item data role that keeps a node's key apart from its visible text; keyOf reads it back.
constexpr int kKeyRole = Qt::UserRole + 1;
// Indexed by column in the eight-column grid; the seven-column grid takes its last caption from
// index 7.
const char* const kCaptions[8] = {"序号", "矿产代码及名称", "矿产组合", "统计对象及单位", "矿石类型", "矿石品级", "矿石质量", "资源储量"};
// Rounds to whole twips: 7 mm is 396.85 and gives 397, 8 mm gives 454, 18 mm gives 1020.
int MillimetreTwips(double mm) { return static_cast<int>(std::nearbyint(mm * 1440.0 / 25.4)); }
} // namespace

// The button, tree and lists are children of the dialog, not of the table, so they can reach past
// the table's edge and are positioned in dialog coordinates. They start hidden and are deleted
// with the dialog.
RowEditorWindow::RowEditorWindow(int columnCount, int16_t editMode, QWidget* parent)
    : AskingDialog(parent), grid(columnCount), ReserveEditMode(editMode)
{
    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setWordWrap(true);
    // The press has already moved the current cell when this signal comes, so the handler reads
    // the row and column from the table instead of taking them as arguments.
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this] { ui::Guarded([this] { MSFlexGrid1_Click(); }); });
    connect(MSFlexGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MSFlexGrid1_Scroll(); });
    // The tree, the lists and the drop button serve the cell they were opened over: when the keyboard
    // moves to another cell they go, so that a later choice cannot land in a row it was not meant for.
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column, int oldRow, int oldColumn) {
        if (row != oldRow || column != oldColumn)
            hidePickers();
    });
    Command1 = new QPushButton(QStringLiteral("▼"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    QFont small(QStringLiteral("宋体"));
    small.setPointSizeF(7.5);
    Command1->setFont(small);
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command1_Click(); }); });
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->hide();
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* n) { ui::Guarded([this, n] { TreeView1_Expand(n); }); });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* n) { ui::Guarded([this, n] { TreeView1_NodeClick(n); }); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1_DblClick(); });
    // Lets eventFilter see the tree lose the focus without a tree class of its own.
    TreeView1->installEventFilter(this);
    // Index 0 is the combination, 1 the ore type and 2 the ore grade; List1_Click maps them to
    // columns 2, 4 and 5.
    for (int i = 0; i < 3; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List1_%1").arg(i));
        list->hide();
        connect(list, &QListWidget::itemClicked, this, [this, i] { ui::Guarded([this, i] { List1_Click(i); }); });
        List1[static_cast<size_t>(i)] = list;
    }
}

// Clears the flag also when the window is destroyed without passing through done().
RowEditorWindow::~RowEditorWindow() { myvbs::vars.ReserveEditorOpen = false; }

// The button belongs to the dialog through its parent; `click` is copied into the connection, so
// the caller need not keep it. Position is in twips, and the size is the same for each button made
// here.
QPushButton* RowEditorWindow::addRowButton(int index, const char* caption, int left, int top, std::function<void()> click)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QStringLiteral("Command2_%1").arg(index));
    ui::SetTwipsGeometry(b, left, top, 1125, 285);
    connect(b, &QPushButton::clicked, this, [click] { ui::Guarded(click); });
    return b;
}

// Rebuilds the empty table: captions in row 0 and row numbers in column 0, as ordinary cells,
// because the widget's own headers are hidden. Table row r therefore is grid row r, with no offset
// between them.
void RowEditorWindow::InitEditGrid()
{
    MSFlexGrid1->setUpdatesEnabled(false);
    // Deletes the old items along with their texts, so the rows stay blank until PaintGrid runs.
    MSFlexGrid1->clear();
    const int columns = grid.columnCount();
    MSFlexGrid1->setRowCount(kGridRows + 1);
    MSFlexGrid1->setColumnCount(columns);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    MSFlexGrid1->setFont(font);
    // Widths are summed in twips and converted once, for the table's size below; eight columns
    // make 454 + 7 × 1020 = 7594.
    int width = 0;
    for (int c = 0; c < columns; ++c) {
        const int twips = MillimetreTwips(c == 0 ? 8 : 18);
        MSFlexGrid1->setColumnWidth(c, ui::TwipsToPixelsX(twips));
        width += twips;
    }
    for (int r = 0; r <= kGridRows; ++r)
        MSFlexGrid1->setRowHeight(r, ui::TwipsToPixelsY(MillimetreTwips(7)));
    for (int c = 0; c < columns; ++c) {
        // The overlap grid has no quality column: its last caption is the reserves'.
        const int caption = columns == 7 && c == 6 ? 7 : c;
        MSFlexGrid1->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(kCaptions[caption])));
    }
    for (int r = 1; r <= kGridRows; ++r) {
        auto* item = new QTableWidgetItem(QString::number(r));
        item->setTextAlignment(Qt::AlignCenter);
        MSFlexGrid1->setItem(r, 0, item);
    }
    // Room for the vertical scroll bar right of the last column, so it never covers that column or
    // the drop button over it.
    const int scrollBar = MSFlexGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, MSFlexGrid1->verticalScrollBar());
    // The height is seven rows of 7 mm (7 × 10080 / 25.4, about 2778 twips); the remaining rows
    // are reached by scrolling.
    MSFlexGrid1->resize(ui::TwipsToPixelsX(width) + 2 + scrollBar, ui::TwipsToPixelsY(7 * 10080 / 25.4));
    MSFlexGrid1->setUpdatesEnabled(true);
}

// Copies the texts of rows 1 to 25 from `grid` into the table, leaving the captions and row
// numbers alone.
void RowEditorWindow::PaintGrid()
{
    MSFlexGrid1->setUpdatesEnabled(false);
    for (int r = 1; r <= kGridRows; ++r)
        for (int c = 1; c < grid.columnCount(); ++c) {
            const QString t = grid.text(r, c);
            QTableWidgetItem* item = MSFlexGrid1->item(r, c);
            // A cell that never held text needs no item, but one that has an item is written even
            // when the new text is empty; otherwise the old text would stay after a row is cleared
            // or moved.
            if (!item && t.isEmpty())
                continue;
            if (!item)
                MSFlexGrid1->setItem(r, c, item = new QTableWidgetItem);
            item->setText(t);
        }
    MSFlexGrid1->setUpdatesEnabled(true);
}

// Is -1 while no cell is current and 0 on the caption row, so callers must test for a row above 0
// before using it as a data row.
int RowEditorWindow::currentRow() const { return MSFlexGrid1->currentRow(); }
int RowEditorWindow::currentColumn() const { return MSFlexGrid1->currentColumn(); }
// Moving to a different cell also closes the pickers, through the currentCellChanged connection.
void RowEditorWindow::setCurrentCell(int row, int column) { MSFlexGrid1->setCurrentCell(row, column); }

void RowEditorWindow::hidePickers()
{
    TreeView1->hide();
    for (QListWidget* l : List1)
        l->hide();
    Command1->hide();
}

// Loads what does not depend on a row. The ore type and grade lists follow the row's mineral and
// are filled when they are opened.
void RowEditorWindow::LoadPickers()
{
    LoadMineralTree();
    List1[0]->clear();
    List1[0]->addItems(CodeDictionaryItems(MAINBAS::SharedConnection(), 16, QStringLiteral("cb01")));
}

// The part of the context that holds for the whole window; rowContext adds the codes of one row.
ReserveContext RowEditorWindow::editorContext() const
{
    ReserveContext context;
    context.CurrentRegNumber = shell::CurrentRegNumber();
    context.ReserveEditMode = ReserveEditMode;
    context.LoadedDigest = LoadedDigest;
    return context;
}

ReserveContext RowEditorWindow::rowContext(int r) const
{
    ReserveContext context = editorContext();
    SetRowContext(context, grid, r);
    return context;
}

// Keeps the digest a dialog hands back, so the next context built by editorContext carries it
// instead of the older one. The result refers to the argument itself and is valid only as long as
// that is.
const ReserveOutcome& RowEditorWindow::takeOutcome(const ReserveOutcome& outcome)
{
    LoadedDigest = outcome.LoadedDigest;
    return outcome;
}

// True when no row lacks data or the user accepts those that do; the box is not shown for an empty
// list.
bool RowEditorWindow::ConfirmRowsWithoutData()
{
    const QStringList names = grid.rowsWithoutData();
    return names.isEmpty() || ui::MsgBox(rowsWithoutDataText() + u'\n' + names.join(QStringLiteral("、")),
                                         ui::vbInformation | ui::vbOKCancel, QString::fromUtf8(kPromptTitle)) == ui::vbOK;
}

// Changes `grid` only; painting is left to the caller. A mineral in row 25 means there is no room
// for another row, and this is told even when no row is selected.
bool RowEditorWindow::insertRowAt(int r)
{
    if (grid.hasMineral(kGridRows)) {
        ui::MsgBox(QStringLiteral("数据已达到最大，无法再插入行！"), ui::vbInformation, QString::fromUtf8(kPromptTitle));
        return false;
    }
    // Covers both the caption row (0) and no current cell (-1).
    if (r < 1)
        return false;
    grid.insertRow(r);
    return true;
}

bool RowEditorWindow::confirmDeleteRow(int r)
{
    return ui::MsgBox(QStringLiteral("确定要删除第") + QString::number(r) + QStringLiteral("行资源储量数据吗？"),
                      ui::vbQuestion | ui::vbOKCancel, QString::fromUtf8(kPromptTitle)) == ui::vbOK;
}

// Lists the captions of the empty columns from 1 to lastColumn. With texts in columns 1 and 3 only
// and lastColumn 5, the answer is 矿产组合, 矿石类型 and 矿石品级. With blanksEmpty, a text of spaces counts
// as empty too.
QStringList RowEditorWindow::missingPrerequisites(int r, int lastColumn, bool blanksEmpty) const
{
    QStringList missing;
    for (int c = 1; c <= lastColumn; ++c) {
        const QString t = grid.text(r, c);
        if ((blanksEmpty ? t.trimmed() : t).isEmpty())
            missing << QString::fromUtf8(kCaptions[c]);
    }
    return missing;
}

// True means that something is missing and the user has been told, so the caller should stop.
bool RowEditorWindow::saysMissing(const QStringList& missing)
{
    if (missing.isEmpty())
        return false;
    ui::MsgBox(QStringLiteral("请先填写以下数据：\n") + missing.join(QStringLiteral("、")), ui::vbInformation,
               QString::fromUtf8(kPromptTitle));
    return true;
}

bool RowEditorWindow::mayClose() { return ConfirmRowsWithoutData(); }

// The flag falls before the base class ends the dialog, so code run from there already finds no
// editor open.
void RowEditorWindow::done(int result)
{
    myvbs::vars.ReserveEditorOpen = false;
    AskingDialog::done(result);
}

// `runs` is the count LoadEditGrid answers: 25 says nothing, 26 brings the message.
void RowEditorWindow::tellRowsNotShown(int runs)
{
    // The grid has 25 rows: the rest stay in the database untouched.
    if (runs > kGridRows)
        ui::MsgBox(QStringLiteral("共有%1行数据，只能显示前25行！").arg(runs), ui::vbInformation, QString::fromUtf8(kPromptTitle));
}

// Pickers are hidden before the permission test, so a refused click still closes what was open
// over the previous cell.
void RowEditorWindow::MSFlexGrid1_Click()
{
    hidePickers();
    if (!gridClickAllowed())
        return;
    const int r = currentRow();
    const int c = currentColumn();
    setRowButtonsEnabled(r > 0 && grid.hasMineral(r));
    if (!grid.dropButtonOffered(r, c))
        return;
    const QRect cell = MSFlexGrid1->visualRect(MSFlexGrid1->model()->index(r, c));
    const int width = ui::TwipsToPixelsX(345);
    // Aligns the button with the cell's right edge. QRect::right() is the last pixel inside, hence
    // the + 1: a cell ending at pixel 167 with a button 23 wide puts it at 145, covering 145 to
    // 167.
    Command1->setGeometry(MSFlexGrid1->x() + cell.right() + 1 - width, MSFlexGrid1->y() + cell.top(), width, cell.height());
    const bool mark = c == grid.markColumnQuality() || c == grid.markColumnReserves();
    Command1->setText(mark ? QStringLiteral("...") : QStringLiteral("▼"));
    Command1->show();
    Command1->raise();
}

void RowEditorWindow::MSFlexGrid1_Scroll() { Command1->hide(); }

// Opens the picker under the current cell, or above it where it would pass the dialog's bottom. In
// a dialog 400 high, a cell from 330 to 349 gives top 350; a picker 100 high would end at 450, so
// it goes to 330 - 100 = 230.
void RowEditorWindow::placePicker(QWidget* picker, int widthTwips, int heightTwips)
{
    const QRect cell = MSFlexGrid1->visualRect(MSFlexGrid1->model()->index(currentRow(), currentColumn()));
    const int left = MSFlexGrid1->x() + cell.left();
    int top = MSFlexGrid1->y() + cell.bottom() + 1;
    const int height = ui::TwipsToPixelsY(heightTwips);
    if (top + height > this->height())
        top = MSFlexGrid1->y() + cell.top() - height;
    picker->setGeometry(left, top, ui::TwipsToPixelsX(widthTwips), height);
    picker->show();
    picker->raise();
}

// Column 3 has no case because the tree fills it together with column 1.
void RowEditorWindow::Command1_Click()
{
    const int c = currentColumn();
    switch (c) {
    case 1:
        placePicker(TreeView1, 3500, 2000);
        break;
    case 2:
        placePicker(List1[0], 2060, 1500);
        break;
    case 4:
    case 5:
        placePicker(List1[c == 4 ? 1 : 2], 2060, 1500);
        LoadOreTypeGradeList(c == 4 ? 1 : 2);
        break;
    default:
        if (c == grid.markColumnQuality() || c == grid.markColumnReserves())
            openMarkDialog(c);
    }
}

// A null node gives an empty key.
QString RowEditorWindow::keyOf(const QTreeWidgetItem* node) { return node ? node->data(0, kKeyRole).toString() : QString(); }

// Builds the tree from a flat list in which a parent must come before its children: `at` throws
// for a parent not yet seen. An empty parent makes a top-level node.
void RowEditorWindow::LoadMineralTree()
{
    TreeView1->clear();
    std::map<QString, QTreeWidgetItem*> byKey;
    for (const editor::MineralNode& n : editor::MineralCategoryNodes(MAINBAS::SharedConnection())) {
        auto* item = n.parent.isEmpty() ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(byKey.at(n.parent));
        item->setText(0, n.text);
        item->setData(0, kKeyRole, n.key);
        byKey[n.key] = item;
    }
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);
}

// Loads a branch on its first expansion. The text of its first child, a placeholder, tells whether
// minerals or statistic objects belong there; once that is replaced, a later expansion finds no
// placeholder and returns.
void RowEditorWindow::TreeView1_Expand(QTreeWidgetItem* node)
{
    if (!node || node->childCount() == 0)
        return;
    const QString first = node->child(0)->text(0);
    std::vector<editor::MineralNode> children;
    if (first == QString::fromUtf8(editor::kCategoryPlaceholderText))
        children = editor::CategoryMineralNodes(MAINBAS::SharedConnection(), keyOf(node));
    else if (first == QString::fromUtf8(editor::kObjectsPlaceholderText))
        children = editor::StatObjectNodes(MAINBAS::SharedConnection(), keyOf(node));
    else
        return;
    // Done after the query, so a failing read leaves the placeholder and the branch can be
    // expanded again. takeChild hands over ownership, hence the delete.
    delete node->takeChild(0);
    // Starts with the expanded node, since the loaded nodes may hang under it or under one loaded
    // just before them.
    std::map<QString, QTreeWidgetItem*> byKey{{keyOf(node), node}};
    for (const editor::MineralNode& n : children) {
        auto* item = new QTreeWidgetItem(byKey.at(n.parent));
        item->setText(0, n.text);
        item->setData(0, kKeyRole, n.key);
        byKey[n.key] = item;
    }
}

// Takes a choice only from a leaf below the top level and writes it to `grid`, not to the
// database. Columns 1 and 3 are set together, so the statistic object always belongs to the chosen
// mineral.
void RowEditorWindow::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    if (!node || node->childCount() > 0 || !node->parent())
        return;
    const int r = currentRow();
    const QString key = keyOf(node);
    const int32_t mineral = editor::MineralCodeOfNode(key, keyOf(node->parent())).toInt();
    // Such a node is the mineral itself, without a statistic object: column 3 shows the mineral's
    // unit and its code becomes 0.
    if (key.startsWith(u'C')) {
        grid.setText(r, 1, node->text(0));
        grid.setText(r, 3, KCUTIL::GetMineralUnitText(MAINBAS::SharedConnection(), mineral));
        grid.setCode(r, 3, 0);
    } else {
        grid.setText(r, 1, node->parent()->text(0));
        grid.setText(r, 3, node->text(0));
        // The object's code is what follows the first six characters of the key: a key ending in
        // "3" after them gives 3.
        grid.setCode(r, 3, key.mid(6).toInt());
    }
    grid.setCode(r, 1, mineral);
    TreeView1->hide();
    PaintGrid();
}

// Closes the tree without choosing; on a leaf the first click has already made the choice.
void RowEditorWindow::TreeView1_DblClick() { TreeView1->hide(); }

void RowEditorWindow::TreeView1_LostFocus() { TreeView1->hide(); }

bool RowEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Switching to another program, or a pop-up menu, is no move of the focus within the window.
    if (watched == TreeView1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TreeView1_LostFocus();
    }
    // The event is passed on, so the tree still handles its own loss of focus.
    return AskingDialog::eventFilter(watched, event);
}

// k is 1 for ore types and 2 for grades. The list is emptied first because it may still hold the
// items of another row's mineral; code 0 means the row has no mineral yet.
void RowEditorWindow::LoadOreTypeGradeList(int k)
{
    const int32_t mineral = grid.code(currentRow(), 1);
    if (mineral == 0) {
        ui::MsgBox(QStringLiteral("请先选择矿产名称！"), ui::vbInformation, QString::fromUtf8(kPromptTitle));
        return;
    }
    QListWidget* list = List1[static_cast<size_t>(k)];
    list->clear();
    const db::Connection& conn = MAINBAS::SharedConnection();
    list->addItems(k == 1 ? OreTypeItems(conn, mineral) : OreGradeItems(conn, mineral));
}

// Rows count from 1, so 0 means no duplicate; DuplicateRowNumber then keeps its earlier value and
// is meaningful only after a true answer.
bool RowEditorWindow::FindDuplicateRow(int listIndex, int32_t code)
{
    const int found = grid.findDuplicateRow(currentRow(), listIndex, code);
    if (found)
        DuplicateRowNumber = found;
    return found != 0;
}

// Checks the choice, then stores it, then shows it. An ignored choice leaves the list open; a
// duplicate or a refused one closes it with the row unchanged.
void RowEditorWindow::List1_Click(int index)
{
    QListWidget* list = List1[static_cast<size_t>(index)];
    if (!list->currentItem())
        return;
    const ListChoice choice = ParseListItem(list->currentItem()->text());
    if (ignoresChoice(index, choice.code))
        return;
    const int r = currentRow();
    const int column = index == 0 ? 2 : index == 1 ? 4 : 5;
    if (FindDuplicateRow(index, choice.code)) {
        ui::MsgBox(QStringLiteral("数据与第【") + QString::number(DuplicateRowNumber) + QStringLiteral("】行重复！请重新输入！"),
                   ui::vbExclamation, QString::fromUtf8(kPromptTitle));
        list->hide();
        return;
    }
    // applyListChoice must run while `grid` still holds the old code, because ApplyListChoice
    // finds the database rows to change by the codes before the change. Choosing the same code
    // again skips the write and only refreshes the text.
    if (choice.code != grid.code(r, column)) {
        if (!applyListChoice(index, choice.code, choice.name)) {
            list->hide();
            return;
        }
        grid.setCode(r, column, choice.code);
    }
    grid.setText(r, column, choice.name);
    list->hide();
    PaintGrid();
}

// The parent is looked up at each opening, not at registration, so a window may be registered
// before the main window exists; without one, `open` gets a null parent.
void RegisterModalWindow(const QString& name, std::function<void(QWidget* parent)> open)
{
    shell::Windows().add(name, [open] { open(shell::MainWindow() ? shell::MainWindow()->widget() : nullptr); });
}

} // namespace reserves
