#pragma once
// The two jobs of the XML exchange library: a registration of the database written into a file, and
// a file's registration stored in the database.
#include <QString>

namespace tallyport {

// The registration `number` read with the query template from each of `tables`, checked as the
// import would check it, and only then written over `xmlPath`: a file its own import refuses is
// never made.
void exportXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& queryTemplate, const QString& number,
               const QString& header);

// The file's registration read whole and checked, then stored in one transaction; NumberHeld when a
// table holds its number already.
void importXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& keyFields);

} // namespace tallyport
