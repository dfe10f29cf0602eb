/*
 * Locks or unlocks the pages' controls and sets the record commands to match. The main window's
 * buttons hold the commands' state; the menu functions read it back through ButtonEnabled, so they
 * must run after the buttons are set. SetEditMode changes SAVE and DEL but no menu item.
 */
#include "record_state.h"

#include "nav_tree.h"
#include "new_tab_inside.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace editor {

namespace {
shell::MainWindowPort* mainWindow() { return shell::MainWindow(); }
} // namespace

bool ButtonEnabled(const char* key) { return mainWindow() && mainWindow()->buttonEnabled(QString::fromUtf8(key)); }

void SetButtonEnabled(const char* key, bool enabled)
{
    if (mainWindow())
        mainWindow()->setButtonEnabled(QString::fromUtf8(key), enabled);
}

void SetMenuEnabled(shell::RegistrationMenuItem item, bool enabled)
{
    if (mainWindow())
        mainWindow()->setMenuEnabled(QString::fromUtf8(shell::kRegistrationMenu), item, enabled);
}

// Can also turn PRINT off: the flag is whether FrmPrintSelect is present.
void EnablePrint() { SetButtonEnabled("PRINT", shell::Windows().has(QStringLiteral("FrmPrintSelect"))); }

void SyncBatchPrintMenu()
{
    SetMenuEnabled(shell::kBatchPrintItem, ButtonEnabled("PRINT") && shell::Windows().has(QStringLiteral("FrmPrintMany")));
}

} // namespace editor

namespace NAVIGATE {

void SetEditMode(NewTab& tab, int mode)
{
    if (mode != 1 && mode != 2)
        return;
    const bool on = mode == 2;
    editor::NewTabParts& parts = editor::Parts(tab);
    for (auto* array : {&parts.Kn1Data, &parts.Kn2Data, &parts.Kn3Data, &parts.Kn6Data})
        for (QWidget* w : *array)
            w->setEnabled(on);
    if (parts.Kn7Data)
        parts.Kn7Data->setEnabled(on);
    // Used without a null test, unlike Kn7Data, so the pages must be built before the first call.
    for (QCheckBox* c : parts.Check1)
        c->setEnabled(on);
    for (auto& [name, group] : parts.CheckGroups)
        for (QCheckBox* c : group)
            c->setEnabled(on);
    editor::SetButtonEnabled("SAVE", on);
    editor::SetButtonEnabled("DEL", on);
    // The two lists differ: unlocking leaves Command2 and Command3 as they were, and locking
    // leaves Command6 as it was.
    if (on) {
        for (QPushButton* b : {parts.Command7, tab.navigation().Command6, parts.Command4, parts.Command5})
            b->setEnabled(true);
    } else {
        for (QPushButton* b : {parts.Command2, parts.Command3, parts.Command7, parts.Command4, parts.Command5})
            b->setEnabled(false);
    }
    for (auto* array : {&parts.Combo1, &parts.Combo5})
        for (QComboBox* c : *array)
            c->setEnabled(on);
}

} // namespace NAVIGATE

namespace KCUTIL {

void UpdateRecordButtons(NewTab& tab)
{
    tab.navigation().SelectNewEntryInPlace();
    const editor::NavTreeModel& list = tab.navigation().listTree();
    const int node = list.tree().selected();
    // Node 0 or a node reading "..." counts as no registration: DEL goes off and PRINT keeps its
    // earlier state.
    if (node != 0 && list.tree().node(node).textView() != u"...") {
        editor::EnablePrint();
        editor::SetButtonEnabled("DEL", true);
    } else {
        editor::SetButtonEnabled("DEL", false);
    }
    // Last, because it copies the button states set above.
    SyncRegMenuWithToolbar();
}

void SyncRegMenuWithToolbar()
{
    editor::SetMenuEnabled(shell::kSaveItem, editor::ButtonEnabled("SAVE"));
    editor::SetMenuEnabled(shell::kDeleteItem, editor::ButtonEnabled("DEL"));
    editor::SetMenuEnabled(shell::kPrintItem, editor::ButtonEnabled("PRINT"));
}

} // namespace KCUTIL

