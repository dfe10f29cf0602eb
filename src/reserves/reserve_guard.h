#pragma once
// The reserve editors write the registration's rows at the moment they are edited. Each write goes
// through here: it is written only over the rows the editor read, so a change made at another desk
// meanwhile is never written over without the clerk's word.
#include "db.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace reserves {

// The digest of the registration's rows as a reserve editor opens on them: its writes and those of
// its dialogs compare with it.
QByteArray TakeLoadedRows(db::Connection& conn, const QString& regNumber);

enum class WriteOutcome {
    Written,  // written, in one transaction
    Reread,   // nothing written: the clerk gave up the edit; the caller shows the stored rows again
    Cancelled // nothing written: the clerk goes on editing
};

// Runs `write` in one transaction when the registration's rows are still as `loadedDigest` says.
// Otherwise writes nothing and, with the transaction released, asks (Yes, No, Cancel): Yes writes
// over the rows as they are now. `loadedDigest` follows what was written or seen.
WriteOutcome WriteRows(db::Connection& conn, const QString& regNumber, QByteArray& loadedDigest,
                       const std::function<void()>& write);

} // namespace reserves
