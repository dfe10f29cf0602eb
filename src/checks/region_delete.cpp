#include "region_delete.h"

#include "checks_messages.h"
#include "errors.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "run_transaction.h"

namespace region_delete {

void DeleteRegionData(db::Connection& conn, const QString& codeText, bool allKinds)
{
    const exchange::RegionFilter filter = exchange::RegionFilter::FromText(codeText);
    filter.require();
    if (filter.isWhole())
        throw platform::AppError(platform::err::kInvalidCall,
                                 QString::fromUtf8(platform::kAppSource), checks::msg::RegionNotChosen());
    db::RunTransaction tx(conn);
    exchange::DeleteRegionBeforeImport(conn, filter, allKinds);
    tx.commit();
}

QString RegionNameOfTypedCode(const db::Connection& conn, const QString& codeText)
{
    const exchange::RegionFilter filter = exchange::RegionFilter::FromText(codeText);
    if (!filter.hasCondition())
        return {};
    const QString code = filter.normalised().leftJustified(6, u'0');
    const db::Recordset rs = conn.query(QStringLiteral(R"(SELECT "MC" FROM "cb08" WHERE "DM" = ? ORDER BY rowid LIMIT 1)"),
                                        {db::Value(static_cast<int64_t>(code.toLongLong()))});
    return rs.empty() || rs.field(0).isNull() ? code : rs.field(0).toText();
}

} // namespace region_delete
