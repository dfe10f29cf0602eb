#include "navigate.h"

#include "nav_tree.h"
#include "text_rules.h"

#include <QSet>

#include <vector>

namespace NAVIGATE {

Vars vars;

namespace {

const QString kReserveJoin =
    QStringLiteral(" FROM \"查明\" LEFT JOIN \"资源储量\" ON (\"查明\".\"登记号\"=\"资源储量\".\"登记号\")");

// The plain statement with the conditions on 查明, or the reserve-join statement with the reserve
// conditions, each followed by the ordering; `leading` are the builder's own values, bound first.
Query Compose(const QueryCondition& q, const QString& plain, const QString& reserveJoin, const QString& order,
              const db::Params& leading = {})
{
    Query out;
    out.params = leading;
    const bool reserves = q.usesReserves();
    const QString& conditions = reserves ? q.reserveSql : q.chamingSql;
    const db::Params& values = reserves ? q.reserveParams : q.chamingParams;
    out.sql = (reserves ? reserveJoin : plain) + u' ' + conditions + order;
    out.params.insert(out.params.end(), values.begin(), values.end());
    return out;
}

db::Statement Run(const db::Connection& conn, const Query& query)
{
    db::Statement st = conn.prepare(query.sql);
    st.bind(query.params);
    return st;
}

// A node of a flat list read in number order, where a number stored twice comes twice in a row.
void AddListedInOrder(editor::NavTree& tree, const QString& number)
{
    tree.addInOrder(0, number, number, number);
}

// The registration numbers a grouped list holds already. A number stored twice can come back
// under another area, far from its first row. The tree's key index would catch it, but hashing
// every key of 100,000 nodes (and freeing them at the next rebuild) costs more than reading the
// rows: numbers of up to 17 digits, nearly all of them, are kept as integers instead, in a table
// of their own sized before the old tree is freed, so that filling it never grows it midway.
class ListedNumbers {
public:
    explicit ListedNumbers(int expected)
    {
        size_t size = 1024;
        while (size < static_cast<size_t>(expected) * 2)
            size *= 2;
        slots_.assign(size, 0);
    }

    // True the first time a number is met.
    bool firstTime(const QString& number)
    {
        if (number.size() <= 17) {
            quint64 value = 0;
            bool digits = true;
            for (const QChar c : number) {
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                value = value * 10 + static_cast<quint64>(c.unicode() - u'0');
            }
            // The length keeps "0123" apart from "123", and makes every entry other than 0.
            if (digits)
                return added(value * 32 + static_cast<quint64>(number.size()));
        }
        const qsizetype before = others_.size();
        others_.insert(number);
        return others_.size() != before;
    }

private:
    bool added(quint64 entry)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        for (size_t i = Slot(entry, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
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
        std::vector<quint64> old(slots_.size() * 2, 0);
        old.swap(slots_);
        for (const quint64 entry : old) {
            if (entry == 0)
                continue;
            size_t i = Slot(entry, slots_.size());
            while (slots_[i] != 0)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = entry;
        }
    }

    std::vector<quint64> slots_; // 0: free; open addressing, at most half full
    size_t used_ = 0;
    QSet<QString> others_;
};

// Both mining-area builders: an area node when the area's text changes, then the registration
// under it. The rows come sorted by area, so an area differing from the row before is new as long
// as every area was stored as valid UTF-8 text; otherwise (a number or a blob sorts apart from a
// text that reads the same) the tree's key index decides from then on. The area is compared as
// SQLite holds it, and only read into a string when it changes.
void FillGrouped(db::Statement& st, bool hasRow, bool areaNumbers, editor::NavTree& list, ListedNumbers& listed)
{
    QByteArray lastBytes;
    QString lastArea;
    int areaNode = 0;
    bool first = true;
    bool onlyTextAreas = true;
    for (bool row = hasRow; row; row = st.next()) {
        onlyTextAreas = onlyTextAreas && st.kind(0) == db::Value::Kind::Text;
        const QString converted = onlyTextAreas ? QString() : st.text(0);
        const QByteArray convertedBytes = onlyTextAreas ? QByteArray() : converted.toUtf8();
        const QByteArrayView bytes = onlyTextAreas ? st.utf8(0) : QByteArrayView(convertedBytes);
        if (first || bytes != lastBytes) {
            onlyTextAreas = onlyTextAreas && bytes.isValidUtf8();
            const QString area = onlyTextAreas ? QString::fromUtf8(bytes) : st.text(0);
            lastBytes = bytes.toByteArray();
            if (first || area != lastArea) {
                const QString name = st.text(1);
                const QString key = QStringLiteral("A") + area;
                const QString& text = areaNumbers ? area : name;
                const QString& tag = areaNumbers ? name : area;
                areaNode = onlyTextAreas ? list.addInOrder(0, key, text, tag) : list.addIfNew(0, key, text, tag);
                if (areaNode == 0)
                    areaNode = list.find(key);
                lastArea = area;
            }
        }
        const QString number = st.text(2);
        if (listed.firstTime(number))
            list.addInOrder(areaNode, QStringLiteral("B") + number, number, number);
        first = false;
    }
}

// A region node under its parent; a code met again (a code stored twice in cb08) keeps its first node.
int AddRegion(editor::NavTree& tree, int parent, const QString& letter, const QString& code, const QString& name)
{
    const QString key = letter + code;
    const int added = tree.addIfNew(parent, key, name + u'(' + code + u')', QString());
    return added != 0 ? added : tree.find(key);
}

const QString kRegionColumns = QStringLiteral(
    "SELECT DISTINCT xxx.\"MC\" AS \"省名称\", xxx.\"DM\" AS \"省代码\", xx.\"MC\" AS \"市名称\", xx.\"DM\" AS \"市代码\", "
    "x.\"MC\" AS \"县名称\", x.\"DM\" AS \"县代码\"");
// A county's city is its first four digits and 00, its province its first two digits and 0000.
const QString kCityOf = QStringLiteral("substr(\"查明\".\"行政区代码\",1,4)*100");
const QString kProvinceOf = QStringLiteral("substr(\"查明\".\"行政区代码\",1,2)*10000");

} // namespace

QString ModeText(int mode) { return QString::fromUtf8(kModes[mode]); }

bool ShowsAreaNumbers(const QString& navViewMode) { return navViewMode == QStringLiteral("0"); }

int64_t RegionCodeOfText(const QString& code) { return static_cast<int64_t>(textrules::Val(code)); }

Query RegNoListQuery(const QueryCondition& q)
{
    return Compose(q, QStringLiteral("SELECT \"登记号\" FROM \"查明\" WHERE 1=1"),
                   QStringLiteral("SELECT DISTINCT \"查明\".\"登记号\"") + kReserveJoin + QStringLiteral(" WHERE 1=1"),
                   QStringLiteral(" ORDER BY \"查明\".\"登记号\""));
}

Query RegNoListOfRegionQuery(const QueryCondition& q, int64_t regionCode)
{
    return Compose(q, QStringLiteral("SELECT \"登记号\" FROM \"查明\" WHERE 1=1 AND \"查明\".\"行政区代码\"=?"),
                   QStringLiteral("SELECT DISTINCT \"查明\".\"登记号\"") + kReserveJoin +
                       QStringLiteral(" WHERE 1=1 AND \"查明\".\"行政区代码\"=?"),
                   QStringLiteral(" ORDER BY \"查明\".\"登记号\""), {db::Value(regionCode)});
}

Query NavRegionTreeQuery(const QueryCondition& q)
{
    // The names and codes of a row depend on its region code alone: the registrations are first
    // narrowed to their distinct codes (a few thousand, read from the index in order), and only
    // those are looked up in cb08. The subquery keeps the name 查明, so the conditions, which name
    // their columns as 查明.<column>, stay inside it and the lookups read as before.
    const bool reserves = q.usesReserves();
    Query out;
    out.params = reserves ? q.reserveParams : q.chamingParams;
    const QString codes =
        reserves ? QStringLiteral("(SELECT DISTINCT \"查明\".\"行政区代码\"") + kReserveJoin +
                       QStringLiteral(" WHERE 1=1 ") + q.reserveSql + QStringLiteral(") AS \"查明\"")
                 : QStringLiteral("(SELECT DISTINCT \"查明\".\"行政区代码\" FROM \"查明\" WHERE 1=1 ") + q.chamingSql +
                       QStringLiteral(") AS \"查明\"");
    if (reserves)
        out.sql = kRegionColumns + QStringLiteral(" FROM ") + codes +
                  QStringLiteral(" LEFT JOIN \"cb08\" AS x ON (x.\"DM\"=\"查明\".\"行政区代码\")"
                                 " LEFT JOIN \"cb08\" AS xx ON (xx.\"DM\"=") +
                  kCityOf + QStringLiteral(") LEFT JOIN \"cb08\" AS xxx ON (xxx.\"DM\"=") + kProvinceOf + u')';
    else
        out.sql = kRegionColumns + QStringLiteral(" FROM ") + codes +
                  QStringLiteral(", \"cb08\" AS x, \"cb08\" AS xx, \"cb08\" AS xxx "
                                 "WHERE x.\"DM\"=\"查明\".\"行政区代码\" AND xx.\"DM\"=") +
                  kCityOf + QStringLiteral(" AND xxx.\"DM\"=") + kProvinceOf;
    out.sql += QStringLiteral(" ORDER BY xxx.\"DM\", xx.\"DM\", x.\"DM\"");
    return out;
}

Query MiningAreaTreeOfRegionQuery(const QueryCondition& q, int64_t regionCode)
{
    return Compose(q,
                   QStringLiteral("SELECT DISTINCT \"矿区编号\", \"矿区名称\", \"登记号\" FROM \"查明\" "
                                  "WHERE \"行政区代码\"=? AND \"矿区编号\" IS NOT NULL AND \"矿区编号\"<>''"),
                   QStringLiteral("SELECT DISTINCT \"查明\".\"矿区编号\", \"查明\".\"矿区名称\", \"查明\".\"登记号\"") +
                       kReserveJoin +
                       QStringLiteral(" WHERE \"查明\".\"行政区代码\"=? AND \"查明\".\"矿区编号\" IS NOT NULL AND "
                                      "\"查明\".\"矿区编号\"<>''"),
                   QStringLiteral(" ORDER BY \"查明\".\"矿区编号\", \"查明\".\"登记号\""), {db::Value(regionCode)});
}

Query MiningAreaTreeQuery(const QueryCondition& q)
{
    // The 8th and 9th characters of a 13-digit number are the year it was made: the two characters
    // that begin the number's last six (the first two of a shorter number). The number breaks the
    // ties, so an area's first row, which names it, is always the same. The index
    // ix_查明_矿区年份 holds exactly this order (the expression must stay as it is written there),
    // so the rows come without a sort. Without the reserve join DISTINCT is left out: a row read
    // twice can only be a number stored twice, which the list adds once anyway.
    const QString year = QStringLiteral("substr(\"查明\".\"登记号\", max(length(\"查明\".\"登记号\")-5, 1), 2)");
    return Compose(q,
                   QStringLiteral("SELECT \"查明\".\"矿区编号\", \"查明\".\"矿区名称\", \"查明\".\"登记号\", ") +
                       year + QStringLiteral(" FROM \"查明\" WHERE \"查明\".\"矿区编号\" IS NOT NULL AND \"查明\".\"矿区编号\"<>''"),
                   QStringLiteral("SELECT DISTINCT \"查明\".\"矿区编号\", \"查明\".\"矿区名称\", \"查明\".\"登记号\", ") +
                       year + kReserveJoin +
                       QStringLiteral(" WHERE \"查明\".\"矿区编号\" IS NOT NULL AND \"查明\".\"矿区编号\"<>''"),
                   QStringLiteral(" ORDER BY \"查明\".\"矿区编号\", ") + year + QStringLiteral(", \"查明\".\"登记号\""));
}

Query AllRegNoQuery()
{
    return {QStringLiteral("SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,1)='1' ORDER BY \"登记号\""), {}};
}

namespace {

// The node "..." for a new registration closes the list, also when the query fails midway: a new
// registration can still be started.
void AddNewEntry(editor::NavTree& list) { list.add(0, QString(), QStringLiteral("..."), QStringLiteral("...")); }

struct NewEntryLast {
    editor::NavTree& list;
    ~NewEntryLast() { AddNewEntry(list); }
};

// Runs a builder's statement up to its first row before the old nodes are freed, then empties the
// list. The statement's first large allocations would otherwise make the allocator first sort
// through every string just freed, instead of handing them straight to the new nodes. A failure
// empties the list all the same (and closes it with "..." where it has one), as before.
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

} // namespace

void FillRegNoList(const db::Connection& conn, const QueryCondition& q, editor::NavTree& list)
{
    bool row = false;
    db::Statement st = RunThenClear(conn, RegNoListQuery(q), list, true, row);
    NewEntryLast last{list};
    for (; row; row = st.next())
        AddListedInOrder(list, st.text(0));
}

void FillRegNoListOfRegion(const db::Connection& conn, const QueryCondition& q, int64_t regionCode,
                           editor::NavTree& list)
{
    bool row = false;
    db::Statement st = RunThenClear(conn, RegNoListOfRegionQuery(q, regionCode), list, false, row);
    for (; row; row = st.next())
        AddListedInOrder(list, st.text(0));
}

void FillNavRegionTree(const db::Connection& conn, const QueryCondition& q, editor::NavTree& regions)
{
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
    ListedNumbers listed(list.count());
    bool row = false;
    db::Statement st = RunThenClear(conn, MiningAreaTreeOfRegionQuery(q, regionCode), list, false, row);
    FillGrouped(st, row, areaNumbers, list, listed);
}

void FillMiningAreaTree(const db::Connection& conn, const QueryCondition& q, bool areaNumbers, editor::NavTree& list)
{
    ListedNumbers listed(list.count());
    bool row = false;
    db::Statement st = RunThenClear(conn, MiningAreaTreeQuery(q), list, false, row);
    FillGrouped(st, row, areaNumbers, list, listed);
}

void FillAllRegNoList(const db::Connection& conn, editor::NavTree& list)
{
    bool row = false;
    db::Statement st = RunThenClear(conn, AllRegNoQuery(), list, true, row);
    NewEntryLast last{list};
    for (; row; row = st.next())
        AddListedInOrder(list, st.text(0));
}

} // namespace NAVIGATE
