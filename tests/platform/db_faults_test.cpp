// Faults of the file and of the run as the database layer meets them: a transaction the engine ended
// is lost, a refusal of one row is told apart from a fault that ends the run, a connection closes
// whatever still holds its statements, and no write is committed half done by a message box.
#include "db.h"
#include "db_copy.h"
#include "db_read.h"
#include "run_pulse.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class DbFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        conn_ = db::Connection::Create(file("t.db"));
        conn_->executeScript(QStringLiteral("CREATE TABLE t (name TEXT(10), memo LONGTEXT, n LONG);"
                                            "CREATE UNIQUE INDEX t_name ON t(name);"));
    }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // The file may not grow any more: the next page it needs is a full disk.
    void fillDisk() { conn_->query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages())); }
    int64_t pages() const { return conn_->query(QStringLiteral("PRAGMA page_count")).field(0).toInt64(); }
    int64_t rowsSeenByAnotherDesk()
    {
        const auto other = db::Connection::Open(file("t.db"), db::Connection::Mode::ReadOnly);
        return other->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64();
    }
    void insertBig(const QString& name)
    {
        conn_->execute(QStringLiteral("INSERT INTO t (name, memo) VALUES (?, ?)"),
                       {db::Value(name), db::Value(QString(50000, u'满'))});
    }

    QTemporaryDir dir_;
    db::ConnectionPtr conn_;
};

std::string Text(const platform::AppError& e) { return e.description().toStdString(); }

// After a full disk inside a transaction nothing more runs on the connection, not even alone: every
// statement and the commit throw the full disk, naming the file, until the transaction is gone; then
// the file is as it was and the connection works again.
TEST_F(DbFaultsTest, ATransactionAFullDiskEndedIsLostUntilItGoes)
{
    const QString full = QStringLiteral("磁盘已满，数据库文件“%1”").arg(QDir::toNativeSeparators(file("t.db")));
    fillDisk();
    {
        db::Transaction tx(*conn_);
        conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('before')"));
        try {
            insertBig(QStringLiteral("big"));
            FAIL() << "the disk was not full";
        } catch (const db::RunBroken& e) {
            EXPECT_TRUE(e.description().startsWith(full)) << Text(e);
        }
        EXPECT_TRUE(tx.lost());
        const std::vector<std::function<void()>> later = {
            [&] { conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('alone')")); },
            [&] { conn_->query(QStringLiteral("SELECT count(*) FROM t")); },
            [&] { conn_->prepare(QStringLiteral("SELECT name FROM t")); },
            [&] { db::Transaction inner(*conn_); },
            [&] { tx.commit(); },
        };
        for (size_t i = 0; i < later.size(); ++i) {
            try {
                later[i]();
                ADD_FAILURE() << "statement " << i << " ran";
            } catch (const db::RunBroken& e) {
                EXPECT_TRUE(e.description().startsWith(full)) << i << ": " << Text(e);
            }
        }
    }
    EXPECT_FALSE(conn_->inTransaction());
    EXPECT_EQ(rowsSeenByAnotherDesk(), 0);
    conn_->query(QStringLiteral("PRAGMA max_page_count = 100000"));
    db::Transaction tx(*conn_);
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('after')"));
    tx.commit();
    EXPECT_EQ(rowsSeenByAnotherDesk(), 1);
}

// A savepoint whose failure a caller absorbs still loses the whole transaction: the outer one can
// neither go on nor commit what came before.
TEST_F(DbFaultsTest, AFaultInsideASavepointLosesTheOuterTransaction)
{
    fillDisk();
    {
        db::Transaction outer(*conn_);
        conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
        try {
            db::Transaction inner(*conn_);
            insertBig(QStringLiteral("b"));
            inner.commit();
        } catch (const db::RunBroken&) {
        }
        EXPECT_TRUE(outer.lost());
        EXPECT_THROW(outer.commit(), db::RunBroken);
    }
    EXPECT_FALSE(conn_->inTransaction());
    EXPECT_EQ(rowsSeenByAnotherDesk(), 0);
}

// What a failure leaves possible, by its kind.
TEST_F(DbFaultsTest, RowRefusalsAreToldApartFromFaultsThatEndTheRun)
{
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('held')"));
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool rowRefusal;
        bool endsRun;
    };
    int interrupts = 0;
    const std::vector<Case> cases = {
        {"a key the row breaks", [&] { conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('held')")); }, true, false},
        {"a text for a number column",
         [&] { conn_->insertRow(QStringLiteral("t"), {{QStringLiteral("n"), db::Value(QStringLiteral("x"))}}); }, true, false},
        {"a full disk", [&] { fillDisk(); insertBig(QStringLiteral("big")); }, false, true},
        {"an interrupt",
         [&] {
             sqlite3_progress_handler(conn_->raw().getHandle(), 1, [](void* n) { return ++*static_cast<int*>(n) == 1 ? 1 : 0; },
                                      &interrupts);
             conn_->query(QStringLiteral("SELECT count(*) FROM t"));
         },
         false, true},
        {"a statement of wrong SQL", [&] { conn_->execute(QStringLiteral("INSERT INTO nowhere VALUES (1)")); }, false, false},
    };
    for (const Case& c : cases) {
        try {
            c.fail();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const std::exception& e) {
            EXPECT_EQ(db::IsRowRefusal(e), c.rowRefusal) << c.what;
            EXPECT_EQ(db::EndsRun(e), c.endsRun) << c.what;
            EXPECT_NE(dynamic_cast<const platform::AppError*>(&e), nullptr) << c.what;
        }
        sqlite3_progress_handler(conn_->raw().getHandle(), 0, nullptr, nullptr);
    }
}

// The row copier hands only a row's own refusal to its hook: a full disk in the middle of a copy ends
// it with nothing stored and no row told as refused.
TEST_F(DbFaultsTest, TheCopierTellsOnlyRowsOwnRefusals)
{
    const auto source = db::Connection::Create(file("s.db"));
    source->executeScript(QStringLiteral("CREATE TABLE t (name TEXT(10), memo LONGTEXT, n LONG)"));
    for (int i = 0; i < 40; ++i)
        source->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                        {db::Value(i == 3 ? QStringLiteral("held") : QStringLiteral("r%1").arg(i)),
                         db::Value(QString(2000, u'页')), db::Value(i)});
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('held')"));
    for (const bool full : {false, true}) {
        QStringList refused;
        db::CopyHooks hooks;
        hooks.refused = [&](const db::CopyRow& row, const db::PlannedColumn*, const std::exception&) {
            refused << row.source(0).toText();
            return db::Refusal::SkipRow;
        };
        if (full)
            conn_->query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages() + 4));
        bool threw = false;
        try {
            db::Transaction tx(*conn_);
            db::CopyRows({*source, QStringLiteral("SELECT * FROM t ORDER BY rowid"), {}}, *conn_, QStringLiteral("t"),
                         db::ColumnMatch::ByName, hooks);
            tx.commit();
        } catch (const db::RunBroken&) {
            threw = true;
        }
        EXPECT_EQ(threw, full);
        EXPECT_EQ(refused, full ? QStringList() : QStringList{QStringLiteral("held")});
        EXPECT_EQ(rowsSeenByAnotherDesk(), full ? 1 : 40) << "all or nothing";
        if (!full) { // the second round starts from the same rows, without free pages to fill
            conn_->execute(QStringLiteral("DELETE FROM t WHERE name <> 'held'"));
            conn_->execute(QStringLiteral("VACUUM"));
        }
    }
}

// A connection closes, never aborting the program, whatever still holds its statements: a statement
// handed out and stepped, the kept ones, one made outside the layer. Its file is free afterwards.
TEST_F(DbFaultsTest, AConnectionClosesWhateverStillHoldsItsStatements)
{
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('b')"));
    db::Statement held = conn_->prepare(QStringLiteral("SELECT name FROM t"));
    ASSERT_TRUE(held.next());
    db::Statement moved = conn_->prepare(QStringLiteral("SELECT n FROM t"));
    db::Statement target = std::move(moved);
    conn_->query(QStringLiteral("SELECT count(*) FROM t"));
    conn_.reset();
    EXPECT_THROW(held.next(), platform::AppError);
    EXPECT_THROW(target.next(), platform::AppError);
    auto other = db::Connection::Open(file("t.db"));
    other->execute(QStringLiteral("DELETE FROM t"));

    // One made outside the layer keeps the handle until it goes; the close is reported, not fatal.
    auto outside = std::make_unique<SQLite::Statement>(other->raw(), "SELECT 1");
    other.reset();
    outside.reset();
    auto again = db::Connection::Open(file("t.db"));
    again->execute(QStringLiteral("INSERT INTO t (name) VALUES ('c')"));
}

// A write begun inside a read transaction is reported by the check (an assertion in debug builds),
// and a message box in the middle of it commits none of it.
TEST_F(DbFaultsTest, AWriteInsideAReadTransactionIsCaughtAndNeverCommittedHalf)
{
    QStringList reported;
    db::SetWriteInReadCheck([&](const QString& what) { reported << what; });
    {
        db::ReadTransaction read(*conn_);
        conn_->query(QStringLiteral("SELECT count(*) FROM t"));
        EXPECT_TRUE(reported.isEmpty()) << "a read is no write";
        {
            db::Transaction tx(*conn_);
            EXPECT_EQ(reported.size(), 1);
            conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('half')"));
            EXPECT_EQ(reported.size(), 2);
            db::ReadTransaction::EndAll(); // a message box
            EXPECT_EQ(rowsSeenByAnotherDesk(), 0);
        } // left without commit
    }
    EXPECT_EQ(rowsSeenByAnotherDesk(), 0);
    EXPECT_FALSE(conn_->inTransaction());

    // A read transaction inside a write transaction opens nothing of its own: writes there are fine.
    reported.clear();
    {
        db::Transaction tx(*conn_);
        db::ReadTransaction read(*conn_);
        db::Statement add = conn_->prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)"));
        add.run({db::Value(QStringLiteral("whole"))});
        tx.commit();
    }
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(rowsSeenByAnotherDesk(), 1);
    db::SetWriteInReadCheck({});
}

// Every way a statement reaches the engine makes the same check: a write through query() (a
// DELETE, or an INSERT … RETURNING that answers rows) is caught as one through execute() or through a
// prepared statement is, and a read through any of them is not.
TEST_F(DbFaultsTest, AWriteInsideAReadTransactionIsCaughtWhicheverWayItRuns)
{
    struct Way {
        const char* name;
        std::function<void(db::Connection&, const QString&)> run;
    };
    const Way ways[] = {
        {"execute", [](db::Connection& c, const QString& sql) { c.execute(sql); }},
        {"query", [](db::Connection& c, const QString& sql) { c.query(sql); }},
        {"prepare", [](db::Connection& c, const QString& sql) {
             db::Statement st = c.prepare(sql);
             while (st.next()) {
             }
         }},
    };
    QStringList reported;
    db::SetWriteInReadCheck([&](const QString& what) { reported << what; });
    for (const Way& way : ways) {
        for (int again = 0; again < 2; ++again) { // the second time from the connection's kept statements
            reported.clear();
            {
                db::ReadTransaction read(*conn_);
                way.run(*conn_, QStringLiteral("SELECT name FROM t WHERE n > 0"));
                EXPECT_TRUE(reported.isEmpty()) << way.name << ": a read is no write";
                way.run(*conn_, QStringLiteral("DELETE FROM t WHERE name = 'none'"));
                EXPECT_EQ(reported, QStringList{QStringLiteral("DELETE FROM t WHERE name = 'none'")}) << way.name;
                if (std::string(way.name) != "execute") { // execute() takes no rows back
                    way.run(*conn_, QStringLiteral("INSERT INTO t (name) VALUES ('r') RETURNING name"));
                    EXPECT_EQ(reported.size(), 2) << way.name;
                }
            }
            // Outside a read transaction a write is an ordinary one.
            reported.clear();
            way.run(*conn_, QStringLiteral("DELETE FROM t"));
            EXPECT_TRUE(reported.isEmpty()) << way.name;
        }
    }
    db::SetWriteInReadCheck({});
    EXPECT_EQ(rowsSeenByAnotherDesk(), 0);
}

// The part file of a backup that was killed, and its journal, go at start; the backup itself and
// files of other names stay.
TEST_F(DbFaultsTest, ALeftoverPartFileGoesAtStartButNothingElse)
{
    const QString target = file("DATABASE_BAKUP.MDB");
    const QString part = db::TemporaryBeside(target);
    for (const QString& f : {target, part, part + QStringLiteral("-journal"), file("DATABASE_BAKUP.MDB.part"),
                             file(".DATABASE_BAKUP.MDB.part.keep")}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }
    db::RemoveLeftoverPart(target);
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(part + QStringLiteral("-journal")));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QFile::exists(file("DATABASE_BAKUP.MDB.part")));
    EXPECT_TRUE(QFile::exists(file(".DATABASE_BAKUP.MDB.part.keep")));
}

} // namespace
