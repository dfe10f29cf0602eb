// Opening and creating files: what kind of file a path holds, and the roll-back of an interrupted write.
#include "db_internal.h"

#include "access_reader.h"
#include "db_messages.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace db {

namespace {

AccessLoader& accessLoader()
{
    static AccessLoader loader = accessdb::LoadAccessFile;
    return loader;
}

} // namespace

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

namespace {

std::unique_ptr<SQLite::Database> openSqlite(const QString& path, Connection::Mode mode)
{
    // One thread at a time uses a connection: no per-call locking inside SQLite. A run's commit
    // beside the pulse moves to a worker thread while this one only paints (run_transaction.h).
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

void SetAccessLoader(AccessLoader loader) { accessLoader() = loader ? std::move(loader) : accessdb::LoadAccessFile; }

bool IsAccessFile(const QString& path) { return fileKind(path) == FileKind::Access; }

} // namespace db
