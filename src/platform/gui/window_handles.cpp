/*
 * Numbers windows on first request and finds them again through one shared table, which
 * PostToHandle also uses to deliver its events.
 */
#include "window_handles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <map>

namespace ui {

namespace {
// Entries stay for the whole run; a QPointer turns null when its window is destroyed, so an old
// number yields null, not a dangling pointer.
std::map<int32_t, QPointer<QWidget>>& Table()
{
    static std::map<int32_t, QPointer<QWidget>> table;
    return table;
}
int32_t g_next = 0x100;
} // namespace

int32_t HandleOf(QWidget* window)
{
    if (!window)
        return 0;
    for (const auto& [h, w] : Table())
        if (w == window)
            return h;
    const int32_t h = g_next++;
    Table()[h] = window;
    return h;
}

QWidget* WindowOfHandle(int32_t handle)
{
    const auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second.data();
}

void PostToHandle(int32_t handle, int32_t message)
{
    if (QWidget* w = WindowOfHandle(handle))
        QCoreApplication::postEvent(w, new QEvent(static_cast<QEvent::Type>(1000 + message)));
}

} // namespace ui
