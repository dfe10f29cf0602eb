#include "editor_refresh.h"

#include "editor_port.h"
#include "main_window_port.h"
#include "program_state.h"

namespace maintenance {

namespace {

bool EditorIsOpen() { return shell::Editor() != nullptr; }

// Stored as the editor's save requires it: a row in 登记 or in 查明. A lookup that fails counts as
// gone, so that pages which may no longer be stored are never left to be saved.
bool StillStored(db::Connection& conn, const QString& number)
{
    try {
        return !conn.query(QStringLiteral("SELECT 1 FROM \"登记\" WHERE \"登记号\"=?1 UNION ALL "
                                          "SELECT 1 FROM \"查明\" WHERE \"登记号\"=?1 LIMIT 1"),
                           {db::Value(number)})
                    .empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool SettleOpenEditor() { return shell::SettleEditorEdits(); }

void RefreshEditor(db::Connection& conn, ClosedEditor closed)
{
    // A closed editor shows no registration; an open one forgets its own when it is gone.
    if (EditorIsOpen()) {
        const QString number = shell::CurrentRegNumber();
        if (!number.isEmpty() && !StillStored(conn, number))
            shell::Editor()->ForgetRegistration();
    }
    QString shownBefore;
    if (!EditorIsOpen()) {
        if (closed == ClosedEditor::StaysClosed)
            return;
        shownBefore = shell::ClosedEditorNumber();
        if (!shownBefore.isEmpty() && !StillStored(conn, shownBefore))
            shownBefore.clear();
        shell::Windows().open(QStringLiteral("NewTab"));
    }
    if (shell::EditorPort* editor = shell::Editor()) {
        if (shownBefore.isEmpty())
            editor->RefreshNavigation();
        else
            editor->RefreshNavigationAt(shownBefore);
    }
}

} // namespace maintenance
