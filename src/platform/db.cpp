#include "db.h"

#include "access_reader.h"
#include "errors.h"
#include "run_pulse.h"
#include "text_rules.h"

#include <QFile>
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

[[noreturn]] void rethrow(const SQLite::Exception& e, const QString& context)
{
    QString text = QString::fromUtf8(e.what());
    if (!context.isEmpty())
        text += QStringLiteral(" (") + context + u')';
    fail(e.getErrorCode(), text);
}

std::string utf8(const QString& s) { return s.toStdString(); }

void bindOne(SQLite::Statement& st, int idx, const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        st.bind(idx);
        break;
    case Value::Kind::Integer:
        st.bind(idx, static_cast<int64_t>(v.toInt64()));
        break;
    case Value::Kind::Real:
        st.bind(idx, v.toDouble());
        break;
    case Value::Kind::Text:
        st.bind(idx, utf8(v.toText()));
        break;
    case Value::Kind::Blob: {
        const QByteArray b = v.toBlob();
        st.bind(idx, b.constData(), static_cast<int>(b.size()));
        break;
    }
    }
}

void bindAll(SQLite::Statement& st, const Params& params)
{
    for (size_t i = 0; i < params.size(); ++i)
        bindOne(st, static_cast<int>(i) + 1, params[i]);
}

Value columnValue(const SQLite::Statement& st, int i)
{
    const SQLite::Column c = st.getColumn(i);
    switch (c.getType()) {
    case SQLITE_INTEGER:
        return Value(static_cast<int64_t>(c.getInt64()));
    case SQLITE_FLOAT:
        return Value(c.getDouble());
    case SQLITE_TEXT:
        return Value(QString::fromUtf8(c.getText(), c.getBytes()));
    case SQLITE_BLOB:
        return Value(QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()));
    default:
        return Value();
    }
}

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
    // What a query still sorts (a navigation tree with filters, DISTINCT over a join) is sorted in
    // memory, not in a temporary file.
    db->exec("PRAGMA temp_store = MEMORY");
    return db;
}

} // namespace

TypeCode TypeCodeOfDeclared(const QString& declaredType)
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
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const Value& Recordset::field(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + name);
    return field(i);
}

const Value& Recordset::field(int index) const
{
    if (eof())
        fail(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return rows_[pos_].at(static_cast<size_t>(index));
}

TypeCode Recordset::fieldType(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + name);
    return columns_[static_cast<size_t>(i)].type;
}

// ---- Statement
// Held on the engine's own statement handle, so values can pass from one statement to another as
// they are stored.

Statement::Statement(sqlite3* db, sqlite3_stmt* st, QString path) : db_(db), st_(st), path_(std::move(path)) {}

Statement::Statement(Statement&& o) noexcept : db_(o.db_), st_(o.st_), path_(std::move(o.path_)) { o.st_ = nullptr; }

Statement& Statement::operator=(Statement&& o) noexcept
{
    if (this != &o) {
        sqlite3_finalize(st_);
        db_ = o.db_;
        st_ = o.st_;
        path_ = std::move(o.path_);
        o.st_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(st_); }

void Statement::fail(int rc) const
{
    db::fail(rc, QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(" (") + path_ + u')');
}

int Statement::step()
{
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
    int rc = SQLITE_OK;
    switch (v.kind()) {
    case Value::Kind::Null:
        rc = sqlite3_bind_null(st_, index);
        break;
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(st_, index, v.toInt64());
        break;
    case Value::Kind::Real:
        rc = sqlite3_bind_double(st_, index, v.toDouble());
        break;
    case Value::Kind::Text: {
        const QByteArray t = v.toText().toUtf8();
        rc = sqlite3_bind_text(st_, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Blob: {
        const QByteArray b = v.toBlob();
        rc = sqlite3_bind_blob(st_, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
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

Value Statement::value(int i) const
{
    switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<int64_t>(sqlite3_column_int64(st_, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(st_, i));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(st_, i)));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(st_, i));
        return Value(QByteArray(blob, sqlite3_column_bytes(st_, i)));
    }
    default:
        return Value();
    }
}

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

Connection::~Connection() = default;

std::shared_ptr<Connection> Connection::Open(const QString& path, Mode mode)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        fail(SQLITE_CANTOPEN, QStringLiteral("The file does not exist: ") + path);
    case FileKind::Unreadable:
        fail(SQLITE_CANTOPEN, QStringLiteral("The file cannot be read: ") + path);
    case FileKind::Other:
        fail(SQLITE_NOTADB, QStringLiteral("The file is not a database: ") + path);
    case FileKind::Access:
        if (mode == Mode::ReadOnly && accessLoader())
            return accessLoader()(path);
        fail(SQLITE_NOTADB, mode == Mode::ReadOnly
                                ? QStringLiteral("Access database files cannot be read yet: ") + path
                                : QStringLiteral("Access database files can only be read, not written: ") + path);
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
        fail(SQLITE_READONLY, QStringLiteral("The file was left by an interrupted write and must be opened once where it "
                                             "can be written: ") +
                                  path);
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
        fail(SQLITE_CANTOPEN, QStringLiteral("The file exists already: ") + path);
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
    sqlite3_set_authorizer(db_->getHandle(), refuseWritesOutsideTemp, nullptr);
    readOnly_ = true;
}

QStringList Connection::tableNames() const
{
    QStringList names;
    try {
        SQLite::Statement st(*db_, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        while (st.executeStep())
            names << QString::fromUtf8(st.getColumn(0).getText());
    } catch (const SQLite::Exception& e) {
        rethrow(e, path_);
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
        rethrow(e, path_);
    }
    if (cols.empty())
        fail(SQLITE_ERROR, QStringLiteral("no such table: ") + table);
    return columnCache_.emplace(table, std::move(cols)).first->second;
}

Recordset Connection::query(const QString& sql, const Params& params) const
{
    try {
        SQLite::Statement st(*db_, utf8(sql));
        bindAll(st, params);
        const int n = st.getColumnCount();
        std::vector<Column> cols(static_cast<size_t>(n));
        std::vector<std::vector<Value>> rows;
        for (int i = 0; i < n; ++i) {
            cols[i].name = QString::fromUtf8(st.getColumnName(i));
            // Computed columns have no declared type (the library throws for them).
            const char* decl = nullptr;
            try {
                decl = st.getColumnDeclaredType(i);
            } catch (const SQLite::Exception&) {
            }
            cols[i].declaredType = decl ? QString::fromUtf8(decl) : QString();
            cols[i].type = decl ? TypeCodeOfDeclared(cols[i].declaredType) : adEmpty;
        }
        while (st.executeStep()) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row.push_back(columnValue(st, i));
            rows.push_back(std::move(row));
        }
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
        rethrow(e, path_);
    }
}

int Connection::execute(const QString& sql, const Params& params)
{
    try {
        SQLite::Statement st(*db_, utf8(sql));
        bindAll(st, params);
        const int n = st.exec();
        const QString head = sql.trimmed().left(6).toUpper();
        if (head == QLatin1String("CREATE") || head == QLatin1String("ALTER ") || head == QLatin1String("DROP T"))
            columnCache_.clear();
        return n;
    } catch (const SQLite::Exception& e) {
        rethrow(e, path_);
    }
}

void Connection::executeScript(const QString& sql)
{
    try {
        db_->exec(utf8(sql));
        columnCache_.clear();
    } catch (const SQLite::Exception& e) {
        rethrow(e, path_);
    }
}

Statement Connection::prepare(const QString& sql) const
{
    try {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db_->getHandle(), text.constData(), static_cast<int>(text.size()), &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(rc, QString::fromUtf8(sqlite3_errmsg(db_->getHandle())) + QStringLiteral(" (") + path_ + u')');
        }
        return Statement(db_->getHandle(), st, path_);
    } catch (const SQLite::Exception& e) {
        rethrow(e, path_);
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
        fail(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + column);
    return ConvertForColumn(*col, v, table);
}

Value ConvertForColumn(const Column& column, const Value& v, const QString& table)
{
    const Column* col = &column;
    if (v.isNull())
        return v;
    const auto mismatch = [&]() -> Value {
        fail(13, QStringLiteral("Type mismatch: \"") + v.toText() + QStringLiteral("\" cannot be stored in ") + table +
                     u'.' + column.name);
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
                fail(6, QStringLiteral("Overflow"));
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
        fail(SQLITE_CANTOPEN, QStringLiteral("The file is missing or not a database: ") + path);
    execute(QStringLiteral("ATTACH DATABASE ? AS ") + QuoteIdentifier(alias), {Value(path)});
}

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
                fail(rc, QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" (") + path + u')');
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
    if (sqlite3_get_autocommit(conn_.raw().getHandle()) != 0) {
        // A deferred transaction that reads first gets SQLITE_BUSY at its first write, without the
        // busy handler, when another connection wrote meanwhile; taking the lock first waits instead.
        conn_.execute(conn_.readOnly() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("tx") + QString::number(++counter);
    conn_.execute(QStringLiteral("SAVEPOINT ") + name_);
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        if (name_.isEmpty()) {
            if (sqlite3_get_autocommit(conn_.raw().getHandle()) == 0)
                conn_.execute(QStringLiteral("ROLLBACK"));
            return;
        }
        conn_.execute(QStringLiteral("ROLLBACK TO ") + name_);
        conn_.execute(QStringLiteral("RELEASE ") + name_);
    } catch (...) {
        // A failed rollback leaves nothing more to undo here.
    }
}

void Transaction::commit()
{
    conn_.execute(name_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
    done_ = true;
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
