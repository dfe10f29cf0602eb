/*
 * Shows a modal dialog where the clerk fills in up to seven conditions, and turns them into the
 * filter of the caller's QueryState. The constructor builds the widgets and then fills the boxes
 * from the stored inputs. Two drop-down trees read the database as their nodes open, and a click
 * on a node writes its code into the mineral or region box. OK passes the texts to
 * BuildQueryCondition and closes once they are accepted. Both trees share the index keys_, which
 * has to change together with their items.
 */
#include "frm_query.h"

#include "form_table.h"

#include "dialog_parts.h"
#include "main_window_port.h"
#include "mineral_tree.h"
#include "navigate.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "query_conditions.h"
#include "region_tree.h"
#include "twips.h"
#include "ui_service.h"
#include "whole_items.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The client area, and the outer size with title bar and borders that the centring uses.
constexpr int kClientWidth = 7410;
constexpr int kClientHeight = 4365;

// The key sits in the item itself, so that keyOf can go from item to key; keys_ serves the other
// direction.
constexpr int kKeyRole = Qt::UserRole;

db::Connection& AdoConn() { return MAINBAS::SharedConnection(); }

// A drop-down in focus loses it only to another control of the dialog; a message box or another
// window taking the focus for a while does not close it.
bool LeavesWithinDialog(const QEvent* event)
{
    // The cast is valid for focus events alone, so eventFilter tests for FocusOut before it calls
    // this.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// The dialog keeps a reference to `query`, which must therefore outlive it. Form_Load comes last
// because it writes into the boxes that buildControls creates.
FrmQuery::FrmQuery(editor::QueryState& query, QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags), query_(query)
{
    ui::SetUpFixedDialog(this, QStringLiteral("FrmQuery"), QStringLiteral("查询条件设置"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

FrmQuery::~FrmQuery() = default;

void FrmQuery::buildControls()
{
    using ui::SetTwipsGeometry;

    const ui::DialogHeader header =
        ui::AddDialogHeader(this, kClientWidth, 700, QStringLiteral("数据查询条件设置"), QRect(300, 220, 5000, 270));
    Picture1 = header.band;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label2[0] = header.title;
    Label2[0]->setObjectName(QStringLiteral("Label2_0"));
    header.line->setObjectName(QStringLiteral("Line3"));

    Label2[1] = new QLabel(QStringLiteral("请指定查询数据的登记年度、探矿权人、矿区名称等信息。其中探矿权人、矿区名称可以是模糊查询。"
                                          "如果未指定任何查询条件，将显示全部数据。"),
                           this);
    Label2[1]->setObjectName(QStringLiteral("Label2_1"));
    Label2[1]->setWordWrap(true);
    SetTwipsGeometry(Label2[1], 300, 780, 6840, 480);

    Frame1 = new QGroupBox(QStringLiteral("查询条件"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(Frame1, 240, 1320, 6930, 2400);

    // The rows of the frame: box index, label, left and top of the box, its width, its length limit.
    struct Row {
        int box;
        const char* label;
        int labelLeft;
        int left;
        int top;
        int width;
        int maxLength; // 0: none
    };
    // A condition never takes more than the form's box of its column: a longer one could match
    // nothing, and a very long one is refused by the database.
    const auto formLength = [](const char* table, const char* column) {
        return editor::FormBoxLength(QString::fromUtf8(table), QString::fromUtf8(column));
    };
    // Form_Load and Command2_Click go through all seven entries of Text1 without a null check, so
    // each box index from 0 to 6 needs its row here.
    const Row rows[] = {
        {editor::kRegNumberBox, "登 记 号：", 240, 1560, 300, 2200, 13},
        {editor::kYearBox, "登记年度：", 240, 1560, 660, 1000, 4},
        {editor::kMineralBox, "矿种：", 3000, 3720, 660, 1200, 5},
        {editor::kHolderBox, "探矿权人：", 240, 1560, 1020, 5100, formLength("查明", "探矿权人")},
        {editor::kAreaNameBox, "矿区名称：", 240, 1560, 1380, 5100, formLength("查明", "矿区名称")},
        {editor::kAreaNumberBox, "矿区编号：", 240, 1560, 1740, 2200, formLength("查明", "矿区编号")},
        {editor::kRegionBox, "所在政区代码：", 240, 1560, 2040, 1500, 6},
    };
    for (const Row& r : rows) {
        const auto i = static_cast<size_t>(r.box);
        Label3[i] = new QLabel(QString::fromUtf8(r.label), Frame1);
        Label3[i]->setObjectName(QStringLiteral("Label3_") + QString::number(r.box));
        // The label fills the gap up to its box and sits 30 twips lower to line up with the text.
        // The first row gives left 240, top 330 and width 1560 - 240 = 1320.
        SetTwipsGeometry(Label3[i], r.labelLeft, r.top + 30, r.left - r.labelLeft, 255);
        Text1[i] = new QLineEdit(Frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1_") + QString::number(r.box));
        if (r.maxLength > 0)
            Text1[i]->setMaxLength(r.maxLength);
        SetTwipsGeometry(Text1[i], r.left, r.top, r.width, 285);
        Label3[i]->setBuddy(Text1[i]);
    }

    Command1 = new QPushButton(QStringLiteral("..."), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Sits flush with the right edge of the mineral box: 3720 + 1200 = 4920. Command3 follows the
    // region box in the same way: 1560 + 1500 = 3060. A change to either row has to be carried
    // over here.
    SetTwipsGeometry(Command1, 4920, 660, 300, 285);
    Command3 = new QPushButton(QStringLiteral("..."), Frame1);
    Command3->setObjectName(QStringLiteral("Command3"));
    SetTwipsGeometry(Command3, 3060, 2040, 300, 285);

    ui::AddLine(this, 0, 3780, kClientWidth, 30)->setObjectName(QStringLiteral("Line1"));
    ui::AddLine(this, 0, 3810, kClientWidth, 30, QFrame::Raised)->setObjectName(QStringLiteral("Line2"));

    const char* captions[2] = {"确 定", "取 消"};
    for (int i = 0; i < 2; ++i) {
        Command2[static_cast<size_t>(i)] = new QPushButton(QString::fromUtf8(captions[i]), this);
        Command2[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Command2_") + QString::number(i));
        // The second button starts 1290 twips further right, at 6030, which leaves a gap of 75
        // after the first one's width of 1215.
        SetTwipsGeometry(Command2[static_cast<size_t>(i)], 4740 + i * 1290, 3900, 1215, 375);
        connect(Command2[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }

    // The drop-downs lie over the dialog, hidden until their button shows them.
    for (QTreeWidget** tree : {&TreeView1, &TreeView2}) {
        *tree = new QTreeWidget(this);
        (*tree)->setObjectName(tree == &TreeView1 ? QStringLiteral("TreeView1") : QStringLiteral("TreeView2"));
        (*tree)->setHeaderHidden(true);
        (*tree)->setColumnCount(1);
        ui::ShowItemsWhole(*tree);
        (*tree)->setSelectionMode(QAbstractItemView::SingleSelection);
        (*tree)->hide();
        (*tree)->installEventFilter(this);
        (*tree)->viewport()->installEventFilter(this);
    }

    // The handlers that query the database run inside ui::Guarded. The node clicks further down
    // work on keys and widgets already in memory.
    connect(Command1, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command1_Click(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command3_Click(); }); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* n) { ui::Guarded([this, n] { TreeView1_Expand(n); }); });
    connect(TreeView2, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* n) { ui::Guarded([this, n] { TreeView2_Expand(n); }); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeView1_NodeClick(n); });
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeView2_NodeClick(n); });
    Frame1->installEventFilter(this);
}

bool FrmQuery::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut && LeavesWithinDialog(event)) {
        if (watched == TreeView1)
            TreeView1_LostFocus();
        else if (watched == TreeView2)
            TreeView2_LostFocus();
    } else if (type == QEvent::MouseButtonDblClick) {
        // Mouse events of an item view arrive at its viewport, focus events at the view itself.
        // That is why the filter is installed on both and the two branches compare different
        // objects.
        if (watched == TreeView1->viewport())
            TreeView1_DblClick();
        else if (watched == TreeView2->viewport())
            TreeView2_DblClick();
    } else if (type == QEvent::MouseButtonPress && watched == Frame1) {
        // A press that reached the frame from one of its controls is that control's.
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!Frame1->childAt(press->position().toPoint()))
            Frame1_Click();
    }
    // The handlers above only look on; the event still goes its normal way, so the tree also
    // processes the double click itself.
    return QDialog::eventFilter(watched, event);
}

void FrmQuery::mousePressEvent(QMouseEvent* event)
{
    // A press that a child did not accept travels up to the dialog. childAt tells it from a press
    // on bare background, so a click on a label or inside the frame does not count as a form
    // click.
    if (!childAt(event->position().toPoint()))
        Form_Click();
    QDialog::mousePressEvent(event);
}

void FrmQuery::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight, ui::ScreenArea::Whole);
    for (size_t i = 0; i < Text1.size(); ++i)
        Text1[i]->setText(query_.QueryInputs[i]);
}

// Works on the caller's filter through a reference, so what is written here is in force at once,
// even while the dialog stays open after a refused input.
void FrmQuery::Command2_Click(int index)
{
    NAVIGATE::QueryCondition& filter = query_.QueryCondition;
    if (index == 1) {
        // The reserve conditions were emptied by the query button already.
        filter.chamingSql.clear();
        // QueryInputs stays as it was, so the next opening shows the texts of the last accepted
        // query, not those just abandoned.
        filter.chamingParams.clear();
        reject();
        return;
    }
    // The texts are collected in a copy and stored only after the check has passed; a refused text
    // never becomes the starting value of a later opening.
    editor::QueryInputs inputs = query_.QueryInputs;
    for (size_t i = 0; i < Text1.size(); ++i)
        inputs[i] = Text1[i]->text();
    editor::QueryBuild built = editor::BuildQueryCondition(inputs);
    // What was built before a failed check stays, as the conditions are written step by step.
    filter = std::move(built.condition);
    // Only the condition was moved out of `built`; its message and failedBox are still intact for
    // the lines below.
    if (!built.accepted()) {
        ui::MsgBox(built.message, ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        Text1[static_cast<size_t>(built.failedBox)]->setFocus();
        return;
    }
    query_.QueryInputs = inputs;
    accept();
}

// ---- Drop-down trees

QString FrmQuery::keyOf(const QTreeWidgetItem* node) { return node ? node->data(0, kKeyRole).toString() : QString(); }

QTreeWidgetItem* FrmQuery::node(const QTreeWidget* tree, const QString& key) const
{
    // value() returns an empty default instead of inserting, so an unknown tree or key gives null
    // and leaves keys_ unchanged.
    return keys_.value(tree).value(key, nullptr);
}

// Adds an item and registers its key; returns null if the key is already there. The parent is
// looked up at this moment, so parents must be added before their children.
QTreeWidgetItem* FrmQuery::addNode(QTreeWidget* tree, const QString& parentKey, const QString& key, const QString& text)
{
    QHash<QString, QTreeWidgetItem*>& keys = keys_[tree];
    // A code listed twice in a code table keeps its first node.
    if (keys.contains(key))
        return nullptr;
    // An empty or unknown parent key puts the item at the top level.
    QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : keys.value(parentKey, nullptr);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setData(0, kKeyRole, key);
    keys.insert(key, item);
    return item;
}

// Forgets the key and deletes the item, which also takes it out of the tree. The key has to be
// read before the delete. Keys of children would stay behind in keys_ with dead pointers, so pass
// childless nodes such as the placeholders.
void FrmQuery::removeNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    QHash<QString, QTreeWidgetItem*>& keys = keys_[tree];
    keys.remove(keyOf(node));
    delete node;
}

// Index and items are emptied together; otherwise keys_ would keep pointers to deleted items, and
// addNode would reject the reloaded keys as duplicates.
void FrmQuery::clearTree(QTreeWidget* tree)
{
    keys_[tree].clear();
    tree->clear();
}

// `left` and `top` are pixels, as widget positions give them, while `width` and `height` are twips
// and are converted here. The raise puts the tree above the frame, which is its sibling.
void FrmQuery::placeTree(QTreeWidget* tree, int left, int top, int width, int height)
{
    tree->setGeometry(left, top, ui::TwipsToPixelsX(width), ui::TwipsToPixelsY(height));
    tree->show();
    tree->raise();
}

// A box's position is relative to Frame1, but the trees are children of the dialog, so the frame's
// own offset is added.
int FrmQuery::frameLeft(const QWidget* box) const { return Frame1->x() + box->x(); }
int FrmQuery::frameTop(const QWidget* box) const { return Frame1->y() + box->y(); }

void FrmQuery::Command1_Click()
{
    // Built once for each opening of the dialog.
    if (TreeView1->topLevelItemCount() == 0)
        LoadQueryMineralTree();
    const QLineEdit* box = Text1[editor::kMineralBox];
    // Directly below the mineral box. In twips that is left 240 + 3720 = 3960 and top 1320 + 660 +
    // 285 = 2265.
    placeTree(TreeView1, frameLeft(box), frameTop(box) + box->height(), 2500, 2000);
}

void FrmQuery::LoadQueryMineralTree()
{
    clearTree(TreeView1);
    for (const editor::MineralNode& n : editor::MineralCategoryNodes(AdoConn()))
        addNode(TreeView1, n.parent, n.key, n.text);
    // The root shows its categories from the start.
    if (QTreeWidgetItem* root = node(TreeView1, QStringLiteral("A")); root && root->childCount() > 0)
        root->setExpanded(true);
}

// Loads a node's children on its first expansion. The text of the first child tells the state: one
// placeholder stands for minerals still to be read, the other for objects, and any other text
// means there is nothing to load. Expanding the root from LoadQueryMineralTree passes through here
// as well.
void FrmQuery::TreeView1_Expand(QTreeWidgetItem* n)
{
    if (!n || n->childCount() == 0)
        return;
    const QString first = n->child(0)->text(0);
    std::vector<editor::MineralNode> children;
    if (first == QString::fromUtf8(editor::kCategoryPlaceholderText)) {
        // Only the child is deleted, so `n` stays valid for the key lookup and as the parent of
        // the new nodes.
        removeNode(TreeView1, n->child(0));
        children = editor::CategoryMineralNodes(AdoConn(), keyOf(n));
    } else if (first == QString::fromUtf8(editor::kObjectsPlaceholderText)) {
        removeNode(TreeView1, n->child(0));
        children = editor::StatObjectNodes(AdoConn(), keyOf(n));
    } else {
        return;
    }
    for (const editor::MineralNode& c : children)
        addNode(TreeView1, c.parent, c.key, c.text);
}

void FrmQuery::TreeView1_NodeClick(QTreeWidgetItem* n)
{
    // Only a leaf below the root names a mineral; a mineral with objects below it is not chosen itself.
    if (!n || n->childCount() > 0 || !n->parent())
        return;
    // The code depends on the parent's key too, which is why a node without a parent was turned
    // away above.
    Text1[editor::kMineralBox]->setText(editor::MineralCodeOfNode(keyOf(n), keyOf(n->parent())));
    TreeView1->hide();
}

void FrmQuery::TreeView1_DblClick() { TreeView1->hide(); }

void FrmQuery::TreeView1_LostFocus() { TreeView1->hide(); }

void FrmQuery::Command3_Click()
{
    // The province code selects the regions to list, so with 0 the parameter window is opened
    // first.
    if (myvbs::vars.SysConfig.ProvinceCode == 0)
        shell::Windows().open(QStringLiteral("FrmPara"));
    // Above the box, its bottom edge on the box's top.
    const QLineEdit* box = Text1[editor::kRegionBox];
    // In twips the top is 1320 + 2040 - 2000 = 1360, and 2000 of height brings the lower edge to
    // 3360, the top of the region box.
    placeTree(TreeView2, frameLeft(box), frameTop(box) - ui::TwipsToPixelsY(2000), 3500, 2000);
    TreeView2->setFocus(Qt::OtherFocusReason);
    // Loaded again at each press, unlike the mineral tree, so a changed province code shows up
    // without reopening the dialog.
    LoadQueryRegionTree();
}

void FrmQuery::LoadQueryRegionTree()
{
    clearTree(TreeView2);
    for (const editor::RegionNode& n : editor::ProvinceRegionNodes(AdoConn(), myvbs::vars.SysConfig.ProvinceCode))
        addNode(TreeView2, n.parent, n.key, n.text);
}

void FrmQuery::TreeView2_Expand(QTreeWidgetItem* n)
{
    if (!n || n->childCount() == 0 || n->child(0)->text(0) != QString::fromUtf8(editor::kPlaceholderText))
        return;
    removeNode(TreeView2, n->child(0));
    // The first character of the trimmed key is not part of the code: a key "x33" asks for the
    // counties of "33".
    for (const editor::RegionNode& c : editor::CountyRegionNodes(AdoConn(), keyOf(n).trimmed().mid(1)))
        addNode(TreeView2, c.parent, c.key, c.text);
}

// Fills the box but leaves the tree open, so the clerk can go on to a deeper level; a double click
// or the loss of focus closes it.
void FrmQuery::TreeView2_NodeClick(QTreeWidgetItem* n)
{
    if (!n)
        return;
    // Every level counts: its digits are the start of the region codes asked for.
    QLineEdit* box = Text1[editor::kRegionBox];
    box->setText(keyOf(n).trimmed().mid(1));
    box->setCursorPosition(static_cast<int>(box->text().size()));
}

void FrmQuery::TreeView2_DblClick()
{
    // A double click on empty space with nothing selected keeps the tree open.
    if (!TreeView2->selectedItems().isEmpty())
        TreeView2->hide();
}

void FrmQuery::TreeView2_LostFocus() { TreeView2->hide(); }

void FrmQuery::Form_Click()
{
    TreeView1->hide();
    TreeView2->hide();
}

void FrmQuery::Frame1_Click() { TreeView1->hide(); }

namespace editor {

void RegisterQueryDialog()
{
    // Each call builds a new dialog on the stack, so the trees start empty every time. The result
    // of showModal is not used; the outcome is read from `query`.
    QueryDialog() = [](QueryState& query) {
        FrmQuery dlg(query, ui::MainWidget());
        ui::showModal(dlg);
    };
}

} // namespace editor
