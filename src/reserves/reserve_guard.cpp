#include "reserve_guard.h"

#include "editor_port.h"
#include "registration_digest.h"
#include "reserve_context.h"
#include "ui_service.h"

namespace reserves {

void TakeLoadedRows(db::Connection& conn, const QString& regNumber)
{
    vars.LoadedDigest = editor::RegistrationDigest(conn, regNumber);
    vars.RowsReread = false;
}

WriteOutcome WriteRows(db::Connection& conn, const QString& regNumber, const std::function<void()>& write)
{
    for (;;) {
        const QByteArray before = vars.LoadedDigest;
        try {
            editor::WriteIfUnchanged(conn, regNumber, vars.LoadedDigest, write);
        } catch (const editor::RegistrationChanged& changed) {
            const int answer = KCUTIL::AskChangedElsewhere();
            if (answer == ui::vbCancel)
                return WriteOutcome::Cancelled;
            // Yes writes over the rows as they are now (and asks again should they change meanwhile);
            // No shows them.
            vars.LoadedDigest = changed.seen;
            if (answer == ui::vbYes)
                continue;
            return WriteOutcome::Reread;
        }
        // The editor's pages, read from the same rows, stay in step with this desk's own write.
        if (shell::EditorPort* editor = shell::Editor())
            editor->OwnWriteDone(before, vars.LoadedDigest);
        return WriteOutcome::Written;
    }
}

} // namespace reserves
