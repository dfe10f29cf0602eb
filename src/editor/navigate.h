#pragma once
// The navigation trees of the registration editor: the region tree (provinces, cities, counties that
// have registrations) and the registration list (flat, or grouped under mining areas). Each builder
// runs one query, reads it front to back and groups by comparing each row with the one before.
#include "db.h"

#include <QString>
#include <cstdint>

namespace editor {
class NavTree;
} // namespace editor

namespace NAVIGATE {

// The navigation modes, the entries of the editor's mode combo: the flat list, mining areas,
// regions, regions with mining areas.
inline constexpr const char* kModes[4] = {"登记号", "矿区-->登记号", "行政区-->登记号", "行政区-->矿区-->登记号"};
QString ModeText(int mode);

// The navigation filter that the query dialog leaves behind: conditions each introduced by "and",
// with their values bound, never pasted. `chaming` holds conditions on 查明 alone; `reserve`, set
// only when a mineral is asked for, the condition on 资源储量 followed by the same conditions with
// their columns written as 查明.<column>. Both empty: no filter.
struct QueryCondition {
    QString chamingSql;
    db::Params chamingParams;
    QString reserveSql;
    db::Params reserveParams;

    bool usesReserves() const { return !reserveSql.trimmed().isEmpty(); }
    void clear() { *this = QueryCondition(); }
};

// Names or numbers on the mining-area nodes: "0" is numbers, everything else names.
bool ShowsAreaNumbers(const QString& navViewMode);

// The statements the builders run, with the values they bind in order.
struct Query {
    QString sql;
    db::Params params;
};
Query RegNoListQuery(const QueryCondition& q);
Query RegNoListOfRegionQuery(const QueryCondition& q, int64_t regionCode);
Query NavRegionTreeQuery(const QueryCondition& q);
Query MiningAreaTreeOfRegionQuery(const QueryCondition& q, int64_t regionCode);
Query MiningAreaTreeQuery(const QueryCondition& q);
// Every registration number of 登记 that begins with 1, without filter.
Query AllRegNoQuery();

// The builders on plain trees. Each empties the tree it fills first. A registration met a second
// time (a number stored twice) is listed once.
void FillRegNoList(const db::Connection& conn, const QueryCondition& q, editor::NavTree& list);
void FillRegNoListOfRegion(const db::Connection& conn, const QueryCondition& q, int64_t regionCode,
                           editor::NavTree& list);
void FillNavRegionTree(const db::Connection& conn, const QueryCondition& q, editor::NavTree& regions);
void FillMiningAreaTreeOfRegion(const db::Connection& conn, const QueryCondition& q, int64_t regionCode,
                                bool areaNumbers, editor::NavTree& list);
void FillMiningAreaTree(const db::Connection& conn, const QueryCondition& q, bool areaNumbers,
                        editor::NavTree& list);
void FillAllRegNoList(const db::Connection& conn, editor::NavTree& list);

// The region code a text names (a county key without its letter, a registration's region code).
int64_t RegionCodeOfText(const QString& code);

} // namespace NAVIGATE
