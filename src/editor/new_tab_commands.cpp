// The registration commands of the editor's port: the check, the save and the delete of its pages,
// run by the registration commands part on the open database.
#include "new_tab.h"

#include "program_state.h"
#include "registration_commands.h"
#include "ui_service.h"

namespace {

// The open database a command works on; without one the command's error box is shown instead.
db::Connection* CommandConnection()
{
    try {
        return &MAINBAS::SharedConnection();
    } catch (const std::exception& e) {
        ui::ShowError(e);
        return nullptr;
    }
}

} // namespace

shell::SaveCheck NewTab::ValidateRegistrationForm()
{
    db::Connection* conn = CommandConnection();
    return conn ? KCUTIL::ValidateRegistrationForm(*this, *conn) : shell::SaveCheck{};
}

shell::SaveOutcome NewTab::SaveRegistration()
{
    db::Connection* conn = CommandConnection();
    return conn ? KCUTIL::SaveRegistration(*this, *conn) : shell::SaveOutcome{false, KeyFieldsChanged};
}

void NewTab::DeleteRegistration()
{
    if (db::Connection* conn = CommandConnection())
        KCUTIL::DeleteRegistration(*this, *conn);
}
