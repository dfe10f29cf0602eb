#pragma once
// The SQL checker: the registration tables copied into a scratch copy of the template, fixed check
// queries run there, and every query that finds rows written as a section of the check report
// beside the database. The registration database is only read. No widgets here.
#include "db.h"

#include <QString>

namespace textfiles {
class ReportWriter;
}

namespace checks {

struct SqlCheckGroups {
    bool required = false;    // 必填数据项检查: checks 1 to 9
    bool valueLogic = false;  // 数值逻辑检查: checks 10 and 11
    bool consistency = false; // 数据一致性检查: checks 12 and 13
    bool any() const { return required || valueLogic || consistency; }
};

// The database path with its last three characters replaced by "Txt".
QString SqlCheckReportPath(const QString& dbPath);
// "临时.mdb" in the program folder.
QString ScratchDbPath();

// Deletes the scratch file, copies the template to it and copies the nine registration tables of the
// database file into it. False, with nothing made, when the template is missing.
bool MakeTempDb(const QString& dbPath);

// The ticked groups on the scratch connection, written into the report.
void CheckRequiredItems(db::Connection& scratch, textfiles::ReportWriter& out);
void CheckValueLogic(db::Connection& scratch, textfiles::ReportWriter& out);
void CheckConsistency(db::Connection& scratch, textfiles::ReportWriter& out);

// A header (prefix, N, suffix and its line ends) and then one block per row of the query.
void PutRecords(textfiles::ReportWriter& out, const QString& headerPrefix, const QString& headerSuffix,
                const QString& headerEnd, db::Connection& conn, const QString& sql);

enum class SqlCheckOutcome {
    Completed,
    TemplateMissing,  // the report is left empty; there is no scratch database
    ReportIsDatabase, // refused before anything was deleted: the report path is the database
    ScratchIsDatabase // refused: the scratch file is the database
};

// A whole run: refusals, then the report written anew, the scratch database made and the groups
// run. The new report takes the old one's place only when it is complete: a failure throws and
// leaves the previous report as it was.
SqlCheckOutcome RunSqlCheck(const QString& dbPath, const SqlCheckGroups& groups);

} // namespace checks
