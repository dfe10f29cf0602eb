#pragma once
#include <functional>

namespace myvbs {

// The program's start: settings, the registration database, then the main window through
// showMainWindow. Answers true when the main window was shown and the program should run on.
bool Main(const std::function<void()>& showMainWindow);

} // namespace myvbs
