#include "reserve_guard.h"

#include "editor_port.h"
#include "registration_digest.h"
#include "ui_service.h"

namespace reserves {

QByteArray TakeLoadedRows(db::Connection& conn, const QString& regNumber)
{
    return editor::RegistrationDigest(conn, regNumber);
}

WriteOutcome WriteRows(db::Connection& conn, const QString& regNumber, QByteArray& loadedDigest,
                       const std::function<void()>& write)
{
    for (;;) {
        const QByteArray before = loadedDigest;
        try {
            editor::WriteIfUnchanged(conn, regNumber, loadedDigest, write);
        } catch (const editor::RegistrationChanged& changed) {
            const int answer = KCUTIL::AskChangedElsewhere();
            if (answer == ui::vbCancel)
                return WriteOutcome::Cancelled;
            // Yes writes over the rows as they are now (and asks again should they change meanwhile);
            // No shows them.
            loadedDigest = changed.seen;
            if (answer == ui::vbYes)
                continue;
            return WriteOutcome::Reread;
        }
        // The editor's pages, read from the same rows, stay in step with this desk's own write.
        if (shell::EditorPort* editor = shell::Editor())
            editor->OwnWriteDone(before, loadedDigest);
        return WriteOutcome::Written;
    }
}

} // namespace reserves
