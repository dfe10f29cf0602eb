#include "access_reader.h"

#include "db_messages.h"
#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace accessdb {

namespace {

const QString kSource = QStringLiteral("Database");

[[noreturn]] void fail(const QString& path, const QString& why)
{
    throw platform::AppError(SQLITE_NOTADB, kSource, db::msg::AccessDamaged(path, why));
}

struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
struct GFree {
    void operator()(char* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

bool isJet3(MdbHandle* mdb) { return mdb->f->jet_version == MDB_VER_JET3; }

QString declaredType(MdbHandle* mdb, const MdbColumn* col)
{
    switch (col->col_type) {
    case MDB_BOOL:
        return QStringLiteral("BIT");
    case MDB_BYTE:
        return QStringLiteral("BYTE");
    case MDB_INT:
        return QStringLiteral("SHORT");
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return QStringLiteral("LONG");
    case MDB_MONEY:
        return QStringLiteral("CURRENCY");
    case MDB_FLOAT:
        return QStringLiteral("SINGLE");
    case MDB_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MDB_DATETIME:
        return QStringLiteral("DATETIME");
    case MDB_NUMERIC:
        return QStringLiteral("DECIMAL(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    case MDB_TEXT:
        // Jet 4 stores text in UCS-2: its size is in bytes, two per character.
        return QStringLiteral("TEXT(%1)").arg(isJet3(mdb) ? col->col_size : col->col_size / 2);
    case MDB_MEMO:
        return QStringLiteral("MEMO");
    case MDB_REPID:
        return QStringLiteral("TEXT(38)");
    default: // MDB_OLE, MDB_BINARY
        return QStringLiteral("LONGBINARY");
    }
}

QString isoDate(double value)
{
    struct tm t = {};
    mdb_date_to_tm(value, &t);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                             t.tm_min, t.tm_sec);
}

QString takeText(char* text) // frees what libmdb allocated
{
    GText owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

// One field of the row libmdb has just cracked into the page buffer.
db::Value fieldValue(MdbHandle* mdb, MdbColumn* col, const MdbField& f)
{
    if (col->col_type == MDB_BOOL) // the null mask carries a Yes/No value; it is never Null
        return db::Value(static_cast<int64_t>(f.is_null ? 0 : 1));
    if (f.is_null)
        return db::Value();
    unsigned char* buf = mdb->pg_buf;
    const int start = f.start;
    switch (col->col_type) {
    case MDB_BYTE:
        return db::Value(static_cast<int64_t>(mdb_get_byte(buf, start)));
    case MDB_INT:
        return db::Value(static_cast<int64_t>(static_cast<int16_t>(mdb_get_int16(buf, start))));
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return db::Value(static_cast<int64_t>(static_cast<int32_t>(mdb_get_int32(buf, start))));
    case MDB_FLOAT:
        return db::Value(static_cast<double>(mdb_get_single(buf, start)));
    case MDB_DOUBLE:
        return db::Value(mdb_get_double(buf, start));
    case MDB_DATETIME:
        return db::Value(isoDate(mdb_get_double(buf, start)));
    case MDB_MONEY:
        return db::Value(takeText(mdb_money_to_string(mdb, start)));
    case MDB_NUMERIC:
        return db::Value(takeText(mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec)));
    case MDB_TEXT:
    case MDB_REPID:
        if (f.siz == 0)
            return db::Value(QString());
        return db::Value(takeText(mdb_col_to_string(mdb, buf, start, col->col_type, f.siz)));
    case MDB_MEMO: {
        if (f.siz < MDB_MEMO_OVERHEAD)
            return db::Value(QString());
        // The whole memo: its stored length (UCS-2 or code-page bytes) bounds the UTF-8 text.
        const size_t stored = static_cast<size_t>(mdb_get_int32(buf, start)) & 0x3fffffffu;
        const size_t saved = mdb->bind_size;
        mdb->bind_size = std::max<size_t>(MDB_BIND_SIZE, stored * 2 + 16);
        QString text = takeText(mdb_col_to_string(mdb, buf, start, MDB_MEMO, f.siz));
        mdb->bind_size = saved;
        return db::Value(text);
    }
    case MDB_OLE: {
        if (f.siz < MDB_MEMO_OVERHEAD)
            return db::Value(QByteArray());
        col->cur_value_start = start;
        col->cur_value_len = f.siz;
        size_t size = 0;
        void* data = mdb_ole_read_full(mdb, col, &size);
        if (!data)
            return db::Value(QByteArray());
        QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
        g_free(data);
        return db::Value(bytes);
    }
    default: // MDB_BINARY: the bytes in the row
        return db::Value(QByteArray(reinterpret_cast<const char*>(buf + start), f.siz));
    }
}

void loadTable(MdbHandle* mdb, MdbCatalogEntry* entry, db::Connection& conn, const QString& path)
{
    std::unique_ptr<MdbTableDef, TableFree> table(mdb_read_table(entry));
    if (!table)
        fail(path, QStringLiteral("table ") + QString::fromUtf8(entry->object_name));
    if (!mdb_read_columns(table.get()))
        fail(path, QStringLiteral("columns of ") + QString::fromUtf8(entry->object_name));
    const QString name = QString::fromUtf8(table->name);
    const unsigned n = table->num_cols;
    if (n == 0 || n > MDB_MAX_COLS)
        fail(path, QStringLiteral("columns of ") + name);
    std::vector<MdbColumn*> cols(n);
    QStringList defs, marks;
    for (unsigned i = 0; i < n; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        defs << db::QuoteIdentifier(QString::fromUtf8(cols[i]->name)) + u' ' + declaredType(mdb, cols[i]);
        marks << QStringLiteral("?");
    }
    conn.execute(QStringLiteral("CREATE TABLE ") + db::QuoteIdentifier(name) + QStringLiteral(" (") + defs.join(u',') + u')');
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO ") + db::QuoteIdentifier(name) +
                                        QStringLiteral(" VALUES (") + marks.join(u',') + u')');
    mdb_rewind_table(table.get());
    std::array<MdbField, MDB_MAX_COLS> fields{};
    db::Params row(n);
    while (mdb_fetch_row(table.get())) {
        // The fetch leaves the row in the page buffer; cracking it again gives the null flags, which
        // the bound texts cannot tell apart from an empty text.
        int rowStart = 0;
        size_t rowSize = 0;
        if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &rowStart, &rowSize) != 0)
            fail(path, QStringLiteral("a row of ") + name);
        const int cracked = mdb_crack_row(table.get(), rowStart, rowSize, fields.data());
        if (cracked <= 0)
            fail(path, QStringLiteral("a row of ") + name);
        for (auto& v : row)
            v = db::Value();
        // The crack may report more fields than the table has columns (deleted ones); only the
        // first num_cols entries describe columns.
        const int fieldCount = std::min(cracked, static_cast<int>(n));
        for (int i = 0; i < fieldCount; ++i) {
            const int c = fields[i].colnum;
            if (c < 0 || static_cast<unsigned>(c) >= n)
                continue;
            row[static_cast<size_t>(c)] = fieldValue(mdb, cols[static_cast<size_t>(c)], fields[i]);
        }
        insert.run(row);
    }
}

} // namespace

db::ConnectionPtr LoadAccessFile(const QString& path)
{
    // Text of Jet 3 files is in the writer's code page: GBK where this program is used.
    if (!std::getenv("MDB_JET3_CHARSET"))
        setenv("MDB_JET3_CHARSET", "GBK", 0);
    // libmdb trusts the page structure: a file shorter than its header pages or not made of whole
    // pages is refused before libmdb reads it.
    const qint64 size = QFileInfo(path).size();
    if (size < 2 * 2048 || size % 2048 != 0)
        fail(path, QStringLiteral("not made of whole pages"));
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        fail(path, QStringLiteral("no Access header"));
    if (mdb->f->jet_version != MDB_VER_JET3 && size % 4096 != 0)
        fail(path, QStringLiteral("not made of whole pages"));
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        fail(path, QStringLiteral("no table catalog"));
    auto conn = db::Connection::OpenMemory(path);
    db::Transaction tx(*conn);
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            loadTable(mdb.get(), entry, *conn, path);
    }
    tx.commit();
    conn->setReadOnly();
    return conn;
}

} // namespace accessdb
