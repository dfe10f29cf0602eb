/*
 * Gives the rest of the program one place to reach the main window, the open editor and the
 * openers of windows. The pointers are set from outside and not owned here, so whoever sets them
 * must clear them before the object dies. Dialogs bracket their lifetime with a status scope,
 * whose constructor and destructor mirror each other on the toolbar and panel 1.
 */
#include "main_window_port.h"

#include "editor_port.h"

namespace shell {

namespace {
MainWindowPort* g_main = nullptr;
EditorPort* g_editor = nullptr;
QString g_closedEditorNumber;
} // namespace

EditorPort* Editor() { return g_editor; }
void SetEditor(EditorPort* editor)
{
    // A new editor, or null, also forgets the number the last closed one left.
    g_editor = editor;
    g_closedEditorNumber.clear();
}
void EditorClosed(const QString& shownNumber)
{
    g_editor = nullptr;
    g_closedEditorNumber = shownNumber;
}
QString ClosedEditorNumber() { return g_closedEditorNumber; }
editor::PagesView* OpenEditorPages() { return g_editor ? g_editor->Pages() : nullptr; }
QString CurrentRegNumber() { return g_editor ? g_editor->ShownRegNumber() : QString(); }
// With no editor there is nothing to settle, so the caller may go on.
bool SettleEditorEdits() { return !g_editor || g_editor->SettleUnsavedEdits(); }

MainWindowPort* MainWindow() { return g_main; }
void SetMainWindow(MainWindowPort* port) { g_main = port; }

DialogStatusScope::DialogStatusScope(const QString& buttonKey, const QString& panelText, OnClose onClose)
    : button_(buttonKey), onClose_(onClose)
{
    if (!g_main)
        return;
    if (!button_.isEmpty())
        g_main->setButtonPressed(button_, true);
    g_main->setStatusText(1, panelText);
}

DialogStatusScope::~DialogStatusScope()
{
    // Tested again because the main window can be unset while the dialog is open.
    if (!g_main)
        return;
    if (!button_.isEmpty())
        g_main->setButtonPressed(button_, false);
    if (onClose_ == OnClose::WriteIdle)
        g_main->setStatusText(1, QString::fromUtf8(kIdleText));
}

// Adding a name twice keeps the later opener.
void WindowRegistry::add(const QString& name, Opener opener) { openers_[name] = std::move(opener); }

bool WindowRegistry::has(const QString& name) const { return openers_.count(name) != 0; }

bool WindowRegistry::open(const QString& name) const
{
    const auto it = openers_.find(name);
    if (it == openers_.end())
        return false;
    it->second();
    return true;
}

namespace {
std::function<void()> g_checkInfo;
} // namespace

const std::function<void()>& CheckInfoHandler() { return g_checkInfo; }
void SetCheckInfoHandler(std::function<void()> handler) { g_checkInfo = std::move(handler); }

WindowRegistry& Windows()
{
    // Built on the first call, so registering works however early it happens.
    static WindowRegistry registry;
    return registry;
}

} // namespace shell
