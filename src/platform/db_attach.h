#pragma once
// A source database file attached, read-only, to a target connection for one run, so that a table
// whose rows need no work of their own is copied by one INSERT … SELECT between the two files. Nothing is
// attached (the copy goes row by row) when the target is inside a transaction already (the file could
// be attached but not detached again), the source is held in memory (a loaded Access file) or is the
// target's own file.
#include "db.h"

namespace db {

// The file of a connection's main database; empty for one held in memory.
QString MainFile(const Connection& conn);

class AttachedFile {
public:
    // `inTransaction`: the target's transaction is open and ends before this goes (then it is
    // detached). Attaching first would let that transaction's BEGIN IMMEDIATE take the source's
    // write lock too, holding off every other writer of the source for the whole run.
    AttachedFile(const Connection& source, Connection& target, const QString& alias, bool inTransaction = false);
    ~AttachedFile();
    bool attached() const { return attached_; }
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;

private:
    Connection& target_;
    QString alias_;
    bool attached_ = false;
};

// Whether `target` has the file of `source` attached under `alias`.
bool HasAttached(const Connection& target, const Connection& source, const QString& alias);

} // namespace db
