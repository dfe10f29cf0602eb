#pragma once
// An editor for tests of the windows that call on it: each call is recorded by a short name, and
// the answers of the check and of the question about unsaved changes are set by the test.
#include "editor_port.h"
#include "program_state.h"

#include <QStringList>

namespace testing_support {

struct FakeEditor : shell::EditorPort {
    bool valid = true;     // what ValidateRegistrationForm answers
    bool keepGoing = true; // what AskToSaveChanges and SettleUnsavedEdits answer
    bool saves = true;     // false: SaveRegistration does not go through (SaveCheckFailed set)
    QStringList calls;

    bool ValidateRegistrationForm() override
    {
        calls << QStringLiteral("validate");
        return valid;
    }
    void SaveRegistration() override
    {
        calls << QStringLiteral("save");
        myvbs::vars.SaveCheckFailed = !saves;
    }
    void DeleteRegistration() override { calls << QStringLiteral("delete"); }
    void RefreshNavigation() override { calls << QStringLiteral("navigate"); }
    void ListAll() override { calls << QStringLiteral("all"); }
    void ClearPages() override { calls << QStringLiteral("clear"); }
    void LoadSelected() override { calls << QStringLiteral("node"); }
    void RunGridEditCommand() override { calls << QStringLiteral("grid%1").arg(myvbs::vars.GridEditCommand); }
    void RedrawMap() override { calls << QStringLiteral("redraw"); }
    bool AskToSaveChanges() override
    {
        calls << QStringLiteral("ask");
        return keepGoing;
    }
    bool SettleUnsavedEdits() override
    {
        calls << QStringLiteral("settle");
        return keepGoing;
    }
    void SwapNodeTextAndTag() override { calls << QStringLiteral("swap"); }
    void ForgetRegistration() override { calls << QStringLiteral("forget"); }
};

} // namespace testing_support
