#pragma once
// What the shell and the other subsystems call on the registration editor. The editor installs
// itself here when it exists; while it does not, the calls are not made.
#include <QByteArray>
#include <QString>

class QWidget;

namespace editor {
class PagesView;
} // namespace editor

namespace shell {

// What the check before a save found. A refusal has been shown to the clerk; page and control name
// the page brought to the front (its index among the editor's pages, 0 the cover) and the box given
// the focus; -1 and none when the refusal has no box of its own (a coordinate grid's, a failed look-up).
struct SaveCheck {
    bool passed = false;
    int page = -1;
    QWidget* control = nullptr;
};

// What a save did: saved when nothing typed is left unsaved (the registration was written, or the
// clerk dropped the edits for what another desk stored), and whether the key fields (the number, the
// mining area, the region) had been changed, so that the navigation is rebuilt.
struct SaveOutcome {
    bool saved = false;
    bool KeyFieldsChanged = false;
    bool NewRegistrationAdded = false; // the save had to add the 登记 row: the registration is new
};

class EditorPort {
public:
    virtual ~EditorPort() = default;
    // The save, delete and validation of the registration shown in the editor.
    virtual SaveCheck ValidateRegistrationForm() = 0;
    virtual SaveOutcome SaveRegistration() = 0;
    virtual void DeleteRegistration() = 0;
    // Refreshes after another window changed registration data. Neither asks about unsaved changes
    // nor saves: the pages show what is stored afterwards. A caller about to change data settles the
    // clerk's edits first (SettleUnsavedEdits, or SettleEditorEdits below).
    // The editor's CurrentRegNumber: the registration the pages show, empty for a new entry or none.
    virtual QString ShownRegNumber() const { return {}; }
    // The editor's pages, as printing reads them; null when the editor has none.
    virtual editor::PagesView* Pages() { return nullptr; }
    // Rebuilds the navigation for the current mode and filter, reselects and reloads CurrentRegNumber.
    virtual void RefreshNavigation() = 0;
    // RefreshNavigation with `number` made CurrentRegNumber first: it is reselected and reloaded when
    // listed (the data-check jump).
    virtual void RefreshNavigationAt(const QString& number) = 0;
    // Lists every registration in the mode "登记号", without filter, selection or load.
    virtual void ListAll() = 0;
    // Empties every box, table and the sketch map of the pages.
    virtual void ClearPages() = 0;
    // Loads the navigation list's selected node into the pages, which the caller selected first.
    virtual void LoadSelected() = 0;
    // Carries out a block command of a coordinate grid chosen in the main window's pop-up menu
    // (1 append, 2 insert, 3 delete, 4 cut, 5 copy, 6 paste) on the grid the menu was opened over.
    virtual void RunGridEditCommand(int command) = 0;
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
// The open editor goes, showing `shownNumber`: kept as ClosedEditorNumber until an editor registers.
void EditorClosed(const QString& shownNumber);

// The registration the editor showed when it was closed, empty while one is open: a run that
// opens the editor again after changing data shows it again, as an open editor would have kept it.
QString ClosedEditorNumber();

// The open editor's pages; null when no editor is open.
editor::PagesView* OpenEditorPages();

// The open editor's CurrentRegNumber; empty when no editor is open.
QString CurrentRegNumber();

// SettleUnsavedEdits of the open editor; true when no editor is open.
bool SettleEditorEdits();

} // namespace shell
