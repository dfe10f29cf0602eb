#pragma once
// Loading a registration into the editor's pages and clearing them; the shown forms of the stored
// values are in stored_values.h.
#include "stored_values.h"

class NewTab;

namespace editor {

// After a save under the same number: the editor's boxes show the registration's rows as stored,
// nothing else is loaded again (the grids, the reserves table, the lists and ticks hold what was
// saved). Runs the editor's load in that mode.
void RefreshSavedRegistration(NewTab& tab);

} // namespace editor
