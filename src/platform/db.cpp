#include "db.h"
#include "db_read.h"

#include "access_reader.h"
#include "db_messages.h"
#include "errors.h"
#include "messages.h"
#include "run_pulse.h"
#include "text_rules.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace db {

namespace {

const QString kSource = QStringLiteral("Database");

AccessLoader& accessLoader()
{
    static AccessLoader loader = accessdb::LoadAccessFile;
    return loader;
}

[[noreturn]] void fail(long number, const QString& description) { throw platform::AppError(number, kSource, description); }
[[noreturn]] void refuse(long number, const QString& description) { throw RowRefused(number, kSource, description); }

enum class Fault { Row, Run, Other };

// What an engine failure leaves possible: the row alone refused, or nothing more of the run.
Fault FaultOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return Fault::Row;
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
    case SQLITE_ABORT:
    case SQLITE_PROTOCOL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return Fault::Run;
    default:
        return Fault::Other;
    }
}

// An engine failure where no connection's transaction can be concerned (opening a file).
[[noreturn]] void throwEngine(int rc, const QString& description)
{
    switch (FaultOf(rc)) {
    case Fault::Row:
        refuse(rc, description);
    case Fault::Run:
        throw RunBroken(rc, kSource, description);
    case Fault::Other:
        break;
    }
    fail(rc, description);
}

// The system's own reason of the last failed read or write of a connection's file, which tells a
// full disk apart from another fault: the file's own record first (the engine's errno may have been
// overwritten by its clean-up after the failure).
int systemReason(sqlite3* handle)
{
    if (!handle)
        return 0;
    int err = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_LAST_ERRNO, &err) == SQLITE_OK && err != 0)
        return err;
    return sqlite3_system_errno(handle);
}

QString engineText(const SQLite::Exception& e, const QString& context, sqlite3* handle = nullptr)
{
    QString text = QString::fromUtf8(e.what());
    if (!context.isEmpty())
        text += QStringLiteral(" (") + context + u')';
    return msg::EngineErrorText(e.getErrorCode(), text, context, systemReason(handle));
}

[[noreturn]] void rethrow(const SQLite::Exception& e, const QString& context)
{
    throwEngine(e.getErrorCode(), engineText(e, context));
}

thread_local ReadTransaction* innermostRead = nullptr;

WriteInReadCheck& writeInReadCheck()
{
    static WriteInReadCheck check;
    return check;
}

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

std::string utf8(const QString& s) { return s.toStdString(); }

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

// A statement taken for one call, given back reset when the call ends, so that no read lock
// outlives the call; one the cache does not keep is finalised.
class StatementUse {
public:
    StatementUse(sqlite3_stmt* st, bool owned) : st_(st), owned_(owned) {}
    ~StatementUse()
    {
        if (owned_)
            sqlite3_finalize(st_);
        else
            sqlite3_reset(st_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* st_;
    bool owned_;
};

// Statements kept per connection before the idle ones are dropped; texts with values pasted in
// (a statement of numbers made for one list) must not make the cache grow without end.
constexpr size_t kMaxKeptStatements = 200;

TypeCode typeOfValue(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Integer:
        return adInteger;
    case Value::Kind::Real:
        return adDouble;
    case Value::Kind::Blob:
        return adLongVarBinary;
    default:
        return adVarWChar;
    }
}

enum class FileKind { Missing, Unreadable, SQLite, Access, Other };

FileKind fileKind(const QString& path)
{
    QFileInfo fi(path);
    if (!fi.exists())
        return FileKind::Missing;
    if (!fi.isFile())
        return FileKind::Other;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileKind::SQLite;
    const QByteArray sig = head.mid(4, 15);
    if (sig == "Standard Jet DB" || sig == "Standard ACE DB")
        return FileKind::Access;
    return FileKind::Other;
}

std::unique_ptr<SQLite::Database> openSqlite(const QString& path, Connection::Mode mode)
{
    // One thread uses a connection: no per-call locking inside SQLite.
    const int flags =
        (mode == Connection::Mode::ReadOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    auto db = std::make_unique<SQLite::Database>(utf8(path), flags, 5000);
    // Reading the schema now makes a damaged file fail at open, not at a later query; a read-write
    // open also rolls back what an interrupted write left in the journal.
    db->execAndGet("SELECT count(*) FROM sqlite_master");
    // Temporary storage stays on file: a bulk copy's or deletion's temporary B-trees and statement
    // journals grow with the rows it moves. The navigation builders sort in memory while they run.
    return db;
}

} // namespace

namespace {

TypeCode ReadTypeCodeOfDeclared(const QString& declaredType)
{
    QString t = declaredType.trimmed().toUpper();
    const int paren = t.indexOf(u'(');
    if (paren >= 0)
        t = t.left(paren);
    t = t.section(u' ', 0, 0);
    static const std::map<QString, TypeCode> map = {
        {QStringLiteral("TEXT"), adVarWChar},      {QStringLiteral("VARCHAR"), adVarWChar},
        {QStringLiteral("CHAR"), adVarWChar},      {QStringLiteral("NVARCHAR"), adVarWChar},
        {QStringLiteral("MEMO"), adLongVarWChar},  {QStringLiteral("LONGTEXT"), adLongVarWChar},
        {QStringLiteral("DOUBLE"), adDouble},      {QStringLiteral("FLOAT"), adDouble},
        {QStringLiteral("REAL"), adDouble},        {QStringLiteral("SINGLE"), adSingle},
        {QStringLiteral("LONG"), adInteger},       {QStringLiteral("INTEGER"), adInteger},
        {QStringLiteral("INT"), adInteger},        {QStringLiteral("COUNTER"), adInteger},
        {QStringLiteral("SHORT"), adSmallInt},     {QStringLiteral("SMALLINT"), adSmallInt},
        {QStringLiteral("BYTE"), adUnsignedTinyInt}, {QStringLiteral("TINYINT"), adUnsignedTinyInt},
        {QStringLiteral("BIT"), adBoolean},        {QStringLiteral("BOOLEAN"), adBoolean},
        {QStringLiteral("YESNO"), adBoolean},      {QStringLiteral("DATETIME"), adDate},
        {QStringLiteral("DATE"), adDate},          {QStringLiteral("CURRENCY"), adCurrency},
        {QStringLiteral("MONEY"), adCurrency},     {QStringLiteral("DECIMAL"), adNumeric},
        {QStringLiteral("NUMERIC"), adNumeric},    {QStringLiteral("BLOB"), adLongVarBinary},
        {QStringLiteral("LONGBINARY"), adLongVarBinary},
    };
    const auto it = map.find(t);
    return it == map.end() ? adVarWChar : it->second;
}

} // namespace

TypeCode TypeCodeOfDeclared(const QString& declaredType)
{
    // A database declares a handful of types over and over: each is read once per thread. The cache
    // stays small, and a thread's own keeps the shared-nothing rule of the connections.
    thread_local QHash<QString, TypeCode> known;
    const auto it = known.constFind(declaredType);
    if (it != known.constEnd())
        return *it;
    const TypeCode code = ReadTypeCodeOfDeclared(declaredType);
    if (known.size() < 256)
        known.insert(declaredType, code);
    return code;
}

bool IsNumericType(TypeCode t)
{
    switch (t) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adUnsignedTinyInt:
    case adBigInt:
    case adNumeric:
        return true;
    default:
        return false;
    }
}

// ---- Recordset

Recordset::Recordset(std::vector<Column> columns, std::vector<std::vector<Value>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows))
{
}

int Recordset::columnIndex(const QString& name) const
{
    // Nearly every caller spells the name as the query did: an exact match first, without folding case.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const Value& Recordset::field(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(platform::err::kItemNotFound, platform::msg::ItemNotFound(name));
    return field(i);
}

const Value& Recordset::field(int index) const
{
    if (eof())
        fail(platform::err::kNoCurrentRecord, platform::msg::NoCurrentRecord());
    return rows_[pos_].at(static_cast<size_t>(index));
}

TypeCode Recordset::fieldType(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(platform::err::kItemNotFound, platform::msg::ItemNotFound(name));
    return columns_[static_cast<size_t>(i)].type;
}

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
    conn_->checkUsable();
    checkStatementInRead(db_, st_);
    run::RefuseInsideProgressHandler(db_);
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

// ---- Connection

Connection::Connection(std::unique_ptr<SQLite::Database> db, QString path, bool readOnly)
    : db_(std::move(db)), path_(std::move(path)), readOnly_(readOnly)
{
    // A long run's window keeps painting, and its stop interrupts the statement running.
    run::InstallProgressHandler(db_->getHandle());
}

Connection::~Connection()
{
    // The statements still held (a window's, a kept one) go first, whatever order the program's
    // windows and globals are destroyed in: a connection closes only without statements.
    for (Statement* s : live_) {
        sqlite3_finalize(s->st_);
        s->st_ = nullptr;
        s->conn_ = nullptr;
        s->db_ = nullptr;
    }
    live_.clear();
    finaliseKept(true);
    sqlite3* h = db_->getHandle();
    if (sqlite3_next_stmt(h, nullptr) != nullptr) {
        // A statement made outside this layer is still alive: the close would fail, and the library
        // ends the program on a failed close. The handle closes once that statement is finalised.
        qWarning("Database %s: closed with a statement still open", qPrintable(path_));
        sqlite3_close_v2(h);
        (void)db_.release();
    }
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
// statement that queries the same text), or the text holds no statement (null then).
sqlite3_stmt* Connection::keptStatement(const QString& sql, bool& owned) const
{
    sqlite3* db = db_->getHandle();
    run::RefuseInsideProgressHandler(db);
    const auto it = kept_.find(sql);
    if (it != kept_.end() && !sqlite3_stmt_busy(it->second)) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        owned = false;
        return it->second;
    }
    // A pragma does its work when it is prepared: run again from the cache it would do nothing.
    const bool keep = it == kept_.end() && !sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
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
    return st;
}

std::shared_ptr<Connection> Connection::Open(const QString& path, Mode mode)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        fail(SQLITE_CANTOPEN, msg::FileMissing(path));
    case FileKind::Unreadable:
        fail(SQLITE_CANTOPEN, msg::FileUnreadable(path));
    case FileKind::Other:
        fail(SQLITE_NOTADB, msg::NotADatabase(path));
    case FileKind::Access:
        if (mode == Mode::ReadOnly && accessLoader())
            return accessLoader()(path);
        fail(SQLITE_NOTADB, mode == Mode::ReadOnly
                                ? msg::AccessNotReadable(path)
                                : msg::AccessReadOnly(path));
    case FileKind::SQLite:
        break;
    }
    try {
        return std::shared_ptr<Connection>(new Connection(openSqlite(path, mode), path, mode == Mode::ReadOnly));
    } catch (const SQLite::Exception& e) {
        if (mode != Mode::ReadOnly || e.getExtendedErrorCode() != SQLITE_READONLY_ROLLBACK)
            rethrow(e, path);
    }
    // A write was interrupted (a crash, a lost power) and its journal waits to be rolled back, which
    // a read-only connection cannot do: one read-write open where the file may be written does it.
    const QFileInfo fi(path);
    if (!fi.isWritable() || !QFileInfo(fi.absolutePath()).isWritable())
        fail(SQLITE_READONLY, msg::InterruptedWrite(path));
    try {
        openSqlite(path, Mode::ReadWrite);
        return std::shared_ptr<Connection>(new Connection(openSqlite(path, mode), path, true));
    } catch (const SQLite::Exception& e) {
        rethrow(e, path);
    }
}

std::shared_ptr<Connection> Connection::Create(const QString& path)
{
    if (QFileInfo::exists(path))
        fail(SQLITE_CANTOPEN, msg::FileExists(path));
    try {
        auto db = std::make_unique<SQLite::Database>(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        return std::shared_ptr<Connection>(new Connection(std::move(db), path, false));
    } catch (const SQLite::Exception& e) {
        rethrow(e, path);
    }
}

std::shared_ptr<Connection> Connection::OpenMemory(const QString& reportedPath)
{
    auto db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    return std::shared_ptr<Connection>(new Connection(std::move(db), reportedPath, false));
}

namespace {

// Refuses statements that would change the database's own tables or schema, or those of an attached
// file; temporary tables stay writable, as on a file opened read-only (PRAGMA query_only would refuse
// them too). The schema table itself is left to SQLite: it writes there only for a change this lets
// through, and for the built-in table-valued functions it sets up on first use.
int refuseWritesOutsideTemp(void*, int action, const char* first, const char*, const char* schema, const char*)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (first && (sqlite3_stricmp(first, "sqlite_master") == 0 || sqlite3_stricmp(first, "sqlite_schema") == 0))
            return SQLITE_OK;
        break;
    case SQLITE_ALTER_TABLE: // names its database first
        schema = first;
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VTABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        break;
    default:
        return SQLITE_OK;
    }
    return schema && std::strcmp(schema, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
}

} // namespace

void Connection::setReadOnly()
{
    finaliseKept(true); // prepared before the refusal was set
    sqlite3_set_authorizer(db_->getHandle(), refuseWritesOutsideTemp, nullptr);
    readOnly_ = true;
}

QStringList Connection::tableNames() const
{
    QStringList names;
    run::RefuseInsideProgressHandler(db_->getHandle());
    try {
        SQLite::Statement st(*db_, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        while (st.executeStep())
            names << QString::fromUtf8(st.getColumn(0).getText());
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
    return names;
}

bool Connection::hasTable(const QString& name) const { return tableNames().contains(name, Qt::CaseSensitive); }

const std::vector<Column>& Connection::tableColumns(const QString& table) const
{
    auto it = columnCache_.find(table);
    if (it != columnCache_.end())
        return it->second;
    std::vector<Column> cols;
    run::RefuseInsideProgressHandler(db_->getHandle());
    try {
        SQLite::Statement st(*db_, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        st.bind(1, utf8(table));
        while (st.executeStep()) {
            Column c;
            c.name = QString::fromUtf8(st.getColumn(0).getText());
            c.declaredType = QString::fromUtf8(st.getColumn(1).getText());
            c.type = TypeCodeOfDeclared(c.declaredType);
            cols.push_back(c);
        }
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
    if (cols.empty())
        fail(SQLITE_ERROR, msg::NoSuchTable(table));
    return columnCache_.emplace(table, std::move(cols)).first->second;
}

Recordset Connection::query(const QString& sql, const Params& params) const
{
    checkUsable();
    try {
        sqlite3* db = db_->getHandle();
        bool owned = false;
        sqlite3_stmt* st = keptStatement(sql, owned);
        if (!st)
            return Recordset();
        StatementUse use(st, owned);
        bindAll(db, st, params);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw SQLite::Exception(db, rc);
        // The columns are read after the first step: a kept statement has been prepared again by
        // then if the schema changed.
        const int n = sqlite3_column_count(st);
        std::vector<Column> cols(static_cast<size_t>(n));
        std::vector<std::vector<Value>> rows;
        for (int i = 0; i < n; ++i) {
            cols[i].name = QString::fromUtf8(sqlite3_column_name(st, i));
            // Computed columns have no declared type.
            const char* decl = sqlite3_column_decltype(st, i);
            cols[i].declaredType = decl ? QString::fromUtf8(decl) : QString();
            cols[i].type = decl ? TypeCodeOfDeclared(cols[i].declaredType) : adEmpty;
        }
        while (rc == SQLITE_ROW) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row.push_back(valueOf(st, i));
            rows.push_back(std::move(row));
            rc = sqlite3_step(st);
        }
        if (rc != SQLITE_DONE)
            throw SQLite::Exception(db, rc);
        // Computed columns take the type of their first value.
        for (int i = 0; i < n; ++i) {
            if (cols[i].type != adEmpty)
                continue;
            cols[i].type = adVarWChar;
            for (const auto& r : rows)
                if (!r[i].isNull()) {
                    cols[i].type = typeOfValue(r[i]);
                    break;
                }
        }
        return Recordset(std::move(cols), std::move(rows));
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
}

int Connection::execute(const QString& sql, const Params& params)
{
    checkUsable();
    try {
        sqlite3* db = db_->getHandle();
        bool owned = false;
        sqlite3_stmt* st = keptStatement(sql, owned);
        if (!st)
            return 0;
        int n = 0;
        {
            StatementUse use(st, owned);
            checkStatementInRead(db, st);
            bindAll(db, st, params);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                throw SQLite::Exception("exec() does not expect results. Use executeStep.");
            if (rc != SQLITE_DONE)
                throw SQLite::Exception(db, rc);
            n = sqlite3_changes(db);
        }
        const QString head = sql.trimmed().left(6).toUpper();
        if (head == QLatin1String("CREATE") || head == QLatin1String("ALTER ") || head == QLatin1String("DROP T"))
            columnCache_.clear();
        return n;
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
}

void Connection::executeScript(const QString& sql)
{
    checkUsable();
    run::RefuseInsideProgressHandler(db_->getHandle());
    try {
        db_->exec(utf8(sql));
        columnCache_.clear();
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
}

Statement Connection::prepare(const QString& sql) const
{
    checkUsable();
    run::RefuseInsideProgressHandler(db_->getHandle());
    try {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db_->getHandle(), text.constData(), static_cast<int>(text.size()), &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            failed(rc, msg::EngineErrorText(rc, QString::fromUtf8(sqlite3_errmsg(db_->getHandle())) + QStringLiteral(" (") + path_ + u')', path_));
        }
        return Statement(this, db_->getHandle(), st);
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
}

Value Connection::convertForColumn(const QString& table, const QString& column, const Value& v) const
{
    const auto& cols = tableColumns(table);
    const Column* col = nullptr;
    for (const auto& c : cols)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            col = &c;
    if (!col)
        fail(platform::err::kItemNotFound, msg::NoSuchColumn(table, column));
    return ConvertForColumn(*col, v, table);
}

Value ConvertForColumn(const Column& column, const Value& v, const QString& table)
{
    const Column* col = &column;
    if (v.isNull())
        return v;
    const auto mismatch = [&]() -> Value {
        refuse(platform::err::kTypeMismatch, msg::CannotStore(v.toText(), table, column.name));
    };
    if (col->type == adBoolean)
        return Value(static_cast<int64_t>(v.isNumber() || textrules::StrictNumber(v.toText()) ? (v.toDouble() != 0) : [&] {
            const QString t = v.toText().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            mismatch();
            return false;
        }()));
    if (IsNumericType(col->type)) {
        double d = 0;
        if (v.isNumber())
            d = v.toDouble();
        else if (auto n = textrules::StrictNumber(v.toText()))
            d = *n;
        else
            mismatch();
        switch (col->type) {
        case adSmallInt:
            return Value(static_cast<int64_t>(textrules::ToShort(d)));
        case adInteger:
            return Value(static_cast<int64_t>(textrules::ToLong(d)));
        case adUnsignedTinyInt: {
            const int64_t b = textrules::ToShort(d);
            if (b < 0 || b > 255)
                refuse(platform::err::kOverflow, msg::ByteOverflow(v.toText()));
            return Value(b);
        }
        case adSingle:
            return Value(static_cast<double>(static_cast<float>(d)));
        default:
            return Value(d);
        }
    }
    if (col->type == adDate) {
        const auto dt = textrules::ParseDateTime(v.toText());
        if (!dt)
            mismatch();
        return Value(dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    if (col->type == adLongVarBinary)
        return v;
    return Value(v.toText());
}

void Connection::insertRow(const QString& table, const std::vector<std::pair<QString, Value>>& values)
{
    QStringList names, marks;
    Params params;
    for (const auto& [name, value] : values) {
        names << QuoteIdentifier(name);
        marks << QStringLiteral("?");
        params.push_back(convertForColumn(table, name, value));
    }
    execute(QStringLiteral("INSERT INTO ") + QuoteIdentifier(table) + QStringLiteral(" (") + names.join(u',') +
                QStringLiteral(") VALUES (") + marks.join(u',') + u')',
            params);
}

int Connection::updateRows(const QString& table, const std::vector<std::pair<QString, Value>>& values,
                           const QString& whereSql, const Params& whereParams)
{
    if (values.empty())
        return 0;
    QStringList sets;
    Params params;
    for (const auto& [name, value] : values) {
        sets << QuoteIdentifier(name) + QStringLiteral("=?");
        params.push_back(convertForColumn(table, name, value));
    }
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(table) + QStringLiteral(" SET ") + sets.join(u',');
    if (!whereSql.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereSql;
    return execute(sql, params);
}

void Connection::attach(const QString& path, const QString& alias)
{
    if (fileKind(path) != FileKind::SQLite)
        fail(SQLITE_CANTOPEN, msg::AttachRefused(path));
    execute(QStringLiteral("ATTACH DATABASE ? AS ") + QuoteIdentifier(alias), {Value(path)});
}

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_->getHandle()) == 0; }

void Connection::detach(const QString& alias) { execute(QStringLiteral("DETACH DATABASE ") + QuoteIdentifier(alias)); }

void Connection::backupTo(const QString& path, const std::function<void(int done, int total)>& progress) const
{
    try {
        SQLite::Database dest(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Backup backup(dest, *db_);
        // Chunks of pages, so a caller can show progress on a large file. A busy or locked step
        // is a failure: an unfinished copy must never pass for a whole one.
        for (;;) {
            const int rc = backup.executeStep(progress ? 1024 : -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throwEngine(rc, msg::EngineErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" (") + path + u')', path));
            const int total = backup.getTotalPageCount();
            if (progress)
                progress(total - backup.getRemainingPageCount(), total);
            if (rc == SQLITE_DONE)
                break;
        }
    } catch (const SQLite::Exception& e) {
        rethrow(e, path);
    }
}

// ---- Transaction

Transaction::Transaction(Connection& conn) : conn_(conn)
{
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

bool IsRowRefusal(const std::exception& e) { return dynamic_cast<const RowRefused*>(&e) != nullptr; }

bool EndsRun(const std::exception& e)
{
    return dynamic_cast<const RunBroken*>(&e) != nullptr || dynamic_cast<const run::Stopped*>(&e) != nullptr;
}

void SetAccessLoader(AccessLoader loader) { accessLoader() = loader ? std::move(loader) : accessdb::LoadAccessFile; }

bool IsAccessFile(const QString& path) { return fileKind(path) == FileKind::Access; }

QString QuoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace db
