/*
 * Lets tests act on window state by polling it from the event loop. A DriveWhen starts its timer
 * on construction and leaves the waiting state once, either to done or to given up; if it is
 * destroyed while still waiting, the test fails.
 */
#include "drive_when.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace testing_support {

DriveWhen::DriveWhen(QString what, std::function<bool()> ready, std::function<void()> act,
                     std::chrono::milliseconds bound)
    : what_(std::move(what)), ready_(std::move(ready)), act_(std::move(act)),
      until_(std::chrono::steady_clock::now() + bound)
{
    // A few ms apart, not zero: a zero timer would keep a modal loop spinning on a shared machine.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { pass(); });
    timer_.start();
}

DriveWhen::~DriveWhen()
{
    timer_.stop();
    if (!done_ && !gaveUp_)
        ADD_FAILURE() << "the test ended before this came: " << what_.toStdString();
}

void DriveWhen::pass()
{
    if (gaveUp_) {
        // The dialogs are collected first and held by QPointer, because rejecting one may destroy
        // another in the list.
        std::vector<QPointer<QDialog>> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                shown.emplace_back(d);
        for (const QPointer<QDialog>& d : shown)
            if (d)
                d->reject();
        return;
    }
    if (ready_()) {
        // Stopped and marked done before act_ runs: act_ may open a dialog with its own event
        // loop, and further passes there would call it again.
        timer_.stop();
        done_ = true;
        act_();
        return;
    }
    // Tested after ready_, so a state that holds on a late pass still counts.
    if (std::chrono::steady_clock::now() > until_) {
        gaveUp_ = true;
        ADD_FAILURE() << "did not come in time: " << what_.toStdString();
    }
}

void DeliverPending()
{
    // Handling an event can post new ones, hence several rounds; the fixed number keeps events
    // that repost themselves from looping for ever.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool WaitFor(const QString& what, const std::function<bool()>& state, std::chrono::milliseconds bound)
{
    if (QTest::qWaitFor(state, static_cast<int>(bound.count())))
        return true;
    ADD_FAILURE() << "did not come in time: " << what.toStdString();
    return false;
}

} // namespace testing_support
