#pragma once
// 32-bit handles for windows, for outside components that address a window by a number, and the
// post service that turns their message m into the event 1000 + m on that window.
#include <cstdint>

class QWidget;

namespace ui {

// The handle of a window; the same window keeps its handle. 0 for no window.
int32_t HandleOf(QWidget* window);
// The window of a handle, or null when it is unknown or the window is gone.
QWidget* WindowOfHandle(int32_t handle);
// Posts QEvent(1000 + message) to the window of the handle; nothing for an unknown handle.
void PostToHandle(int32_t handle, int32_t message);

} // namespace ui
