#pragma once
// What the shell and the other subsystems call on the registration editor. The editor installs
// itself here when it exists; while it does not, the calls are not made.
#include <QByteArray>
#include <QString>

namespace shell {

class EditorPort {
public:
    virtual ~EditorPort() = default;
    // The save, delete and validation of the registration shown in the editor.
    virtual bool ValidateRegistrationForm() = 0;
    virtual void SaveRegistration() = 0;
    virtual void DeleteRegistration() = 0;
    // Refreshes after another window changed registration data. Neither asks about unsaved changes
    // nor saves: the pages show what is stored afterwards. A caller about to change data settles the
    // clerk's edits first (SettleUnsavedEdits, or SettleEditorEdits below).
    // Rebuilds the navigation for the current mode and filter, reselects and reloads CurrentRegNumber.
    virtual void RefreshNavigation() = 0;
    // Lists every registration in the mode "登记号", without filter, selection or load.
    virtual void ListAll() = 0;
    // Empties every box, table and the sketch map of the pages.
    virtual void ClearPages() = 0;
    // Loads the navigation list's selected node into the pages, which the caller selected first.
    virtual void LoadSelected() = 0;
    // Carries out a pending block command of a coordinate grid (from the main window's pop-up menu).
    virtual void RunGridEditCommand() = 0;
    // Redraws the sketch map after a map option changed.
    virtual void RedrawMap() = 0;
    // Asks about unsaved changes as closing the editor does, saving on Yes; false when that save failed.
    virtual bool AskToSaveChanges() = 0;
    // For a caller about to change registration data, before it changes anything: asks about unsaved
    // changes as AskToSaveChanges does (Yes saves, No drops them). False when the save did not go
    // through: the caller stops and the clerk's edits stay. True when nothing unsaved is left: the
    // pages show what is stored (reloaded after No) and SAVE is disabled.
    virtual bool SettleUnsavedEdits() = 0;
    // Batch printing: empties the navigation list, adds one node with the number, selects it and loads
    // it as a click on it does (unsaved edits are settled by the caller first). True when the load read
    // everything.
    virtual bool LoadSingleRegistration(const QString& number) { return false; }
    // Swaps text and tag of the navigation list's nodes after the display mode changed.
    virtual void SwapNodeTextAndTag() = 0;
    // Empties and locks the pages and forgets the registration number, so that nothing shown from
    // another database can be saved into this one.
    virtual void ForgetRegistration() = 0;
    // A write of this desk (the reserve editors) took the registration's rows from the digest
    // `before` to `after`: pages loaded from `before` take `after` as their own.
    virtual void OwnWriteDone(const QByteArray& before, const QByteArray& after) {}
};

EditorPort* Editor();
void SetEditor(EditorPort* editor);

// SettleUnsavedEdits of the open editor; true when no editor is open.
bool SettleEditorEdits();

} // namespace shell
