#pragma once
// Running the outside data-check component's two commands, with the main window's handle for the
// messages it posts back, and the commands and handler the main window reaches them by.
#include "datacheck_api.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ModMCD {

// "DataCheckComponent" in the program folder.
inline const char* kComponentName = "DataCheckComponent";

// Makes a component object; by default the library's factory, loaded by name. Tests inject theirs.
using ComponentFactory = std::function<QlDataCheck*(QlPostMessage post, void* context)>;
void SetComponentFactory(ComponentFactory factory); // empty: the library's

// Mode 1 checks the registration database, mode 2 customises the indicators; other modes do nothing.
// A library that will not load or a call that fails shows the standard error box naming the library.
void RunDataCheck(int16_t mode, const QString& systemName);

} // namespace ModMCD

namespace checks {
// "RunDataCheck:1", "RunDataCheck:2" and the handler of the message 602.
void RegisterDataCheckLink();
} // namespace checks
