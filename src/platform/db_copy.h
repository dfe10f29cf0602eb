#pragma once
// The one row copier between database files: exports, imports, appends, maintenance and the upgrade
// tool all copy through it. It reads a bound query on any connection row by row (never the whole
// result at once), writes into one table of another connection with one prepared INSERT, and runs
// inside the caller's transaction, so a failure the caller does not absorb leaves the target as it was
// once the caller's transaction rolls back.
#include "column_rule.h"
#include "db.h"

#include <functional>
#include <optional>

namespace db {

// How target columns find their source column: by position (exports, whose files keep the template's
// column order) or by name, ignoring case (imports of files from elsewhere).
enum class ColumnMatch { ByPosition, ByName };

// One target column of the copy.
struct PlannedColumn {
    Column target;
    int source = -1;       // the source column that feeds it; -1 when the source has none
    Column sourceColumn;   // that column's name and declared type
    bool inspect = false;  // the value hook sees each value before it is stored
    bool convert = false;  // converted to the target's declared type (set when the two types differ)
    Value defaultValue;    // what the column holds when a row leaves it alone
};

struct CopyPlan {
    QString table;
    std::vector<PlannedColumn> columns;
    int columnIndex(const QString& targetName) const; // ignoring case; -1 when absent
};

// Plans a copy into `table` of `target` from a source with these columns. By position, the source
// needs at least the target's column count with the same names (ignoring case) at each position;
// otherwise the table fails with AppError 3265 and nothing is copied.
CopyPlan PlanCopy(const Connection& target, const QString& table, const std::vector<Column>& sourceColumns,
                  ColumnMatch match);

// The source row being copied, as the hooks see it.
class CopyRow {
public:
    int64_t position = 0; // 1-based among the rows read, skipped ones included
    Value source(int column) const;
    Value source(const QString& name) const; // ignoring case; Null when absent
    // Stores this value in a target column of this row in place of what the plan gives it.
    void set(int targetColumn, const Value& v);

private:
    friend class RowCopier;
    const Statement* st_ = nullptr;
    const std::vector<Column>* columns_ = nullptr;
    std::vector<std::optional<Value>> overrides_;
};

enum class RowVerdict { Copy, Skip, Stop };
// What a refused value or row does: the value keeps the column's default, the row is left out, or
// the copy stops by throwing the refusal to the caller.
enum class Refusal { KeepDefault, SkipRow, Stop };

struct CopyHooks {
    // Before each row: copy it (after any set()), leave it out, or stop the copy quietly.
    std::function<RowVerdict(CopyRow&)> row;
    // For an inspected column: the value to store, or nothing to keep the column's default.
    std::function<std::optional<Value>(const CopyRow&, const PlannedColumn&, const Value&)> value;
    // A value the target column refuses (column given) or a row the target refuses (column null):
    // only a RowRefused comes here, any other failure stops the copy. Without a hook every refusal
    // stops the copy.
    std::function<Refusal(const CopyRow&, const PlannedColumn*, const std::exception&)> refused;
    // Called with the rows read so far and the count of the source (from count(*)), when set.
    std::function<void(int64_t done, int64_t total)> progress;
    // The source's count when the caller has it already: progress then runs no count(*), which walks
    // the whole source in one engine step the progress handler does not see.
    std::optional<int64_t> total;
    // Called after a row was stored.
    std::function<void(const CopyRow&)> stored;
};

struct CopyResult {
    int64_t read = 0;
    int64_t stored = 0;
    int64_t skipped = 0;
    bool stopped = false;
};

// Source of a copy: a query and its bound values on the source connection.
struct CopySource {
    const Connection& conn;
    QString sql;
    Params params;
};

// Copies the rows of the source into the table the plan names. `adjust` may mark columns to inspect
// or change the plan once it is made from the source's columns.
CopyResult CopyRows(const CopySource& source, Connection& target, const QString& table, ColumnMatch match,
                    const CopyHooks& hooks = {}, const std::function<void(CopyPlan&)>& adjust = {});

// The number of rows the source query gives, by count(*).
int64_t CountRows(const CopySource& source);

// The plan CopyRows makes for this source and table, `adjust` applied, without copying a row.
CopyPlan PlanCopyOf(const CopySource& source, const Connection& target, const QString& table, ColumnMatch match,
                    const std::function<void(CopyPlan&)>& adjust = {});

// For a copy done as one INSERT … SELECT: the SQL condition, on the source value `expr` of a planned
// column, under which storing that value as it is stores what the row copier would: a value the
// column holds as it stands under the column rule (column_rule.h), with nothing to convert. A value
// failing it breaks the rule or needs converting: its table takes the row by row copy, which
// converts or refuses it.
QString StoredAsConvertedSql(const PlannedColumn& column, const QString& expr);

// Whether the value in `column` of the statement's current row is one a column of `rule` holds
// exactly as it is stored: the row copier's judgement, which stores such a value as it stands and
// converts any other. Its twin in SQL is columnrule::HeldAsStoredSql: a value that passes the SQL
// passes this too, so a copy in one statement never stores what the row copier would change.
bool HeldAsStored(const columnrule::Rule& rule, const Statement& row, int column);

// Whole files replaced without leaving half of one: the new file is written beside the target, then
// renamed over it. A stale part file of an earlier run is cleared first.

// The file beside the target that is written before the rename (".<name>.part").
QString TemporaryBeside(const QString& target);

// True when another process holds a lock on the database file now: one that is writing it.
bool HeldByAnotherProcess(const QString& databaseFile);

// Removes the part file (and its journal) a killed run left beside `target`, unless another process
// is writing it now. The program does this at its start.
void RemoveLeftoverPart(const QString& target);

// `write` fills the part file, which then replaces the target. On any failure the part file is
// removed and the target stays as it was: a failed rename throws AppError 75 (from the program) with
// `replaceFailure`, what `write` throws passes through.
void ReplaceThroughPart(const QString& target, const std::function<void(const QString& part)>& write,
                        const QString& replaceFailure);

// A consistent copy of `source`, open or not, put in place of `target` that way (the backup API,
// never a byte copy of a live file).
void BackupInPlace(const Connection& source, const QString& target, const QString& replaceFailure,
                   const std::function<void(int done, int total)>& progress = {});

} // namespace db
