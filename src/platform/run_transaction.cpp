#include "run_transaction.h"

#include "run_pulse.h"

#include <chrono>
#include <future>
#include <optional>
#include <sqlite3.h>

namespace db {

namespace {

std::function<void(const char*)>& TestHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

} // namespace

void SetTestBesideThePulseHook(std::function<void(const char* step)> hook) { TestHook() = std::move(hook); }

void BesideThePulse(const std::function<void()>& work, const Connection* held, const char* step)
{
    // A library built without threads cannot take a connection to another thread.
    if (!run::ActiveHere() || sqlite3_threadsafe() == 0) {
        work();
        return;
    }
    std::optional<HeldByWorker> hold;
    if (held)
        hold.emplace(*held);
    const std::function<void(const char*)> hook = TestHook();
    std::future<void> done = std::async(std::launch::async, [&] {
        if (hook)
            hook(step ? step : "");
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
    BesideThePulse([this] { tx_.commit(); }, &tx_.connection(), "commit");
}

} // namespace db
