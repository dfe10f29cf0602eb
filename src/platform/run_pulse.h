#pragma once
// The pulse of a long run on the GUI thread. While a run lasts (an export, an import, a deletion, a
// check, the upgrade), every database connection beats every few thousand steps of SQLite's machine
// and every progress step beats too; a beat lets the window paint (at most every few tens of ms) and
// carries the clerk's stop into the run: SQLite interrupts the running statement, a progress step
// throws Stopped, and the run's transaction rolls back as for any other failure. No widgets here:
// the window side (ui::LongRun) installs the pulse.
#include <exception>
#include <QString>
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
// Whether a run is armed and this is its thread (not a worker beside its pulse).
bool ActiveHere();

// Work that must wait until no run holds the database (a jump an outside component asked for):
// done at once when no run is armed, else when the run ends.
void AfterRun(std::function<void()> work);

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

// A phase of the run that counts no steps (one long statement: a deletion, a set-wise copy): the
// run's window shows its name and a busy bar until the next progress step or phase.
void Phase(const QString& name);
// The window side: told each phase's name, and an empty name when counted steps resume.
void SetPhaseObserver(std::function<void(const QString& name)> observer);

// Installed on every connection the database layer opens: beats every few thousand machine steps.
void InstallProgressHandler(sqlite3* handle);

// True while the pulse runs from inside the progress handler of this connection: a statement on it
// now would run in the middle of the one being stepped, which SQLite forbids.
bool InsideProgressHandlerOf(const sqlite3* handle);
// Refuses such a statement: a programming error, thrown as std::logic_error and kept as the run's
// fault, so the run fails with it even when the code that caused it swallows the error.
void RefuseInsideProgressHandler(const sqlite3* handle);
// Refuses a statement the database layer must not run (see above), thrown and kept the same way.
[[noreturn]] void RefuseStatement(const char* why);
// The fault an event handler raised from inside the pulse (kept: the pulse cannot throw through
// SQLite); taken, so it is reported once. A kept fault interrupts the running statement and the
// next progress step throws it.
std::exception_ptr TakeFault();

// For tests: a stop is requested at the n-th progress step of the next runs (0: never).
void SetTestStopAtStep(int n);
// For tests: how many times the pulse ran since the run began; readable from a worker thread, so a
// step beside the pulse can tell that the window went on painting meanwhile.
int Pulses();

} // namespace run
