// The navigation panel of the registration editor: the mode combo, the region tree, the
// registration list and the query button, and the builders run on the open editor's trees.
#include "main_window_port.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "navigate.h"

#include <functional>
#include "new_tab.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "text_rules.h"
#include "ui_service.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

namespace {

shell::MainWindowPort* mainWindow() { return shell::MainWindow(); }

bool buttonEnabled(const char* key) { return mainWindow() && mainWindow()->buttonEnabled(QString::fromUtf8(key)); }

void setButtonEnabled(const char* key, bool enabled)
{
    if (mainWindow())
        mainWindow()->setButtonEnabled(QString::fromUtf8(key), enabled);
}

} // namespace

// ---- The question before a registration with unsaved changes is replaced

bool NewTab::askSaveChanges(Ask style)
{
    // A value still in its cell editor is a change the question must know of, and the save on Yes
    // must store.
    CommitOpenEdits();
    if (!buttonEnabled("SAVE"))
        return true;
    const int buttons = style == Ask::YesNoCancel ? ui::vbYesNoCancel : ui::vbYesNo;
    const int answer = ui::MsgBox(QStringLiteral("[") + windowTitle() + QStringLiteral("]已经发生改变,保存吗?"),
                                  buttons | ui::vbQuestion, QStringLiteral("提示"));
    if (answer == ui::vbNo)
        return true;
    if (answer != ui::vbYes)
        return false;
    if (mainWindow())
        mainWindow()->fireToolbar(QStringLiteral("SAVE"));
    // A save that stopped at the validation, or that did not get through, leaves SAVE enabled.
    return !buttonEnabled("SAVE");
}

bool NewTab::AskToSaveChanges() { return askSaveChanges(Ask::YesNo); }

bool NewTab::ConfirmLeaveRegistration()
{
    if (leaveConfirmed_ > 0)
        return true;
    return askSaveChanges(Ask::YesNoCancel);
}

bool NewTab::SettleUnsavedEdits()
{
    // Nothing unsaved (the question's own first test, after an open cell edit is written) passes.
    if (!askSaveChanges(Ask::YesNo))
        return false;
    if (!buttonEnabled("SAVE"))
        return true; // saved
    // No: the edits go. The pages show the stored registration again, so that nothing typed is
    // saved or asked about later.
    LeaveConfirmed confirmed(*this);
    const int node = listModel_->tree().selected();
    ui::Guarded([&] {
        if (node != 0)
            TvmDataList_NodeClick(node);
        else
            NAVIGATE::SetEditMode(1);
    });
    if (buttonEnabled("SAVE")) {
        setButtonEnabled("SAVE", false);
        KCUTIL::SyncRegMenuWithToolbar();
    }
    return true;
}

// ---- Clicks on the trees and the combo

void NewTab::listNodeClicked(int node)
{
    const editor::NavTree& tree = listModel_->tree();
    const int generation = tree.generation();
    const QString key = tree.node(node).key();
    const bool newEntry = editor::FindNewEntryNode(tree) == node;
    // Asked before the selection moves: a save on Yes works on the node of the registration shown.
    if (!ConfirmLeaveRegistration())
        return;
    if (tree.generation() != generation) {
        // The save rebuilt the list: the clicked node is found again, or the click is over.
        node = newEntry ? editor::FindNewEntryNode(tree) : tree.find(key);
        if (node == 0)
            return;
    }
    LeaveConfirmed confirmed(*this);
    listModel_->select(node);
    ui::Guarded([&] { TvmDataList_NodeClick(node); });
}

void NewTab::regionNodeClicked(int node)
{
    const editor::NavTree& tree = regionModel_->tree();
    const int generation = tree.generation();
    const QString key = tree.node(node).key();
    // A region click locks the pages and disables SAVE: unsaved changes are settled first.
    if (!ConfirmLeaveRegistration())
        return;
    if (tree.generation() != generation && (node = tree.find(key)) == 0)
        return;
    LeaveConfirmed confirmed(*this);
    regionModel_->select(node);
    ui::Guarded([&] { TvDataList_NodeClick(node); });
}

void NewTab::cobNavigate_Activated()
{
    if (!ConfirmLeaveRegistration()) {
        // The trees stay as they are, and so does the mode they were built for.
        cobNavigate->blockSignals(true);
        cobNavigate->setEditText(shownMode_);
        cobNavigate->blockSignals(false);
        return;
    }
    cobNavigate_Click();
}

// ---- The public procedures

void NewTab::cobNavigate_Click()
{
    // Called after data changed: what the pages show is replaced by what is stored, unasked.
    LeaveConfirmed confirmed(*this);
    ui::Guarded([&] {
        NAVIGATE::SetEditMode(1);
        const QString mode = cobNavigate->currentText();
        const QString number = CurrentRegNumber;
        if (mode == NAVIGATE::ModeText(0)) {
            NAVIGATE::LoadRegNoList();
        } else if (mode == NAVIGATE::ModeText(2) || mode == NAVIGATE::ModeText(3)) {
            NAVIGATE::LoadNavRegionTree();
            shownMode_ = mode;
            positionXZQ(number, *regionModel_);
        } else if (mode == NAVIGATE::ModeText(1)) {
            NAVIGATE::LoadMiningAreaTree();
        } else {
            return;
        }
        shownMode_ = mode;
        positionDJH(number, *listModel_);
    });
}

void NewTab::positionDJH(const QString& number, editor::NavTreeModel& tree)
{
    const int node = editor::FindRegistrationNode(tree.tree(), number);
    if (node == 0)
        return;
    tree.select(node);
    TvmDataList_NodeClick(node);
}

void NewTab::positionXZQ(const QString& number, editor::NavTreeModel& tree)
{
    const db::Recordset rs = MAINBAS::SharedConnection().query(
        QStringLiteral("SELECT \"行政区代码\" FROM \"查明\" WHERE \"登记号\"=? ORDER BY rowid LIMIT 1"), {db::Value(number)});
    if (rs.empty())
        return;
    const db::Value& stored = rs.field(0);
    const int32_t code = stored.isNull() ? 0 : textrules::ToLong(textrules::Val(stored.toText()));
    const int node = editor::FindRegionNode(tree.tree(), code);
    if (node == 0)
        return;
    tree.select(node);
    const QString mode = cobNavigate->currentText();
    if (mode == NAVIGATE::ModeText(2))
        NAVIGATE::LoadRegNoListOfRegion(QString::number(code));
    else if (mode == NAVIGATE::ModeText(3))
        NAVIGATE::LoadMiningAreaTreeOfRegion(QString::number(code));
}

void NewTab::TvDataList_NodeClick(int node)
{
    setButtonEnabled("DEL", false);
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    NAVIGATE::SetEditMode(1);
    const QString key = regionModel_->tree().node(node).key();
    if (!key.startsWith(u'C'))
        return;
    const QString mode = cobNavigate->currentText();
    if (mode == NAVIGATE::ModeText(2))
        NAVIGATE::LoadRegNoListOfRegion(key.mid(1));
    else if (mode == NAVIGATE::ModeText(3))
        NAVIGATE::LoadMiningAreaTreeOfRegion(key.mid(1));
}

void NewTab::TvmDataList_NodeClick(int node)
{
    if (node == 0)
        return;
    if (listModel_->tree().hasChildren(node)) {
        // A mining area: nothing to load, the pages are locked with their content.
        if (!ConfirmLeaveRegistration())
            return;
        NAVIGATE::SetEditMode(1);
        for (const char* key : {"SAVE", "DEL"})
            setButtonEnabled(key, false);
        Command2->setEnabled(false);
        Command3->setEnabled(false);
        return;
    }
    if (!ConfirmLeaveRegistration())
        return;
    LeaveConfirmed confirmed(*this);
    NAVIGATE::SetEditMode(2);
    {
        ui::WaitPointer wait;
        OutDataMove(listModel_->tree().node(node).text());
        // What could not be read must not be saved over the stored rows.
        if (loadFailed_)
            NAVIGATE::SetEditMode(1);
        setButtonEnabled("SAVE", false);
        KCUTIL::UpdateRecordButtons();
    }
}

void NewTab::TvmDataList_NodeClick()
{
    ui::Guarded([&] { TvmDataList_NodeClick(listModel_->tree().selected()); });
}

bool NewTab::LoadSingleRegistration(const QString& number)
{
    listModel_->clear();
    const int node = listModel_->add(0, QString(), number, QString());
    listModel_->select(node);
    LeaveConfirmed confirmed(*this); // the batch settled the unsaved edits before its first load
    loadFailed_ = false;
    TvmDataList_NodeClick();
    return !loadFailed_ && CurrentRegNumber == number;
}

void NewTab::Get_Data_All()
{
    cobNavigate->blockSignals(true);
    cobNavigate->setEditText(NAVIGATE::ModeText(0));
    cobNavigate->blockSignals(false);
    shownMode_ = NAVIGATE::ModeText(0);
    ui::Guarded([&] { navigate_djh(); });
}

void NewTab::navigate_djh()
{
    PanelBusy busy(*this);
    regionModel_->clear();
    applyTreeLayout(false);
    editor::NavTreeModel::Fill fill(*listModel_);
    fill.tree().clear();
    if (MAINBAS::vars.AdoConn)
        NAVIGATE::FillAllRegNoList(*MAINBAS::vars.AdoConn, fill.tree());
}

void NewTab::Data_All_Refresh()
{
    const QString mode = cobNavigate->currentText();
    if (mode == NAVIGATE::ModeText(0))
        NAVIGATE::LoadRegNoList();
    else if (mode == NAVIGATE::ModeText(1))
        NAVIGATE::LoadMiningAreaTree();
    else if (mode == NAVIGATE::ModeText(2) || mode == NAVIGATE::ModeText(3))
        NAVIGATE::LoadNavRegionTree();
}

void NewTab::Command6_Click()
{
    if (!ConfirmLeaveRegistration())
        return;
    LeaveConfirmed confirmed(*this);
    ui::Guarded([&] {
        NAVIGATE::vars.QueryCondition.clear();
        if (const auto& open = editor::QueryDialog())
            open();
        Data_All_Refresh();
        if (listModel_->tree().count() == 0)
            return;
        listModel_->select(1);
        TvmDataList_NodeClick(1);
    });
}

void NewTab::SwapNodeTextAndTag() { ui::Guarded([] { NAVIGATE::SwapNodeTextAndTag(); }); }

NewTab::PanelBusy::PanelBusy(NewTab& tab)
{
    // The control with the focus (the tree just clicked, the combo just picked) stays enabled: a
    // disabled one hands the focus on along the chain and does not get it back, so the clerk's next
    // arrow key would land elsewhere. No key reaches it during the fill, which pumps no events.
    const QWidget* focus = tab.window()->focusWidget();
    for (QWidget* w : std::initializer_list<QWidget*>{tab.cobNavigate, tab.TvDataList, tab.TvmDataList, tab.Command6}) {
        if (focus && (w == focus || w->isAncestorOf(focus)))
            continue;
        states_.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
}

NewTab::PanelBusy::~PanelBusy()
{
    for (auto& [w, enabled] : states_)
        w->setEnabled(enabled);
}

namespace editor {

std::function<void()>& QueryDialog()
{
    static std::function<void()> open;
    return open;
}

} // namespace editor

// ---- The builders on the open editor

namespace NAVIGATE {

namespace {

// The open editor's connection and trees, or nothing to do.
NewTab* Editor() { return MAINBAS::vars.AdoConn ? NewTab::instance() : nullptr; }

bool AreaNumbers() { return ShowsAreaNumbers(myvbs::vars.ViewConfig.NavViewMode); }

// Refills the registration list with what one region holds.
void fillRegionList(const QString& code, const std::function<void(int64_t, editor::NavTree&)>& fill)
{
    NewTab* t = Editor();
    if (!t)
        return;
    NewTab::PanelBusy busy(*t);
    editor::NavTreeModel::Fill filling(t->listTree());
    filling.tree().clear();
    fill(RegionCodeOfText(code), filling.tree());
}

} // namespace

void ResetNavigationList()
{
    NewTab* t = NewTab::instance();
    if (!t)
        return;
    t->regionTree().clear();
    t->listTree().clear();
    t->applyTreeLayout(false);
}

void LoadRegNoList()
{
    NewTab* t = Editor();
    if (!t)
        return;
    NewTab::PanelBusy busy(*t);
    ResetNavigationList();
    editor::NavTreeModel::Fill fill(t->listTree());
    FillRegNoList(*MAINBAS::vars.AdoConn, vars.QueryCondition, fill.tree());
}

void LoadRegNoListOfRegion(const QString& code)
{
    fillRegionList(code, [](int64_t region, editor::NavTree& list) {
        FillRegNoListOfRegion(*MAINBAS::vars.AdoConn, vars.QueryCondition, region, list);
    });
}

void LoadNavRegionTree()
{
    NewTab* t = Editor();
    if (!t)
        return;
    NewTab::PanelBusy busy(*t);
    t->listTree().clear();
    t->applyTreeLayout(true);
    editor::NavTreeModel::Fill fill(t->regionTree());
    fill.tree().clear();
    FillNavRegionTree(*MAINBAS::vars.AdoConn, vars.QueryCondition, fill.tree());
}

void LoadMiningAreaTreeOfRegion(const QString& code)
{
    fillRegionList(code, [](int64_t region, editor::NavTree& list) {
        FillMiningAreaTreeOfRegion(*MAINBAS::vars.AdoConn, vars.QueryCondition, region, AreaNumbers(), list);
    });
}

void LoadMiningAreaTree()
{
    NewTab* t = Editor();
    if (!t)
        return;
    NewTab::PanelBusy busy(*t);
    ResetNavigationList();
    editor::NavTreeModel::Fill fill(t->listTree());
    FillMiningAreaTree(*MAINBAS::vars.AdoConn, vars.QueryCondition, AreaNumbers(), fill.tree());
}

void SwapNodeTextAndTag()
{
    NewTab* t = NewTab::instance();
    if (!t || t->TvmDataList->isHidden())
        return;
    const QString mode = t->cobNavigate->currentText();
    if (mode == ModeText(0) || mode == ModeText(2))
        return;
    t->listTree().swapTextAndTag();
}

} // namespace NAVIGATE
