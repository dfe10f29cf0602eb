// The copy of a connection's whole file into another.
#include "db_internal.h"

#include "db_messages.h"
#include "run_pulse.h"
#include "run_transaction.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace db {

namespace {

// Pages copied in one piece: a few MB, so a long run's stop is taken within a fraction of a second
// while the copy of a large file still costs no more than in one piece.
constexpr int kPagesPerPiece = 1024;

} // namespace

void Connection::backupTo(const QString& path, const std::function<void(int done, int total)>& progress) const
{
    try {
        SQLite::Database dest(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Backup backup(dest, *db_);
        // In pieces, for the caller's progress and for a long run: SQLite's progress handler does not
        // fire while pages are copied, so each piece (the last one syncing the copy to the disk) runs
        // on a worker beside the run pulse, holding this connection, and the run's stop is taken
        // between pieces. A busy or locked step is a failure: an unfinished copy must never pass for
        // a whole one.
        const bool inPieces = progress || run::Active();
        for (;;) {
            int rc = SQLITE_OK;
            try {
                BesideThePulse([&] { rc = backup.executeStep(inPieces ? kPagesPerPiece : -1); }, this);
            } catch (const SQLite::Exception& e) {
                // What the system said of the copy's file (a full disk, a file too large) names the fault.
                throwEngine(e.getErrorCode(), engineText(e, path, dest.getHandle()));
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throwEngine(rc, msg::EngineErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" (") + path + u')', path));
            const int total = backup.getTotalPageCount();
            if (progress)
                progress(total - backup.getRemainingPageCount(), total);
            // After the last piece too: a stop asked for during the copy leaves no backup behind.
            run::Step();
            if (rc == SQLITE_DONE)
                break;
        }
    } catch (const SQLite::Exception& e) {
        rethrow(e, path);
    }
}

} // namespace db
