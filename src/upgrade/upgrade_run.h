#pragma once
// The upgrade run: a work copy of the template beside the target, filled from the source, keyed,
// recoded and put in the target's place in one step.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

#include "work_copies.h"

namespace db {
class Connection;
}

namespace Module1 {

struct UpgradeJob;

// Makes the main work copy: a copy of djk.sys in the target's folder, named "." and the local date
// and time; sets the job's NewMainCopyPath and NewMainConn. A missing template fails, naming it.
void CreateUpgradeCopy(UpgradeJob& job);

// What the run asks of its window.
struct RunHooks {
    // Rows copied so far, of all the rows the run copies.
    std::function<void(int64_t done, int64_t total)> progress;
    // The main copy's unresolved references, when there are any (the question and the saving of the
    // list): true goes on, false ends the run with nothing replaced.
    std::function<bool(const QStringList& errorList)> errorsFound;
};

struct RunOutcome {
    bool completed = false;    // false: the user ended the run; nothing was replaced
    bool foundOrigins = false; // the main copy held at least one 原登记号
};

// The run on the job's NewMainCopyPath: migration, keys, recode, replacement of the target, then the
// supplementary upgrade. Throws on any failure (a stop included), having deleted the job's work
// copies; up to the replacement source and target are untouched.
RunOutcome doBusinessSteps(UpgradeJob& job, const RunHooks& hooks = {});

// Fills the copy from the source file's `tables`, matching columns by name, inside the caller's
// transaction; the source is only read. A source column the template lacks fails, naming both.
void MigrateData(const QString& sourcePath, db::Connection& copy, const QStringList& tables,
                 const std::function<void(int64_t done, int64_t total)>& progress = {});

// Origin tables of the deduction keys: the copy's own kind tables, or the merged ones that also hold
// a supplementary database's registrations (the main database's rows first).
void BuildMergedKindTables(db::Connection& copy, const QString& supplementPath);
void DropMergedKindTables(db::Connection& copy);
// The origin registrations that can supply a key, one per registration number (the first such row;
// the main database's rows come first in the merged tables): a temporary table of the copy.
void BuildOriginKeys(db::Connection& copy, bool merged);
void DropOriginKeys(db::Connection& copy);
// The error list of the copy: one line per distinct (登记号, 原登记号) whose reference (first digit
// 1 to 4) keeps its placeholder: no origin registration can key it, or it has outer blanks, which the
// main run does not resolve. Ordered by 原登记号 and then 登记号. Needs the origin keys.
QStringList FindMissingDeductionOrigins(db::Connection& copy);
// One line of the list: each number after a blank for its sign, 20 blanks between. A value that does
// not read as a number is written as stored, trimmed; Null as nothing.
QString ErrorListLine(const QVariant& number, const QVariant& origin);
// The file's lines: the two head lines, then the list.
QStringList ErrorListFileLines(const QStringList& errorList);
// Writes the file in the system's code page with CR LF, all or nothing; false when it cannot.
bool WriteTxt(const QString& path, const QStringList& errorList);

// Makes the supplementary work copy beside the supplementary target; sets the job's
// NewSupplementCopyPath and NewSupplementConn.
void CreateSupplementaryCopy(UpgradeJob& job);
// Upgrades the supplementary database onto its own target when one is attached and outdated: its keys
// come from its own registrations, each reference looked up as stored.
void UpgradeSupplementaryIfNeeded(UpgradeJob& job);

// Resolves the deduction keys of the copy's 资源储量 rows from their 原登记号. `trimmedOnly`: only
// references without outer blanks are resolved (the main run, which looks numbers up trimmed);
// Needs the origin keys.
void FillDeductionKeys(db::Connection& copy, bool trimmedOnly);

// The old-to-new coal grade pairs, 26 numbers read in pairs.
std::vector<int> BuildCoalGradeMap();
// Coal grades 1-13 become 14-30 in 质量 and 资源储量; rows that became equal merge.
void RecodeCoalGrades(db::Connection& copy);

// Puts a synced work copy in the target's place in one step; the copy takes over the permissions of
// the file it replaces. Neither the source nor the old target is deleted beforehand. The flush is the
// run's last chance to stop: a stop asked for until it ends leaves the target as it was.
void ReplaceWithCopy(const QString& copyPath, const QString& targetPath);

} // namespace Module1
