#include "run_pulse.h"

#include <QElapsedTimer>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <vector>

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
    // The thread that armed the run: the window's. A commit beside the pulse runs on another one.
    std::thread::id owner;
    bool stop = false;
    bool stoppable = true;
    bool inPulse = false;
    // The connection whose progress handler is running the pulse.
    const sqlite3* handlerOf = nullptr;
    std::exception_ptr fault;
    std::vector<std::function<void()>> afterRun;
    std::function<void(const QString&)> phaseObserver;
    bool inPhase = false;
    int steps = 0;
    int testStopAt = 0;
    std::atomic<int> pulses{0};
};

State& state()
{
    static State s;
    return s;
}

void pulseIfDue(bool now = false)
{
    State& s = state();
    if (!s.armed || s.inPulse || !s.pulse || (!now && s.sincePulse.elapsed() < kPulseMs))
        return;
    s.inPulse = true;
    try {
        s.pulse();
    } catch (...) {
        if (!s.fault)
            s.fault = std::current_exception();
    }
    s.inPulse = false;
    ++s.pulses;
    s.sincePulse.restart();
}

// Whether the run is armed and this is its thread. The engine counts a kept statement's steps
// across its runs, so even a short COMMIT beside the pulse reaches the handler now and then: on
// that worker thread it must neither paint nor interrupt the commit past the point of no return.
bool OnRunThread()
{
    const State& s = state();
    return s.armed && s.owner == std::this_thread::get_id();
}

int progressHandler(void* handle)
{
    State& s = state();
    if (!OnRunThread())
        return 0;
    const sqlite3* outer = s.handlerOf;
    s.handlerOf = static_cast<const sqlite3*>(handle);
    const bool interrupt = Beat();
    s.handlerOf = outer;
    return interrupt ? 1 : 0;
}

} // namespace

Stopped::Stopped() : std::runtime_error("stopped") {}

bool Begin(std::function<void()> pulse)
{
    State& s = state();
    if (s.armed)
        return false;
    s.pulse = std::move(pulse);
    s.armed = true;
    s.owner = std::this_thread::get_id();
    s.stop = false;
    s.stoppable = true;
    s.steps = 0;
    s.pulses = 0;
    s.sincePulse.start();
    return true;
}

void End()
{
    State& s = state();
    s.armed = false;
    s.stop = false;
    s.pulse = nullptr;
    s.fault = nullptr;
    s.inPhase = false;
    auto later = std::move(s.afterRun);
    s.afterRun.clear();
    for (const auto& work : later)
        work();
}

bool Active() { return state().armed; }

bool ActiveHere() { return OnRunThread(); }

void AfterRun(std::function<void()> work)
{
    if (state().armed)
        state().afterRun.push_back(std::move(work));
    else
        work();
}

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
    return state().stop || state().fault;
}

void Step()
{
    State& s = state();
    if (!s.armed)
        return;
    ++s.steps;
    if (s.inPhase) {
        s.inPhase = false;
        if (s.phaseObserver)
            s.phaseObserver(QString());
    }
    if (s.testStopAt > 0 && s.steps >= s.testStopAt && s.stoppable)
        s.stop = true;
    pulseIfDue();
    if (s.fault)
        std::rethrow_exception(s.fault); // kept: the run ends with it even if a caller swallows it
    if (s.stop)
        throw Stopped();
}

int Steps() { return state().steps; }

void Phase(const QString& name)
{
    State& s = state();
    if (!s.armed)
        return;
    s.inPhase = true;
    if (s.phaseObserver)
        s.phaseObserver(name);
    pulseIfDue(true); // shown at once, before the statement starts
    if (s.fault)
        std::rethrow_exception(s.fault); // kept: the run ends with it even if a caller swallows it
    if (s.stop)
        throw Stopped();
}

void SetPhaseObserver(std::function<void(const QString& name)> observer) { state().phaseObserver = std::move(observer); }

void InstallProgressHandler(sqlite3* handle) { sqlite3_progress_handler(handle, kStepsPerBeat, &progressHandler, handle); }

bool InsideProgressHandlerOf(const sqlite3* handle)
{
    // Off the run's thread (the commit beside the pulse) the handler never runs the pulse.
    return handle && OnRunThread() && state().handlerOf == handle;
}

void RefuseInsideProgressHandler(const sqlite3* handle)
{
    if (InsideProgressHandlerOf(handle))
        RefuseStatement("a statement on a database connection from inside that connection's progress handler "
                        "(an event delivered during a long run reached the database)");
}

void RefuseStatement(const char* why)
{
    std::logic_error error(why);
    // Kept for the run only on its own thread: the run's state belongs to it.
    if (OnRunThread() && !state().fault)
        state().fault = std::make_exception_ptr(error);
    throw error;
}

std::exception_ptr TakeFault()
{
    std::exception_ptr fault = std::move(state().fault);
    state().fault = nullptr;
    return fault;
}

void SetTestStopAtStep(int n) { state().testStopAt = n; }

int Pulses() { return state().pulses; }

} // namespace run
