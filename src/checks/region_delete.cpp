/*
 * Deletes a region's registrations in one transaction, after the code has been turned into a
 * filter and checked.
 */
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
    // A filter for the whole database carries no region condition, so it is refused before the
    // transaction starts.
    if (filter.isWhole())
        throw platform::AppError(platform::err::kInvalidCall,
                                 QString::fromUtf8(platform::kAppSource), checks::msg::RegionNotChosen());
    db::RunTransaction tx(conn);
    exchange::DeleteRegionBeforeImport(conn, filter, allKinds);
    tx.commit();
}

} // namespace region_delete
