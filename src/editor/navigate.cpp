#include "navigate.h"

#include "large_pages.h"
#include "nav_tree.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace NAVIGATE {

namespace {

// What a builder's query still sorts (a tree with filters, DISTINCT over a join) is sorted in
// memory while the builder runs: its temporary rows stay small. Other work on the connection (bulk
// copies, deletions) keeps temporary storage on file. Inside another's transaction nothing changes.
class TempStoreInMemory {
public:
    explicit TempStoreInMemory(const db::Connection& conn) : conn_(conn) { set(QStringLiteral("PRAGMA temp_store = MEMORY")); }
    ~TempStoreInMemory() { set(QStringLiteral("PRAGMA temp_store = DEFAULT")); }
    TempStoreInMemory(const TempStoreInMemory&) = delete;
    TempStoreInMemory& operator=(const TempStoreInMemory&) = delete;

private:
    void set(const QString& pragma) const
    {
        try {
            conn_.query(pragma);
        } catch (const std::exception&) {
            // Refused inside a transaction: the query runs as the connection is set.
        }
    }
    const db::Connection& conn_;
};

db::Statement Run(const db::Connection& conn, const Query& query)
{
    db::Statement st = conn.prepare(query.sql);
    st.bind(query.params);
    return st;
}

// A column's text for a node: SQLite's own UTF-8 when the column holds text, which the tree decodes
// straight into its own copy, else as Statement::text() reads it. Read to be kept, it is copied, so
// that it outlives the next step (a row read ahead of adding it); a registration number fits in the
// copy's own room.
class ColumnText {
public:
    void read(const db::Statement& st, int column, bool keep)
    {
        if (st.kind(column) != db::Value::Kind::Text) {
            setText(st.text(column));
            return;
        }
        const QByteArrayView bytes = st.utf8(column);
        if (keep) {
            setUtf8(bytes);
        } else {
            utf8_ = QUtf8StringView(bytes.data(), bytes.size());
            isUtf8_ = true;
        }
    }
    // Text that was valid UTF-8 as SQLite held it.
    void setUtf8(QByteArrayView bytes)
    {
        kept_.assign(bytes.data(), static_cast<size_t>(bytes.size()));
        utf8_ = QUtf8StringView(kept_.data(), bytes.size());
        isUtf8_ = true;
    }
    void setText(const QString& text)
    {
        text_ = text;
        isUtf8_ = false;
    }
    bool isUtf8() const { return isUtf8_; }
    QUtf8StringView utf8() const { return utf8_; }
    QStringView text() const { return text_; } // when not isUtf8()
    QString toString() const { return isUtf8_ ? QString::fromUtf8(utf8_.data(), utf8_.size()) : text_; }

private:
    QUtf8StringView utf8_;
    std::string kept_; // keeps its room from row to row
    QString text_;
    bool isUtf8_ = false;
};

// A node added in order, its texts read from columns; only the key's letter is given.
int AddInOrder(editor::NavTree& tree, int parent, char16_t prefix, editor::NavTree::KeyFrom from,
               const ColumnText& text, const ColumnText& tag)
{
    if (text.isUtf8() && tag.isUtf8())
        return tree.addInOrder(parent, prefix, from, text.utf8(), tag.utf8());
    const QString t = text.toString();
    const QString g = tag.toString();
    return tree.addInOrder(parent, prefix, from, QStringView(t), QStringView(g));
}

// The nodes of a flat list read in number order, where a number stored twice comes twice in a row.
void AddListedInOrder(db::Statement& st, bool hasRow, editor::NavTree& tree)
{
    ColumnText number;
    for (bool row = hasRow; row; row = st.next()) {
        number.read(st, 0, false);
        AddInOrder(tree, 0, 0, editor::NavTree::KeyFrom::Text, number, number);
    }
}

// The registration numbers a grouped list holds already. A number stored twice can come back
// under another area, far from its first row. The tree's key index would catch it, but building
// and hashing every key of 100,000 nodes costs more than reading the rows: numbers of up to 17
// digits, nearly all of them, are kept as integers instead, in a table of their own sized from
// the list's last count, so that filling it seldom grows it midway.
class ListedNumbers {
public:
    explicit ListedNumbers(int expected)
    {
        size_t size = 1024;
        while (size < static_cast<size_t>(expected) * 2)
            size *= 2;
        slots_ = Zeroed(size);
        size_ = size;
    }

    // The entry a number is kept under in the table: numbers of up to 17 digits. 0 for any other,
    // which is kept apart.
    static quint64 EntryOf(const ColumnText& number)
    {
        return number.isUtf8() ? EntryOf(number.utf8().data(), number.utf8().size())
                               : EntryOf(number.text().utf16(), number.text().size());
    }

    // Starts fetching the entry's slot, which a look-up a little later then finds in the cache:
    // the table is larger than the processor's caches, and the numbers come in no order of it.
    void prefetch(quint64 entry) const
    {
        if (entry == 0)
            return;
        [[maybe_unused]] const quint64* slot = slots_.get() + Slot(entry, size_);
        // Written out: GCC 12 drops __builtin_prefetch of an address computed by this hash.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        asm volatile("prefetcht0 %0" : : "m"(*slot));
#elif defined(__GNUC__)
        __builtin_prefetch(slot);
#endif
    }

    // True the first time a number is met; `entry` is EntryOf(number).
    bool firstTime(quint64 entry, const ColumnText& number)
    {
        if (entry != 0)
            return added(entry);
        const qsizetype before = others_.size();
        others_.insert(number.toString());
        return others_.size() != before;
    }

private:
    // Digits are the same units in UTF-8 and UTF-16.
    template <typename Unit>
    static quint64 EntryOf(const Unit* units, qsizetype size)
    {
        if (size > 17)
            return 0;
        quint64 value = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<std::make_unsigned_t<Unit>>(units[i]);
            if (c < u'0' || c > u'9')
                return 0;
            value = value * 10 + static_cast<quint64>(c - u'0');
        }
        // The length keeps "0123" apart from "123", and makes every entry other than 0.
        return value * 32 + static_cast<quint64>(size);
    }

    bool added(quint64 entry)
    {
        if ((used_ + 1) * 2 > size_)
            grow();
        for (size_t i = Slot(entry, size_);; i = (i + 1) & (size_ - 1)) {
            if (slots_[i] == entry)
                return false;
            if (slots_[i] == 0) {
                slots_[i] = entry;
                ++used_;
                return true;
            }
        }
    }
    static size_t Slot(quint64 entry, size_t size)
    {
        return static_cast<size_t>((entry * 0x9E3779B97F4A7C15ull) >> 20) & (size - 1);
    }
    void grow()
    {
        const Table old = std::exchange(slots_, Zeroed(size_ * 2));
        const size_t oldSize = std::exchange(size_, size_ * 2);
        for (size_t k = 0; k < oldSize; ++k) {
            const quint64 entry = old.get()[k];
            if (entry == 0)
                continue;
            size_t i = Slot(entry, size_);
            while (slots_[i] != 0)
                i = (i + 1) & (size_ - 1);
            slots_[i] = entry;
        }
    }

    // The slots come zeroed from the system. A first build's look-ups land all over the table, so
    // it comes in large pages, where the system has them: a few faults instead of one per 4 KB. Not
    // a table beyond 8 MB (a bound of more than 512 Ki rows, which row ids far apart can give for
    // few rows): it comes page by page, costing only the pages its numbers land on.
    static constexpr size_t kMostInLargePages = size_t{8} << 20;
    struct Free {
        size_t bytes; // no default member initialisers: the table must be default-constructible here
        bool large;
        void operator()(quint64* p) const
        {
            if (large)
                platform::FreeZeroedPages(p, bytes);
            else
                std::free(p);
        }
    };
    using Table = std::unique_ptr<quint64[], Free>;
    static Table Zeroed(size_t size)
    {
        const size_t bytes = size * sizeof(quint64);
        const bool large = bytes <= kMostInLargePages;
        Table t(static_cast<quint64*>(large ? platform::AllocateZeroedPages(bytes) : std::calloc(size, sizeof(quint64))),
                Free{bytes, large});
        if (!t)
            throw std::bad_alloc();
        return t;
    }

    Table slots_; // 0: free; open addressing, at most half full
    size_t size_ = 0;
    size_t used_ = 0;
    QSet<QString> others_;
};

// A row of a grouped list, read ahead of adding it.
struct GroupedRow {
    ColumnText number;
    quint64 entry = 0;    // ListedNumbers::EntryOf(number)
    bool newArea = false; // the row opens an area node, of `area` and `name`
    bool inOrder = false; // the area node is added in order (every area so far was text)
    ColumnText area;      // while in order, as SQLite holds it
    ColumnText name;
};

bool StartsWithMark(QByteArrayView bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

// Both mining-area builders: an area node when the area's text changes, then the registration
// under it. The rows come sorted by area, so an area differing from the row before is new as long
// as every area was stored as valid UTF-8 text; otherwise (a number or a blob sorts apart from a
// text that reads the same) the tree's key index decides from then on. The area is compared as
// SQLite holds it, and only read into a string once it is not such text. The keys, "A" and the
// area, "B" and the number, are left to the tree to build when asked for. Rows are read a batch
// ahead of the tree, so that the look-ups of their numbers among those listed go to memory
// together, not one after the other.
void FillGrouped(db::Statement& st, bool hasRow, bool areaNumbers, editor::NavTree& list, ListedNumbers& listed)
{
    using KeyFrom = editor::NavTree::KeyFrom;
    constexpr size_t kBatch = 32;
    std::array<GroupedRow, kBatch> rows;
    size_t read = 0;
    int areaNode = 0;
    const auto addRead = [&] {
        for (size_t i = 0; i < read; ++i) {
            const GroupedRow& r = rows[i];
            if (r.newArea) {
                const ColumnText& text = areaNumbers ? r.area : r.name;
                const ColumnText& tag = areaNumbers ? r.name : r.area;
                areaNode = r.inOrder ? AddInOrder(list, 0, u'A', areaNumbers ? KeyFrom::Text : KeyFrom::Tag, text, tag)
                                     : list.addIfNew(0, QStringLiteral("A") + r.area.toString(), text.toString(),
                                                     tag.toString());
                if (areaNode == 0)
                    areaNode = list.find(QStringLiteral("A") + r.area.toString());
            }
            if (listed.firstTime(r.entry, r.number))
                AddInOrder(list, areaNode, u'B', KeyFrom::Text, r.number, r.number);
        }
        read = 0;
    };

    std::string lastBytes; // keeps its room from one area to the next
    // The last area's text; while every area was valid UTF-8 text, read from lastBytes only when
    // asked for.
    QString lastArea;
    bool lastAreaInBytes = false;
    bool first = true;
    bool onlyTextAreas = true;
    for (bool row = hasRow; row;) {
        GroupedRow& r = rows[read++];
        r.newArea = false;
        onlyTextAreas = onlyTextAreas && st.kind(0) == db::Value::Kind::Text;
        const QString converted = onlyTextAreas ? QString() : st.text(0);
        const QByteArray convertedBytes = onlyTextAreas ? QByteArray() : converted.toUtf8();
        const QByteArrayView bytes = onlyTextAreas ? st.utf8(0) : QByteArrayView(convertedBytes);
        if (first || std::string_view(bytes.data(), static_cast<size_t>(bytes.size())) != lastBytes) {
            onlyTextAreas = onlyTextAreas && bytes.isValidUtf8();
            if (onlyTextAreas) {
                // Other valid UTF-8 reads as another text, but for a byte-order mark at the start,
                // which reading drops.
                if (first || !(StartsWithMark(bytes) || StartsWithMark(lastBytes)) ||
                    QString::fromUtf8(bytes) != QString::fromUtf8(lastBytes.data(), static_cast<qsizetype>(lastBytes.size()))) {
                    r.newArea = true;
                    r.inOrder = true;
                    r.area.setUtf8(bytes);
                }
                lastAreaInBytes = true;
            } else {
                if (lastAreaInBytes) {
                    lastArea = QString::fromUtf8(lastBytes.data(), static_cast<qsizetype>(lastBytes.size()));
                    lastAreaInBytes = false;
                }
                const QString area = st.text(0);
                if (first || area != lastArea) {
                    r.newArea = true;
                    r.inOrder = false;
                    r.area.setText(area);
                    lastArea = area;
                }
            }
            if (r.newArea)
                r.name.read(st, 1, true);
            lastBytes.assign(bytes.data(), static_cast<size_t>(bytes.size()));
        }
        r.number.read(st, 2, true);
        r.entry = ListedNumbers::EntryOf(r.number);
        listed.prefetch(r.entry);
        first = false;
        try {
            row = st.next();
        } catch (...) {
            addRead(); // the rows read before a failing one are listed, as they were one by one
            throw;
        }
        if (read == kBatch)
            addRead();
    }
    addRead();
}

// A region node under its parent; a code met again (a code stored twice in cb08) keeps its first node.
int AddRegion(editor::NavTree& tree, int parent, const QString& letter, const QString& code, const QString& name)
{
    const QString key = letter + code;
    const int added = tree.addIfNew(parent, key, name + u'(' + code + u')', QString());
    return added != 0 ? added : tree.find(key);
}

// The node "..." for a new registration closes the list, also when the query fails midway: a new
// registration can still be started.
void AddNewEntry(editor::NavTree& list) { list.add(0, QString(), QStringLiteral("..."), QStringLiteral("...")); }

struct NewEntryLast {
    editor::NavTree& list;
    ~NewEntryLast() { AddNewEntry(list); }
};

// Runs a builder's statement up to its first row, then empties the list. A failure empties the
// list all the same (and closes it with "..." where it has one).
db::Statement RunThenClear(const db::Connection& conn, const Query& query, editor::NavTree& list, bool newEntryLast,
                           bool& hasRow)
{
    try {
        db::Statement st = Run(conn, query);
        hasRow = st.next();
        list.clear();
        return st;
    } catch (...) {
        list.clear();
        if (newEntryLast)
            AddNewEntry(list);
        throw;
    }
}

// Room in the list for a list of the whole table, before its first build: the table's rows bound the
// list's nodes (a tree: each registration and at most one area for each), and the span of its row
// ids bounds its rows (they are distinct integers). The span is read from the two ends of the
// table's tree, a few pages; counting the rows would read a whole index, which for 登记 is the
// very index the list's own query reads, doubling a first build's reads.
// Answers the bound, 0 when it could not be read. Room beyond kMostReserved rows is made as the list
// grows: a table with few rows far apart (row ids given by hand) must not reserve much.
constexpr int64_t kMostReserved = int64_t{1} << 21;
int ReserveForTable(const db::Connection& conn, const char* table, bool grouped, editor::NavTree& list)
{
    int64_t rows = 0;
    try {
        const QString t = db::QuoteIdentifier(QString::fromUtf8(table));
        db::Statement st = Run(conn, {QStringLiteral("SELECT (SELECT max(rowid) FROM %1), (SELECT min(rowid) FROM %1)").arg(t), {}});
        if (st.next() && !st.value(0).isNull() && !st.value(1).isNull()) {
            // Without overflow: the span of the whole range of row ids wraps to 0.
            const uint64_t span = static_cast<uint64_t>(st.value(0).toInt64()) - static_cast<uint64_t>(st.value(1).toInt64()) + 1;
            rows = span == 0 || span > kMostReserved ? kMostReserved : static_cast<int64_t>(span);
        }
    } catch (const std::exception&) {
        return 0; // the list is built all the same, growing as it goes
    }
    const int nodes = static_cast<int>(rows) + 1; // and "..." for a flat list
    list.reserve(grouped ? 2 * nodes : nodes, nodes);
    return static_cast<int>(rows);
}

} // namespace

void FillRegNoList(const db::Connection& conn, const QueryCondition& q, editor::NavTree& list)
{
    const TempStoreInMemory sorting(conn);
    bool row = false;
    db::Statement st = RunThenClear(conn, RegNoListQuery(q), list, true, row);
    if (!q.usesReserves() && q.chamingSql.trimmed().isEmpty())
        ReserveForTable(conn, "查明", false, list);
    NewEntryLast last{list};
    AddListedInOrder(st, row, list);
}

void FillRegNoListOfRegion(const db::Connection& conn, const QueryCondition& q, int64_t regionCode,
                           editor::NavTree& list)
{
    const TempStoreInMemory sorting(conn);
    bool row = false;
    db::Statement st = RunThenClear(conn, RegNoListOfRegionQuery(q, regionCode), list, false, row);
    AddListedInOrder(st, row, list);
}

void FillNavRegionTree(const db::Connection& conn, const QueryCondition& q, editor::NavTree& regions)
{
    const TempStoreInMemory sorting(conn);
    regions.clear();
    db::Statement st = Run(conn, NavRegionTreeQuery(q));
    QString lastProvince, lastCity, lastCounty;
    while (st.next()) {
        const db::Value provinceName = st.value(0), cityName = st.value(2), countyName = st.value(4);
        // The outer joins give no name where cb08 has no row: such a row adds nothing.
        if (provinceName.isNull() || cityName.isNull() || countyName.isNull())
            continue;
        const QString province = provinceName.toText(), city = cityName.toText(), county = countyName.toText();
        const QString provinceCode = st.value(1).toText(), cityCode = st.value(3).toText(),
                      countyCode = st.value(5).toText();
        if (province != lastProvince) {
            const int p = AddRegion(regions, 0, QStringLiteral("A"), provinceCode, province);
            const int c = AddRegion(regions, p, QStringLiteral("B"), cityCode, city);
            AddRegion(regions, c, QStringLiteral("C"), countyCode, county);
        } else if (city != lastCity) {
            const int c = AddRegion(regions, regions.find(QStringLiteral("A") + provinceCode), QStringLiteral("B"),
                                    cityCode, city);
            AddRegion(regions, c, QStringLiteral("C"), countyCode, county);
        } else if (county != lastCounty) {
            AddRegion(regions, regions.find(QStringLiteral("B") + cityCode), QStringLiteral("C"), countyCode, county);
        }
        lastProvince = province;
        lastCity = city;
        lastCounty = county;
    }
}

void FillMiningAreaTreeOfRegion(const db::Connection& conn, const QueryCondition& q, int64_t regionCode,
                                bool areaNumbers, editor::NavTree& list)
{
    const TempStoreInMemory sorting(conn);
    ListedNumbers listed(list.count());
    bool row = false;
    db::Statement st = RunThenClear(conn, MiningAreaTreeOfRegionQuery(q, regionCode), list, false, row);
    FillGrouped(st, row, areaNumbers, list, listed);
}

void FillMiningAreaTree(const db::Connection& conn, const QueryCondition& q, bool areaNumbers, editor::NavTree& list)
{
    const TempStoreInMemory sorting(conn);
    const int listedBefore = list.count();
    bool row = false;
    db::Statement st = RunThenClear(conn, MiningAreaTreeQuery(q), list, false, row);
    // Sized for the registrations at once, also where no list was built before.
    int registrations = 0;
    if (!q.usesReserves() && q.chamingSql.trimmed().isEmpty())
        registrations = ReserveForTable(conn, "查明", true, list);
    ListedNumbers listed(std::max(listedBefore, registrations));
    FillGrouped(st, row, areaNumbers, list, listed);
}

void FillAllRegNoList(const db::Connection& conn, editor::NavTree& list)
{
    const TempStoreInMemory sorting(conn);
    bool row = false;
    db::Statement st = RunThenClear(conn, AllRegNoQuery(), list, true, row);
    ReserveForTable(conn, "登记", false, list);
    NewEntryLast last{list};
    AddListedInOrder(st, row, list);
}

} // namespace NAVIGATE
