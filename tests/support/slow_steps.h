#pragma once
// Steps that run beside the run pulse, made slow for a test: each named step waits on its worker
// until the pulse has run a few more times, which it can only do while the window's thread goes on
// beating. One of them can ask for a stop meanwhile, as a clerk's Esc would.
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>

class QKeyEvent;

namespace testing_support {

class SlowStepsBesideThePulse {
public:
    // `steps`: the names of the steps to slow down. `stopAt`, when given: during that step (the first
    // time it runs) Esc is posted to `stopVia`, a window the run blocks, and the step waits until the
    // pulse has delivered it.
    explicit SlowStepsBesideThePulse(QStringList steps, const QString& stopAt = {}, QWidget* stopVia = nullptr);
    ~SlowStepsBesideThePulse();
    SlowStepsBesideThePulse(const SlowStepsBesideThePulse&) = delete;
    SlowStepsBesideThePulse& operator=(const SlowStepsBesideThePulse&) = delete;

    // The slowed steps in the order they ran, each as "name: beats" when the pulse went on meanwhile,
    // else "name: no beat".
    QStringList seen() const;

private:
    void onStep(const char* step);

    QStringList steps_;
    QString stopAt_;
    QPointer<QWidget> stopVia_;
    // Made on the window's thread: a key event made on another one would make Qt's keyboard there.
    std::unique_ptr<QKeyEvent> esc_;
    mutable std::mutex mutex_;
    QStringList seen_;
};

} // namespace testing_support
