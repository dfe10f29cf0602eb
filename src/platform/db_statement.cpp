// Statements: the one a caller holds, and the ones a connection keeps for the next call.
#include "db_internal.h"

#include "db_messages.h"
#include "run_pulse.h"

#include <QScopeGuard>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace db {

int bindValue(sqlite3_stmt* st, int index, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return sqlite3_bind_null(st, index);
    case Value::Kind::Integer:
        return sqlite3_bind_int64(st, index, v.toInt64());
    case Value::Kind::Real:
        return sqlite3_bind_double(st, index, v.toDouble());
    case Value::Kind::Text: {
        const QByteArray t = v.toText().toUtf8();
        return sqlite3_bind_text(st, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::Blob: {
        const QByteArray b = v.toBlob();
        return sqlite3_bind_blob(st, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_OK;
}

Value valueOf(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<int64_t>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, i));
        return Value(QByteArray(blob, sqlite3_column_bytes(st, i)));
    }
    default:
        return Value();
    }
}

// Binds a call's parameters to a kept statement; a failure throws as the engine reports it.
void bindAll(sqlite3* db, sqlite3_stmt* st, const Params& params)
{
    for (size_t i = 0; i < params.size(); ++i)
        if (const int rc = bindValue(st, static_cast<int>(i) + 1, params[i]); rc != SQLITE_OK)
            throw SQLite::Exception(db, rc);
}

namespace {

// The connection the worker on this thread holds (HeldByWorker), if any.
thread_local const Connection* workerHolds = nullptr;

} // namespace

void Connection::checkThread() const
{
    if (heldByWorker_.load(std::memory_order_acquire) && workerHolds != this)
        run::RefuseStatement("a statement on a database connection while a worker thread holds it (an event "
                             "delivered beside a commit or a backup of a long run reached the database)");
    run::RefuseInsideProgressHandler(db_->getHandle());
}

HeldByWorker::HeldByWorker(const Connection& conn) : conn_(conn)
{
    conn_.heldByWorker_.store(true, std::memory_order_release);
}

HeldByWorker::~HeldByWorker() { conn_.heldByWorker_.store(false, std::memory_order_release); }

void HeldByWorker::work(const std::function<void()>& work) const
{
    const Connection* outer = workerHolds;
    workerHolds = &conn_;
    const auto restore = qScopeGuard([outer] { workerHolds = outer; });
    work();
}

namespace {

// Statements kept per connection before the idle ones are dropped; texts with values pasted in
// (a statement of numbers made for one list) must not make the cache grow without end.
constexpr size_t kMaxKeptStatements = 200;

} // namespace

// ---- Statement
// Held on the engine's own statement handle, so values can pass from one statement to another as
// they are stored.

Statement::Statement(const Connection* conn, sqlite3* db, sqlite3_stmt* st) : conn_(conn), db_(db), st_(st)
{
    conn_->live_.insert(this);
}

Statement::Statement(Statement&& o) noexcept : conn_(o.conn_), db_(o.db_), st_(o.st_)
{
    o.st_ = nullptr;
    if (conn_) {
        conn_->live_.erase(&o);
        conn_->live_.insert(this);
        o.conn_ = nullptr;
    }
}

Statement& Statement::operator=(Statement&& o) noexcept
{
    if (this != &o) {
        if (conn_)
            conn_->live_.erase(this);
        sqlite3_finalize(st_);
        conn_ = o.conn_;
        db_ = o.db_;
        st_ = o.st_;
        o.st_ = nullptr;
        if (conn_) {
            conn_->live_.erase(&o);
            conn_->live_.insert(this);
            o.conn_ = nullptr;
        }
    }
    return *this;
}

Statement::~Statement()
{
    if (conn_)
        conn_->live_.erase(this);
    sqlite3_finalize(st_);
}

void Statement::fail(int rc) const
{
    if (!conn_) // its connection is closed, and the handle with it
        throwEngine(rc, msg::EngineErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc)), QString()));
    const QString path = conn_->path();
    conn_->failed(rc, msg::EngineErrorText(rc, QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(" (") + path + u')',
                                           path, systemReason(db_)));
}

int Statement::step()
{
    if (!conn_) // its connection closed: no handle to run on
        fail(SQLITE_MISUSE);
    conn_->checkThread();
    conn_->checkUsable();
    checkStatementInRead(db_, st_);
    const int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(st_);
        fail(rc);
    }
    return rc;
}

void Statement::bind(const Params& params)
{
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    for (size_t i = 0; i < params.size(); ++i)
        bindAt(static_cast<int>(i) + 1, params[i]);
}

int Statement::run(const Params& params)
{
    bind(params);
    return execute();
}

bool Statement::next() { return step() == SQLITE_ROW; }

int Statement::columnCount() const { return sqlite3_column_count(st_); }

QString Statement::columnDeclaredType(int i) const
{
    const char* decl = sqlite3_column_decltype(st_, i);
    return decl ? QString::fromUtf8(decl) : QString();
}

void Statement::bindAt(int index, const Value& v)
{
    if (const int rc = bindValue(st_, index, v); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindColumnOf(int index, const Statement& source, int column)
{
    const int rc = sqlite3_bind_value(st_, index, sqlite3_column_value(source.st_, column));
    if (rc != SQLITE_OK)
        fail(rc);
}

int Statement::execute()
{
    step();
    sqlite3_reset(st_);
    return sqlite3_changes(db_);
}

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(st_, i)); }

Value Statement::value(int i) const { return valueOf(st_, i); }

Value::Kind Statement::kind(int i) const
{
    switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER:
        return Value::Kind::Integer;
    case SQLITE_FLOAT:
        return Value::Kind::Real;
    case SQLITE_TEXT:
        return Value::Kind::Text;
    case SQLITE_BLOB:
        return Value::Kind::Blob;
    default:
        return Value::Kind::Null;
    }
}

QString Statement::text(int i) const
{
    if (sqlite3_column_type(st_, i) != SQLITE_TEXT)
        return value(i).toText(); // numbers are written as the program writes them
    return QString::fromUtf8(utf8(i));
}

QByteArrayView Statement::utf8(int i) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return QByteArrayView(text, sqlite3_column_bytes(st_, i));
}

void Statement::reset() { sqlite3_reset(st_); }

void Connection::finaliseKept(bool all) const
{
    // All of them, or those not in use further up the stack.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (!all && sqlite3_stmt_busy(it->second)) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second);
        it = kept_.erase(it);
    }
}

// The statement for `sql`, reset with its parameters cleared; kept for the next call. `owned` is set
// for one the caller must finalise: the kept one is in use further up the stack (a function of a
// statement that queries the same text), or the text holds no statement (null then). Both query()
// and execute() run what they are given, so the check of a write inside a read transaction is made
// here, for both.
sqlite3_stmt* Connection::keptStatement(const QString& sql, bool& owned) const
{
    sqlite3* db = db_->getHandle();
    checkThread();
    sqlite3_stmt* st = nullptr;
    const auto it = kept_.find(sql);
    if (it != kept_.end() && !sqlite3_stmt_busy(it->second)) {
        st = it->second;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        owned = false;
    } else {
        // A pragma does its work when it is prepared: run again from the cache it would do nothing.
        const bool keep = it == kept_.end() && !sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
        const QByteArray text = sql.toUtf8();
        // A kept statement is prepared again by SQLite itself when the schema changed since.
        const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()),
                                          keep ? SQLITE_PREPARE_PERSISTENT : 0, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            throw SQLite::Exception(db, rc);
        }
        owned = !keep || !st;
        if (!owned) {
            if (kept_.size() >= kMaxKeptStatements)
                finaliseKept(false);
            kept_.emplace(sql, st);
        }
    }
    if (st)
        checkStatementInRead(db, st);
    return st;
}

} // namespace db
