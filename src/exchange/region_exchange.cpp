#include "region_exchange.h"

#include "db_attach.h"
#include "db_copy.h"
#include "db_row_check.h"
#include "errors.h"
#include "exchange_messages.h"
#include "field_copy_rule.h"
#include "field_helpers.h"
#include "run_pulse.h"
#include "run_transaction.h"

#include <QSet>
#include <optional>

namespace exchange {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw platform::AppError(platform::err::kInvalidCall, QString::fromUtf8(platform::kAppSource), text);
}

// The rows of a kind table in the region, in stored order.
QString KindRows(const QString& kind, const RegionFilter& f)
{
    return QStringLiteral("SELECT * FROM %1 K").arg(db::QuoteIdentifier(kind)) + f.kindWhere() + QStringLiteral(" ORDER BY K.rowid");
}

// The rows of a child table whose number a kind table row of the region holds.
QString ChildRows(const QString& child, const QString& kind, const RegionFilter& f, bool firstDigitOne, const QString& order)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(db::QuoteIdentifier(child)) + f.childCondition(kind);
    if (firstDigitOne)
        sql += QStringLiteral(" AND substr(\"登记号\",1,1)='1'");
    return sql + QStringLiteral(" ORDER BY ") + order;
}

} // namespace

QStringList RegionKinds(bool allKinds)
{
    if (!allKinds)
        return {QStringLiteral("查明")};
    return {QStringLiteral("查明"), QStringLiteral("占用"), QStringLiteral("停办"), QStringLiteral("压覆")};
}

const QStringList& RegionChildren()
{
    static const QStringList t = {QStringLiteral("登记"), QStringLiteral("报告"), QStringLiteral("质量"),
                                  QStringLiteral("资源储量"), QStringLiteral("坐标")};
    return t;
}

int64_t CountRegionRegistrations(const db::Connection& conn, const RegionFilter& filter, bool allKinds)
{
    int64_t count = 0;
    for (const QString& kind : RegionKinds(allKinds)) {
        const QString sql = QStringLiteral("SELECT count(*) FROM %1 K").arg(db::QuoteIdentifier(kind)) + filter.kindWhere();
        count += conn.query(sql, filter.params()).field(0).toInt64();
    }
    return count;
}

void ExportRegion(const db::Connection& source, db::Connection& work, const RegionFilter& filter, bool allKinds,
                  LeftOutRegistrations& leftOut, const Progress& progress)
{
    filter.require();
    const db::Params params = filter.params();
    const auto copy = [&](const QString& table, const QString& sql) {
        CopyWholeRows({source, sql, params}, work, table, leftOut, progress);
    };
    const QString byNumber = QStringLiteral("\"登记号\", rowid");
    const QString chaming = QStringLiteral("查明");
    copy(QStringLiteral("登记"), ChildRows(QStringLiteral("登记"), chaming, filter, !allKinds, byNumber));
    for (const QString& kind : RegionKinds(allKinds))
        copy(kind, KindRows(kind, filter));
    for (const QString& child : RegionChildren().mid(1))
        copy(child, ChildRows(child, chaming, filter, !allKinds, byNumber));
    if (allKinds)
        for (const QString& kind : RegionKinds(true).mid(1))
            for (const QString& child : RegionChildren())
                copy(child, ChildRows(child, kind, filter, false, byNumber));
}

void CopyWholeDatabase(const db::Connection& source, const QString& target,
                       const std::function<void(int done, int total)>& progress)
{
    db::BackupInPlace(source, target, msg::FileCannotBeReplaced(target), progress);
}

void DeleteRegionBeforeImport(db::Connection& target, const RegionFilter& filter, bool allKinds)
{
    filter.require();
    const db::Params params = filter.params();
    for (const QString& kind : RegionKinds(allKinds))
        for (const QString& child : RegionChildren())
            target.execute(QStringLiteral("DELETE FROM %1 WHERE ").arg(db::QuoteIdentifier(child)) + filter.childCondition(kind),
                           params);
    for (const QString& kind : RegionKinds(allKinds)) {
        const QString sql = QStringLiteral("DELETE FROM %1").arg(db::QuoteIdentifier(kind)) + filter.kindWhere(db::QuoteIdentifier(kind));
        if (filter.hasCondition()) {
            target.execute(sql, params);
        } else {
            // Every row: the engine empties the table in one step that its progress handler does not
            // interrupt (half a second on 100,000 registrations), so it runs beside the run pulse.
            db::BesideThePulse([&] { target.execute(sql, params); }, &target);
        }
    }
}

namespace {

// The import file attached to the registration database for the run (see db::AttachedFile).
const QString kSourceAlias = QStringLiteral("ql_region_source");

// Which numbers of the target a copied row's number must not be among.
enum class Held { None, InRegistrations, Anywhere };

// Copies the region's rows table by table. With the import file attached, a table whose rows need no
// work of their own goes by INSERT … SELECT a chunk of rows at a time, into the same rows in the same
// order as the row copy; any other table goes through the row copier, which meets whatever stops the
// import (a held number, a value a column cannot take) at the row where it always did.
class RegionCopy {
public:
    RegionCopy(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
               const RegionImportHooks& hooks)
        : source_(source), target_(target), filter_(filter), params_(filter.params()), hooks_(hooks),
          setWise_(hooks.setWise && db::HasAttached(target, source, kSourceAlias))
    {
        // Numbers the registration database still holds after the deletion: the file's registration
        // must not be merged into one kept outside the region.
        QStringList holders;
        for (const QString& t : QStringList{QStringLiteral("登记")} + RegionKinds(true))
            holders << QStringLiteral("SELECT 1 FROM %1 WHERE \"登记号\"=?").arg(db::QuoteIdentifier(t));
        heldAnywhere_.emplace(target.prepare(holders.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1")));
        heldInRegistrations_.emplace(target.prepare(holders.first()));
        if (setWise_) {
            const QStringList kinds = RegionKinds(allKinds);
            for (int k = 0; k < kinds.size(); ++k)
                recreate(NumbersTable(k), QStringLiteral("(no TEXT PRIMARY KEY) WITHOUT ROWID"));
            numbersKept_.resize(static_cast<size_t>(kinds.size()));
            recreate(kBadDates, QStringLiteral("(r INTEGER, c INTEGER, PRIMARY KEY (r, c)) WITHOUT ROWID"));
        }
    }

    void finish()
    {
        if (!setWise_)
            return;
        for (int k = 0; k < static_cast<int>(numbersKept_.size()); ++k)
            target_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + NumbersTable(k));
        target_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + kBadDates);
    }

    // A kind table (kindIndex its place in the kind list) or a child table of it.
    void copy(const QString& table, const QString& sql, int kindIndex, bool isKind, Held held)
    {
        if (setWise_ && trySetWise(table, sql, kindIndex, isKind, held))
            return;
        rowByRow(table, sql, held);
    }

private:
    static QString NumbersTable(int kindIndex) { return QStringLiteral("ql_region_numbers_%1").arg(kindIndex); }
    inline static const QString kBadDates = QStringLiteral("ql_region_bad_dates");

    void recreate(const QString& name, const QString& definition)
    {
        target_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + name);
        target_.execute(QStringLiteral("CREATE TEMP TABLE %1 %2").arg(name, definition));
    }

    void rowByRow(const QString& table, const QString& sql, Held held)
    {
        db::Statement* check = held == Held::Anywhere          ? &*heldAnywhere_
                               : held == Held::InRegistrations ? &*heldInRegistrations_
                                                               : nullptr;
        db::CopyHooks h;
        if (check)
            h.row = [&, check](db::CopyRow& row) {
                const db::Value number = row.source(QStringLiteral("登记号"));
                check->bind(db::Params(held == Held::Anywhere ? 5 : 1, number));
                const bool taken = check->next();
                check->reset();
                if (taken)
                    fail(msg::NumberHeldOutsideRegion(number.toText(), table));
                return db::RowVerdict::Copy;
            };
        h.value = [&](const db::CopyRow& row, const db::PlannedColumn& column, const db::Value& v) {
            return FieldCopyValue(table, row, column, v);
        };
        // A refused value ends the import with its own error; the clerk is told whose it was.
        h.refused = [&](const db::CopyRow& row, const db::PlannedColumn*, const std::exception&) {
            if (hooks_.refusedAt) {
                const db::Value number = row.source(QStringLiteral("登记号"));
                hooks_.refusedAt(number.isNull() ? QString() : number.toText(), table);
            }
            return db::Refusal::Stop;
        };
        if (hooks_.progress)
            h.progress = [&](int64_t done, int64_t total) { hooks_.progress(table, done, total); };
        db::CopyRows({source_, sql, params_}, target_, table, db::ColumnMatch::ByName, h,
                     [this](db::CopyPlan& plan) { ApplyFieldCopyRule(plan, hooks_.leftOut); });
    }

    // The rows the row copy reads, over the attached file as `s`, with their parameters: a kind
    // table's rows in the region, or a child table's rows whose number one of them holds (those
    // numbers kept once in a table of their own, so each chunk looks them up instead of gathering them
    // again). Nothing when the kind table's numbers are not all texts.
    std::optional<std::pair<QString, db::Params>> selection(const QString& table, int kindIndex, bool isKind)
    {
        const QString kind = RegionKinds(true).at(kindIndex);
        const QString kindRows = QStringLiteral(" FROM %1.%2 AS s").arg(db::QuoteIdentifier(kSourceAlias), db::QuoteIdentifier(kind));
        const QString inRegion = filter_.kindWhere(QStringLiteral("s"));
        if (isKind)
            return std::make_pair(kindRows + inRegion, params_);
        std::optional<int64_t>& kept = numbersKept_.at(static_cast<size_t>(kindIndex));
        if (!kept) {
            const QString numbered = (inRegion.isEmpty() ? QStringLiteral(" WHERE ") : inRegion + QStringLiteral(" AND ")) +
                                     QStringLiteral("s.\"登记号\" IS NOT NULL");
            kept = -1;
            if (target_.query(QStringLiteral("SELECT 1") + kindRows + numbered + QStringLiteral(" AND typeof(s.\"登记号\") <> 'text' LIMIT 1"),
                              params_)
                    .empty())
                kept = target_.execute(QStringLiteral("INSERT OR IGNORE INTO temp.%1 SELECT s.\"登记号\"").arg(NumbersTable(kindIndex)) +
                                           kindRows + numbered,
                                       params_);
        }
        if (*kept < 0)
            return std::nullopt;
        // Many numbers: each chunk reads its stretch of the table and looks each row's number up (the
        // unary plus keeps SQLite from walking every number's rows by the index for every chunk).
        const QString number = *kept > kChunkRows ? QStringLiteral("+s.\"登记号\"") : QStringLiteral("s.\"登记号\"");
        return std::make_pair(QStringLiteral(" FROM %1.%2 AS s WHERE %3 IN (SELECT no FROM temp.%4)")
                                  .arg(db::QuoteIdentifier(kSourceAlias), db::QuoteIdentifier(table), number, NumbersTable(kindIndex)),
                              db::Params{});
    }

    // The table set-wise in a savepoint; false, with nothing changed, when a row needs the row copy
    // or the copy fails for a reason of its rows (the row copy then meets it where it always did). A
    // stop of the run and a fault that ends it (a full disk, an I/O error…) are passed on.
    bool trySetWise(const QString& table, const QString& sql, int kindIndex, bool isKind, Held held)
    {
        QStringList notes;
        try {
            const auto rows = selection(table, kindIndex, isKind);
            if (!rows)
                return false;
            db::Transaction savepoint(target_);
            if (!copySetWise(table, sql, rows->first, rows->second, held, notes))
                return false;
            savepoint.commit();
        } catch (const std::exception& e) {
            if (run::StopRequested() || db::EndsRun(e))
                throw;
            return false;
        }
        // The date rule's texts in the order the row copy tells them: row by row, column by column.
        for (const QString& note : std::as_const(notes))
            TellDateNote(note);
        return true;
    }

    bool copySetWise(const QString& table, const QString& sql, const QString& from, const db::Params& fromParams, Held held,
                     QStringList& notes)
    {
        badColumns_.clear();
        const db::CopyPlan plan = db::PlanCopyOf({source_, sql, params_}, target_, table, db::ColumnMatch::ByName,
                                                 [this](db::CopyPlan& p) { ApplyFieldCopyRule(p, hooks_.leftOut); });
        // What makes a row need the row copy: a number that is not a text (numbers are compared as
        // texts here), a value the copier would convert into something else or its column cannot
        // hold (the row copy refuses it where it always did), a held number.
        QStringList needsRow = {QStringLiteral("(s.\"登记号\" IS NOT NULL AND typeof(s.\"登记号\") <> 'text')")};
        std::vector<size_t> inspected;
        std::vector<db::PlannedColumn> checked;
        QStringList judged;
        for (size_t i = 0; i < plan.columns.size(); ++i) {
            const db::PlannedColumn& c = plan.columns[i];
            if (c.source < 0)
                continue;
            // The rows' own numbers pick the chunks: a column of that name would stand in for them.
            for (const char* reserved : {"rowid", "oid", "_rowid_"})
                if (c.sourceColumn.name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
                    return false;
            if (c.inspect) {
                inspected.push_back(i);
            } else {
                checked.push_back(c);
                judged << SourceValue(c);
            }
        }
        // The value rule, one call per row (not a condition in SQL per value, which costs as much
        // as the copy).
        const db::RowCheck check(target_, checked, std::vector<bool>(checked.size(), false), judged);
        if (!check.usable())
            return false;
        needsRow << QStringLiteral("NOT ") + check.sql();
        if (held != Held::None) {
            QStringList holders = {QStringLiteral("登记")};
            if (held == Held::Anywhere)
                holders += RegionKinds(true);
            for (const QString& t : std::as_const(holders))
                needsRow << QStringLiteral("EXISTS (SELECT 1 FROM main.%1 h WHERE h.\"登记号\" = s.\"登记号\")").arg(db::QuoteIdentifier(t));
        }

        // One pass over the rows: their count, where each chunk starts, and whether any needs the row
        // copy; a number listed twice is held by its first row once that is copied.
        std::vector<db::Value> starts;
        int64_t total = 0;
        {
            QSet<QString> seen;
            db::Statement rows = target_.prepare(QStringLiteral("SELECT s.rowid, s.\"登记号\", ") + needsRow.join(QStringLiteral(" OR ")) +
                                                 from + QStringLiteral(" ORDER BY s.rowid"));
            rows.bind(fromParams);
            while (rows.next()) {
                if (rows.value(2).toBool())
                    return false;
                if (held != Held::None && !rows.value(1).isNull()) {
                    const QString number = rows.value(1).toText();
                    if (seen.contains(number))
                        return false;
                    seen.insert(number);
                }
                if (total++ % kChunkRows == 0)
                    starts.push_back(rows.value(0));
            }
        }
        if (total == 0)
            return true;
        if (!inspected.empty() && !applyDateRule(table, plan, inspected, from, fromParams, notes))
            return false;

        QStringList names, values;
        db::Params params;
        for (size_t i = 0; i < plan.columns.size(); ++i) {
            const db::PlannedColumn& c = plan.columns[i];
            names << db::QuoteIdentifier(c.target.name);
            const bool sameClass = c.source >= 0 && KCUTIL::FieldTypeClass(c.sourceColumn.type) == KCUTIL::FieldTypeClass(c.target.type);
            QString value = SourceValue(c);
            if (c.source < 0 || (c.inspect && !sameClass)) {
                value = QStringLiteral("?");
                params.push_back(c.defaultValue);
            }
            if (c.inspect && badColumns_.contains(static_cast<int>(i)))
                value = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM temp.%1 WHERE r = s.rowid AND c = %2) THEN NULL ELSE %3 END")
                            .arg(kBadDates)
                            .arg(i)
                            .arg(value);
            values << value;
        }
        params.insert(params.end(), fromParams.begin(), fromParams.end());
        const QString insert = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3")
                                   .arg(db::QuoteIdentifier(table), names.join(u','), values.join(u',')) +
                               from + (from.contains(QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "));
        const QString order = QStringLiteral(" ORDER BY s.rowid");
        db::Statement middle = target_.prepare(insert + QStringLiteral("s.rowid >= ? AND s.rowid < ?") + order);
        db::Statement last = target_.prepare(insert + QStringLiteral("s.rowid >= ?") + order);
        Progress progress;
        if (hooks_.progress)
            progress = [&](int64_t done, int64_t all) { hooks_.progress(table, done, all); };
        CopyInChunks(starts.size(), total, progress, [&](size_t i) -> int64_t {
            const bool isLast = i + 1 == starts.size();
            db::Statement& st = isLast ? last : middle;
            db::Params bound = params;
            bound.push_back(starts[i]);
            if (!isLast)
                bound.push_back(starts[i + 1]);
            st.bind(bound);
            const int stored = st.execute();
            st.reset();
            return stored;
        });
        if (!badColumns_.isEmpty())
            target_.execute(QStringLiteral("DELETE FROM temp.") + kBadDates);
        return true;
    }

    // The date rule over the rows that hold a date in an inspected column, decided once: the texts
    // it tells, and the values it stores as Null kept by row and column for the INSERT. False when a
    // date it leaves alone would be stored other than as it stands (the row copy converts it).
    bool applyDateRule(const QString& table, const db::CopyPlan& plan, const std::vector<size_t>& inspected,
                       const QString& from, const db::Params& fromParams, QStringList& notes)
    {
        QStringList columns, anyValue;
        for (size_t k = 0; k < inspected.size(); ++k) {
            columns << SourceValue(plan.columns[inspected[k]]) + QStringLiteral(" AS c%1").arg(k);
            anyValue << QStringLiteral("c%1 IS NOT NULL").arg(k);
        }
        db::Statement rows = target_.prepare(QStringLiteral("SELECT * FROM (SELECT row_number() OVER (ORDER BY s.rowid) AS n, "
                                                            "s.rowid AS r, ") +
                                             columns.join(u',') + from + QStringLiteral(") WHERE ") +
                                             anyValue.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY n"));
        rows.bind(fromParams);
        db::Statement bad = target_.prepare(QStringLiteral("INSERT INTO temp.%1 VALUES (?, ?)").arg(kBadDates));
        while (rows.next()) {
            for (size_t k = 0; k < inspected.size(); ++k) {
                const db::PlannedColumn& c = plan.columns[inspected[k]];
                const db::Value v = rows.value(static_cast<int>(k) + 2);
                if (v.isNull())
                    continue;
                if (const std::optional<QString> note = DateRuleNote(table, rows.value(0).toInt64(), c, v)) {
                    notes << *note;
                    bad.run({rows.value(1), db::Value(static_cast<int64_t>(inspected[k]))});
                    badColumns_.insert(static_cast<int>(inspected[k]));
                } else if (KCUTIL::FieldTypeClass(c.sourceColumn.type) == KCUTIL::FieldTypeClass(c.target.type) &&
                           !(db::ConvertForColumn(c.target, v, table) == v)) {
                    return false;
                }
            }
        }
        return true;
    }

    static QString SourceValue(const db::PlannedColumn& c) { return QStringLiteral("s.") + db::QuoteIdentifier(c.sourceColumn.name); }

    const db::Connection& source_;
    db::Connection& target_;
    const RegionFilter& filter_;
    const db::Params params_;
    const RegionImportHooks& hooks_;
    const bool setWise_;
    std::optional<db::Statement> heldAnywhere_, heldInRegistrations_;
    std::vector<std::optional<int64_t>> numbersKept_; // per kind: how many numbers are kept (-1: not all texts)
    QSet<int> badColumns_;                         // columns with a date the rule stores as Null
};

} // namespace

void CopyRegionData(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                    const RegionImportHooks& hooks)
{
    filter.require();
    RegionCopy copy(source, target, filter, allKinds, hooks);
    const QStringList kinds = RegionKinds(allKinds);
    for (int k = 0; k < kinds.size(); ++k)
        copy.copy(kinds[k], KindRows(kinds[k], filter), k, true, Held::Anywhere);
    const QString inOrder = QStringLiteral("rowid");
    for (int k = 0; k < kinds.size(); ++k)
        for (const QString& child : RegionChildren())
            copy.copy(child, ChildRows(child, kinds[k], filter, false, inOrder), k, false,
                      child == QStringLiteral("登记") ? Held::InRegistrations : Held::None);
    copy.finish();
}

void ImportRegion(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                  const RegionImportHooks& hooks)
{
    // Attached once the run's transaction is open, detached once it is over; inside a caller's
    // transaction nothing is attached (it could not be detached) and every table goes row by row.
    const bool outermost = !target.inTransaction();
    std::optional<db::AttachedFile> attached;
    db::RunTransaction tx(target);
    if (outermost && hooks.setWise)
        attached.emplace(source, target, kSourceAlias, true);
    run::Phase(QStringLiteral("正在删除该行政区的原有数据..."));
    DeleteRegionBeforeImport(target, filter, allKinds);
    CopyRegionData(source, target, filter, allKinds, hooks);
    tx.commit();
}

} // namespace exchange
