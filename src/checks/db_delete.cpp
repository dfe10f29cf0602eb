/*
 * Lets the clerk delete the registrations of one region, given as a code or picked in a drop-down
 * tree. Building the controls comes first, then loading opens the status scope and fills the tree;
 * a click in the tree writes code and name into the two boxes. The chosen radio button decides
 * both which regions the tree lists and which kinds the deletion covers. The delete button checks
 * the code, asks, settles the open editor's edits, runs the deletion as a long task, and refreshes
 * the editor whatever the outcome.
 */
#include "db_delete.h"

#include "dialog_parts.h"
#include "editor_refresh.h"
#include "long_run.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "region_delete.h"
#include "region_dialogs.h"
#include "region_filter.h"
#include "twips.h"
#include "ui_service.h"
#include "whole_items.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <map>

namespace {

// Sizes here are in twips, 1440 to the inch, the unit SetTwipsGeometry takes for the controls.
constexpr int kClientWidth = 6000;
constexpr int kClientHeight = 4200;
constexpr int kTreeHeight = 1800;
const QString kTitle = QStringLiteral("提示");
// Each tree item keeps its node key under this role, apart from the shown text: the key gives the
// code, the text gives the name.
constexpr int kKeyRole = Qt::UserRole;

} // namespace

DBDelete::DBDelete(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("DBDelete"), QStringLiteral("数据删除"), kClientWidth, kClientHeight);
    // The controls must exist before Form_Load, which fills the tree and reads the radio buttons.
    buildControls();
    Form_Load();
}

// After a normal close done() has already reset the scope; resetting an empty optional does
// nothing, so the second call is harmless.
DBDelete::~DBDelete() { Form_Unload(); }

void DBDelete::buildControls()
{
    using ui::SetTwipsGeometry;
    const auto header = ui::AddDialogHeader(this, kClientWidth, 900, QStringLiteral("按行政区数据删除"), QRect(240, 120, 5400, 300));
    header.title->setObjectName(QStringLiteral("Label1"));
    auto* text = new QLabel(QStringLiteral("按行政区代码删除数据。"), this);
    text->setObjectName(QStringLiteral("Label2"));
    SetTwipsGeometry(text, 480, 480, 5200, 300);

    auto* frame = new QGroupBox(QStringLiteral("行政区选择及删除内容设置"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 120, 1020, 5760, 2280);
    for (int i = 0; i < 2; ++i) {
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("Text2_%1").arg(i));
        Text2[static_cast<size_t>(i)] = box;
    }
    SetTwipsGeometry(Text2[0], 240, 360, 1560, 330);
    SetTwipsGeometry(Text2[1], 2400, 360, 3120, 330);
    // The connection is handed over as a function, so it is looked up when it is needed and not
    // while the window is being built.
    exchange::ConnectRegionBoxes(Text2[0], Text2[1], [] { return &MAINBAS::SharedConnection(); });
    Command1 = new QPushButton(QStringLiteral("..."), frame);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Without this, Enter in a text box could press the button, since push buttons in a QDialog
    // are auto-default.
    Command1->setAutoDefault(false);
    SetTwipsGeometry(Command1, 1800, 360, 480, 330);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    const char* kinds[] = {"仅查明登记", "查明、占用、停办、压覆全部登记"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(kinds[i]), frame);
        o->setObjectName(QStringLiteral("Option1_%1").arg(i));
        SetTwipsGeometry(o, 240, 1020 + i * 480, 4800, 300);
        connect(o, &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        Option1[static_cast<size_t>(i)] = o;
    }
    // setChecked emits no clicked signal, so the tree is not loaded here; Form_Load does that
    // once.
    Option1[0]->setChecked(true);

    // The drop-down tree lies over the frame, below the code box.
    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->header()->hide();
    ui::ShowItemsWhole(TreeView2);
    // The top is the lower edge of the code box: frame top 1020, plus the box's offset 360 and
    // height 330 inside the frame, gives 1710.
    SetTwipsGeometry(TreeView2, 360, 1020 + 690, 3900, kTreeHeight);
    TreeView2->hide();
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView2_NodeClick(item); });
    connect(TreeView2, &QTreeWidget::itemDoubleClicked, this, [this] { HideTree(); });
    TreeView2->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{frame, text, header.title, header.band})
        w->installEventFilter(this);

    const char* captions[] = {"删除", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 3120 + i * 1380, 3600, 1215, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void DBDelete::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    status_.emplace(QString(), QStringLiteral("数据库删除（按行政区）..."));
    ui::Guarded([this] { LoadDeleteRegionTree(); });
}

void DBDelete::Form_Unload() { status_.reset(); }

// Accepting, rejecting and closing the shown dialog come through here, so the status scope ends
// with the dialog and does not wait for the destructor.
void DBDelete::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

bool DBDelete::allKinds() const { return Option1[1]->isChecked(); }

void DBDelete::LoadDeleteRegionTree()
{
    // Filled whole and without pumping events; the window's controls wait meanwhile.
    TreeView2->clear();
    std::map<QString, QTreeWidgetItem*> byKey;
    for (const exchange::RegionTreeNode& n : exchange::RegionTree(MAINBAS::SharedConnection(), allKinds())) {
        // Parents must come before their children in the list. A key not met yet gives a null
        // entry in the map, and the node then lands at the top level.
        QTreeWidgetItem* parent = n.parentKey.isEmpty() ? nullptr : byKey[n.parentKey];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView2);
        item->setText(0, n.text);
        item->setData(0, kKeyRole, n.key);
        byKey[n.key] = item;
        if (n.expanded)
            item->setExpanded(true);
    }
}

void DBDelete::Command1_Click()
{
    TreeView2->show();
    TreeView2->raise();
    // The tree needs the focus: losing it later is what makes eventFilter hide the tree.
    TreeView2->setFocus();
}

void DBDelete::TreeView2_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // A single click fills the boxes and leaves the tree open for another choice; a double click
    // closes it.
    Text2[0]->setText(exchange::RegionCodeOfKey(node->data(0, kKeyRole).toString()));
    Text2[1]->setText(node->text(0));
}

void DBDelete::HideTree() { TreeView2->hide(); }

bool DBDelete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView2 && event->type() == QEvent::FocusOut)
        HideTree();
    else if (watched != TreeView2 && event->type() == QEvent::MouseButtonPress)
        HideTree();
    // The event is only observed and still goes on to the clicked control.
    return QDialog::eventFilter(watched, event);
}

void DBDelete::mousePressEvent(QMouseEvent* event)
{
    HideTree();
    QDialog::mousePressEvent(event);
}

void DBDelete::Option1_Click(int)
{
    // The list of regions depends on the chosen scope, so it is read again. The code and name
    // boxes keep their text.
    ui::Guarded([this] { LoadDeleteRegionTree(); });
}

void DBDelete::DeleteRegionData()
{
    region_delete::DeleteRegionData(MAINBAS::SharedConnection(), Text2[0]->text(), allKinds());
}

void DBDelete::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    // A filter that reads as the whole area and not one region ends here, so this button does not
    // start a deletion without a region.
    const exchange::RegionFilter filter = exchange::RegionFilter::FromText(Text2[0]->text());
    if (filter.isWhole()) {
        ui::MsgBox(QStringLiteral("请先选择行政区！"), ui::vbOKOnly | ui::vbInformation, kTitle);
        return;
    }
    // A code that gives no region is refused before anything is asked or deleted.
    try {
        filter.require();
    } catch (const std::exception& e) {
        ui::ShowError(e);
        return;
    }
    // The question names the code the deletion uses, beside the region's name.
    const QString region = exchange::NamedRegion(Text2[0]->text(), Text2[1]->text());
    if (ui::MsgBox(QStringLiteral("确定要删除%1行政区数据吗?").arg(region), ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
        return;
    // Unsaved edits are saved or dropped first, so the refresh cannot bring back deleted rows.
    if (!maintenance::SettleOpenEditor())
        return;
    // Shared by the three ways out below: error, stop and completion. An editor that was closed is
    // not opened by it.
    const auto refresh = [] {
        maintenance::RefreshEditor(MAINBAS::SharedConnection(), maintenance::ClosedEditor::StaysClosed);
    };
    // Stays false unless RunLong reports a finished run; false without an exception is told to the
    // clerk as a stop.
    bool done = false;
    try {
        done = ui::RunLong(this, Command2[1], [this] { DeleteRegionData(); });
    } catch (const std::exception& e) {
        ui::ShowError(e);
        refresh();
        return;
    }
    if (!done) {
        ui::TellStopped(kTitle);
        refresh();
        return;
    }
    ui::MsgBox(QStringLiteral("%1行政区数据删除完成！").arg(region), ui::vbOKOnly | ui::vbInformation, kTitle);
    ui::Guarded([this] { LoadDeleteRegionTree(); });
    refresh();
}

namespace checks {

void RegisterDeletionByRegion()
{
    // The dialog lives on the stack of this function, so each opening starts with fresh boxes and
    // a newly read tree.
    shell::Windows().add(QStringLiteral("DBDelete"), [] {
        DBDelete dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace checks
