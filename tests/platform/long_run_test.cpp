#include "long_run.h"

#include "access_reader.h"
#include "db.h"
#include "run_pulse.h"
#include "drive_when.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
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
    // The long insert in a transaction, then the wait for what is meant to come during the run.
    void longWork(int n = 2000000, const std::function<bool()>& done = {})
    {
        db::Transaction tx(*conn_);
        conn_->execute(QString(kLongInsert).replace(QStringLiteral("2000000"), QString::number(n)));
        untilActed(done);
        tx.commit();
    }
    // The work reads on (each read beats the pulse) until the act meant for during the run has come,
    // or `done` holds, however fast the machine; bounded. A stop the act asked for ends it here.
    void untilActed(const std::function<bool()>& done = {})
    {
        const auto waiting = [&] { return pending_ && !(done ? done() : acted_); };
        for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
             waiting() && std::chrono::steady_clock::now() < limit;)
            conn_->query(QStringLiteral("SELECT sum(1) FROM t"));
        EXPECT_FALSE(waiting()) << "what was meant to come during the run did not come";
        pending_ = false;
        if (run::Active())
            run::Step();
    }
    // 停 止, clicked.
    void pressStop()
    {
        auto* stop = window_.findChild<QPushButton*>(QStringLiteral("cmdStop"));
        ASSERT_NE(stop, nullptr);
        QTest::mouseClick(stop, Qt::LeftButton);
    }
    // Calls `act` once at the run's first pass of events (a timer of the run's own window, which the run lets run).
    void during(std::function<void()> act)
    {
        acted_ = false;
        pending_ = true;
        auto* t = new QTimer(&window_);
        QObject::connect(t, &QTimer::timeout, t, [this, t, act = std::move(act)] {
            if (!acted_ && run::Active()) {
                t->deleteLater();
                acted_ = true;
                act();
            }
        });
        t->start(5);
    }

    db::ConnectionPtr conn_;
    QWidget window_;
    QWidget other_;
    QPushButton* exit_ = nullptr;
    bool acted_ = false;
    bool pending_ = false;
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
             pressStop();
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
             EXPECT_EQ(box->text(), QStringLiteral("正在运行，是否停止？"));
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

// During a run every handler below would query the run's connection; none may run before the end,
// and nothing may run inside the progress handler (the database layer would refuse it and the run
// would fail with that programming error).
TEST_F(LongRunTest, NothingButTheStopReachesTheProgramDuringARun)
{
    constexpr int kShorter = 400000;
    auto* box = new QLineEdit(&other_);
    box->setObjectName(QStringLiteral("code"));
    auto* spin = new QSpinBox(&other_);
    spin->move(0, 40);
    auto* inRun = new QLineEdit(&window_);
    inRun->move(0, 80);
    int reached = 0;
    int64_t seen = -1;
    const auto query = [&] {
        ++reached;
        seen = rows();
    };
    QObject::connect(box, &QLineEdit::textChanged, query);
    QObject::connect(inRun, &QLineEdit::textChanged, query);
    QObject::connect(spin, &QSpinBox::valueChanged, query);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &other_);
    QObject::connect(shortcut, &QShortcut::activated, query);
    QTimer timer; // a timer of the program outside the run's window, due on every pass of events
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, query);
    const QEvent::Type jump = static_cast<QEvent::Type>(QEvent::User + 602);
    struct Jumps : QObject {
        std::function<void()> on;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User + 602)
                return QObject::event(e);
            on();
            return true;
        }
    } jumps;
    jumps.on = query;

    const struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"an input method's commit", [&] {
             box->setFocus();
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("中"));
             QApplication::sendEvent(box, &commit);
             QInputMethodEvent inRunCommit;
             inRunCommit.setCommitString(QStringLiteral("中"));
             QApplication::sendEvent(inRun, &inRunCommit);
         }},
        {"a drop", [&] {
             QMimeData data;
             data.setText(QStringLiteral("110000"));
             QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(box, &enter);
             QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(box, &drop);
         }},
        {"keys", [&] {
             QTest::keyClicks(box, QStringLiteral("11"));
             QTest::keyClicks(inRun, QStringLiteral("11"));
         }},
        {"a shortcut", [&] { QTest::keyClick(other_.windowHandle(), Qt::Key_S, Qt::ControlModifier); }},
        {"a wheel turn", [&] {
             const QPointF at(spin->rect().center());
             QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(spin, &wheel);
         }},
        {"a context menu", [&] {
             QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(box, &menu);
             EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
         }},
        {"a timer", [&] { timer.start(); }},
        {"a component's message", [&] { QCoreApplication::postEvent(&jumps, new QEvent(jump)); }},
    };
    for (const auto& c : cases) {
        reached = 0;
        during([&] {
            c.act();
            testing_support::DeliverPending(); // the run goes on with the events processed between its beats
        });
        ASSERT_NO_THROW(EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] { longWork(kShorter); }))) << c.what;
        EXPECT_EQ(reached, 0) << c.what;
        EXPECT_EQ(box->text(), QString()) << c.what;
        EXPECT_EQ(inRun->text(), QString()) << c.what;
        timer.stop();
        // What waited (a timer, a message) reaches the program after the run, and sees its end.
        testing_support::DeliverPending();
        if (reached > 0) {
            EXPECT_EQ(seen, kShorter) << c.what;
        }
        conn_->execute(QStringLiteral("DELETE FROM t"));
    }
}

TEST_F(LongRunTest, TimersAndMessagesThatWaitedReachTheProgramAfterTheRun)
{
    int fired = 0;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0); // due at once: any pass of events during the run would run it
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    struct Jumps : QObject {
        int got = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User + 602)
                return ++got, true;
            return QObject::event(e);
        }
    } jumps;
    during([&] {
        timer.start();
        QCoreApplication::postEvent(&jumps, new QEvent(static_cast<QEvent::Type>(QEvent::User + 602)));
        testing_support::DeliverPending();
    });
    EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] { longWork(400000); }));
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(jumps.got, 0);
    testing_support::WaitFor(QStringLiteral("the held timer and message after the run"),
                             [&] { return fired >= 1 && jumps.got >= 1; });
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(jumps.got, 1);
}

// A handler that still reaches the database from inside the pulse (here a message to the run's own
// window, which the run lets through) is refused: the run fails with the programming error and rolls
// back, instead of reading the middle of the running statement.
TEST_F(LongRunTest, AStatementFromInsideTheProgressHandlerIsRefused)
{
    struct Querying : QObject {
        std::function<void()> query;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User + 7)
                return QObject::event(e);
            query();
            return true;
        }
    };
    auto* handler = new Querying;
    handler->setParent(&window_);
    int asked = 0;
    handler->query = [&] {
        ++asked;
        rows();
    };
    during([&] { QCoreApplication::postEvent(handler, new QEvent(static_cast<QEvent::Type>(QEvent::User + 7))); });
    // The work reads on until the message has been handled: it comes from inside a read's progress handler.
    EXPECT_THROW(ui::RunLong(&window_, exit_, [&] { longWork(2000000, [&] { return asked > 0; }); }), std::logic_error);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(run::Active());
    EXPECT_EQ(rows(), 0);
    // Outside a run the same query is an ordinary one.
    QCoreApplication::postEvent(handler, new QEvent(static_cast<QEvent::Type>(QEvent::User + 7)));
    EXPECT_NO_THROW(testing_support::DeliverPending());
    EXPECT_EQ(asked, 2);
}

TEST_F(LongRunTest, ARunInsideARunPassesTheStopOutward)
{
    const struct Case {
        const char* how;
        std::function<void()> stop;
    } cases[] = {
        {"button", [this] { pressStop(); }},
        {"Esc", [this] { QTest::keyClick(&other_, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        bool innerReturned = false;
        bool outerWentOn = false;
        during([&] { c.stop(); });
        EXPECT_FALSE(ui::RunLong(&window_, exit_, [&] {
            db::Transaction tx(*conn_);
            ui::RunLong(&other_, nullptr, [&] {
                conn_->execute(kLongInsert);
                untilActed();
            });
            innerReturned = true;
            outerWentOn = true;
            tx.commit();
        })) << c.how;
        EXPECT_FALSE(outerWentOn) << c.how;
        EXPECT_EQ(rows(), 0) << c.how;
        EXPECT_FALSE(run::Active()) << c.how;
    }
}

TEST_F(LongRunTest, EscStopsWhicheverWindowHasTheKeys)
{
    other_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other_));
    during([&] {
        QWindow* keys = QGuiApplication::focusWindow();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui::RunLong(&window_, exit_, [&] { longWork(); }));
    EXPECT_EQ(rows(), 0);
}

// The main window's close box during a run asks; 是 stops the run, which rolls back, and the window
// closes once the run is over.
TEST_F(LongRunTest, TheMainWindowsCloseBoxAsksStopsAndThenCloses)
{
    during([&] {
        other_.close();
        EXPECT_TRUE(other_.isVisible());
        QMessageBox* box = window_.findChild<QMessageBox*>(QStringLiteral("stopFirstQuestion"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("正在运行，是否停止？"));
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole)
                QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_FALSE(ui::RunLong(&window_, exit_, [&] { longWork(); }));
    EXPECT_EQ(rows(), 0);
    // The run's window closes first (its own close question, when it has one), then the main window.
    EXPECT_TRUE(testing_support::WaitFor(QStringLiteral("the main window closing"), [&] { return !other_.isVisible(); }));
    EXPECT_FALSE(window_.isVisible());

    // 否 lets the run go on to its end, and nothing closes.
    window_.show();
    other_.show();
    during([&] {
        other_.close();
        QMessageBox* box = window_.findChild<QMessageBox*>(QStringLiteral("stopFirstQuestion"));
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::NoRole)
                QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] { longWork(); }));
    testing_support::DeliverPending();
    EXPECT_TRUE(other_.isVisible());
    EXPECT_EQ(rows(), 2000000);
}

// A stop question still open when the run ends by itself is withdrawn, the run's result is told,
// and then the window whose close box asked closes as the clerk asked: the run's own window first.
TEST_F(LongRunTest, ACloseAskedDuringARunThatEndsBeforeTheAnswerHappensOnceTheResultIsTold)
{
    const struct {
        const char* asked;
        bool mainAsks;
        bool runWindowAsks;
    } cases[] = {{"the main window", true, false}, {"the run's window", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        window_.show();
        other_.show();
        during([&] {
            if (c.runWindowAsks)
                window_.close();
            if (c.mainAsks)
                other_.close();
            EXPECT_TRUE(window_.isVisible());
            EXPECT_TRUE(other_.isVisible());
            EXPECT_NE(window_.findChild<QMessageBox*>(QStringLiteral("stopFirstQuestion")), nullptr);
        });
        EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] { longWork(200000); }));
        EXPECT_EQ(rows(), 200000) << "the run was not stopped";
        // The handler goes straight on to tell the result, without going back to the event loop.
        for (QMessageBox* box : window_.findChildren<QMessageBox*>(QStringLiteral("stopFirstQuestion")))
            EXPECT_FALSE(box->isVisible()) << "the question is withdrawn";
        EXPECT_TRUE(window_.isVisible()) << "nothing closes before the result is told";
        EXPECT_TRUE(other_.isVisible());
        // The result's box waits on the clerk in its own modal loop; nothing closes meanwhile.
        bool closedWhileTold = false;
        QDialog resultBox(&window_);
        resultBox.setModal(true);
        testing_support::DriveWhen answer(
            QStringLiteral("the result's box in its own loop"), [&] { return QApplication::activeModalWidget() == &resultBox; },
            [&] {
                testing_support::DeliverPending(); // what the run's end queued runs while the box waits
                closedWhileTold = !window_.isVisible() || !other_.isVisible();
                resultBox.accept();
            });
        resultBox.exec();
        EXPECT_FALSE(closedWhileTold);
        EXPECT_TRUE(testing_support::WaitFor(QStringLiteral("the run's window closing"), [&] { return !window_.isVisible(); }));
        if (c.mainAsks) {
            EXPECT_TRUE(testing_support::WaitFor(QStringLiteral("the main window closing"), [&] { return !other_.isVisible(); }));
        } else {
            testing_support::DeliverPending();
            EXPECT_TRUE(other_.isVisible()) << "a window whose close nobody asked for stays";
        }
        conn_->execute(QStringLiteral("DELETE FROM t"));
    }
}

// A phase without counted steps shows its name over a busy bar: the window's own bar when it has
// one, else one beside 停 止; counted steps take the bar back.
TEST_F(LongRunTest, APhaseWithoutStepsShowsItsNameAndABusyBar)
{
    for (const bool ownBar : {false, true}) {
        QProgressBar* windowBar = nullptr;
        if (ownBar) {
            windowBar = new QProgressBar(&window_);
            windowBar->setGeometry(10, 10, 200, 20);
            windowBar->setRange(0, 50);
            windowBar->hide();
        }
        QString shown;
        bool busy = false, visible = false, hiddenAfterSteps = false;
        EXPECT_TRUE(ui::RunLong(&window_, exit_, [&] {
            run::Phase(QStringLiteral("正在删除该行政区的原有数据..."));
            auto* label = window_.findChild<QLabel*>(QStringLiteral("runPhase"));
            ASSERT_NE(label, nullptr);
            auto* bar = qobject_cast<QProgressBar*>(label->parentWidget());
            ASSERT_NE(bar, nullptr);
            if (ownBar) {
                EXPECT_EQ(bar, windowBar);
            }
            shown = label->text();
            busy = bar->minimum() == 0 && bar->maximum() == 0;
            visible = label->isVisible() && bar->isVisible();
            run::Step();
            hiddenAfterSteps = !label->isVisible() && bar->maximum() > 0;
        })) << ownBar;
        EXPECT_EQ(shown, QStringLiteral("正在删除该行政区的原有数据...")) << ownBar;
        EXPECT_TRUE(busy) << ownBar;
        EXPECT_TRUE(visible) << ownBar;
        EXPECT_TRUE(hiddenAfterSteps) << ownBar;
        EXPECT_EQ(window_.findChild<QLabel*>(QStringLiteral("runPhase")), nullptr) << ownBar;
        delete windowBar;
    }
}

// A stop while an Access file is being read ends the reader at once (it would go on for up to its
// time limit) and leaves neither the reader nor its work folder behind.
TEST_F(LongRunTest, AStopEndsTheAccessReaderAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A reader that tells where it works and then takes its time.
    const QString reader = dir.filePath(QStringLiteral("slow-reader"));
    const QString told = dir.filePath(QStringLiteral("told"));
    {
        QFile script(reader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho $$ \"$(dirname \"$2\")\" > '%1'\nexec sleep 60\n").arg(told).toUtf8());
    }
    QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4, '\0') + "Standard Jet DB" + QByteArray(4096, '\0'));
    }
    accessdb::SetReaderProgram(reader);
    during([&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(told).size() > 0; }, 10000));
        QTest::keyClick(&window_, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui::RunLong(&window_, exit_, [&] { accessdb::LoadAccessFile(source); }));
    accessdb::SetReaderProgram({});
    QFile f(told);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> words = f.readAll().trimmed().split(' ');
    ASSERT_EQ(words.size(), 2);
    EXPECT_NE(::kill(words[0].toInt(), 0), 0); // ended and reaped
    EXPECT_FALSE(QDir(QString::fromUtf8(words[1])).exists());
}

} // namespace
