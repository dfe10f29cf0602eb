/*
 * Copies the rows of a source query into one table through a single prepared INSERT, and replaces
 * whole files by way of a part file renamed over the target. A copy first matches the source's
 * columns to the table's in a plan, which the caller may adjust; the copier then derives its rules
 * and INSERT from that plan, so rules, overrides and parameters share the plan's column index.
 * Rows are then read, bound, inserted and counted one at a time, and a failure that belongs to a
 * row goes to the caller's hook. No transaction is opened here.
 */
#include "db_copy.h"

#include "column_rule.h"
#include "db_messages.h"
#include "db_row_check.h"
#include "errors.h"
#include "run_pulse.h"
#include "run_transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace db {

namespace {

const QString kSource = QStringLiteral("Database");

[[noreturn]] void fail(long number, const QString& description) { throw platform::AppError(number, kSource, description); }

// The default each column of a table gives a new row, evaluated once per copy.
std::vector<Value> ColumnDefaults(const Connection& target, const QString& table)
{
    std::vector<Value> defaults;
    // Ordered by cid because PlanCopy pairs these defaults with the table's columns by index.
    Statement st = target.prepare(QStringLiteral("SELECT dflt_value FROM pragma_table_info(?) ORDER BY cid"));
    st.bind({Value(table)});
    std::vector<QString> exprs;
    while (st.next())
        exprs.push_back(st.value(0).toText());
    // DEFAULT 0 arrives as the text 0 and is evaluated by SELECT 0; a column with no default
    // expression gets Null. A time default such as CURRENT_TIMESTAMP is thus one moment shared by
    // all rows of the copy.
    for (const QString& e : exprs) {
        // The expression comes from the target's own schema, not from outside input.
        defaults.push_back(e.isEmpty() ? Value() : target.query(QStringLiteral("SELECT ") + e).field(0));
    }
    return defaults;
}

std::vector<Column> ResultColumns(const Statement& st)
{
    std::vector<Column> cols;
    for (int i = 0; i < st.columnCount(); ++i) {
        Column c;
        c.name = st.columnName(i);
        c.declare(st.columnDeclaredType(i));
        cols.push_back(c);
    }
    return cols;
}

} // namespace

int CopyPlan::columnIndex(const QString& targetName) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].target.name.compare(targetName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

CopyPlan PlanCopy(const Connection& target, const QString& table, const std::vector<Column>& sourceColumns,
                  ColumnMatch match)
{
    CopyPlan plan;
    plan.table = table;
    const auto& targetColumns = target.tableColumns(table);
    const std::vector<Value> defaults = ColumnDefaults(target, table);
    for (size_t i = 0; i < targetColumns.size(); ++i) {
        PlannedColumn pc;
        pc.target = targetColumns[i];
        pc.defaultValue = i < defaults.size() ? defaults[i] : Value();
        // By position, source columns beyond the target's count are ignored. A source of ID, Name
        // for a table of ID, Name, Age fails at i = 2 and is reported as column 3.
        if (match == ColumnMatch::ByPosition) {
            // A file whose columns stand in another order would fill the wrong columns: refuse it.
            if (i >= sourceColumns.size() || sourceColumns[i].name.compare(pc.target.name, Qt::CaseInsensitive) != 0)
                fail(platform::err::kItemNotFound, msg::SourceColumnMissing(table, pc.target.name, static_cast<int>(i) + 1));
            pc.source = static_cast<int>(i);
        } else {
            // The first source column of that name wins; without one, source stays -1 and
            // bindRow() stores the default.
            for (size_t s = 0; s < sourceColumns.size(); ++s)
                if (sourceColumns[s].name.compare(pc.target.name, Qt::CaseInsensitive) == 0) {
                    pc.source = static_cast<int>(s);
                    break;
                }
        }
        if (pc.source >= 0) {
            pc.sourceColumn = sourceColumns[static_cast<size_t>(pc.source)];
            pc.convert = pc.sourceColumn.type != pc.target.type;
        }
        plan.columns.push_back(pc);
    }
    return plan;
}

Value CopyRow::source(int column) const { return st_->value(column); }

Value CopyRow::source(const QString& name) const
{
    for (size_t i = 0; i < columns_->size(); ++i)
        if ((*columns_)[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return st_->value(static_cast<int>(i));
    return Value();
}

// A Null given here is still an override, unlike an empty slot. An index of -1, as columnIndex()
// returns for an absent name, becomes a huge size_t and at() throws std::out_of_range.
void CopyRow::set(int targetColumn, const Value& v) { overrides_.at(static_cast<size_t>(targetColumn)) = v; }

// Serves one copy. The constructor does the planning and preparing, so a mismatch of columns shows
// before any row is copied; run() then walks the source once. The hooks and the target are held by
// reference and must outlive it.
class RowCopier {
public:
    RowCopier(const CopySource& source, Connection& target, const QString& table, ColumnMatch match,
              const CopyHooks& hooks, const std::function<void(CopyPlan&)>& adjust)
        : hooks_(hooks), source_(source.conn.prepare(source.sql)), target_(target)
    {
        source_.bind(source.params);
        sourceColumns_ = ResultColumns(source_);
        plan_ = PlanCopy(target, table, sourceColumns_, match);
        // Adjusted before the loop below, so that the rules, the column names and the parameter
        // marks follow the changed plan.
        if (adjust)
            adjust(plan_);
        QStringList names, marks;
        for (const auto& pc : plan_.columns) {
            rules_.push_back(columnrule::OfTypeCode(pc.target.type, pc.target.width));
            names << QuoteIdentifier(pc.target.name);
            marks << QStringLiteral("?");
        }
        insert_.emplace(target.prepare(QStringLiteral("INSERT INTO ") + QuoteIdentifier(table) + QStringLiteral(" (") +
                                       names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')'));
        if (hooks_.progress)
            total_ = hooks_.total ? *hooks_.total : CountRows(source);
    }

    // The row at which the hook stops counts as read but neither stored nor skipped. With row 2
    // skipped and a stop at row 4, the result is read 4, stored 2, skipped 1.
    CopyResult run()
    {
        CopyResult result;
        CopyRow row;
        row.st_ = &source_;
        row.columns_ = &sourceColumns_;
        row.overrides_.resize(plan_.columns.size());
        while (source_.next()) {
            ++result.read;
            row.position = result.read;
            // A value set() for one row must not reach the next.
            std::fill(row.overrides_.begin(), row.overrides_.end(), std::nullopt);
            const RowVerdict verdict = hooks_.row ? hooks_.row(row) : RowVerdict::Copy;
            if (verdict == RowVerdict::Stop) {
                result.stopped = true;
                break;
            }
            bool keep = verdict == RowVerdict::Copy && bindRow(row);
            if (keep) {
                try {
                    insert_->execute();
                } catch (const std::exception& e) {
                    // A null column marks a refusal of the whole row. There is no single value to
                    // default here, so KeepDefault leaves the row out just as SkipRow does.
                    if (decide(row, nullptr, e) == Refusal::Stop)
                        throw;
                    keep = false;
                }
            }
            if (keep) {
                ++result.stored;
                if (hooks_.stored)
                    hooks_.stored(row);
            } else {
                ++result.skipped;
            }
            if (hooks_.progress)
                hooks_.progress(result.read, total_);
        }
        // After an early stop the query is still in mid-result; resetting ends its read of the
        // source.
        source_.reset();
        return result;
    }

private:
    // Call it from inside a catch block: it returns its decision, and the caller's bare throw
    // passes on the original exception with its type.
    Refusal decide(const CopyRow& row, const PlannedColumn* column, const std::exception& e)
    {
        // Only what belongs to the row is a refusal: a full disk, an I/O error, a lost lock, an
        // interrupt or a damaged file ends the copy, and a stop of the run is never a refused row.
        if (run::StopRequested() || !IsRowRefusal(e))
            return Refusal::Stop;
        return hooks_.refused ? hooks_.refused(row, column, e) : Refusal::Stop;
    }

    // Binds the row's values; false when a refused value leaves the row out.
    bool bindRow(const CopyRow& row)
    {
        // A row binds every parameter anew or is not inserted, so no value of an earlier row is
        // carried over.
        for (size_t i = 0; i < plan_.columns.size(); ++i) {
            const PlannedColumn& pc = plan_.columns[i];
            const int index = static_cast<int>(i) + 1;
            std::optional<Value> v;
            // A value of a column of the same type must already be one the column holds; any other
            // is converted as a field converts what it is given.
            Reading reading = pc.source >= 0 && pc.sourceColumn.type == pc.target.type ? Reading::Stored : Reading::Assigned;
            // An override comes first: it replaces source and default alike, and an inspected
            // column's value hook is not called for it.
            if (row.overrides_[i]) {
                reading = Reading::Assigned;
                v = row.overrides_[i];
            } else if (pc.source < 0) {
                insert_->bindAt(index, pc.defaultValue);
                continue;
            } else if (!pc.inspect && !pc.convert && HeldAsStored(rules_[i], source_, pc.source)) {
                // Values the column holds as they stand keep their stored form exactly.
                insert_->bindColumnOf(index, source_, pc.source);
                continue;
            } else {
                v = source_.value(pc.source);
                // An inspected column skips the direct binding above so that its hook sees the
                // value; the hook's answer is still converted and checked below.
                if (pc.inspect && hooks_.value)
                    v = hooks_.value(row, pc, *v);
            }
            if (!v) {
                insert_->bindAt(index, pc.defaultValue);
                continue;
            }
            try {
                insert_->bindAt(index, ConvertForColumn(pc.target, *v, plan_.table, reading));
            } catch (const std::exception& e) {
                // KeepDefault only leaves the switch: the remaining columns of the row are still
                // bound.
                switch (decide(row, &pc, e)) {
                case Refusal::Stop:
                    throw;
                case Refusal::SkipRow:
                    return false;
                case Refusal::KeepDefault:
                    insert_->bindAt(index, pc.defaultValue);
                    break;
                }
            }
        }
        return true;
    }

    const CopyHooks& hooks_;
    Statement source_;
    Connection& target_;
    std::vector<Column> sourceColumns_;
    CopyPlan plan_;
    std::optional<Statement> insert_;
    std::vector<columnrule::Rule> rules_; // of each planned column's target
    int64_t total_ = 0;
};

// Judged without building a value where it can be.
bool HeldAsStored(const columnrule::Rule& rule, const Statement& row, int column)
{
    const Value::Kind kind = row.kind(column);
    // Null passes under any rule; a NOT NULL column refuses it at the INSERT.
    if (kind == Value::Kind::Null || rule.kind == columnrule::Kind::Binary)
        return true;
    switch (rule.kind) {
    case columnrule::Kind::Number:
        if (kind == Value::Kind::Integer)
            return !rule.whole || columnrule::CheckNumber(rule, row.value(column).toDouble()) == columnrule::Breach::None;
        return kind == Value::Kind::Real && !rule.whole && rule.magnitude == 0 && std::isfinite(row.value(column).toDouble());
    case columnrule::Kind::Date:
        return kind == Value::Kind::Text && columnrule::IsStoredDate(row.text(column));
    // With a width of 10, two Chinese characters (6 bytes) pass on the byte count; four (12 bytes)
    // are decoded and counted, and pass as 4.
    case columnrule::Kind::Text: {
        if (kind != Value::Kind::Text)
            return false;
        // UTF-8 bytes never undercount characters: most texts are judged without decoding them.
        return rule.width == 0 || row.utf8(column).size() <= rule.width ||
               columnrule::CheckText(rule, row.text(column)) == columnrule::Breach::None;
    }
    default:
        return true;
    }
}

CopyResult CopyRows(const CopySource& source, Connection& target, const QString& table, ColumnMatch match,
                    const CopyHooks& hooks, const std::function<void(CopyPlan&)>& adjust)
{
    RowCopier copier(source, target, table, match, hooks, adjust);
    return copier.run();
}

int64_t CountRows(const CopySource& source)
{
    return source.conn.query(QStringLiteral("SELECT count(*) FROM (") + source.sql + u')', source.params).field(0).toInt64();
}

CopyPlan PlanCopyOf(const CopySource& source, const Connection& target, const QString& table, ColumnMatch match,
                    const std::function<void(CopyPlan&)>& adjust)
{
    const Statement st = source.conn.prepare(source.sql);
    CopyPlan plan = PlanCopy(target, table, ResultColumns(st), match);
    if (adjust)
        adjust(plan);
    return plan;
}

QString StoredAsConvertedSql(const PlannedColumn& column, const QString& expr)
{
    const columnrule::Rule rule = columnrule::OfTypeCode(column.target.type, column.target.width);
    // A whole number bound as a double is stored as the same number only where the column's
    // affinity turns numbers into numbers (not TEXT, not BLOB).
    if (rule.kind == columnrule::Kind::Number && !rule.whole && !NumericAffinity(column.target.declaredType)) {
        const QString x = u'(' + expr + u')';
        // Into a TEXT column the copier's 5.0 would be stored as '5.0', but a plain copy of the
        // integer 5 as '5'; so integers fail here and only a real, or Null, passes. Where the rule
        // has a magnitude, only Null does.
        return rule.magnitude > 0 ? x + QStringLiteral(" IS NULL")
                                  : QStringLiteral("(%1 IS NULL OR typeof(%1) = 'real')").arg(x);
    }
    return columnrule::HeldAsStoredSql(rule, expr);
}

QString TemporaryBeside(const QString& target)
{
    const QFileInfo fi(target);
    // /data/reg.db gives /data/.reg.db.part. Staying in the same folder keeps both names on one
    // file system, which the rename needs.
    return fi.absoluteDir().filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".part"));
}

// For files this process does not have open itself: F_GETLK does not report the caller's own
// locks, and closing any descriptor of a file releases them.
bool HeldByAnotherProcess(const QString& databaseFile)
{
    // SQLite locks bytes from 1 GiB on while it writes; F_GETLK asks without changing anything.
    const int fd = ::open(QFile::encodeName(databaseFile).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    struct flock probe {};
    // Probing for a write lock finds shared locks as well as exclusive ones, so a reader in
    // another process counts too.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000;
    probe.l_len = 512;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

void RemoveLeftoverPart(const QString& target)
{
    const QString part = TemporaryBeside(target);
    if (HeldByAnotherProcess(part))
        return;
    // The journal goes first, so that an interruption between the two removals does not leave a
    // journal without its database.
    QFile::remove(part + QStringLiteral("-journal"));
    QFile::remove(part);
}

void ReplaceThroughPart(const QString& target, const std::function<void(const QString& part)>& write,
                        const QString& replaceFailure)
{
    const QString part = TemporaryBeside(target);
    QFile::remove(part);
    try {
        write(part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // Beside the pulse: renamed over a large earlier file, the file system frees its blocks there and then.
    std::error_code ec;
    BesideThePulse([&] {
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), ec);
    });
    if (ec) {
        QFile::remove(part);
        throw platform::AppError(platform::err::kPathFileAccess, QString::fromUtf8(platform::kAppSource),
                                 replaceFailure);
    }
}

// backupTo() holds the part file's connection in a local object, so the file is closed again
// before ReplaceThroughPart renames it.
void BackupInPlace(const Connection& source, const QString& target, const QString& replaceFailure,
                   const std::function<void(int done, int total)>& progress)
{
    ReplaceThroughPart(
        target, [&](const QString& part) { source.backupTo(part, progress); }, replaceFailure);
}

} // namespace db
