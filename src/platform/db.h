#pragma once
// The database layer: registration, template, exchange and scratch files are SQLite files.
// Values are bound, never pasted into SQL; opening never creates a file.
#include "db_value.h"
#include "errors.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace SQLite {
class Database;
} // namespace SQLite
struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Type codes of columns, as the field helpers classify them.
enum TypeCode : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

// "TEXT(13)" -> 202, "MEMO" -> 203, "DOUBLE" -> 5 ...; an unknown or empty type reads as text.
// `width`, when given, receives a sized text's width (TEXT(13): 13), else 0.
TypeCode TypeCodeOfDeclared(const QString& declaredType, qsizetype* width = nullptr);
bool IsNumericType(TypeCode t);

struct Column {
    QString name;
    QString declaredType;
    TypeCode type = adVarWChar;
    qsizetype width = 0; // a sized text's width in characters (TEXT(n)); 0: no limit
    // Sets the declared type with the type code and width read from it.
    void declare(const QString& declared);
};

using Params = std::vector<Value>;
class Connection;

// What the layer throws, by what it leaves possible. A refusal of one row (a constraint of the file, a
// value our own rules refuse for its column) leaves a copy free to go on without that row. A fault of
// the file or of the run (a full disk, an I/O error, a lost lock, an interrupt, a damaged file, out of
// memory, a transaction the engine ended) ends the whole run, which rolls back.
class RowRefused : public platform::AppError {
public:
    using AppError::AppError;
};
class RunBroken : public platform::AppError {
public:
    using AppError::AppError;
};
bool IsRowRefusal(const std::exception& e);
bool EndsRun(const std::exception& e); // a RunBroken, or the clerk's stop of the run

// Rows of a query, read whole, with a current row as a recordset has.
class Recordset {
public:
    Recordset() = default;
    Recordset(std::vector<Column> columns, std::vector<std::vector<Value>> rows);

    const std::vector<Column>& columns() const { return columns_; }
    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent
    bool hasField(const QString& name) const { return columnIndex(name) >= 0; }

    size_t rowCount() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    bool eof() const { return pos_ >= rows_.size(); }
    size_t position() const { return pos_; }
    void moveFirst() { pos_ = 0; }
    void moveNext() { ++pos_; }

    // Fields of the current row; an unknown name throws AppError 3265.
    const Value& field(const QString& name) const;
    const Value& field(int index) const;
    TypeCode fieldType(const QString& name) const;
    const std::vector<Value>& row(size_t i) const { return rows_.at(i); }
    const std::vector<std::vector<Value>>& rows() const { return rows_; }

private:
    std::vector<Column> columns_;
    std::vector<std::vector<Value>> rows_;
    size_t pos_ = 0;
};

// A prepared statement, reused for many rows; also a forward-only cursor over its result.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    void bind(const Params& params);
    // Runs a statement that returns no rows; answers the rows it changed. Resets for the next run.
    int run(const Params& params = {});
    // Steps a query: true while there is a row.
    bool next();
    int columnCount() const;
    QString columnName(int i) const;
    // The declared type of a result column taken straight from a table; empty for a computed one.
    QString columnDeclaredType(int i) const;
    Value value(int i) const;
    // For loops over many rows, without building a Value: the column's kind, its value as text
    // (value(i).toText()), and its bytes as SQLite holds them (UTF-8; valid until the next step).
    Value::Kind kind(int i) const;
    QString text(int i) const;
    QByteArrayView utf8(int i) const;
    void reset();

    // For a statement run once per row with its parameters set one by one: bindAt, then execute().
    void bindAt(int index, const Value& v);
    // Binds a column of another statement's current row as it is stored, without conversion.
    void bindColumnOf(int index, const Statement& source, int column);
    // Runs with the parameters bound; keeps them bound and resets for the next run.
    int execute();

private:
    friend class Connection;
    Statement(const Connection* conn, sqlite3* db, sqlite3_stmt* st);
    [[noreturn]] void fail(int rc) const;
    int step(); // one step; SQLITE_ROW or SQLITE_DONE, else throws
    const Connection* conn_ = nullptr; // null once the connection closed under it
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

class Connection {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens an existing database file; throws platform::AppError when the file is missing,
    // unreadable or not a database. Access files open read-only through the loader, when one is set.
    // A file an interrupted write left with a journal to roll back is recovered first, also for a
    // read-only open, when the file and its folder may be written; else the read-only open fails
    // saying so.
    static std::shared_ptr<Connection> Open(const QString& path, Mode mode = Mode::ReadWrite);
    // A new database file; fails when the file exists. Only the build's template maker needs this:
    // the program makes its files by copying the template.
    static std::shared_ptr<Connection> Create(const QString& path);
    // A new, empty database in memory, for files loaded from other formats and for tests.
    static std::shared_ptr<Connection> OpenMemory(const QString& reportedPath = QStringLiteral(":memory:"));

    ~Connection();
    const QString& path() const { return path_; }
    // Tells this connection apart from every other one of the run, also from one opened later at the
    // same address.
    uint64_t serial() const { return serial_; }
    // The main database's state: it changes with every change committed to the file, through this
    // connection or another. Read while a statement or read transaction holds the file's lock.
    uint32_t dataVersion() const;
    // Rows changed through this connection so far, committed or not.
    int64_t totalChanges() const;
    bool readOnly() const { return readOnly_; }
    // Whether a transaction is open on this connection.
    bool inTransaction() const;
    // Refuses every write to its tables and schema from now on: a database loaded from a file the
    // program only reads. Temporary tables still work, as on a file opened read-only.
    void setReadOnly();

    // The user tables, in creation order.
    QStringList tableNames() const;
    bool hasTable(const QString& name) const; // exact comparison, as the table list gives names
    const std::vector<Column>& tableColumns(const QString& table) const;

    Recordset query(const QString& sql, const Params& params = {}) const;
    // Runs a statement; answers the rows it changed.
    int execute(const QString& sql, const Params& params = {});
    // Runs several statements without parameters (schema scripts).
    void executeScript(const QString& sql);
    Statement prepare(const QString& sql) const;

    // Adds a row; each value is converted to its column's declared type first
    // (a text that is not a number is refused for a number column).
    void insertRow(const QString& table, const std::vector<std::pair<QString, Value>>& values);
    // Updates the rows matching the condition (bound parameters) with converted values.
    int updateRows(const QString& table, const std::vector<std::pair<QString, Value>>& values,
                   const QString& whereSql, const Params& whereParams);
    Value convertForColumn(const QString& table, const QString& column, const Value& v) const;

    // Another database file under an alias, for copies between files. The file must exist.
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);

    // A consistent copy of this database into a file (created or overwritten), even while it is open.
    // It steps in chunks of pages; progress gets the pages done and the total after each chunk.
    void backupTo(const QString& path, const std::function<void(int done, int total)>& progress = {}) const;

    SQLite::Database& raw() { return *db_; }

private:
    friend class Statement;
    friend class Transaction;
    friend class ReadTransaction;
    friend class HeldByWorker;
    Connection(std::unique_ptr<SQLite::Database> db, QString path, bool readOnly);
    // Refuses a statement this thread may not run on the connection now: one from inside the
    // connection's own progress handler, or one beside a worker thread that holds the connection
    // (HeldByWorker). Every way of reaching the engine passes here first.
    void checkThread() const;
    // Throws what a failed statement of this connection tells; inside a transaction a failure that
    // ended it, or a fault that ends the run, makes the transaction lost.
    [[noreturn]] void failed(int rc, const QString& description) const;
    // Refuses every statement once the open transaction is lost: none may run alone by accident.
    void checkUsable() const;
    sqlite3_stmt* keptStatement(const QString& sql, bool& owned) const;
    void finaliseKept(bool all) const;

    std::unique_ptr<SQLite::Database> db_;
    QString path_;
    bool readOnly_;
    uint64_t serial_;
    mutable std::map<QString, std::vector<Column>> columnCache_;
    // The prepared statements of query() and execute(), kept by their SQL text until the connection
    // closes, and the statements handed out by prepare() that are still alive: all are finalised
    // before the connection closes, whatever order their holders go in.
    mutable std::unordered_map<QString, sqlite3_stmt*> kept_;
    mutable std::unordered_set<Statement*> live_;
    int transactions_ = 0; // db::Transaction objects open on this connection
    mutable bool lost_ = false;
    mutable long lostNumber_ = 0;
    mutable QString lostText_;
    mutable std::atomic<bool> heldByWorker_{false};
};

using ConnectionPtr = std::shared_ptr<Connection>;

// A worker thread's hold on a connection: a commit or a backup beside the run pulse, while this thread
// goes on handling the window's events. The connections open without SQLite's own locking, so from
// the hold's start until it ends, a statement on the connection from any thread but the worker (a
// paint or a timer of this thread that reaches the database) is refused: a programming error, thrown
// as std::logic_error and kept as the run's fault, as a statement from inside the connection's
// progress handler is.
class HeldByWorker {
public:
    // On the thread that hands the connection over, before the worker starts.
    explicit HeldByWorker(const Connection& conn);
    ~HeldByWorker();
    HeldByWorker(const HeldByWorker&) = delete;
    HeldByWorker& operator=(const HeldByWorker&) = delete;
    // Runs the worker's work on the worker thread: its statements on the connection pass.
    void work(const std::function<void()>& work) const;

private:
    const Connection& conn_;
};

// Several statements as one: committed by commit(), rolled back when left without it. Nests: an
// inner one is a savepoint. The outermost one takes the file's write lock when it starts, waiting
// out the busy timeout while another connection (another desk) writes, so that it never fails
// midway for a lock it could have waited for.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // True once a statement failure ended the transaction or a fault ends the run: every statement
    // on the connection and commit() throw what happened until the outermost transaction is gone.
    bool lost() const { return conn_.lost_; }
    Connection& connection() const { return conn_; }

private:
    Connection& conn_;
    QString name_; // the savepoint of an inner transaction; empty for the outermost
    bool done_ = false;
};

// A write begun while a read transaction of this thread is open on the connection: a message box
// ends read transactions with COMMIT, which would commit half of such a write. The check fails an
// assertion in debug builds; tests may put another reaction in its place (empty: the assertion).
using WriteInReadCheck = std::function<void(const QString& what)>;
void SetWriteInReadCheck(WriteInReadCheck check);

// Loads a genuine Access file into a read-only connection. The libmdb reader (access_reader.h) is
// installed from the start; tests may put another in its place (an empty one puts the reader back).
using AccessLoader = std::function<ConnectionPtr(const QString& path)>;
void SetAccessLoader(AccessLoader loader);

// True when the file starts with the header of a genuine Access (Jet or ACE) database.
bool IsAccessFile(const QString& path);

// How a value comes to a column: assigned (a box's text, a value the program computed, a value of
// another file's column of another type), which the column converts as a field does (a fraction
// rounded to a whole number, a half to the even neighbour; any number but 0 a True); or stored in
// another file's column of the same type, which the column takes only as it could hold it: a
// fraction in a whole-number column, or a yes/no value other than 0 and 1, is refused there.
enum class Reading { Assigned, Stored };

// A value converted to a column's declared type, as writing it stores it, under the column rule
// (column_rule.h): a value the column cannot hold is refused with a RowRefused that names the value,
// the table and the column and says why (13 a text where a number or date belongs or a fraction,
// 6 a number outside the type's range, 3163 a text wider than its column). `table` only names the
// column in the error.
Value ConvertForColumn(const Column& column, const Value& v, const QString& table = {},
                       Reading reading = Reading::Assigned);

// Quotes a name from a fixed list for use in SQL text.
QString QuoteIdentifier(const QString& name);

} // namespace db
