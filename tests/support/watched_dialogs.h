#pragma once
// Scripted message boxes that run a step while each box is up, before it is answered: to look at the
// windows behind it, or to show a real window that takes the focus as a box does. And the beeps of
// refused characters, counted instead of sounded.
#include "test_support.h"
#include "typed_keys.h"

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
