// The commands of the editor's port: the check, the save and the delete of its pages, run by the
// registration commands part on the open database; the grids' pop-up command and the map's redraw,
// run by the coordinates page's services.
#include "new_tab.h"

#include "page_services.h"

#include "program_state.h"
#include "registration_commands.h"

namespace {

// The open database, asked for when the command reaches it: without one, the command tells the
// connection error with its own note, after what it does first (an open cell committed, its question).
KCUTIL::CommandDb OpenDatabase() { return KCUTIL::CommandDb(&MAINBAS::SharedConnection); }

} // namespace

shell::SaveCheck NewTab::ValidateRegistrationForm() { return KCUTIL::ValidateRegistrationForm(*this, OpenDatabase()); }

shell::SaveOutcome NewTab::SaveRegistration() { return KCUTIL::SaveRegistration(*this, OpenDatabase()); }

void NewTab::DeleteRegistration() { KCUTIL::DeleteRegistration(*this, OpenDatabase()); }

void NewTab::RunGridEditCommand(int command)
{
    if (editor::Services().RunGridEditCommand)
        editor::Services().RunGridEditCommand(*this, command);
}

void NewTab::RedrawMap()
{
    if (editor::Services().PaintSketchMap)
        editor::Services().PaintSketchMap(*this, 3);
}
