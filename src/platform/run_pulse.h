#pragma once
// The pulse of a long run on the GUI thread. While a run lasts (an export, an import, a deletion, a
// check, the upgrade), every database connection beats every few thousand steps of SQLite's machine
// and every progress step beats too; a beat lets the window paint (at most every few tens of ms) and
// carries the clerk's stop into the run: SQLite interrupts the running statement, a progress step
// throws Stopped, and the run's transaction rolls back as for any other failure. No widgets here:
// the window side (ui::LongRun) installs the pulse.
#include <functional>
#include <stdexcept>

struct sqlite3;

namespace run {

// What a stop throws from a progress step.
class Stopped : public std::runtime_error {
public:
    Stopped();
};

// Arms the pulse for a run: `pulse` lets the window paint and take the stop. Runs do not nest: a
// second Begin while one is armed is refused (false) and leaves the first one armed.
bool Begin(std::function<void()> pulse);
void End();
bool Active();

void RequestStop();
bool StopRequested();
// The run's point of no return (a file put in place of another): a stop requested before it still
// stops; from here on the run goes to its end and the window keeps painting.
void NoStopFromHere();

// The database layer's progress handler beats with this: the pulse when it is due, and true while a
// stop is requested, so the statement is interrupted.
bool Beat();
// A progress step of the run (a row or a chunk copied, a step of a check): beats, counts the step,
// and throws Stopped once a stop is requested.
void Step();
// Progress steps since the run began.
int Steps();

// Installed on every connection the database layer opens: beats every few thousand machine steps.
void InstallProgressHandler(sqlite3* handle);

// For tests: a stop is requested at the n-th progress step of the next runs (0: never).
void SetTestStopAtStep(int n);

} // namespace run
