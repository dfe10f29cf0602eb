#include "long_run.h"

#include "db.h"
#include "run_pulse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Rows without end, read one by one: every few thousand of the engine's steps the progress handler
// beats, as it does while a window reads every number of a large database.
const QString kEndlessRows =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n");

class ReadAliveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn_ = db::Connection::OpenMemory();
        window_.resize(300, 200);
        edit_ = new QLineEdit(&window_);
        window_.show();
        edit_->setFocus();
        QApplication::setActiveWindow(&window_);
    }

    // Reads rows until the pulse has run `beats` more times; false when the bound ran out first.
    bool readUntilBeats(int beats)
    {
        db::Statement rows = conn_->prepare(kEndlessRows);
        const int until = run::Pulses() + beats;
        QElapsedTimer bound;
        bound.start();
        while (run::Pulses() < until) {
            if (bound.elapsed() > 60000)
                return false;
            rows.next();
        }
        return true;
    }

    db::ConnectionPtr conn_;
    QWidget window_;
    QLineEdit* edit_ = nullptr;
};

TEST_F(ReadAliveTest, TheProgramGoesOnWhileTheReadHoldsTheKeysAndShowsNoStopButton)
{
    bool beat = false;
    bool stopShown = true;
    const bool whole = ui::ReadAlive(&window_, [&] {
        QCoreApplication::postEvent(edit_, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        beat = readUntilBeats(2);
        stopShown = window_.findChild<QPushButton*>(QStringLiteral("cmdStop")) != nullptr;
    });
    ASSERT_TRUE(beat) << "the pulse never ran while the rows were read";
    EXPECT_TRUE(whole);
    EXPECT_FALSE(stopShown);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit_->text(), QString()) << "a key typed during the read reached the window";
    EXPECT_FALSE(run::Active());
}

TEST_F(ReadAliveTest, EscDuringTheReadStopsItAndTheReadIsDropped)
{
    bool ended = false;
    const bool whole = ui::ReadAlive(&window_, [&] {
        QCoreApplication::postEvent(edit_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        readUntilBeats(1000000); // interrupted by the stop long before
        ended = true;
    });
    EXPECT_FALSE(whole);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(run::Active());
}

TEST_F(ReadAliveTest, InsideARunItSimplyReads)
{
    ASSERT_TRUE(run::Begin([] {}));
    bool read = false;
    EXPECT_TRUE(ui::ReadAlive(&window_, [&] { read = true; }));
    EXPECT_TRUE(read);
    EXPECT_TRUE(run::Active());
    run::End();
}

} // namespace
