#pragma once
// Genuine Access (Jet 3/4) files, read through libmdb: every user table is loaded into an in-memory
// SQLite database that answers queries and refuses writes to its tables (temporary tables work).
// Offices keep statistics databases and old registration databases as Access files; the program
// reads them and never writes them.
#include "db.h"

namespace accessdb {

// Loads the file into a read-only in-memory connection whose path() is the file's path.
// Tables come in catalog order and rows in file order (rowid follows it); columns get the declared
// types of the SQLite files (TEXT(n), MEMO, LONG, SHORT, BYTE, BIT 1/0, DOUBLE, SINGLE, DATETIME as
// "YYYY-MM-DD HH:MM:SS", CURRENCY and DECIMAL from their exact decimal text, LONGBINARY for OLE);
// Null stays apart from the empty text; MEMO and OLE values are read whole; Jet 3 text is GBK.
// Throws platform::AppError naming the file when libmdb cannot read it; nothing is half loaded.
db::ConnectionPtr LoadAccessFile(const QString& path);

} // namespace accessdb
