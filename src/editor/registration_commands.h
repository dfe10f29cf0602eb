#pragma once
// SAVE and DEL of the registration editor, and the check of the form that runs before a save: a
// part that is handed the editor's pages (its boxes, its coordinate grids and its registration list)
// and the connection it works on, and returns what came of it. It never looks for the editor.
#include "editor_port.h"
#include "registration_rules.h"

#include <QString>

class NewTab;

namespace editor {
class NavTree;
class NavTreeModel;
} // namespace editor

namespace KCUTIL {

// Checks the registration number, the ten date triples and both coordinate grids of the pages of
// `tab`. The first problem is shown, its page brought to the front and the focus put on its box; the
// outcome then has not passed and names that page and box.
shell::SaveCheck ValidateRegistrationForm(NewTab& tab, const CommandDb& conn);

// Writes the registration in the pages of `tab` into 登记, 查明, 报告 and 坐标 in one transaction,
// moving its reserve rows when the number changed, then updates SAVE and the registration list. A
// save that does not go through leaves the database as it was, SAVE enabled and the outcome not
// saved. A save that went through reports the tab's KeyFieldsChanged and clears it.
shell::SaveOutcome SaveRegistration(NewTab& tab, const CommandDb& conn);

// The column texts that one bound array of the pages ("Kn1Data", "Kn2Data", "Kn3Data", "Kn6Data")
// gives its table: each box under the column its tooltip names, a date column's three boxes as the
// DateText to store.
editor::ColumnTexts SaveControlsToTable(const NewTab& tab, const QString& array);

// After the clerk confirms, deletes the registration of the selected list node of `tab` with all its
// rows, removes the node and loads the first node of the list. Does nothing unless a registration
// node is selected. Answers whether the registration was deleted.
bool DeleteRegistration(NewTab& tab, const CommandDb& conn);

} // namespace KCUTIL
