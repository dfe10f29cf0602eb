#pragma once
// What the database layer's own files share: the engine's failures as this layer throws them, the
// values bound and read, the check of writes inside a read, the kind of a file. Callers include db.h.
#include "db.h"

#include <QString>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <string>

namespace db {

extern const QString kSource;

[[noreturn]] void fail(long number, const QString& description);
[[noreturn]] void refuse(long number, const QString& description);

enum class Fault { Row, Run, Other };

// What an engine failure leaves possible: the row alone refused, or nothing more of the run.
Fault FaultOf(int rc);

// An engine failure where no connection's transaction can be concerned (opening a file).
[[noreturn]] void throwEngine(int rc, const QString& description);

// The system's own reason of the last failed read or write of a connection's file.
int systemReason(sqlite3* handle);

QString engineText(const SQLite::Exception& e, const QString& context, sqlite3* handle = nullptr);
[[noreturn]] void rethrow(const SQLite::Exception& e, const QString& context);

// A write that begins inside a read transaction: a message box would commit half of it.
void checkNoWriteInRead(sqlite3* db, const char* what);
void checkStatementInRead(sqlite3* db, sqlite3_stmt* st);

std::string utf8(const QString& s);

int bindValue(sqlite3_stmt* st, int index, const Value& v);
Value valueOf(sqlite3_stmt* st, int i);
// Binds a call's parameters to a kept statement; a failure throws as the engine reports it.
void bindAll(sqlite3* db, sqlite3_stmt* st, const Params& params);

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


enum class FileKind { Missing, Unreadable, SQLite, Access, Other };

FileKind fileKind(const QString& path);

} // namespace db
