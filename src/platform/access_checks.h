#pragma once
// Inside the Access reader (the reader program only; libmdb's types): the open file as the checks see
// it, and the checks of its structure that run before libmdb relies on what the file states. Each
// refuses the whole file with an AppError naming in Chinese what does not hold.
#include <QByteArray>
#include <QString>
#include <glib.h>
#include <mdbtools.h>

#include <memory>
#include <set>
#include <vector>

namespace accessdb {

// Row offsets on a data page carry two flag bits above the offset itself, as libmdb reads them:
// 0x4000 marks a row that is deleted or only points to where the row moved, 0x8000 a row that moved
// here from another page.
constexpr int kOffsetMask = 0x1fff;
constexpr int kPointerFlag = 0x4000;
constexpr int kMovedFlag = 0x8000;

// Refuses the file: platform::AppError with SQLite's "not a database" number and the reason.
[[noreturn]] void refuse(const QString& why);

struct TableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

// The open file and what every check needs of it. The checks read the file's pages themselves
// (mapped, read only), apart from libmdb's page buffer, so that they never disturb its reading.
struct File {
    MdbHandle* mdb = nullptr;
    qint64 size = 0;
    guint32 pages = 0;
    int pageSize = 0;
    const uchar* bytes = nullptr;

    const uchar* page(guint32 number) const { return bytes + static_cast<qint64>(number) * pageSize; }
};

inline bool isJet3(MdbHandle* mdb) { return mdb->f->jet_version == MDB_VER_JET3; }

// A row on a data page as its offset table places it: [start, end) inside the page, end being the
// start of the row before it (the first row ends at the page's end). Offsets run down the page, and
// none reaches into the page's header or its offset table.
struct RowPlace {
    int start = 0;
    int end = 0;
    int flags = 0;
};

// A table as its definition describes it, checked against itself before any row is read: the
// counts of the definition's header agree with the columns it lists, every column has a sound name
// of its own, a known type, and the size and storage its type demands.
struct Table {
    TablePtr def;
    std::vector<MdbColumn*> cols;
    QString name;
    int maxCols = 0;
    int fixedEnd = 0; // where the last fixed value ends, counted from after the column count
};

// A page a table refers to lies inside the file.
void requirePage(const File& file, const QString& table, guint32 page);
// Where row `row` of a data page lies; false when its offsets do not place it inside the page.
bool rowPlace(const File& file, const uchar* page, int row, RowPlace* place);
// The live row of a long-value page that a long value's pointer names.
RowPlace longValueRow(const File& file, const QString& table, const QString& column, guint32 pointer);
// The table's pages inside the file and their rows placed; answers the moved rows no pointer reaches.
std::set<guint32> checkTablePages(const File& file, MdbCatalogEntry* entry, MdbTableDef* table, const QString& name);
// A whole name: not empty, no control character.
bool soundName(const QString& name);
// The name, or "（无名）" for one that is not whole.
QString shownName(const QString& name);
// The table's definition read by libmdb and checked against itself and the stored column entries.
Table openTable(const File& file, MdbCatalogEntry* entry, const QString& name);
// A text value fits its column.
void checkText(const File& file, const Table& t, const MdbColumn* col, const MdbField& f);
// A Jet 4 row's variable values lie where its offsets say, between its fixed values and its end.
void checkRowLayout(const File& file, const Table& t, int rowStart, int rowSize, int rowCols);
// An object's properties as libmdb will parse them: every length inside what holds it.
bool soundProperties(const QByteArray& blob);

} // namespace accessdb
