#pragma once
// Driving windows by their state, never by the clock: a driver acts once the window is in the state
// the test means, whichever event loop runs then (a dialog's own, a run's event processing); and
// what is pending is delivered before a test checks that something did not happen.
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace testing_support {

// Asks `ready` on every pass of the event loop (a few ms apart) and calls `act` once it holds.
// When the state has not come within `bound`, the test fails naming `what`, and from then on every
// visible dialog is rejected on each pass, so that the test ends instead of waiting for ever.
class DriveWhen {
public:
    DriveWhen(QString what, std::function<bool()> ready, std::function<void()> act,
              std::chrono::milliseconds bound = std::chrono::seconds(120));
    ~DriveWhen();
    DriveWhen(const DriveWhen&) = delete;
    DriveWhen& operator=(const DriveWhen&) = delete;

    bool done() const { return done_; }

private:
    void pass();

    QString what_;
    std::function<bool()> ready_;
    std::function<void()> act_;
    std::chrono::steady_clock::time_point until_;
    QTimer timer_;
    bool done_ = false;
    bool gaveUp_ = false;
};

// Delivers what the program has pending now (posted events and calls, zero timers, the window
// system's events) and what that posts in turn, a few rounds deep; nothing waits for time.
void DeliverPending();

// Waits, with a bound, until `state` holds; false (and the test fails naming `what`) when it does not come.
bool WaitFor(const QString& what, const std::function<bool()>& state,
             std::chrono::milliseconds bound = std::chrono::seconds(60));

} // namespace testing_support
