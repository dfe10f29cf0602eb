#include "long_run.h"

#include "db.h"
#include "run_pulse.h"
#include "test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <time.h>

namespace {

// The GUI thread's own time in ms: a gap in it is work done without letting the events through, and
// does not grow while a loaded machine leaves the process waiting.
qint64 ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// One statement that runs for a while on its own: no progress step of ours comes in between.
const QString kLongInsert = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000) INSERT INTO t SELECT i FROM n");

class LongRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn_ = db::Connection::OpenMemory();
        conn_->execute(QStringLiteral("CREATE TABLE t (x)"));
        window_.resize(300, 200);
        exit_ = new QPushButton(QStringLiteral("退出"), &window_);
        exit_->setGeometry(200, 150, 80, 30);
        window_.show();
        other_.show();
    }
    void TearDown() override { run::SetTestStopAtStep(0); }

    int64_t rows() { return conn_->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(); }
    void longWork()
    {
        db::Transaction tx(*conn_);
        conn_->execute(kLongInsert);
        tx.commit();
    }
    // Calls `act` once, from the GUI thread, while the run is on.
    QTimer* during(std::function<void()> act)
    {
        auto* t = new QTimer(&window_);
        t->setSingleShot(true);
        t->setInterval(50);
        QObject::connect(t, &QTimer::timeout, t, std::move(act));
        t->start();
        return t;
    }

    db::ConnectionPtr conn_;
    QWidget window_;
    QWidget other_;
    QPushButton* exit_ = nullptr;
};

TEST_F(LongRunTest, OneLongStatementLetsTheGuiThreadRunAndEndsAsWithoutTheGuard)
{
        qint64 last = -1, longest = 0;
    int ticks = 0;
    QTimer tick(&window_); // the run's own window: the program's other timers wait for the end
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = ThreadCpuMs();
        if (last >= 0)
            longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    tick.start();
        ASSERT_TRUE(ui::RunLong(&window_, exit_, [&] { longWork(); }));
    tick.stop();
    EXPECT_EQ(rows(), 2000000);
    EXPECT_GE(ticks, 3);
    EXPECT_LT(longest, 200);
    EXPECT_TRUE(exit_->isVisible()); // 停 止 gave its place back
    EXPECT_EQ(window_.findChild<QPushButton*>(QStringLiteral("cmdStop")), nullptr);
}

TEST_F(LongRunTest, EachWayOfStoppingRollsBackAndLeavesTheConnectionUsable)
{
    const struct Case {
        const char* how;
        std::function<void()> act;
    } cases[] = {
        {"button", [this] {
             auto* stop = window_.findChild<QPushButton*>(QStringLiteral("cmdStop"));
             ASSERT_NE(stop, nullptr);
             EXPECT_FALSE(exit_->isVisible());
             EXPECT_EQ(stop->geometry(), exit_->geometry());
             QTest::mouseClick(stop, Qt::LeftButton);
         }},
        {"Esc", [this] { QTest::keyClick(&window_, Qt::Key_Escape); }},
        {"close box, then 是", [this] {
             window_.close();
             EXPECT_TRUE(window_.isVisible()); // a close asks first
             QMessageBox* box = nullptr;
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                     box = b;
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->text(), QString::fromUtf8(ui::kStopFirstText));
             for (QAbstractButton* b : box->buttons())
                 if (box->buttonRole(b) == QMessageBox::YesRole)
                     QTest::mouseClick(b, Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        during([&] { c.act(); });
        EXPECT_FALSE(ui::RunLong(&window_, exit_, [&] { longWork(); })) << c.how;
        EXPECT_EQ(rows(), 0) << c.how;
        EXPECT_TRUE(window_.isVisible()) << c.how;
        // Nothing of the run is left armed: the next statements run to their end.
        conn_->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        EXPECT_EQ(rows(), 1) << c.how;
        conn_->execute(QStringLiteral("DELETE FROM t"));
    }
}

TEST_F(LongRunTest, OtherWindowsAndTheRunsOwnControlsTakeNoInput)
{
    auto* elsewhere = new QPushButton(QStringLiteral("别处"), &other_);
    int clicked = 0;
    QObject::connect(elsewhere, &QPushButton::clicked, [&] { ++clicked; });
    QObject::connect(exit_, &QPushButton::clicked, [&] { ++clicked; });
    during([&] {
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        QTest::mouseClick(exit_, Qt::LeftButton);
        QTest::keyClick(elsewhere, Qt::Key_Space);
    });
    EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] { longWork(); }));
    EXPECT_EQ(clicked, 0);
    QTest::mouseClick(elsewhere, Qt::LeftButton); // and after the run they do again
    EXPECT_EQ(clicked, 1);
}

TEST_F(LongRunTest, AnErrorOtherThanAStopGoesOnToTheCaller)
{
    EXPECT_THROW(ui::RunLong(&window_, exit_, [&] { conn_->execute(QStringLiteral("INSERT INTO missing VALUES (1)")); }),
                 std::exception);
    EXPECT_FALSE(run::Active());
}

TEST_F(LongRunTest, TheTestHookStopsAtTheFirstProgressStep)
{
    run::SetTestStopAtStep(1);
    int steps = 0;
    EXPECT_FALSE(ui::RunLong(&window_, exit_, [&] {
        db::Transaction tx(*conn_);
        for (int i = 0; i < 10; ++i) {
            conn_->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {db::Value(i)});
            ++steps;
            run::Step();
        }
        tx.commit();
    }));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(rows(), 0);
}

TEST_F(LongRunTest, PastThePointOfNoReturnAStopIsNoLongerTaken)
{
    EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] {
        run::NoStopFromHere();
        run::RequestStop();
        longWork();
        run::Step();
    }));
    EXPECT_EQ(rows(), 2000000);
}

} // namespace
