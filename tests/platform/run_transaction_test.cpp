// The end of a long run beside the pulse: the commit of the run's transaction runs on a worker thread
// while the pulse goes on, is the run's point of no return, and rolls back whole when it fails.
#include "run_transaction.h"

#include "db.h"
#include "db_read.h"
#include "run_pulse.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// What the commit hook saw: on which thread the commit ran, and what it answers.
struct CommitSeen {
    std::atomic<int> commits{0};
    std::thread::id thread;
    int pulsesToWait = 0; // the commit lasts until the pulse has run this many more times
    bool refuse = false;
};

int OnCommit(void* data)
{
    auto* seen = static_cast<CommitSeen*>(data);
    seen->thread = std::this_thread::get_id();
    ++seen->commits;
    // A commit that takes its time, as on a large file: as long as the window's thread needs to beat
    // a few times, never a fixed time (bounded: a thread that stops beating fails the count below).
    const int until = run::Pulses() + std::exchange(seen->pulsesToWait, 0); // the first commit only
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run::Pulses() < until && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return seen->refuse ? 1 : 0;
}

class RunTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QByteArray file = dir_.filePath(QStringLiteral("t.db")).toUtf8();
        sqlite3* made = nullptr;
        sqlite3_open_v2(file.constData(), &made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(made, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
        sqlite3_close(made);
        conn_ = db::Connection::Open(QString::fromUtf8(file));
        conn_->execute(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        sqlite3_commit_hook(conn_->raw().getHandle(), &OnCommit, &seen_);
    }
    void TearDown() override
    {
        run::End();
        sqlite3_commit_hook(conn_->raw().getHandle(), nullptr, nullptr);
    }
    void beginRun()
    {
        ASSERT_TRUE(run::Begin([this] { ++pulses_; }));
    }
    int64_t rows() { return conn_->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(); }
    void insert() { conn_->execute(QStringLiteral("INSERT INTO t VALUES (1)")); }

    QTemporaryDir dir_;
    db::ConnectionPtr conn_;
    CommitSeen seen_;
    int pulses_ = 0;
};

TEST_F(RunTransactionTest, OutsideARunTheCommitRunsHere)
{
    db::RunTransaction tx(*conn_);
    insert();
    tx.commit();
    EXPECT_EQ(seen_.commits, 1);
    EXPECT_EQ(seen_.thread, std::this_thread::get_id());
    EXPECT_EQ(rows(), 1);
}

TEST_F(RunTransactionTest, InARunTheCommitRunsBesideThePulse)
{
    beginRun();
    seen_.pulsesToWait = 3;
    db::RunTransaction tx(*conn_);
    insert();
    tx.commit();
    EXPECT_EQ(seen_.commits, 1);
    EXPECT_NE(seen_.thread, std::this_thread::get_id());
    // The pulse lets the window paint every few tens of ms meanwhile.
    EXPECT_GE(pulses_, 3);
    EXPECT_EQ(rows(), 1);
    // It was the run's point of no return: a stop asked for now is not taken.
    run::RequestStop();
    EXPECT_FALSE(run::StopRequested());
}

// The connections open without SQLite's own locking: while the worker commits, a statement on the
// connection from this thread (an event the pulse delivers that reaches the database) is refused,
// whichever way it comes, and kept as the run's fault; the commit goes on, and afterwards the
// connection serves this thread again.
TEST_F(RunTransactionTest, WhileTheWorkerCommitsAStatementFromThisThreadIsRefused)
{
    const std::function<void()> ways[] = {
        [&] { rows(); },
        [&] { insert(); },
        [&] { conn_->prepare(QStringLiteral("SELECT 1")); },
        [&] { conn_->executeScript(QStringLiteral("SELECT 1;")); },
        [&] { db::Transaction tx(*conn_); },
        [&] { db::ReadTransaction read(*conn_); },
        [&] { conn_->tableNames(); },
    };
    int tried = 0, refused = 0;
    ASSERT_TRUE(run::Begin([&] {
        if (tried > 0)
            return;
        for (const auto& way : ways) {
            ++tried;
            try {
                way();
            } catch (const std::logic_error&) {
                ++refused;
            }
        }
    }));
    seen_.pulsesToWait = 1;
    {
        db::RunTransaction tx(*conn_);
        insert();
        tx.commit();
    }
    EXPECT_EQ(tried, 7);
    EXPECT_EQ(refused, 7);
    EXPECT_EQ(seen_.commits, 1);
    const std::exception_ptr fault = run::TakeFault();
    ASSERT_TRUE(fault);
    EXPECT_THROW(std::rethrow_exception(fault), std::logic_error);
    EXPECT_EQ(rows(), 1);
    insert();
    EXPECT_EQ(rows(), 2);
}

TEST_F(RunTransactionTest, AStopBeforeTheCommitRollsTheRunBack)
{
    beginRun();
    {
        db::RunTransaction tx(*conn_);
        insert();
        run::RequestStop();
        EXPECT_THROW(tx.commit(), run::Stopped);
    }
    EXPECT_EQ(seen_.commits, 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(conn_->inTransaction());
}

TEST_F(RunTransactionTest, AFailedCommitIsThrownHereAndLeavesTheFileAsItWas)
{
    beginRun();
    seen_.refuse = true;
    {
        db::RunTransaction tx(*conn_);
        insert();
        EXPECT_THROW(tx.commit(), std::exception);
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(conn_->inTransaction());
}

// The engine's progress handler fires on whichever thread steps a statement; a kept COMMIT reaches it
// now and then too, as the engine counts its steps across runs. Beside the pulse, on the worker
// thread, it must neither paint nor interrupt: the pulse runs on this thread alone.
TEST_F(RunTransactionTest, BesideThePulseTheHandlerNeverPulsesOnTheWorker)
{
    const std::thread::id here = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    ASSERT_TRUE(run::Begin([&] {
        if (std::this_thread::get_id() != here)
            ++elsewhere;
    }));
    int64_t counted = 0;
    db::BesideThePulse([&] {
        counted = conn_->query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                              "WHERE x < 300000) SELECT count(*) FROM c"))
                      .field(0)
                      .toInt64();
    });
    EXPECT_EQ(counted, 300000);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(RunTransactionTest, AnInnerOneIsASavepointReleasedHereAndTheRunCanStillStop)
{
    beginRun();
    db::Transaction outer(*conn_);
    {
        db::RunTransaction inner(*conn_);
        insert();
        inner.commit();
    }
    EXPECT_EQ(seen_.commits, 0);
    run::RequestStop();
    EXPECT_TRUE(run::StopRequested());
}

} // namespace
