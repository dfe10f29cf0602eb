#include "access_reader.h"

#include "access_checks.h"
#include "access_structure.h"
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
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace accessdb {

namespace {

// A long value's first word: its length in the low 30 bits, where it is kept in the top two.
constexpr guint32 kLongInline = 0x80000000u;
constexpr guint32 kLongOnePage = 0x40000000u;
constexpr guint32 kLongLengthMask = 0x3fffffffu;

struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct GFree {
    void operator()(char* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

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

// A MEMO or OLE value whole, as stored (before any text conversion). Its 12-byte header states its
// length and where it lies: in the row after the header (exactly that long), in one row of a
// long-value page (exactly that long), or in a chain of such rows, each starting with the pointer to
// the next, that together make exactly that length. Anything else is damage.
QByteArray readLongValue(const File& file, const MdbColumn* col, const MdbField& f, const QString& table)
{
    const QString column = QString::fromUtf8(col->name);
    if (f.siz == 0) // no header at all: the empty value
        return QByteArray();
    if (f.siz < MDB_MEMO_OVERHEAD)
        refuse(QStringLiteral("表“%1”的字段“%2”中一个长值只有%3字节，短于其12字节的头").arg(table, column).arg(f.siz));
    const uchar* at = file.mdb->pg_buf + f.start;
    const guint32 word = static_cast<guint32>(mdb_get_int32(const_cast<uchar*>(at), 0));
    const qint64 length = word & kLongLengthMask;
    const guint32 kind = word & (kLongInline | kLongOnePage);
    if (length > file.size)
        refuse(QStringLiteral("表“%1”的字段“%2”中一个值的长度%3超过文件长度%4").arg(table, column).arg(length).arg(file.size));
    const auto wrongLength = [&](qint64 found) {
        refuse(QStringLiteral("表“%1”的字段“%2”中一个值不完整（%3字节，应为%4字节）").arg(table, column).arg(found).arg(length));
    };
    if (kind == kLongInline) {
        if (f.siz - MDB_MEMO_OVERHEAD != length)
            wrongLength(f.siz - MDB_MEMO_OVERHEAD);
        return QByteArray(reinterpret_cast<const char*>(at + MDB_MEMO_OVERHEAD), static_cast<qsizetype>(length));
    }
    if (kind != kLongOnePage && kind != 0)
        refuse(QStringLiteral("表“%1”的字段“%2”中一个长值的头无法识别").arg(table, column));
    if (f.siz != MDB_MEMO_OVERHEAD)
        refuse(QStringLiteral("表“%1”的字段“%2”中一个长值的头之后还有%3字节").arg(table, column).arg(f.siz - MDB_MEMO_OVERHEAD));
    guint32 pointer = static_cast<guint32>(mdb_get_int32(const_cast<uchar*>(at), 4));
    QByteArray value;
    if (kind == kLongOnePage) {
        const RowPlace row = longValueRow(file, table, column, pointer);
        if (row.end - row.start != length)
            wrongLength(row.end - row.start);
        return QByteArray(reinterpret_cast<const char*>(file.page(pointer >> 8) + row.start), static_cast<qsizetype>(length));
    }
    // A chain: each of its rows holds at least one byte after its pointer, so a chain longer than the
    // value is as much damage as one that loops.
    while (value.size() < length) {
        const RowPlace row = longValueRow(file, table, column, pointer);
        const uchar* page = file.page(pointer >> 8);
        if (row.end - row.start <= 4 || value.size() + (row.end - row.start - 4) > length)
            wrongLength(value.size() + std::max(0, row.end - row.start - 4));
        value.append(reinterpret_cast<const char*>(page + row.start + 4), row.end - row.start - 4);
        pointer = static_cast<guint32>(mdb_get_int32(const_cast<uchar*>(page), row.start));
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
        return db::Value(memoText(mdb, readLongValue(file, col, f, table)));
    case MDB_OLE:
        return db::Value(readLongValue(file, col, f, table));
    default: // MDB_BINARY: the bytes in the row
        return db::Value(QByteArray(reinterpret_cast<const char*>(buf + start), f.siz));
    }
}

// Every row of the table, in file order, to `take` (one value per column), checked against the
// table's definition and pages: as many rows as the definition counts, each inside its page and
// within the column count the definition allows, every value inside its row.
void readRows(const File& file, MdbCatalogEntry* entry, const Table& t, const std::function<void(const db::Params&)>& take)
{
    MdbHandle* mdb = file.mdb;
    MdbTableDef* def = t.def.get();
    const QString& name = t.name;
    const unsigned n = static_cast<unsigned>(t.cols.size());
    const std::set<guint32> unreached = checkTablePages(file, entry, def, name);
    mdb_rewind_table(def);
    std::array<MdbField, MDB_MAX_COLS> fields{};
    db::Params row(n);
    const qint64 expected = def->num_rows;
    qint64 read = 0;
    while (mdb_fetch_row(def)) {
        if (!unreached.empty() && unreached.count((def->cur_phys_pg << 8) | ((def->cur_row - 1) & 0xffu)))
            continue;
        if (++read > expected)
            break;
        // The fetch leaves the row in the page buffer; cracking it again gives each field's place and
        // its null flag (Null stays apart from the empty text). The offset loses its flag bits first.
        int rowStart = 0;
        size_t rowSize = 0;
        if (mdb_find_row(mdb, static_cast<int>(def->cur_row) - 1, &rowStart, &rowSize) != 0)
            refuse(QStringLiteral("表“%1”的一行无法读取").arg(name));
        rowStart &= kOffsetMask;
        // The row's own column count leads it and sizes its null mask at its end.
        const int rowCols = isJet3(mdb) ? mdb_get_byte(mdb->pg_buf, rowStart) : mdb_get_int16(mdb->pg_buf, rowStart);
        if (rowCols <= 0 || rowCols > t.maxCols || static_cast<size_t>((rowCols + 7) / 8 + (isJet3(mdb) ? 2 : 4)) > rowSize)
            refuse(QStringLiteral("表“%1”的一行记有%2列，与其定义不符").arg(name).arg(rowCols));
        checkRowLayout(file, t, rowStart, static_cast<int>(rowSize), rowCols);
        const int cracked = mdb_crack_row(def, rowStart, rowSize, fields.data());
        if (cracked <= 0)
            refuse(QStringLiteral("表“%1”的一行无法读取").arg(name));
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
            MdbColumn* col = t.cols[static_cast<size_t>(c)];
            if (!f.is_null && col->col_type != MDB_BOOL &&
                (f.start < rowStart || f.siz < 0 || f.start + static_cast<qint64>(std::max(f.siz, FixedValueSize(col->col_type))) > rowEnd))
                refuse(QStringLiteral("表“%1”的字段“%2”中一个值超出其行").arg(name, QString::fromUtf8(col->name)));
            if (!f.is_null && col->col_type == MDB_TEXT)
                checkText(file, t, col, f);
            // A fixed-width value that the definition keeps among the variable ones still takes
            // exactly its type's size.
            if (!f.is_null && !col->is_fixed && FixedValueSize(col->col_type) > 0 && f.siz != FixedValueSize(col->col_type))
                refuse(QStringLiteral("表“%1”的字段“%2”中一个值长%3字节，与其类型%4不符")
                           .arg(name, QString::fromUtf8(col->name))
                           .arg(f.siz)
                           .arg(ColumnTypeName(col->col_type)));
            // A Null variable value takes no bytes of its row.
            if (f.is_null && !col->is_fixed && f.siz > 0)
                refuse(QStringLiteral("表“%1”的字段“%2”中一个空值占有%3字节").arg(name, QString::fromUtf8(col->name)).arg(f.siz));
            row[static_cast<size_t>(c)] = fieldValue(file, col, f, name);
        }
        take(row);
    }
    if (read != expected)
        refuse(QStringLiteral("表“%1”读出%2行，其定义记有%3行").arg(name).arg(read > expected ? QStringLiteral("多于%1").arg(expected) : QString::number(read)).arg(expected));
}

void loadTable(const File& file, MdbCatalogEntry* entry, const QString& name, db::Connection& conn)
{
    const Table t = openTable(file, entry, name);
    QStringList defs, marks;
    for (MdbColumn* col : t.cols) {
        defs << db::QuoteIdentifier(QString::fromUtf8(col->name)) + u' ' + declaredType(file.mdb, col);
        marks << QStringLiteral("?");
    }
    conn.execute(QStringLiteral("CREATE TABLE ") + db::QuoteIdentifier(name) + QStringLiteral(" (") + defs.join(u',') + u')');
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO ") + db::QuoteIdentifier(name) +
                                        QStringLiteral(" VALUES (") + marks.join(u',') + u')');
    readRows(file, entry, t, [&](const db::Params& row) { insert.run(row); });
}

// A user table as the catalog lists it: its definition page and its name.
struct CatalogTable {
    guint32 page = 0;
    QString name;
};

// The catalog's own table, read and checked like any other before libmdb reads it, and every object
// it lists checked: a known type, a sound name, a table's definition page a table definition that no
// other table shares, no other object on a table definition page. Answers the user tables in
// catalog order (system tables carry one of two system flags).
std::vector<CatalogTable> readCatalog(const File& file)
{
    MdbCatalogEntry self{};
    self.mdb = file.mdb;
    std::strcpy(self.object_name, "MSysObjects");
    self.object_type = MDB_TABLE;
    self.table_pg = 2; // the catalog's definition is always on page 2
    const Table t = openTable(file, &self, QStringLiteral("MSysObjects"));
    std::array<int, 5> at{-1, -1, -1, -1, -1};
    const char* wanted[] = {"Id", "Name", "Type", "Flags", "LvProp"};
    for (size_t c = 0; c < t.cols.size(); ++c)
        for (size_t w = 0; w < at.size(); ++w)
            if (std::strcmp(t.cols[c]->name, wanted[w]) == 0)
                at[w] = static_cast<int>(c);
    if (std::count(at.begin(), at.end(), -1) > 0)
        refuse(QStringLiteral("表目录无法读取"));
    // Tables, containers and the database, queries, linked tables, relationships and their kin, and
    // the forms, macros, reports, modules, users, database properties and pages of the user interface.
    static const std::set<int64_t> knownTypes = {1, 2, 3, 4, 5, 6, 7, 8, 9, -32768, -32766, -32764, -32761, -32758, -32757, -32756};
    constexpr int64_t kTableType = 1;
    constexpr int64_t kSystemFlags = 0x80000002;
    std::vector<CatalogTable> tables;
    std::set<guint32> tablePages;
    std::set<QString> tableNames;
    readRows(file, &self, t, [&](const db::Params& row) {
        const QString name = row[static_cast<size_t>(at[1])].toText();
        const int64_t type = row[static_cast<size_t>(at[2])].toInt64();
        if (!soundName(name))
            refuse(QStringLiteral("表目录中有一个对象的名称%1无法识别").arg(shownName(name)));
        if (!knownTypes.count(type))
            refuse(QStringLiteral("表目录中对象“%1”的类型代码%2无法识别").arg(name).arg(type));
        if (!soundProperties(row[static_cast<size_t>(at[4])].toBlob()))
            refuse(QStringLiteral("表目录中对象“%1”的属性无法识别").arg(name));
        const guint32 id = static_cast<guint32>(row[static_cast<size_t>(at[0])].toInt64());
        const guint32 page = id & 0x00ffffffu;
        const bool onDefinitionPage = (id & 0xff000000u) == 0 && page < file.pages && file.page(page)[0] == MDB_PAGE_TABLE;
        if (type != kTableType) {
            if (onDefinitionPage && type != 4 && type != 6)
                refuse(QStringLiteral("表目录中对象“%1”的类型代码%2与其表定义页不符").arg(name).arg(type));
            return;
        }
        if (!onDefinitionPage || !tablePages.insert(page).second)
            refuse(QStringLiteral("表目录中表“%1”的定义页（第%2页）无法识别或重复").arg(name).arg(page));
        // System tables are Access's own, all named MSys…; no other table carries their flags.
        const bool system = (row[static_cast<size_t>(at[3])].toInt64() & kSystemFlags) != 0;
        if (system != name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
            refuse(QStringLiteral("表目录中表“%1”的系统标志与其名称不符").arg(name));
        if (system)
            return;
        if (!tableNames.insert(name.toCaseFolded()).second)
            refuse(QStringLiteral("表目录中表名“%1”重复").arg(name));
        tables.push_back({page, name});
    });
    return tables;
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
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly) || raw.size() != file.size)
        refuse(QStringLiteral("文件无法读取"));
    file.bytes = raw.map(0, file.size);
    if (!file.bytes)
        refuse(QStringLiteral("文件无法读取"));
    const std::vector<CatalogTable> tables = readCatalog(file);
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        refuse(QStringLiteral("表目录无法读取"));
    // libmdb's list of user tables is the one just checked, in the same order.
    std::vector<MdbCatalogEntry*> entries;
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            entries.push_back(entry);
    }
    if (entries.size() != tables.size())
        refuse(QStringLiteral("表目录记有%1个表，读出%2个").arg(tables.size()).arg(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->table_pg != tables[i].page || QString::fromUtf8(entries[i]->object_name) != tables[i].name)
            refuse(QStringLiteral("表目录中表“%1”无法读取").arg(tables[i].name));
    db::Transaction tx(into);
    for (size_t i = 0; i < entries.size(); ++i)
        loadTable(file, entries[i], tables[i].name, into);
    tx.commit();
}

} // namespace accessdb
