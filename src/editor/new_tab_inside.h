#pragma once
// For the editor's own files only: the controls and state of the editor, which NewTab keeps private.
#include "new_tab.h"

namespace editor {
struct TabInside {
    static NewTabParts& of(NewTab& tab) { return tab; }
    static const NewTabParts& of(const NewTab& tab) { return tab; }
};

inline NewTabParts& Parts(NewTab& tab) { return TabInside::of(tab); }
inline const NewTabParts& Parts(const NewTab& tab) { return TabInside::of(tab); }
} // namespace editor
