#include "run_pulse.h"

#include <QElapsedTimer>
#include <sqlite3.h>

namespace run {

namespace {

// Machine steps between two calls of the progress handler: a few tens of microseconds of work, so
// even one long statement (an INSERT … SELECT) beats many times a second.
constexpr int kStepsPerBeat = 1000;
// How often the window gets to paint: often enough for a progress bar to move several times a
// second, seldom enough to cost nothing measurable.
constexpr qint64 kPulseMs = 30;

struct State {
    std::function<void()> pulse;
    QElapsedTimer sincePulse;
    bool armed = false;
    bool stop = false;
    bool stoppable = true;
    bool inPulse = false;
    int steps = 0;
    int testStopAt = 0;
};

State& state()
{
    static State s;
    return s;
}

void pulseIfDue()
{
    State& s = state();
    if (!s.armed || s.inPulse || !s.pulse || s.sincePulse.elapsed() < kPulseMs)
        return;
    s.inPulse = true;
    try {
        s.pulse();
    } catch (...) {
    }
    s.inPulse = false;
    s.sincePulse.restart();
}

int progressHandler(void*) { return Beat() ? 1 : 0; }

} // namespace

Stopped::Stopped() : std::runtime_error("stopped") {}

bool Begin(std::function<void()> pulse)
{
    State& s = state();
    if (s.armed)
        return false;
    s.pulse = std::move(pulse);
    s.armed = true;
    s.stop = false;
    s.stoppable = true;
    s.steps = 0;
    s.sincePulse.start();
    return true;
}

void End()
{
    State& s = state();
    s.armed = false;
    s.stop = false;
    s.pulse = nullptr;
}

bool Active() { return state().armed; }

void RequestStop()
{
    if (state().armed && state().stoppable)
        state().stop = true;
}

void NoStopFromHere()
{
    State& s = state();
    if (!s.armed)
        return;
    if (s.stop)
        throw Stopped();
    s.stoppable = false;
}

bool StopRequested() { return state().armed && state().stop; }

bool Beat()
{
    if (!state().armed)
        return false;
    pulseIfDue();
    return state().stop;
}

void Step()
{
    State& s = state();
    if (!s.armed)
        return;
    ++s.steps;
    if (s.testStopAt > 0 && s.steps >= s.testStopAt && s.stoppable)
        s.stop = true;
    pulseIfDue();
    if (s.stop)
        throw Stopped();
}

int Steps() { return state().steps; }

void InstallProgressHandler(sqlite3* handle) { sqlite3_progress_handler(handle, kStepsPerBeat, &progressHandler, nullptr); }

void SetTestStopAtStep(int n) { state().testStopAt = n; }

} // namespace run
