#pragma once
// Genuine Access (Jet 3/4) files, read through libmdb: every user table is loaded into an in-memory
// SQLite database that answers queries and refuses writes to its tables (temporary tables work).
// Offices keep statistics databases and old registration databases as Access files; the program
// reads them and never writes them.
//
// libmdb trusts the file: a damaged one can crash it, make it loop or allocate without end, or make
// it stop early with only a line on stderr. So the program never runs it itself: a small reader
// program (access-reader, beside the programs) reads the file into an SQLite copy under a time and a
// memory limit, and any crash, hang, limit or complaint of it refuses the whole file.
#include "db.h"

namespace accessdb {

// Loads the file into a read-only in-memory connection whose path() is the file's path.
// Tables come in catalog order and rows in file order (rowid follows it); columns get the declared
// types of the SQLite files (TEXT(n), MEMO, LONG, SHORT, BYTE, BIT 1/0, DOUBLE, SINGLE, DATETIME as
// "YYYY-MM-DD HH:MM:SS", CURRENCY and DECIMAL from their exact decimal text, LONGBINARY for OLE);
// Null stays apart from the empty text; MEMO and OLE values are read whole; Jet 3 text is GBK.
// A file the reader refuses, or that makes it crash, hang or complain, throws platform::AppError
// "Access文件已损坏或无法读取：<path>（<why>）"; nothing is loaded. While it waits, the caller's
// thread keeps painting its windows (user input waits for the end).
db::ConnectionPtr LoadAccessFile(const QString& path);

// The reader program: `access-reader` in the program folder, else the one of the build.
QString ReaderProgram();
// Tests put another program or a shorter time limit in place (empty / 0: back to the defaults).
void SetReaderProgram(const QString& path);
void SetReaderTimeLimit(int milliseconds);
// And a longer time for the reader to say why after the library's complaint (0: the default).
void SetReaderReasonGrace(int milliseconds);
// The reader's limits for a file of this size: 30 s for each started 32 MiB, and 1 GiB of address
// space plus four times the file (values are read whole, and text grows when it becomes UTF-8).
int ReaderTimeLimitMs(qint64 fileSize);
qint64 ReaderMemoryLimit(qint64 fileSize);

// What the reader program runs: the file's user tables into `into`, an empty writable database, in
// one transaction. What the file's structure states is checked against what is read, before libmdb
// relies on it: the catalog (every object of a known type with a whole name, every table on a
// table definition of its own, system flags only on MSys tables, properties whose lengths hold),
// each table's definition (column counts, numbers, places, types and sizes, each column's type
// agreeing with its flags and size, whole column names),
// each page's row offsets, each row's layout, and each long value's header against what it points
// to. Throws platform::AppError whose description says in Chinese why the file is refused (a page
// outside the file, fewer or more rows than the table's definition counts, a long value shorter
// than its header or than its length, a row offset into the page's header...).
void ReadAccessFile(const QString& path, db::Connection& into);

} // namespace accessdb
