#pragma once
// The end of a long run without a frozen window. SQLite's progress handler does not fire while a
// transaction commits (the pages written out and synced) nor while a finished file is copied, and on
// a large database either takes a second or more. These steps run on a worker thread while this
// thread beats the run pulse, so the window keeps painting. Nothing else touches the connection
// meanwhile: the window's input is held for the run, and a statement that an event of this thread
// still sends to it is refused. Outside a run they simply run here.
#include "db.h"

#include <functional>

namespace db {

// Runs `work` beside the run pulse (see above); what it throws is thrown here. `held`, when given, is
// the connection the work uses: the worker holds it meanwhile (HeldByWorker), so that a statement on
// it from this thread is refused instead of racing the worker. On a worker already, or outside a run,
// the work runs here. `step` names the work for the test hook below.
void BesideThePulse(const std::function<void()>& work, const Connection* held = nullptr, const char* step = nullptr);

// For tests: called on the worker with the step's name (empty when unnamed) before each work beside
// the pulse, so a test can make a step slow and watch the pulse go on; empty: none.
void SetTestBesideThePulseHook(std::function<void(const char* step)> hook);

// The one transaction of a long run. Its commit is the run's point of no return: a stop asked for
// before it still rolls the run back; the commit itself runs beside the pulse. An inner transaction
// (a savepoint, released at once) commits as usual.
class RunTransaction {
public:
    explicit RunTransaction(Connection& conn);
    void commit();

private:
    bool outermost_;
    Transaction tx_;
};

} // namespace db
