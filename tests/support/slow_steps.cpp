#include "slow_steps.h"

#include "run_pulse.h"
#include "run_transaction.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <chrono>
#include <thread>

namespace testing_support {

namespace {

// Waits on the worker until the pulse has run `more` times since `from`; false when it stays still
// (a generous bound: on a loaded machine a pulse may come late, but a frozen thread never beats).
bool PulsesAfter(int from, int more)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run::Pulses() < from + more) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

SlowStepsBesideThePulse::SlowStepsBesideThePulse(QStringList steps, const QString& stopAt, QWidget* stopVia)
    : steps_(std::move(steps)), stopAt_(stopAt), stopVia_(stopVia),
      esc_(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier))
{
    db::SetTestBesideThePulseHook([this](const char* step) { onStep(step); });
}

SlowStepsBesideThePulse::~SlowStepsBesideThePulse() { db::SetTestBesideThePulseHook({}); }

QStringList SlowStepsBesideThePulse::seen() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void SlowStepsBesideThePulse::onStep(const char* step)
{
    const QString name = QString::fromUtf8(step);
    if (!steps_.contains(name))
        return;
    bool beats = PulsesAfter(run::Pulses(), 3);
    QKeyEvent* esc = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (name == stopAt_ && stopVia_)
            esc = esc_.release(); // once
    }
    if (esc) {
        // Posting is the one thing another thread may do to a window; the pulse delivers it.
        QCoreApplication::postEvent(stopVia_.data(), esc);
        beats = PulsesAfter(run::Pulses(), 3) && beats;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_ << name + (beats ? QStringLiteral(": beats") : QStringLiteral(": no beat"));
}

} // namespace testing_support
