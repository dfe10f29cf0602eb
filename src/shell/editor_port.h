#pragma once
// What the shell and the other subsystems call on the registration editor. The editor installs
// itself here when it exists; while it does not, the calls are not made.
#include <QString>

namespace shell {

class EditorPort {
public:
    virtual ~EditorPort() = default;
    // The save, delete and validation of the registration shown in the editor.
    virtual bool ValidateRegistrationForm() = 0;
    virtual void SaveRegistration() = 0;
    virtual void DeleteRegistration() = 0;
    // Refreshes after other windows changed data.
    virtual void cobNavigate_Click() = 0;
    virtual void Get_Data_All() = 0;
    virtual void clear_data() = 0;
    virtual void TvmDataList_NodeClick() = 0;
    // Carries out a pending block command of a coordinate grid (from the main window's pop-up menu).
    virtual void RunGridEditCommand() = 0;
    // Redraws the sketch map after a map option changed.
    virtual void RedrawMap() = 0;
    // Asks about unsaved changes as closing the editor does, saving on Yes; false when that save failed.
    virtual bool AskToSaveChanges() = 0;
    // Swaps text and tag of the navigation list's nodes after the display mode changed.
    virtual void SwapNodeTextAndTag() = 0;
    // Empties and locks the pages and forgets the registration number, so that nothing shown from
    // another database can be saved into this one.
    virtual void ForgetRegistration() = 0;
};

EditorPort* Editor();
void SetEditor(EditorPort* editor);

} // namespace shell
