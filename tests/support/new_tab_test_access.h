#pragma once
// The tests' one way into the editor's controls and state, which NewTab keeps private.
#include "new_tab.h"

#include <memory>

struct NewTabTestAccess {
    static editor::NewTabParts& of(NewTab& tab) { return tab; }
};

inline editor::NewTabParts& TabParts(NewTab& tab) { return NewTabTestAccess::of(tab); }
inline editor::NewTabParts& TabParts(NewTab* tab) { return NewTabTestAccess::of(*tab); }
inline editor::NewTabParts& TabParts(const std::unique_ptr<NewTab>& tab) { return NewTabTestAccess::of(*tab); }
