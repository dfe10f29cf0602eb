#pragma once
// The exchange file an export writes: a copy of the template made as the work file Export.mdb in the
// program folder, filled in one transaction, stamped with the office's province code, and only then
// put in place of the target. No widget here.
#include "db.h"
#include "db_copy.h"
#include "export_whole.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace exchange {

// Rows a set-wise copy moves in one statement between two beats of the progress bar.
constexpr int64_t kChunkRows = 8192;

// Runs the chunks of a set-wise copy in order; `chunk(i)` copies the i-th and answers its rows. The
// bar moves after each chunk (by whole multiples of 256 rows, the steps the bar shows of a row copy).
void CopyInChunks(size_t chunks, int64_t total, const Progress& progress, const std::function<int64_t(size_t)>& chunk);

// The six tables an export by number fills, in their order.
const QStringList& ExportTables();

// The program folder, "导出数据", and today's date as "YYYY年M月D日.mdb".
QString DefaultExportPath();
// Export.mdb in the program folder.
QString WorkFilePath();
// The refusal of an export target whose folder does not exist, or that names no folder at all (a bare
// file name would land in whatever folder the program was started from); nothing for a target whose
// folder is there.
std::optional<QString> ExportFolderRefusal(const QString& target);
// True when the target is the registration database, the template or the work file itself:
// writing the export there would destroy what it is made from.
bool IsTargetInUse(const QString& target);

// The rows of every 查明 registration of one table, ordered by number, appended by position. With the
// source attached to the work file (WriteExchangeFile), a table whose columns are the template's is
// copied by INSERT … SELECT, a chunk of numbers at a time, into the same rows in the same order.
// A registration holding a value its import would refuse is left out whole (LeftOutRegistrations).
void ExportTableAll(const db::Connection& source, db::Connection& work, const QString& table,
                    LeftOutRegistrations& leftOut, const Progress& progress = {});

// The chosen numbers kept on the source connection in a temporary table, so each table is read once
// in the chosen order. Dropped again when it goes.
class ChosenNumbers {
public:
    ChosenNumbers(db::Connection& source, const QStringList& numbers);
    ~ChosenNumbers();
    ChosenNumbers(const ChosenNumbers&) = delete;
    ChosenNumbers& operator=(const ChosenNumbers&) = delete;
    // The source's rows of these numbers in one table, number by number in the chosen order.
    QString selectRows(const QString& table) const;
    // The temporary table: seq (the chosen order) and no.
    const QString& tableName() const { return name_; }
    // The same table on another connection (a work file), made there on the first call: its name.
    QString tableOn(db::Connection& work) const;

private:
    db::Connection& source_;
    QStringList numbers_;
    QString name_;
};

// The rows of the chosen numbers of one table, number by number in the chosen order, registrations
// left out whole as ExportTableAll leaves them.
void ExportTableByNumbers(const db::Connection& source, const ChosenNumbers& numbers, db::Connection& work,
                          const QString& table, LeftOutRegistrations& leftOut, const Progress& progress = {});

// Makes the work file from the template, runs `fill` on it in one transaction, writes the province
// code, and puts the file in place of the target. Throws on any failure, with the target as it was
// and no work file left behind. With `source` (the database exported from), its file is attached to
// the work file for the run, so that the table exports copy set-wise where no row needs work of its
// own.
void WriteExchangeFile(const QString& target, const std::function<void(db::Connection& work)>& fill,
                       const db::Connection* source = nullptr);

// Puts a finished file in place of the target: moved beside the target first (renamed where both are
// on one file system, else copied there beside the run pulse), then renamed over it, so a failure
// never leaves half a target. The finished file is gone after a success.
void PutInPlace(const QString& finished, const QString& target);

// A file beside the target for writing before the rename.
using db::TemporaryBeside;

} // namespace exchange
