#pragma once
// Scripted message boxes that run a step while each box is up, before it is answered: to look at the
// windows behind it, or to show a real window that takes the focus as a box does. And the beeps of
// refused characters, counted instead of sounded.
#include "test_support.h"
#include "typed_keys.h"

#include <QDialog>
#include <QTest>
#include <functional>

namespace testing_support {

class WatchedDialogs : public ScriptedDialogs {
public:
    std::function<void(const QString& prompt)> whileShown;
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        if (whileShown)
            whileShown(prompt);
        return ScriptedDialogs::msgBox(prompt, style, title);
    }
};

// What a real message box does to the window behind it: takes the focus while it is up, then gives
// it back to `window` when it closes.
inline void BoxesTakeTheFocus(WatchedDialogs& boxes, QWidget* window)
{
    boxes.whileShown = [window](const QString&) {
        QDialog box(window);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.close();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    };
}

class CountedBeeps {
public:
    CountedBeeps() : previous_(ui::SetBeep([this] { ++count; })) {}
    ~CountedBeeps() { ui::SetBeep(previous_); }
    CountedBeeps(const CountedBeeps&) = delete;
    CountedBeeps& operator=(const CountedBeeps&) = delete;
    int count = 0;

private:
    std::function<void()> previous_;
};

} // namespace testing_support
