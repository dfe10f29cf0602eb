#pragma once
// The registration editor around a window's change of registration data: the clerk's unsaved edits
// are settled before the change, and afterwards the editor shows what is stored.
#include "db.h"

namespace maintenance {

// Before a change, while the editor is open: asks about unsaved edits (Yes saves, No drops them).
// False when the save did not go through; the change must not run. True when the editor is closed.
bool SettleOpenEditor();

enum class ClosedEditor { StaysClosed, Opens };

// After a change, and after one that failed: the registration the editor showed is forgotten when it
// is no longer stored, so that its pages go and its number is not selected again; the navigation is
// then rebuilt and a registration that is still stored reloaded. A closed editor is left closed or
// opened first.
void RefreshEditor(db::Connection& conn, ClosedEditor closed);

} // namespace maintenance
