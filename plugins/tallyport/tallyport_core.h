#pragma once
// What every call of the XML exchange library shares: its failures, the caller's progress hook and
// stop, the companion files' format, and thin wrappers of the engine.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <map>
#include <sqlite3.h>
#include <stdexcept>

namespace tallyport {

inline const QString kRoot = QStringLiteral("tallyport");

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The file is sound but its registration number is held already: told apart from a bad file.
struct NumberHeld : Failure {
    using Failure::Failure;
};
// The file may be sound, but another connection kept the database locked past the wait.
struct DatabaseBusy : Failure {
    using Failure::Failure;
};

// The registration breaks its rule: its number, its one-row tables or a value outside its column.
// `code` says which, for the caller to word: "number-length", "number-kind", "number-range",
// "rows-missing", "rows-repeated" (with the table and the count), "value" (with the table and the
// column).
struct Refused : Failure {
    Refused(QString c, QString t, QString d, QString n)
        : Failure("refused"), code(std::move(c)), table(std::move(t)), detail(std::move(d)), number(std::move(n))
    {
    }
    QString code, table, detail, number;
};
// A well-formed value its column cannot hold; the table and column are added where they are known.
struct OutsideColumn : Failure {
    using Failure::Failure;
};
// The caller's hook asked to stop.
struct Stopped : Failure {
    using Failure::Failure;
};

// The reason of the last refusal on this thread, as "code;table;detail;number".
extern thread_local QByteArray lastRefusal;

// The caller's progress hook: called often while a call works; a non-zero answer stops it.
using ProgressHook = int (*)(void*);
extern ProgressHook progressHook;
extern void* progressContext;
extern bool stopAsked;

// Asks the hook, once no stop is asked yet; whether the call is to stop.
bool stopWanted();
// Throws Stopped when the call is to stop.
void beat();
// The engine's own steps beat too, so a long statement can be stopped; it ends interrupted.
int engineBeat(void*);
inline constexpr int kEngineBeatSteps = 1000;
// A lock another connection kept is not the file's fault, whichever call of the engine met it.
void throwIfBusy(sqlite3* db, int rc);
// A failed call of the engine.
[[noreturn]] void engineFailure(sqlite3* db, int rc);
// The database refused the write (a full disk, an I/O error…): told by the engine's code, never as a
// bad file.
struct WriteFailed : Failure {
    explicit WriteFailed(sqlite3* db) : Failure(sqlite3_errmsg(db)), code(sqlite3_extended_errcode(db))
    {
        // A write the system refused for want of room is a full disk, whatever the engine calls it;
        // the file's own record of the reason first, which the clean-up after the failure keeps.
        int reason = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &reason) != SQLITE_OK || reason == 0)
            reason = sqlite3_system_errno(db);
        if ((code & 0xff) == SQLITE_IOERR && (reason == ENOSPC || reason == EFBIG || reason == EDQUOT))
            code = SQLITE_FULL;
    }
    int code;
};
// A write refused while another desk holds the lock is that lock; anything else is the database's fault.
[[noreturn]] void throwWriteFailure(sqlite3* db, int rc);

// A text argument of a call (nullptr: empty).
QString arg(const char* text);

struct Format {
    QString id;      // written on the root element and demanded on reading
    QString keyName; // the key column, for the system
    QString keyTag;
    QString commonTable;                 // a registration's common row: once at most
    std::map<QString, QString> mainTables; // first character of the key -> the table of the main row
    QStringList atMostOne;                 // tables of one row at most
};

// The format and the system's line of key.sys from the companion files; fails without either.
Format readFormat(const QString& keyPath, const QString& valuePath, const QString& system);
// The table names of a ";"-separated list, blanks around them dropped.
QStringList tableList(const QString& text);
// A name as an SQL identifier.
QString quoted(const QString& name);

class Db {
public:
    Db(const QString& path, bool write)
    {
        const int flags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
            throw Failure("cannot open the database");
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_progress_handler(db_, kEngineBeatSteps, &engineBeat, nullptr);
    }
    ~Db() { sqlite3_close(db_); }
    sqlite3* get() const { return db_; }
    void exec(const char* sql)
    {
        if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            engineFailure(db_, rc);
    }

private:
    sqlite3* db_ = nullptr;
};

class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql)
    {
        if (const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st_, nullptr); rc != SQLITE_OK)
            engineFailure(db, rc);
    }
    ~Stmt() { sqlite3_finalize(st_); }
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

void bindText(sqlite3_stmt* st, int i, const QString& text);

} // namespace tallyport
