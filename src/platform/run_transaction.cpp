#include "run_transaction.h"

#include "run_pulse.h"

#include <chrono>
#include <future>
#include <optional>
#include <sqlite3.h>

namespace db {

void BesideThePulse(const std::function<void()>& work, const Connection* held)
{
    // A library built without threads cannot take a connection to another thread.
    if (!run::ActiveHere() || sqlite3_threadsafe() == 0) {
        work();
        return;
    }
    std::optional<HeldByWorker> hold;
    if (held)
        hold.emplace(*held);
    std::future<void> done = std::async(std::launch::async, [&] {
        if (hold)
            hold->work(work);
        else
            work();
    });
    // The pulse paints at most every few tens of ms; the beat only asks whether one is due.
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        run::Beat();
    done.get();
}

RunTransaction::RunTransaction(Connection& conn) : outermost_(!conn.inTransaction()), tx_(conn) {}

void RunTransaction::commit()
{
    if (!outermost_ || !run::Active()) {
        tx_.commit();
        return;
    }
    run::NoStopFromHere();
    BesideThePulse([this] { tx_.commit(); }, &tx_.connection());
}

} // namespace db
