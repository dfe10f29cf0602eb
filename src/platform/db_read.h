#pragma once
// Several reads as one: a registration's pages, one printed table, one print job.
#include "db.h"

namespace db {

// Reads that see one state of the file and take its shared lock once. Opens nothing inside a
// transaction already open; ends without changing anything when it goes. Only for reads, and never
// held while the program waits on the clerk: a reader holds off the other desks' commits.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& conn);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    // Ends the read transactions open on this thread, before the program waits on the clerk (a
    // message box): an open reader would hold off the other desks' writes. Later reads run alone.
    static void EndAll();
    // Whether a read transaction of this thread has its own transaction open on the handle.
    static bool OpenOn(sqlite3* db);

private:
    sqlite3* db_ = nullptr; // set while this one's transaction is open
    ReadTransaction* outer_ = nullptr;
};

} // namespace db
