#pragma once
// A screen reader as Qt's accessibility sees one: while it lives, accessibility is active (as when
// an assistive tool is running) and every event the program tells is recorded instead of being
// sent to the platform.
#include <QAccessible>
#include <QString>
#include <vector>

namespace editor_testing {

class ScreenReader {
public:
    struct Heard {
        QAccessible::Event type;
        int child;  // the child the event names, -1 for the object itself
        QString text; // the name of what the event is about
        QAccessible::State state; // for a state change: the states that changed
        int firstRow = -1, lastRow = -1; // for a change of the rows
        const QObject* object = nullptr;  // the object the event is sent for
    };

    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    const std::vector<Heard>& heard() const;
    void clear();
};

} // namespace editor_testing
