#pragma once
// When the clerk has answered the boxes of the dialogs service (ui_service.h): a box that closes
// gives the focus back to the window under it, and a window the program opened for the clerk to
// read may have to come to the front again.
#include <functional>

namespace ui {

// Runs each time a box or picker of the service has been answered and none is open any more. One
// hook; empty removes it.
void SetAfterBoxes(std::function<void()> hook);
// A box or picker of the service is waiting on the clerk.
bool BoxOpen();

} // namespace ui
