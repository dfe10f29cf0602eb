// The statements the navigation builders run: each builder's plain statement over 查明 and its
// reserve-join statement, the filter's conditions after them with their values bound.
#include "navigate.h"

#include "text_rules.h"

namespace NAVIGATE {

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

} // namespace NAVIGATE
