// The structure checks of the Access reader: what a genuine file's pages, rows, table definitions
// and object properties state is checked against itself and the file before libmdb relies on it.
#include "access_checks.h"

#include "access_structure.h"
#include "errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace accessdb {

void refuse(const QString& why) { throw platform::AppError(SQLITE_NOTADB, QStringLiteral("Database"), why); }

void requirePage(const File& file, const QString& table, guint32 page)
{
    if (page >= file.pages)
        refuse(QStringLiteral("表“%1”引用的第%2页在文件之外（文件共%3页）").arg(table).arg(page).arg(file.pages));
}

bool rowPlace(const File& file, const uchar* page, int row, RowPlace* place)
{
    const int rco = file.mdb->fmt->row_count_offset;
    const int rows = mdb_get_int16(const_cast<uchar*>(page), rco);
    const int headerEnd = rco + 2 + rows * 2;
    if (row < 0 || row >= rows || headerEnd > file.pageSize)
        return false;
    const int offset = mdb_get_int16(const_cast<uchar*>(page), rco + 2 + row * 2);
    place->start = offset & kOffsetMask;
    place->flags = offset & (kPointerFlag | kMovedFlag);
    place->end = row == 0 ? file.pageSize : (mdb_get_int16(const_cast<uchar*>(page), rco + row * 2) & kOffsetMask);
    return place->start >= headerEnd && place->start <= place->end && place->end <= file.pageSize;
}

// The row a long value's pointer (page << 8 | row) names: on a long-value page of the file, live,
// and where its page's offsets place it.
RowPlace longValueRow(const File& file, const QString& table, const QString& column, guint32 pointer)
{
    const guint32 pageNo = pointer >> 8;
    requirePage(file, table, pageNo);
    const uchar* page = file.page(pageNo);
    RowPlace place;
    if (page[0] != MDB_PAGE_DATA || std::memcmp(page + 4, "LVAL", 4) != 0 ||
        !rowPlace(file, page, static_cast<int>(pointer & 0xffu), &place) || place.flags != 0)
        refuse(QStringLiteral("表“%1”的字段“%2”中一个长值指向的第%3页第%4行不是长值").arg(table, column).arg(pageNo).arg(pointer & 0xffu));
    return place;
}

// Every page the table's usage map names lies inside the file. Answers the rows marked as moved here
// that no live pointer row of the table points to: the file format reaches a moved row only through
// its pointer, so one whose pointer was deleted is no row of the table, though libmdb, which reads
// moved rows where they lie, would return it (page << 8 | row, as pointers write them).
std::set<guint32> checkTablePages(const File& file, MdbCatalogEntry* entry, MdbTableDef* table, const QString& name)
{
    MdbHandle* mdb = file.mdb;
    requirePage(file, name, static_cast<guint32>(entry->table_pg));
    // The map is a type byte (0: the map itself, 1: pointers to map pages) and the map after it.
    if (!table->usage_map || table->map_sz < 2 || table->usage_map[0] > 1)
        refuse(QStringLiteral("表“%1”的页面分配表无法识别").arg(name));
    const int rco = mdb->fmt->row_count_offset;
    std::set<guint32> pointedTo, moved;
    gint32 page = 0;
    while ((page = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz), static_cast<guint32>(page))) != 0) {
        if (page < 0)
            refuse(QStringLiteral("表“%1”的页面分配表无法识别").arg(name));
        requirePage(file, name, static_cast<guint32>(page));
        const uchar* bytes = file.page(static_cast<guint32>(page));
        if (bytes[0] != MDB_PAGE_DATA || static_cast<unsigned long>(mdb_get_int32(const_cast<uchar*>(bytes), 4)) != entry->table_pg)
            continue; // libmdb's own reading says so when it meets such a page
        const int rows = mdb_get_int16(const_cast<uchar*>(bytes), rco);
        if (rco + 2 + rows * 2 > file.pageSize)
            refuse(QStringLiteral("表“%1”的第%2页的行数%3超出页面").arg(name).arg(page).arg(rows));
        for (int r = 0; r < rows; ++r) {
            RowPlace place;
            const bool placed = rowPlace(file, bytes, r, &place);
            // A deleted row may be left empty; a live one, a pointer or a moved row holds bytes.
            if (!placed || ((place.flags == 0 || place.flags == kMovedFlag) && place.start == place.end))
                refuse(QStringLiteral("表“%1”的第%2页第%3行的位置与页头不符").arg(name).arg(page).arg(r));
            if (place.flags == kMovedFlag) {
                moved.insert((static_cast<guint32>(page) << 8) | static_cast<guint32>(r));
            } else if (place.flags == kPointerFlag && place.start + 4 <= place.end) {
                pointedTo.insert(static_cast<guint32>(mdb_get_int32(const_cast<uchar*>(bytes), place.start)));
            }
        }
    }
    std::set<guint32> unreached;
    for (const guint32 at : moved)
        if (!pointedTo.count(at))
            unreached.insert(at);
    return unreached;
}

// A name as the file gives it is whole: not empty, and no control character (a zeroed or cut name
// shows as one).
bool soundName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.isSurrogate(); });
}

QString shownName(const QString& name) { return soundName(name) ? name : QStringLiteral("（无名）"); }

namespace {

// A Jet 4 definition's column entries as stored (25 bytes each after the index entries, then the
// names, each a length and UCS-2): every column's number among all the row's columns is its own and
// within the most a row holds, every name is whole, as libmdb read it, and every entry's type agrees
// with its flags and size as stored: libmdb leaves out a Yes/No column's stored size and the flag that
// lets a text be stored compressed (the low bit of the entry's second flags byte). A definition
// longer than its first page is left to the checks on what libmdb read.
void checkColumnEntries(const File& file, const uchar* page, const Table& t, const std::set<QString>& names)
{
    if (file.mdb->f->jet_version != MDB_VER_JET4)
        return;
    const auto word = [&](int at) { return mdb_get_int16(const_cast<uchar*>(page), at); };
    const qint64 realIndexes = static_cast<guint32>(mdb_get_int32(const_cast<uchar*>(page), 51));
    const qint64 n = static_cast<qint64>(t.cols.size());
    const qint64 firstEntry = 63 + 12 * realIndexes;
    qint64 at = firstEntry;
    if (at + 25 * n > file.pageSize)
        return;
    std::set<int> numbers;
    for (qint64 i = 0; i < n; ++i) {
        const int number = word(static_cast<int>(at + 25 * i + 5));
        if (number >= t.maxCols || !numbers.insert(number).second)
            refuse(QStringLiteral("表“%1”的第%2列的序号与其定义不符").arg(t.name).arg(i + 1));
    }
    at += 25 * n;
    std::set<QString> stored;
    for (qint64 i = 0; i < n && at + 2 <= file.pageSize; ++i) {
        const int length = word(static_cast<int>(at));
        if (length <= 0 || length % 2 != 0)
            refuse(QStringLiteral("表“%1”的第%2列的名称无法识别").arg(t.name).arg(i + 1));
        if (at + 2 + length > file.pageSize)
            return; // the definition goes on on its next page
        QString name(length / 2, Qt::Uninitialized);
        for (int c = 0; c < length / 2; ++c)
            name[c] = QChar(static_cast<char16_t>(word(static_cast<int>(at + 2 + 2 * c))));
        if (!soundName(name))
            refuse(QStringLiteral("表“%1”的第%2列的名称无法识别").arg(t.name).arg(i + 1));
        const uchar* entry = page + firstEntry + 25 * i;
        const int flags = entry[15];
        const QString contradiction = ColumnContradiction(
            {entry[0], word(static_cast<int>(firstEntry + 25 * i + 23)), (flags & 0x01) != 0, (flags & 0x04) != 0,
             (flags & 0x40) != 0, (entry[16] & 0x01) != 0, MDB_VER_JET4},
            t.name, name);
        if (!contradiction.isEmpty())
            refuse(contradiction);
        stored.insert(name.toCaseFolded());
        at += 2 + length;
    }
    if (stored.size() == names.size() && stored != names)
        refuse(QStringLiteral("表“%1”的列名与其定义不符").arg(t.name));
}

} // namespace

Table openTable(const File& file, MdbCatalogEntry* entry, const QString& name)
{
    MdbHandle* mdb = file.mdb;
    const guint32 defPage = static_cast<guint32>(entry->table_pg);
    requirePage(file, name, defPage);
    const uchar* page = file.page(defPage);
    if (page[0] != MDB_PAGE_TABLE)
        refuse(QStringLiteral("表“%1”的定义页（第%2页）不是表定义").arg(name).arg(defPage));
    Table t;
    t.name = name;
    t.def.reset(mdb_read_table(entry));
    if (!t.def)
        refuse(QStringLiteral("表“%1”的定义无法读取").arg(name));
    if (!mdb_read_columns(t.def.get()))
        refuse(QStringLiteral("表“%1”的列无法读取").arg(name));
    MdbTableDef* def = t.def.get();
    // The definition's header: the most columns a row may hold, then the variable and all columns.
    const int countsAt = isJet3(mdb) ? 21 : 41;
    t.maxCols = mdb_get_int16(const_cast<uchar*>(page), countsAt);
    const unsigned varCount = static_cast<unsigned>(mdb_get_int16(const_cast<uchar*>(page), countsAt + 2));
    const unsigned n = def->num_cols;
    if (n == 0 || n > MDB_MAX_COLS || !def->columns || def->columns->len != n ||
        n != static_cast<unsigned>(mdb_get_int16(const_cast<uchar*>(page), countsAt + 4)) || static_cast<int>(n) > t.maxCols)
        refuse(QStringLiteral("表“%1”的列数与其定义不符").arg(name));
    t.cols.resize(n);
    unsigned variable = 0;
    std::set<QString> names;
    int lastVarPlace = -1, lastFixedPlace = -1;
    std::vector<std::pair<int, int>> fixedPlaces;
    for (unsigned i = 0; i < n; ++i) {
        MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        t.cols[i] = col;
        const QString colName = QString::fromUtf8(col->name);
        if (!soundName(colName) || !names.insert(colName.toCaseFolded()).second)
            refuse(QStringLiteral("表“%1”的第%2列的名称“%3”无法识别或重复").arg(name).arg(i + 1).arg(shownName(colName)));
        const int type = col->col_type;
        const QString contradiction = ColumnContradiction(
            {type, col->col_size, col->is_fixed != 0, col->is_long_auto != 0, col->is_uuid_auto != 0, false,
             static_cast<int>(mdb->f->jet_version)},
            name, colName);
        if (!contradiction.isEmpty())
            refuse(contradiction);
        // Columns come in the order they were made; each new one is stored after the others of its
        // kind, so their places rise with their numbers.
        if (!col->is_fixed) {
            ++variable;
            const int place = static_cast<int>(col->var_col_num);
            if (place >= t.maxCols || place <= lastVarPlace)
                refuse(QStringLiteral("表“%1”的字段“%2”的序号与其定义不符").arg(name, colName));
            lastVarPlace = place;
        } else if (FixedValueSize(type) > 0) {
            if (col->fixed_offset <= lastFixedPlace)
                refuse(QStringLiteral("表“%1”的字段“%2”的序号与其定义不符").arg(name, colName));
            lastFixedPlace = col->fixed_offset;
            fixedPlaces.emplace_back(col->fixed_offset, col->fixed_offset + FixedValueSize(type));
        }
    }
    // Fixed values lie side by side in a row, never one over another.
    for (size_t i = 0; i < fixedPlaces.size(); ++i) {
        if (fixedPlaces[i].first < 0 || (i + 1 < fixedPlaces.size() && fixedPlaces[i].second > fixedPlaces[i + 1].first))
            refuse(QStringLiteral("表“%1”的定长列的位置相互重叠").arg(name));
        t.fixedEnd = std::max(t.fixedEnd, fixedPlaces[i].second);
    }
    checkColumnEntries(file, page, t, names);
    if (variable != varCount || variable != def->num_var_cols)
        refuse(QStringLiteral("表“%1”的定义记有%2个变长列，实有%3个").arg(name).arg(varCount).arg(variable));
    return t;
}

// A text value fits its column: no longer than the column's size, and Jet 4's UCS-2 in whole
// characters unless it is compressed (marked by FF FE).
void checkText(const File& file, const Table& t, const MdbColumn* col, const MdbField& f)
{
    const uchar* at = file.mdb->pg_buf + f.start;
    const bool compressed = f.siz >= 2 && at[0] == 0xff && at[1] == 0xfe;
    if (f.siz > col->col_size || (!isJet3(file.mdb) && !compressed && f.siz % 2 != 0))
        refuse(QStringLiteral("表“%1”的字段“%2”中一个值的长度%3与列宽%4不符").arg(t.name, QString::fromUtf8(col->name)).arg(f.siz).arg(col->col_size));
    // No character is NUL: the text would end there and come back cut.
    const int unit = isJet3(file.mdb) ? 1 : 2;
    for (int i = 0; !compressed && i + unit <= f.siz; i += unit)
        if (at[i] == 0 && (unit == 1 || at[i + 1] == 0))
            refuse(QStringLiteral("表“%1”的字段“%2”中一个值含有空字符").arg(t.name, QString::fromUtf8(col->name)));
}

// A Jet 4 row's layout: after its column count the fixed values, then the variable ones; from its
// end backwards the null mask, the count of variable entries, their offsets and the offset where
// the variable values end, which is where that very offset is kept. The offsets run up from the end
// of the fixed values to that end.
void checkRowLayout(const File& file, const Table& t, int rowStart, int rowSize, int rowCols)
{
    if (isJet3(file.mdb) || t.def->num_var_cols == 0)
        return;
    const uchar* row = file.mdb->pg_buf + rowStart;
    const int maskSize = (rowCols + 7) / 8;
    const auto word = [&](int at) { return mdb_get_int16(const_cast<uchar*>(row), at); };
    const int entries = word(rowSize - maskSize - 2);
    const int endAt = rowSize - maskSize - 4 - 2 * entries;
    bool sound = entries <= rowCols && endAt >= 2 && word(endAt) == endAt;
    // With no column ever deleted, the row's fixed values are exactly those of the definition.
    const bool allFixedKnown = rowCols == t.maxCols && static_cast<int>(t.cols.size()) == t.maxCols;
    int previous = 2 + (allFixedKnown ? t.fixedEnd : 0);
    for (int i = 0; sound && i < entries; ++i) {
        const int offset = word(rowSize - maskSize - 4 - 2 * i);
        sound = allFixedKnown && i == 0 ? offset == previous : offset >= previous;
        sound = sound && offset <= endAt;
        previous = offset;
    }
    if (!sound)
        refuse(QStringLiteral("表“%1”的一行的变长值位置与其行不符").arg(t.name));
}

// An object's properties (LvProp) as libmdb will parse them: a signature, then chunks that each
// state their length (the names, then blocks of values each naming its object and holding items that
// state theirs), every length inside what holds it and every item naming a known name. libmdb walks
// these lengths without a check, and loops on a zero one.
bool soundProperties(const QByteArray& blob)
{
    if (blob.isEmpty())
        return true;
    const auto* b = reinterpret_cast<const uchar*>(blob.constData());
    const qint64 size = blob.size();
    const auto u16 = [&](qint64 at) { return static_cast<qint64>(mdb_get_int16(const_cast<uchar*>(b), static_cast<int>(at))); };
    const auto u32 = [&](qint64 at) { return static_cast<qint64>(static_cast<guint32>(mdb_get_int32(const_cast<uchar*>(b), static_cast<int>(at)))); };
    if (size < 4 || (std::memcmp(b, "MR2", 4) != 0 && std::memcmp(b, "KKD", 4) != 0))
        return false;
    qint64 names = 0;
    for (qint64 pos = 4; pos < size;) {
        if (pos + 6 > size)
            return false;
        const qint64 length = u32(pos), end = pos + length;
        if (length < 6 || end > size)
            return false;
        const qint64 type = u16(pos + 4);
        if (type == 0x80) {
            qint64 p = pos + 6;
            for (; p + 2 <= end; ++names)
                p += 2 + u16(p);
            if (p != end)
                return false;
        } else if (type == 0 || type == 1) {
            if (pos + 12 > end)
                return false;
            const qint64 block = u32(pos + 6);
            if (block < 6 || block != 6 + u16(pos + 10) || pos + 6 + block > end)
                return false;
            qint64 p = pos + 6 + block;
            while (p + 8 <= end) {
                const qint64 item = u16(p);
                if (item < 8 + u16(p + 6) || p + item > end || u16(p + 4) >= names)
                    return false;
                p += item;
            }
            if (p != end)
                return false;
        }
        pos = end;
    }
    return true;
}

} // namespace accessdb
