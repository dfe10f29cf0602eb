#pragma once
// Export and import by administrative region: the work on the data, without any window.
#include "db.h"
#include "exchange_file.h"
#include "field_copy_rule.h"
#include "region_filter.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

// The kind tables taken: 查明 alone, or all four.
QStringList RegionKinds(bool allKinds);
// The child tables of a registration, in order.
const QStringList& RegionChildren();

// Fills an export work file with the region's registrations of the chosen kinds, by position.
// No region takes every region; a text the region windows refuse (RegionFilter::refusal) throws
// before anything is written. A registration holding a value its import would refuse is left out
// whole, in every table, and named in `leftOut`.
void ExportRegion(const db::Connection& source, db::Connection& work, const RegionFilter& filter, bool allKinds,
                  LeftOutRegistrations& leftOut, const Progress& progress = {});

// The whole database put in place of the target (a consistent copy, even of an open file).
void CopyWholeDatabase(const db::Connection& source, const QString& target,
                       const std::function<void(int done, int total)>& progress = {});

struct RegionImportHooks {
    std::function<void(const QString& table, int64_t done, int64_t total)> progress;
    // False: every table through the row copier, as the set-wise copy is compared against.
    bool setWise = true;
    // Where the columns the field-copy rule leaves out are told, when given.
    LeftOutColumns* leftOut = nullptr;
    // The registration and table of the row whose refused value (or refused row) ends the import,
    // told before its error passes on, when given.
    std::function<void(const QString& number, const QString& table)> refusedAt;
};

// The registrations of the chosen kinds in the region (every one of the kinds without a region): what
// an import by region replaces.
int64_t CountRegionRegistrations(const db::Connection& conn, const RegionFilter& filter, bool allKinds);

// Deletes the region's registrations of the chosen kinds (children first, kind by kind, then the
// kind tables' own rows). With no region every registration of the kinds goes; a text the region
// windows refuse throws before anything is deleted.
void DeleteRegionBeforeImport(db::Connection& target, const RegionFilter& filter, bool allKinds);
// Copies the import file's registrations of the region, kind tables first, then the children kind
// by kind, every column by name with the field-copy rule, numbers unchanged. A number that 登记 or a
// kind table of the target still holds stops the copy with an error naming it. With the file
// attached by ImportRegion, tables whose rows need no work of their own are copied set-wise.
void CopyRegionData(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                    const RegionImportHooks& hooks = {});
// Both, in one transaction: any failure leaves the registration database as it was.
void ImportRegion(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                  const RegionImportHooks& hooks = {});

} // namespace exchange
