/*
 * Opens a database file and turns a standard exception on the way into a result code and its
 * message.
 */
#include "source_file.h"

namespace db {

SourceFile OpenSourceFile(const QString& path, const QString& requiredTable)
{
    SourceFile f;
    try {
        f.conn = Connection::Open(path, Connection::Mode::ReadOnly);
        f.result = f.conn->hasTable(requiredTable) ? 1 : 0;
    } catch (const std::exception& e) {
        // Also drops a connection that opened but failed in hasTable(), so -1 comes with a null
        // one.
        f.conn.reset();
        f.result = -1;
        f.error = QString::fromUtf8(e.what());
    }
    return f;
}

} // namespace db
