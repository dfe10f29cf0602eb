#include "access_reader.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

namespace accessdb {

namespace {

const QString kSource = QStringLiteral("Database");

// Row offsets on a data page carry two flag bits above the offset itself, as libmdb reads them:
// 0x4000 marks a row that is deleted or only points to where the row moved, 0x8000 a row that moved
// here from another page.
constexpr int kOffsetMask = 0x1fff;
constexpr int kPointerFlag = 0x4000;
constexpr int kMovedFlag = 0x8000;
// A long value's first word: its length in the low 30 bits, where it is kept in the top two.
constexpr guint32 kLongInline = 0x80000000u;
constexpr guint32 kLongOnePage = 0x40000000u;
constexpr guint32 kLongLengthMask = 0x3fffffffu;

[[noreturn]] void refuse(const QString& why) { throw platform::AppError(SQLITE_NOTADB, kSource, why); }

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
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

// The open file and what every check needs of it.
struct File {
    MdbHandle* mdb = nullptr;
    qint64 size = 0;
    guint32 pages = 0;
    int pageSize = 0;
};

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

// The bytes a stored value of a fixed-size type takes in its row; 0 for the others.
int fixedSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT:
        return 4;
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_MONEY:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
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

void requirePage(const File& file, const QString& table, guint32 page)
{
    if (page >= file.pages)
        refuse(QStringLiteral("表%1引用的第%2页在文件之外（文件共%3页）").arg(table).arg(page).arg(file.pages));
}

// A MEMO or OLE value whole, as stored (before any text conversion), read page by page through
// libmdb's long-value calls. They copy through the column's bound buffer (unbound, libmdb copies from
// a null pointer), so the column is bound to a buffer of one page while they run; otherwise it stays
// unbound and the fetch converts nothing: every value is taken from the cracked row.
// Its stored length may not exceed the file, every page it names must lie inside the file, and a
// value spread over pages must come out exactly as long as its length says.
QByteArray readLongValue(const File& file, MdbColumn* col, const MdbField& f, const QString& table)
{
    MdbHandle* mdb = file.mdb;
    unsigned char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, mdb->pg_buf + f.start, MDB_MEMO_OVERHEAD);
    const guint32 word = static_cast<guint32>(mdb_get_int32(header, 0));
    const qint64 length = word & kLongLengthMask;
    if (length > file.size)
        refuse(QStringLiteral("表%1的列%2中一个值的长度%3超过文件长度%4")
                   .arg(table, QString::fromUtf8(col->name))
                   .arg(length)
                   .arg(file.size));
    const bool inlineValue = (word & kLongInline) != 0;
    const bool onePage = !inlineValue && (word & kLongOnePage) != 0;
    if (!inlineValue)
        requirePage(file, table, static_cast<guint32>(mdb_get_int32(header, 4)) >> 8);

    std::vector<char> chunk(static_cast<size_t>(file.pageSize));
    struct Binding {
        MdbColumn* col;
        ~Binding() { col->bind_ptr = nullptr; }
    } binding{col};
    col->bind_ptr = chunk.data();
    col->cur_value_start = f.start;
    col->cur_value_len = f.siz;
    col->cur_blob_pg_row = 0;
    QByteArray value;
    const auto append = [&](size_t len) {
        if (static_cast<qint64>(value.size() + len) > length)
            refuse(QStringLiteral("表%1的列%2中一个值比其长度%3更长").arg(table, QString::fromUtf8(col->name)).arg(length));
        value.append(chunk.data(), static_cast<qsizetype>(len));
    };
    size_t len = mdb_ole_read(mdb, col, header, chunk.size());
    if (!inlineValue)
        append(len);
    else
        value.append(chunk.data(), static_cast<qsizetype>(len));
    if (!inlineValue && !onePage) {
        while (col->cur_blob_pg_row != 0) {
            requirePage(file, table, col->cur_blob_pg_row >> 8);
            len = mdb_ole_read_next(mdb, col, header);
            if (len == 0)
                break;
            append(len);
        }
        if (value.size() != length)
            refuse(QStringLiteral("表%1的列%2中一个值不完整（%3字节，应为%4字节）")
                       .arg(table, QString::fromUtf8(col->name))
                       .arg(value.size())
                       .arg(length));
    } else if (onePage && value.isEmpty() && length > 0) {
        refuse(QStringLiteral("表%1的列%2中一个值无法读取").arg(table, QString::fromUtf8(col->name)));
    }
    return value;
}

// Stored MEMO bytes (compressed or plain UCS-2 in Jet 4, the code page in Jet 3) as text.
QString memoText(MdbHandle* mdb, const QByteArray& stored)
{
    if (stored.isEmpty())
        return QString();
    // UTF-8 takes at most three bytes for each stored one.
    std::vector<char> text(static_cast<size_t>(stored.size()) * 3 + 16);
    const int n = mdb_unicode2ascii(mdb, stored.constData(), static_cast<size_t>(stored.size()), text.data(), text.size());
    return QString::fromUtf8(text.data(), std::clamp(n, 0, static_cast<int>(text.size()) - 1));
}

// One field of the row libmdb has just cracked into the page buffer.
db::Value fieldValue(const File& file, MdbColumn* col, const MdbField& f, const QString& table)
{
    MdbHandle* mdb = file.mdb;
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
    case MDB_MEMO:
        if (f.siz < MDB_MEMO_OVERHEAD)
            return db::Value(QString());
        return db::Value(memoText(mdb, readLongValue(file, col, f, table)));
    case MDB_OLE:
        if (f.siz < MDB_MEMO_OVERHEAD)
            return db::Value(QByteArray());
        return db::Value(readLongValue(file, col, f, table));
    default: // MDB_BINARY: the bytes in the row
        return db::Value(QByteArray(reinterpret_cast<const char*>(buf + start), f.siz));
    }
}

// Every page the table's usage map names lies inside the file. Answers the rows marked as moved here
// that no live pointer row of the table points to: the file format reaches a moved row only through
// its pointer, so one whose pointer was deleted is no row of the table, though libmdb, which reads
// moved rows where they lie, would return it (page << 8 | row, as pointers write them).
std::set<guint32> checkTablePages(const File& file, MdbCatalogEntry* entry, MdbTableDef* table, const QString& name)
{
    MdbHandle* mdb = file.mdb;
    requirePage(file, name, static_cast<guint32>(entry->table_pg));
    const int rco = mdb->fmt->row_count_offset;
    std::set<guint32> pointedTo, moved;
    gint32 page = 0;
    while ((page = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz), static_cast<guint32>(page))) != 0) {
        if (page < 0)
            refuse(QStringLiteral("表%1的页面分配表无法识别").arg(name));
        requirePage(file, name, static_cast<guint32>(page));
        if (mdb_read_pg(mdb, static_cast<unsigned long>(page)) != file.pageSize)
            refuse(QStringLiteral("表%1的第%2页无法读取").arg(name).arg(page));
        if (mdb->pg_buf[0] != MDB_PAGE_DATA || static_cast<unsigned long>(mdb_get_int32(mdb->pg_buf, 4)) != entry->table_pg)
            continue; // libmdb's own reading says so when it meets such a page
        const int rows = mdb_get_int16(mdb->pg_buf, rco);
        if (rco + 2 + rows * 2 > file.pageSize)
            refuse(QStringLiteral("表%1的第%2页的行数%3超出页面").arg(name).arg(page).arg(rows));
        for (int r = 0; r < rows; ++r) {
            const int offset = mdb_get_int16(mdb->pg_buf, rco + 2 + r * 2);
            const int flags = offset & (kPointerFlag | kMovedFlag);
            if (flags == kMovedFlag) {
                moved.insert((static_cast<guint32>(page) << 8) | static_cast<guint32>(r));
            } else if (flags == kPointerFlag) {
                const int start = offset & kOffsetMask;
                const int end = r == 0 ? file.pageSize : (mdb_get_int16(mdb->pg_buf, rco + r * 2) & kOffsetMask);
                if (start + 4 <= end && end <= file.pageSize)
                    pointedTo.insert(static_cast<guint32>(mdb_get_int32(mdb->pg_buf, start)));
            }
        }
    }
    std::set<guint32> unreached;
    for (const guint32 at : moved)
        if (!pointedTo.count(at))
            unreached.insert(at);
    return unreached;
}

void loadTable(const File& file, MdbCatalogEntry* entry, db::Connection& conn)
{
    MdbHandle* mdb = file.mdb;
    const QString entryName = QString::fromUtf8(entry->object_name);
    TablePtr table(mdb_read_table(entry));
    if (!table)
        refuse(QStringLiteral("表%1的定义无法读取").arg(entryName));
    if (!mdb_read_columns(table.get()))
        refuse(QStringLiteral("表%1的列无法读取").arg(entryName));
    const QString name = QString::fromUtf8(table->name);
    const unsigned n = table->num_cols;
    if (n == 0 || n > MDB_MAX_COLS)
        refuse(QStringLiteral("表%1的列无法读取").arg(name));
    const std::set<guint32> unreached = checkTablePages(file, entry, table.get(), name);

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
    const qint64 expected = table->num_rows;
    qint64 read = 0;
    while (mdb_fetch_row(table.get())) {
        if (!unreached.empty() &&
            unreached.count((table->cur_phys_pg << 8) | ((table->cur_row - 1) & 0xffu)))
            continue;
        if (++read > expected)
            break;
        // The fetch leaves the row in the page buffer; cracking it again gives each field's place and
        // its null flag (Null stays apart from the empty text). The offset loses its flag bits first.
        int rowStart = 0;
        size_t rowSize = 0;
        if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &rowStart, &rowSize) != 0)
            refuse(QStringLiteral("表%1的一行无法读取").arg(name));
        rowStart &= kOffsetMask;
        const int cracked = mdb_crack_row(table.get(), rowStart, rowSize, fields.data());
        if (cracked <= 0)
            refuse(QStringLiteral("表%1的一行无法读取").arg(name));
        const qint64 rowEnd = rowStart + static_cast<qint64>(rowSize);
        for (auto& v : row)
            v = db::Value();
        // The crack may report more fields than the table has columns (deleted ones); only the
        // first num_cols entries describe columns.
        const int fieldCount = std::min(cracked, static_cast<int>(n));
        for (int i = 0; i < fieldCount; ++i) {
            const MdbField& f = fields[static_cast<size_t>(i)];
            const int c = f.colnum;
            if (c < 0 || static_cast<unsigned>(c) >= n)
                continue;
            MdbColumn* col = cols[static_cast<size_t>(c)];
            if (!f.is_null && col->col_type != MDB_BOOL &&
                (f.start < rowStart || f.siz < 0 || f.start + static_cast<qint64>(std::max(f.siz, fixedSize(col->col_type))) > rowEnd))
                refuse(QStringLiteral("表%1的列%2中一个值超出其行").arg(name, QString::fromUtf8(col->name)));
            row[static_cast<size_t>(c)] = fieldValue(file, col, f, name);
        }
        insert.run(row);
    }
    if (read != expected)
        refuse(QStringLiteral("表%1读出%2行，其定义记有%3行").arg(name).arg(read > expected ? QStringLiteral("多于%1").arg(expected) : QString::number(read)).arg(expected));
}

// The catalog's own table: its pages inside the file and as many rows as its definition counts, so
// that no table is missing from the list.
void checkCatalog(const File& file, GPtrArray* catalog)
{
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type != MDB_TABLE || std::strcmp(entry->object_name, "MSysObjects") != 0)
            continue;
        TablePtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            refuse(QStringLiteral("表目录无法读取"));
        // Counted as libmdb's catalog reads it: a moved row nothing points to makes one too many.
        checkTablePages(file, entry, table.get(), QStringLiteral("MSysObjects"));
        mdb_rewind_table(table.get());
        qint64 rows = 0;
        while (rows <= static_cast<qint64>(table->num_rows) && mdb_fetch_row(table.get()))
            ++rows;
        if (rows != static_cast<qint64>(table->num_rows))
            refuse(QStringLiteral("表目录读出%1行，其定义记有%2行").arg(rows).arg(table->num_rows));
        return;
    }
    refuse(QStringLiteral("表目录无法读取"));
}

} // namespace

void ReadAccessFile(const QString& path, db::Connection& into)
{
    // Text of Jet 3 files is in the writer's code page: GBK where this program is used.
    if (!std::getenv("MDB_JET3_CHARSET"))
        setenv("MDB_JET3_CHARSET", "GBK", 0);
    // libmdb trusts the page structure: a file shorter than its header pages or not made of whole
    // pages is refused before libmdb reads it.
    File file;
    file.size = QFileInfo(path).size();
    if (file.size < 2 * 2048 || file.size % 2048 != 0)
        refuse(QStringLiteral("文件长度不是整页"));
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        refuse(QStringLiteral("没有Access文件头"));
    file.mdb = mdb.get();
    file.pageSize = static_cast<int>(mdb->fmt->pg_size);
    if (file.pageSize <= 0 || file.size % file.pageSize != 0)
        refuse(QStringLiteral("文件长度不是整页"));
    file.pages = static_cast<guint32>(file.size / file.pageSize);
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        refuse(QStringLiteral("表目录无法读取"));
    checkCatalog(file, catalog);
    db::Transaction tx(into);
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            loadTable(file, entry, into);
    }
    tx.commit();
}

} // namespace accessdb
