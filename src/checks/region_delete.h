#pragma once
// Deleting every registration of a region: the region filter of the region import, in its delete
// order, in one transaction; never without a condition.
#include "db.h"

#include <QString>

namespace region_delete {

// Throws platform::AppError, before anything is deleted, for a code that gives no region (empty
// included); otherwise deletes the region's registrations of the chosen kinds, children first.
void DeleteRegionData(db::Connection& conn, const QString& codeText, bool allKinds);

// The name the region tree gives the region a typed code selects: the cb08 name of the reduced code
// made 6 digits long (a province's "xx0000", a city's "xxxx00"), or that code itself. Empty for a
// code that gives no region.
QString RegionNameOfTypedCode(const db::Connection& conn, const QString& codeText);

} // namespace region_delete
