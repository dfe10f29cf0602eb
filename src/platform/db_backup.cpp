// The copy of a connection's whole file into another.
#include "db_internal.h"

#include "db_messages.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace db {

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

} // namespace db
