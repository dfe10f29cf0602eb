// The editor's side of its navigation panel: the panel built and connected, the load of the
// registration the clerk chose in it, and the question before the shown registration is left.
#include "main_window_port.h"
#include "nav_tree.h"
#include "new_tab.h"
#include "record_state.h"
#include "qt_dialogs.h"
#include "ui_service.h"

#include <QPushButton>

void NewTab::buildNavigation(editor::QueryState& query)
{
    editor::NavigationPanel::Owner owner;
    owner.askLeave = [this] { return askSaveChanges(Ask::YesNoCancel); };
    owner.shownNumber = [this] { return CurrentRegNumber; };
    owner.leaveAsks = [this] {
        CommitOpenEdits(); // as the question does: a value in a cell editor is a change
        return editor::ButtonEnabled("SAVE");
    };
    // A load that went through unlocks the pages; a failed one, a rebuild and a region or area
    // click leave them locked.
    owner.showsSelected = [this] { return !loadFailed_ && Kn1Data[1]->isEnabled(); };
    navigation_ = new editor::NavigationPanel(query, std::move(owner), this);
    connect(navigation_, &editor::NavigationPanel::registrationChosen, this,
            [this](const QString& number) { loadChosen(number); });
    connect(navigation_, &editor::NavigationPanel::lockRequested, this,
            [this](editor::NavigationPanel::Lock why) { lockPages(why); });
}

void NewTab::loadChosen(const QString& number)
{
    NAVIGATE::SetEditMode(*this, 2);
    ui::WaitPointer wait;
    OutDataMove(number);
    // What could not be read must not be saved over the stored rows.
    if (loadFailed_)
        NAVIGATE::SetEditMode(*this, 1);
    editor::SetButtonEnabled("SAVE", false);
    KCUTIL::UpdateRecordButtons(*this);
}

void NewTab::lockPages(editor::NavigationPanel::Lock why)
{
    using Lock = editor::NavigationPanel::Lock;
    if (why == Lock::Region) {
        editor::SetButtonEnabled("DEL", false);
        Command2->setEnabled(false);
        Command3->setEnabled(false);
    }
    NAVIGATE::SetEditMode(*this, 1);
    if (why == Lock::Area) {
        for (const char* key : {"SAVE", "DEL"})
            editor::SetButtonEnabled(key, false);
        Command2->setEnabled(false);
        Command3->setEnabled(false);
    }
}

void NewTab::RefreshNavigation() { navigation_->cobNavigate_Click(); }

void NewTab::RefreshNavigationAt(const QString& number)
{
    CurrentRegNumber = number;
    navigation_->cobNavigate_Click();
}

void NewTab::LoadSelected() { navigation_->TvmDataList_NodeClick(); }

void NewTab::ListAll() { navigation_->Get_Data_All(); }

bool NewTab::LoadSingleRegistration(const QString& number)
{
    navigation_->ListOnly(number);
    // The batch settled the unsaved edits before its first load.
    editor::NavigationPanel::LeaveConfirmed confirmed(*navigation_);
    loadFailed_ = false;
    navigation_->TvmDataList_NodeClick();
    return !loadFailed_ && CurrentRegNumber == number;
}

void NewTab::SwapNodeTextAndTag() { navigation_->SwapNodeTextAndTag(); }

// ---- The question before a registration with unsaved changes is replaced

bool NewTab::askSaveChanges(Ask style)
{
    // A value still in its cell editor is a change the question must know of, and the save on Yes
    // must store.
    CommitOpenEdits();
    if (!editor::ButtonEnabled("SAVE"))
        return true;
    const int buttons = style == Ask::YesNoCancel ? ui::vbYesNoCancel : ui::vbYesNo;
    const int answer = ui::MsgBox(QStringLiteral("[") + windowTitle() + QStringLiteral("]已经发生改变,保存吗?"),
                                  buttons | ui::vbQuestion, QStringLiteral("提示"));
    if (answer == ui::vbNo)
        return true;
    if (answer != ui::vbYes)
        return false;
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->fireToolbar(QStringLiteral("SAVE"));
    // A save that stopped at the validation, or that did not get through, leaves SAVE enabled.
    return !editor::ButtonEnabled("SAVE");
}

bool NewTab::AskToSaveChanges() { return askSaveChanges(Ask::YesNo); }

bool NewTab::SettleUnsavedEdits()
{
    // Nothing unsaved (the question's own first test, after an open cell edit is written) passes.
    if (!askSaveChanges(Ask::YesNo))
        return false;
    if (!editor::ButtonEnabled("SAVE"))
        return true; // saved
    // No: the edits go. The pages show the stored registration again, so that nothing typed is
    // saved or asked about later.
    editor::NavigationPanel::LeaveConfirmed confirmed(*navigation_);
    const int node = navigation_->listTree().tree().selected();
    ui::Guarded([&] {
        if (node != 0)
            navigation_->TvmDataList_NodeClick(node);
        else
            NAVIGATE::SetEditMode(*this, 1);
    });
    if (editor::ButtonEnabled("SAVE")) {
        editor::SetButtonEnabled("SAVE", false);
        KCUTIL::SyncRegMenuWithToolbar();
    }
    return true;
}
