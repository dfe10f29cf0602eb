#pragma once
// Deleting every registration of a region: the region filter of the region import, in its delete
// order, in one transaction; never without a condition.
#include "db.h"

#include <QString>

namespace region_delete {

// Throws platform::AppError, before anything is deleted, for a code that gives no region (empty
// included); otherwise deletes the region's registrations of the chosen kinds, children first.
void DeleteRegionData(db::Connection& conn, const QString& codeText, bool allKinds);

} // namespace region_delete
