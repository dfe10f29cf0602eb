/*
 * Runs SQL on one SQLite database and sorts the engine's failures into a refused row, a broken run
 * or another error. A query is read whole into a Recordset, which needs no statement afterwards.
 * insertRow and updateRows first pass each value through ConvertForColumn, using the column types
 * that tableColumns caches, and then hand the finished SQL to execute. Statements that may change
 * a table's columns drop that cache. setReadOnly adds an authorizer to the handle, and the
 * destructor has to finalise the remaining statements before the handle closes.
 */
#include "db.h"
#include "db_internal.h"

#include "column_rule.h"
#include "db_messages.h"
#include "errors.h"
#include "messages.h"
#include "run_pulse.h"
#include "text_rules.h"

#include <QDebug>
#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <cstring>

namespace db {

const QString kSource = QStringLiteral("Database");

[[noreturn]] void fail(long number, const QString& description) { throw platform::AppError(number, kSource, description); }
// Throws the type that IsRowRefusal looks for, so a caller can tell a refused row from the plain
// AppError that fail throws.
[[noreturn]] void refuse(long number, const QString& description) { throw RowRefused(number, kSource, description); }

// What an engine failure leaves possible: the row alone refused, or nothing more of the run.
Fault FaultOf(int rc)
{
    // Extended result codes keep their primary code in the low byte: a unique-key violation, 2067,
    // is 8 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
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
    // The first two cases need no break because both leave by throwing. Other failures drop out of
    // the switch and become a plain AppError, which neither IsRowRefusal nor EndsRun recognises.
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
    // An errno of 0 counts as no record even when the call succeeds, and the connection's own last
    // error is asked instead.
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_LAST_ERRNO, &err) == SQLITE_OK && err != 0)
        return err;
    return sqlite3_system_errno(handle);
}

// Must run before anything else uses the handle, since the system's reason is read from the state
// the failure left there.
QString engineText(const SQLite::Exception& e, const QString& context, sqlite3* handle)
{
    QString text = QString::fromUtf8(e.what());
    if (!context.isEmpty())
        text += QStringLiteral(" (") + context + u')';
    return msg::EngineErrorText(e.getErrorCode(), text, context, systemReason(handle));
}

// Goes straight to throwEngine and so looks at no connection's transaction; the Connection methods
// report through failed instead.
[[noreturn]] void rethrow(const SQLite::Exception& e, const QString& context)
{
    throwEngine(e.getErrorCode(), engineText(e, context));
}

std::string utf8(const QString& s) { return s.toStdString(); }

namespace {

// Connections opened so far in the run, counted alike from any thread.
std::atomic<uint64_t> lastSerial{0};

// Null has no type of its own and falls to text together with real texts; query skips Nulls before
// it asks.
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

} // namespace

TypeCode TypeCodeOfDeclared(const QString& declaredType, qsizetype* width)
{
    // A database declares a handful of types over and over: each is read once per thread. The cache
    // stays small, and a thread's own keeps the shared-nothing rule of the connections.
    thread_local QHash<QString, std::pair<TypeCode, qsizetype>> known;
    auto it = known.constFind(declaredType);
    if (it == known.constEnd()) {
        qsizetype w = 0;
        const auto code = static_cast<TypeCode>(columnrule::TypeCodeOfDeclared(declaredType, &w));
        // Emptying the cache at 256 entries bounds it even if a file declares endless different
        // types. The iterator is already the end here and is set anew by the insert, so clearing
        // leaves nothing dangling.
        if (known.size() >= 256)
            known.clear();
        it = known.insert(declaredType, {code, w});
    }
    if (width)
        *width = it->second;
    return it->first;
}

// Sets the declared type, the type code and the width together, so that they agree; changing one
// alone would make ConvertForColumn apply the wrong rule.
void Column::declare(const QString& declared)
{
    declaredType = declared;
    type = TypeCodeOfDeclared(declared, &width);
}

// adBoolean is not among these, although the column rule treats such a column as whole numbers
// from 0 to 1.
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
    // With columns "id" and "ID", the name "ID" has already found the second one above; "Id"
    // reaches this pass and gets the first.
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

// The row is taken without a bounds check, so the eof test has to come first. The column index is
// checked by at(), which throws std::out_of_range; a negative index becomes a huge one and fails
// there too.
const Value& Recordset::field(int index) const
{
    if (eof())
        fail(platform::err::kNoCurrentRecord, platform::msg::NoCurrentRecord());
    return rows_[pos_].at(static_cast<size_t>(index));
}

// Needs no current row, unlike field, so types can be asked of an empty result.
TypeCode Recordset::fieldType(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(platform::err::kItemNotFound, platform::msg::ItemNotFound(name));
    return columns_[static_cast<size_t>(i)].type;
}

// ---- Connection

Connection::Connection(std::unique_ptr<SQLite::Database> db, QString path, bool readOnly)
    : db_(std::move(db)), path_(std::move(path)), readOnly_(readOnly), serial_(++lastSerial)
{
    // A long run's window keeps painting, and its stop interrupts the statement running.
    run::InstallProgressHandler(db_->getHandle());
}

// The number is meant for comparing with an earlier one: it changes when the file's content does,
// whether through this connection or another. It stays 0 if the engine cannot answer.
uint32_t Connection::dataVersion() const
{
    unsigned int version = 0;
    sqlite3_file_control(db_->getHandle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

int64_t Connection::totalChanges() const { return sqlite3_total_changes64(db_->getHandle()); }

Connection::~Connection()
{
    // The statements still held (a window's, a kept one) go first, whatever order the program's
    // windows and globals are destroyed in: a connection closes only without statements.
    for (Statement* s : live_) {
        // The Statement objects belong to others and may outlive the connection. Clearing their
        // pointers keeps them from reaching a finalised statement or a destroyed connection.
        sqlite3_finalize(s->st_);
        s->st_ = nullptr;
        s->conn_ = nullptr;
        s->db_ = nullptr;
    }
    live_.clear();
    // Has to come before the search for leftovers below, which would otherwise find the
    // connection's own kept statements.
    finaliseKept(true);
    sqlite3* h = db_->getHandle();
    if (sqlite3_next_stmt(h, nullptr) != nullptr) {
        // A statement made outside this layer is still alive: the close would fail, and the library
        // ends the program on a failed close. The handle closes once that statement is finalised.
        qWarning("Database %s: closed with a statement still open", qPrintable(path_));
        // Releasing the pointer afterwards keeps the library's Database destructor from closing
        // the same handle a second time.
        sqlite3_close_v2(h);
        (void)db_.release();
    }
}

namespace {

// Refuses statements that would change the database's own tables or schema, or those of an attached
// file; temporary tables stay writable, as on a file opened read-only (PRAGMA query_only would refuse
// them too). The schema table itself is left to SQLite: it writes there only for a change this lets
// through, and for the built-in table-valued functions it sets up on first use.
int refuseWritesOutsideTemp(void*, int action, const char* first, const char*, const char* schema, const char*)
{
    // The engine asks this once for each action while it compiles a statement. What `first` holds
    // depends on the action: a table's name for the row changes, the database's name for ALTER
    // TABLE.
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
    // An action that names no schema is denied, so a missing name cannot let a change through.
    return schema && std::strcmp(schema, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
}

} // namespace

void Connection::setReadOnly()
{
    finaliseKept(true); // prepared before the refusal was set
    // A denied statement already fails while it is compiled, with SQLITE_AUTH, which FaultOf
    // reports as Fault::Other.
    sqlite3_set_authorizer(db_->getHandle(), refuseWritesOutsideTemp, nullptr);
    readOnly_ = true;
}

QStringList Connection::tableNames() const
{
    QStringList names;
    checkThread();
    try {
        // In LIKE a bare underscore matches any character; escaped, it hides "sqlite_sequence" but
        // still lists a table named "sqliteX".
        SQLite::Statement st(*db_, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        while (st.executeStep())
            names << QString::fromUtf8(st.getColumn(0).getText());
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
    return names;
}

// The spelling has to match exactly, although SQLite itself finds a table regardless of case.
bool Connection::hasTable(const QString& name) const { return tableNames().contains(name, Qt::CaseSensitive); }

// The returned reference points into the cache. It holds until execute or executeScript clears
// that, so a caller must not keep it across a schema change.
const std::vector<Column>& Connection::tableColumns(const QString& table) const
{
    auto it = columnCache_.find(table);
    if (it != columnCache_.end())
        return it->second;
    std::vector<Column> cols;
    checkThread();
    try {
        SQLite::Statement st(*db_, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        st.bind(1, utf8(table));
        while (st.executeStep()) {
            Column c;
            c.name = QString::fromUtf8(st.getColumn(0).getText());
            c.declare(QString::fromUtf8(st.getColumn(1).getText()));
            cols.push_back(c);
        }
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
    if (cols.empty())
        fail(SQLITE_ERROR, msg::NoSuchTable(table));
    return columnCache_.emplace(table, std::move(cols)).first->second;
}

// Reads the rows to the end before returning, so the whole result is in memory and later changes
// to the tables don't affect it.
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
            // adEmpty marks the column as still undecided; the pass after the last row replaces
            // it.
            if (decl)
                cols[i].declare(QString::fromUtf8(decl));
            else
                cols[i].type = adEmpty;
        }
        while (rc == SQLITE_ROW) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row.push_back(valueOf(st, i));
            rows.push_back(std::move(row));
            rc = sqlite3_step(st);
        }
        // A failure partway through discards the rows already read: the caller gets the complete
        // result or an exception.
        if (rc != SQLITE_DONE)
            throw SQLite::Exception(db, rc);
        // Computed columns take the type of their first value.
        for (int i = 0; i < n; ++i) {
            if (cols[i].type != adEmpty)
                continue;
            // Text is the fallback for a column without a value. With Null, 3 and 2.5 the column
            // becomes adInteger, as the search stops at the 3.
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

// For statements that return no rows; one that yields a row is refused with an exception. The
// count returned has a meaning just after INSERT, UPDATE or DELETE, because SQLite leaves it
// unchanged for other statements.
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
            bindAll(db, st, params);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                throw SQLite::Exception("exec() does not expect results. Use executeStep.");
            if (rc != SQLITE_DONE)
                throw SQLite::Exception(db, rc);
            n = sqlite3_changes(db);
        }
        // Six characters are enough: "drop table x" becomes "DROP T" and clears the cache, while
        // "DROP INDEX" gives "DROP I" and leaves it, as no table's columns change.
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
    checkThread();
    try {
        db_->exec(utf8(sql));
        // A script may hold several statements and is not examined for schema changes, so the
        // cache goes in any case.
        columnCache_.clear();
    } catch (const SQLite::Exception& e) {
        failed(e.getErrorCode(), engineText(e, path_, db_->getHandle()));
    }
}

Statement Connection::prepare(const QString& sql) const
{
    checkUsable();
    checkThread();
    try {
        // Compiles just the first statement of the text, since no tail is asked for. On failure st
        // stays null and finalising it does nothing, so sqlite3_errmsg still describes the failed
        // prepare.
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

// Looks the column up regardless of case, as SQLite does, and applies that column's rule. An
// unknown table or column throws a plain error, not a row refusal.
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

// Returns the value in the form the column stores, or throws RowRefused. Null fits every column
// and passes first; after that the rule's kind decides. `reading` matters for numbers alone:
// Reading::Assigned rounds where a value would otherwise be refused.
Value ConvertForColumn(const Column& column, const Value& v, const QString& table, Reading reading)
{
    if (v.isNull())
        return v;
    const columnrule::Rule rule = columnrule::OfTypeCode(column.type, column.width);
    // Bytes are no text, number or date: read as text they would be stored as something else.
    if (v.kind() == Value::Kind::Blob && rule.kind != columnrule::Kind::Binary)
        refuse(platform::err::kTypeMismatch, msg::BinaryRefused(v.toBlob().size(), table, column.name, rule.kind));
    // The Value return type is there so that callers can write `return refused(...)`; refuse
    // always throws. Too large, too wide and wrong type each get their own error number.
    const auto refused = [&](columnrule::Breach b) -> Value {
        refuse(b == columnrule::Breach::OutOfRange ? platform::err::kOverflow
               : b == columnrule::Breach::TooWide  ? platform::err::kFieldTooSmall
                                                   : platform::err::kTypeMismatch,
               msg::ValueRefused(v.toText(), table, column.name, b, rule.low, rule.high, rule.width));
    };
    switch (rule.kind) {
    case columnrule::Kind::Number: {
        double d = 0;
        if (v.isNumber()) {
            d = v.toDouble();
        } else if (auto n = textrules::StrictNumber(v.toText())) {
            // Texts are tried as numbers first, so "1" works in a Yes/No column before the words
            // true and false are considered.
            d = *n;
        } else if (column.type == adBoolean) {
            const QString t = v.toText().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                d = 1;
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                d = 0;
            else
                return refused(columnrule::Breach::NotANumber);
        } else {
            return refused(columnrule::Breach::NotANumber);
        }
        // Rounding makes 2.5 a 2 and 3.5 a 4; in a Yes/No column -1 becomes 1. Infinities and NaN
        // are left alone so that CheckNumber refuses them, where `d != 0` would have turned them
        // into 1.
        if (reading == Reading::Assigned && std::isfinite(d)) {
            if (column.type == adBoolean)
                d = d != 0;
            else if (rule.whole)
                d = std::nearbyint(d); // the default rounding mode sends halves to the even neighbour
        }
        // The check follows the rounding: assigned to a SHORT, 32767.4 becomes 32767 and fits,
        // while 32767.5 becomes 32768 and is refused as an overflow.
        if (const columnrule::Breach b = columnrule::CheckNumber(rule, d); b != columnrule::Breach::None)
            return refused(b);
        // The check has bounded the value to a LONG's range at most and ruled out fractions, so
        // the cast is exact.
        if (rule.whole)
            return Value(static_cast<int64_t>(d));
        // Going through float stores what a single can hold: 0.1 becomes about 0.100000001490116,
        // the same number a single column gives back.
        if (column.type == adSingle)
            return Value(static_cast<double>(static_cast<float>(d)));
        return Value(d);
    }
    case columnrule::Kind::Date: {
        const auto dt = textrules::ParseDateTime(v.toText());
        if (!dt)
            return refused(columnrule::Breach::NotADate);
        // Whatever form was parsed, the column gets the one 19-character form that
        // columnrule::IsStoredDate accepts.
        return Value(dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // A binary column has no rule to break: texts and numbers go in unchanged, as bytes do.
    case columnrule::Kind::Binary:
        return v;
    case columnrule::Kind::Text:
        break;
    }
    // A number meant for a text column is turned into its text first, and the width is checked on
    // that.
    const QString text = v.toText();
    if (const columnrule::Breach b = columnrule::CheckText(rule, text); b != columnrule::Breach::None)
        return refused(b);
    return Value(text);
}

void Connection::insertRow(const QString& table, const std::vector<std::pair<QString, Value>>& values)
{
    QStringList names, marks;
    Params params;
    for (const auto& [name, value] : values) {
        names << QuoteIdentifier(name);
        marks << QStringLiteral("?");
        // Conversion happens while the lists are built, so a refused value throws before the
        // INSERT runs and nothing is written.
        params.push_back(convertForColumn(table, name, value));
    }
    // For columns a and b of table T this gives INSERT INTO "T" ("a","b") VALUES (?,?), with the
    // parameters in the same order as the names.
    execute(QStringLiteral("INSERT INTO ") + QuoteIdentifier(table) + QStringLiteral(" (") + names.join(u',') +
                QStringLiteral(") VALUES (") + marks.join(u',') + u')',
            params);
}

int Connection::updateRows(const QString& table, const std::vector<std::pair<QString, Value>>& values,
                           const QString& whereSql, const Params& whereParams)
{
    // Without a column to set there would be no valid UPDATE, so this counts as no rows changed.
    if (values.empty())
        return 0;
    QStringList sets;
    Params params;
    for (const auto& [name, value] : values) {
        sets << QuoteIdentifier(name) + QStringLiteral("=?");
        params.push_back(convertForColumn(table, name, value));
    }
    // The marks of SET stand before those of WHERE in the SQL, so the condition's parameters have
    // to follow. They are bound as given, without a column's conversion.
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(table) + QStringLiteral(" SET ") + sets.join(u',');
    // An empty condition leaves the WHERE out, and the update then reaches every row of the table.
    if (!whereSql.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereSql;
    return execute(sql, params);
}

void Connection::attach(const QString& path, const QString& alias)
{
    // The kind is tested first so that a file of another format is refused with a message naming
    // it, before the engine sees it.
    if (fileKind(path) != FileKind::SQLite)
        fail(SQLITE_CANTOPEN, msg::AttachRefused(path));
    // The path can be bound as a parameter; the alias is an identifier and has to be quoted into
    // the text.
    execute(QStringLiteral("ATTACH DATABASE ? AS ") + QuoteIdentifier(alias), {Value(path)});
}

// Asks the engine instead of keeping a flag, so the answer stays right when SQLite has rolled a
// transaction back by itself after an error.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_->getHandle()) == 0; }

void Connection::detach(const QString& alias) { execute(QStringLiteral("DETACH DATABASE ") + QuoteIdentifier(alias)); }

bool IsRowRefusal(const std::exception& e) { return dynamic_cast<const RowRefused*>(&e) != nullptr; }

// True for a broken run and for a run that was stopped: the caller should not go on to the next
// row, as it may after a row refusal.
bool EndsRun(const std::exception& e)
{
    return dynamic_cast<const RunBroken*>(&e) != nullptr || dynamic_cast<const run::Stopped*>(&e) != nullptr;
}

// Doubling inner quotes keeps the name a single identifier: a"b becomes "a""b".
QString QuoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace db
