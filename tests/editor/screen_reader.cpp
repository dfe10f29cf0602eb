/*
 * Constructing a ScreenReader empties the log, installs Record as Qt's update handler and switches
 * platform accessibility on; Record then turns each event into a Heard entry, which heard() gives
 * out. The destructor undoes this in reverse order. The log and the handler are shared by the
 * whole process, so only one ScreenReader can be used at a time: a second would empty the first
 * one's log and, when destroyed, remove its handler.
 */
#include "screen_reader.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace editor_testing {

namespace {

std::vector<ScreenReader::Heard>& Log()
{
    static std::vector<ScreenReader::Heard> log;
    return log;
}

void Record(QAccessibleEvent* event)
{
    ScreenReader::Heard heard{event->type(), event->child(), {}, {}};
    heard.object = event->object();
    // The name is read now because the event exists only during this call; without an interface it
    // stays empty.
    if (QAccessibleInterface* about = event->accessibleInterface())
        heard.text = about->text(QAccessible::Name);
    if (event->type() == QAccessible::StateChanged)
        heard.state = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    if (event->type() == QAccessible::TableModelChanged) {
        const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        heard.firstRow = change->firstRow();
        heard.lastRow = change->lastRow();
    }
    Log().push_back(heard);
}

QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

} // namespace

ScreenReader::ScreenReader()
{
    Log().clear();
    QAccessible::installUpdateHandler(&Record);
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(true);
}

ScreenReader::~ScreenReader()
{
    if (QPlatformAccessibility* platform = Platform())
        platform->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    Log().clear();
}

const std::vector<ScreenReader::Heard>& ScreenReader::heard() const { return Log(); }

void ScreenReader::clear() { Log().clear(); }

} // namespace editor_testing
