#pragma once
// Opening a file the program only reads (a registration file to import, a statistics database, an
// upgrade source): read-only, on a connection of the caller's own, and tested for the table that
// makes it the kind of file the caller wants. No window is involved, so the upgrade tool links it.
#include "db.h"

namespace db {

struct SourceFile {
    // 1 the file has the table, 0 it has not, -1 it cannot be opened as a database.
    int result = -1;
    // Open for 1 and 0 (the caller keeps or releases it); null for -1.
    ConnectionPtr conn;
    // Why the open failed, for -1.
    QString error;
};

SourceFile OpenSourceFile(const QString& path, const QString& requiredTable);

} // namespace db
