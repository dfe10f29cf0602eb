#pragma once
// An editor for tests of the windows that call on it: each call is recorded by a short name, and
// the answers of the check and of the question about unsaved changes are set by the test.
#include "editor_port.h"
#include "program_state.h"

#include <QStringList>

namespace testing_support {

struct FakeEditor : shell::EditorPort {
    bool valid = true;     // whether ValidateRegistrationForm passes
    bool keepGoing = true; // what AskToSaveChanges and SettleUnsavedEdits answer
    bool saves = true;     // false: SaveRegistration does not go through
    bool KeyFieldsChanged = false; // reported by a save, which clears it when it goes through
    QString CurrentRegNumber;      // the registration the pages show
    QStringList calls;

    shell::SaveCheck ValidateRegistrationForm() override
    {
        calls << QStringLiteral("validate");
        return {valid, -1, nullptr};
    }
    shell::SaveOutcome SaveRegistration() override
    {
        calls << QStringLiteral("save");
        const shell::SaveOutcome outcome{saves, KeyFieldsChanged};
        if (saves)
            KeyFieldsChanged = false;
        return outcome;
    }
    QString ShownRegNumber() const override { return CurrentRegNumber; }
    void DeleteRegistration() override { calls << QStringLiteral("delete"); }
    void RefreshNavigation() override { calls << QStringLiteral("navigate"); }
    void RefreshNavigationAt(const QString& number) override
    {
        CurrentRegNumber = number;
        RefreshNavigation();
    }
    void ListAll() override { calls << QStringLiteral("all"); }
    void ClearPages() override { calls << QStringLiteral("clear"); }
    void LoadSelected() override { calls << QStringLiteral("node"); }
    void RunGridEditCommand(int command) override { calls << QStringLiteral("grid%1").arg(command); }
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
    void ForgetRegistration() override
    {
        calls << QStringLiteral("forget");
        CurrentRegNumber.clear();
    }
};

} // namespace testing_support
