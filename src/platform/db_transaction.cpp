// Transactions: a connection's write transactions and the run lost with one, and the read
// transactions with the check that no write begins inside one.
#include "db_internal.h"
#include "db_read.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <atomic>

namespace db {

namespace {

thread_local ReadTransaction* innermostRead = nullptr;

WriteInReadCheck& writeInReadCheck()
{
    static WriteInReadCheck check;
    return check;
}

} // namespace

// A write that begins inside a read transaction: a message box would commit half of it.
void checkNoWriteInRead(sqlite3* db, const char* what)
{
    if (!ReadTransaction::OpenOn(db))
        return;
    const QString text = QString::fromUtf8(what);
    if (writeInReadCheck()) {
        writeInReadCheck()(text);
        return;
    }
    qCritical("A write began inside a read transaction: %s", what);
    Q_ASSERT_X(false, "db", "a write began inside a read transaction");
}

void checkStatementInRead(sqlite3* db, sqlite3_stmt* st)
{
    if (!sqlite3_stmt_readonly(st) && !sqlite3_stmt_busy(st))
        checkNoWriteInRead(db, sqlite3_sql(st));
}

void Connection::failed(int rc, const QString& description) const
{
    if (transactions_ > 0 && !lost_ &&
        (FaultOf(rc) == Fault::Run || sqlite3_get_autocommit(db_->getHandle()) != 0)) {
        lost_ = true;
        lostNumber_ = rc;
        lostText_ = description;
    }
    // Once lost, the first fault is what the clerk hears of, whatever failed after it.
    if (lost_)
        throw RunBroken(lostNumber_, kSource, lostText_);
    throwEngine(rc, description);
}

void Connection::checkUsable() const
{
    if (lost_)
        throw RunBroken(lostNumber_, kSource, lostText_);
}

// ---- Transaction

Transaction::Transaction(Connection& conn) : conn_(conn)
{
    conn_.checkThread();
    sqlite3* db = conn_.raw().getHandle();
    checkNoWriteInRead(db, "a write transaction");
    if (sqlite3_get_autocommit(db) != 0) {
        // A deferred transaction that reads first gets SQLITE_BUSY at its first write, without the
        // busy handler, when another connection wrote meanwhile; taking the lock first waits instead.
        conn_.execute(conn_.readOnly() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        static std::atomic<int> counter{0};
        name_ = QStringLiteral("tx") + QString::number(++counter);
        conn_.execute(QStringLiteral("SAVEPOINT ") + name_);
    }
    ++conn_.transactions_;
}

Transaction::~Transaction()
{
    sqlite3* db = conn_.raw().getHandle();
    if (!done_) {
        if (conn_.lost_) {
            // The engine may have ended it already; what is left goes back whole, from the outermost.
            if (name_.isEmpty() && sqlite3_get_autocommit(db) == 0)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            try {
                if (name_.isEmpty()) {
                    if (sqlite3_get_autocommit(db) == 0)
                        conn_.execute(QStringLiteral("ROLLBACK"));
                } else {
                    conn_.execute(QStringLiteral("ROLLBACK TO ") + name_);
                    conn_.execute(QStringLiteral("RELEASE ") + name_);
                }
            } catch (...) {
                // A failed rollback leaves nothing more to undo here.
            }
        }
    }
    if (--conn_.transactions_ == 0)
        conn_.lost_ = false;
}

void Transaction::commit()
{
    conn_.checkUsable();
    conn_.execute(name_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
    done_ = true;
}

// ---- ReadTransaction

namespace {

void endRead(sqlite3* db)
{
    // Still open unless a statement inside ended it; a read transaction has nothing to keep.
    if (sqlite3_get_autocommit(db) == 0 && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); // never left open
}

} // namespace

ReadTransaction::ReadTransaction(Connection& conn) : outer_(innermostRead)
{
    conn.checkThread();
    innermostRead = this;
    sqlite3* db = conn.raw().getHandle();
    if (sqlite3_get_autocommit(db) == 0)
        return;
    // A deferred transaction: its first read takes the shared lock, which the others then share.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        db_ = db;
}

ReadTransaction::~ReadTransaction()
{
    innermostRead = outer_;
    if (db_)
        endRead(db_);
}

void ReadTransaction::EndAll()
{
    for (ReadTransaction* t = innermostRead; t; t = t->outer_)
        if (t->db_) {
            // A write begun inside (a fault the check reports) is never committed half done: that
            // transaction stays open and ends with the read transaction that began it.
            if (sqlite3_txn_state(t->db_, nullptr) == SQLITE_TXN_WRITE) {
                checkNoWriteInRead(t->db_, "a message box while a write is open");
                continue;
            }
            endRead(t->db_);
            t->db_ = nullptr;
        }
}

bool ReadTransaction::OpenOn(sqlite3* db)
{
    for (const ReadTransaction* t = innermostRead; t; t = t->outer_)
        if (t->db_ == db)
            return true;
    return false;
}

void SetWriteInReadCheck(WriteInReadCheck check) { writeInReadCheck() = std::move(check); }

} // namespace db
