#include "region_exchange.h"

#include "db_copy.h"
#include "errors.h"
#include "exchange_messages.h"
#include "field_copy_rule.h"
#include "run_pulse.h"
#include "run_transaction.h"

namespace exchange {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw platform::AppError(platform::err::kInvalidCall, QString::fromUtf8(platform::kAppSource), text);
}

// The rows of a kind table in the region, in stored order.
QString KindRows(const QString& kind, const RegionFilter& f)
{
    QString sql = QStringLiteral("SELECT * FROM %1 K").arg(db::QuoteIdentifier(kind));
    if (f.hasCondition())
        sql += QStringLiteral(" WHERE ") + f.kindCondition();
    return sql + QStringLiteral(" ORDER BY K.rowid");
}

// The rows of a child table whose number a kind table row of the region holds.
QString ChildRows(const QString& child, const QString& kind, const RegionFilter& f, bool firstDigitOne, const QString& order)
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(db::QuoteIdentifier(child)) + f.childCondition(kind);
    if (firstDigitOne)
        sql += QStringLiteral(" AND substr(\"登记号\",1,1)='1'");
    return sql + QStringLiteral(" ORDER BY ") + order;
}

db::Params ParamsOf(const RegionFilter& f) { return f.hasCondition() ? f.params() : db::Params{}; }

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

void RequireRegionCondition(const RegionFilter& filter)
{
    if (filter.kind() == RegionFilter::Kind::NotANumber)
        fail(msg::RegionCodeNotNumber(filter.normalised()));
    if (filter.kind() == RegionFilter::Kind::NoCondition)
        fail(msg::RegionCodeNoRegion(filter.normalised()));
}

int64_t CountRegionRegistrations(const db::Connection& conn, const RegionFilter& filter, bool allKinds)
{
    int64_t count = 0;
    for (const QString& kind : RegionKinds(allKinds)) {
        QString sql = QStringLiteral("SELECT count(*) FROM %1 K").arg(db::QuoteIdentifier(kind));
        if (filter.hasCondition())
            sql += QStringLiteral(" WHERE ") + filter.kindCondition();
        count += conn.query(sql, ParamsOf(filter)).field(0).toInt64();
    }
    return count;
}

void ExportRegion(const db::Connection& source, db::Connection& work, const RegionFilter& filter, bool allKinds,
                  const Progress& progress)
{
    if (filter.kind() == RegionFilter::Kind::NotANumber)
        RequireRegionCondition(filter);
    const db::Params params = ParamsOf(filter);
    db::CopyHooks hooks;
    hooks.progress = progress;
    const auto copy = [&](const QString& table, const QString& sql) {
        db::CopyRows({source, sql, params}, work, table, db::ColumnMatch::ByPosition, hooks);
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
    RequireRegionCondition(filter);
    const db::Params params = ParamsOf(filter);
    for (const QString& kind : RegionKinds(allKinds))
        for (const QString& child : RegionChildren())
            target.execute(QStringLiteral("DELETE FROM %1 WHERE ").arg(db::QuoteIdentifier(child)) + filter.childCondition(kind),
                           params);
    for (const QString& kind : RegionKinds(allKinds)) {
        QString sql = QStringLiteral("DELETE FROM %1").arg(db::QuoteIdentifier(kind));
        if (filter.hasCondition()) {
            sql += QStringLiteral(" WHERE ") + filter.kindCondition(db::QuoteIdentifier(kind));
            target.execute(sql, params);
        } else {
            // Every row: the engine empties the table in one step that its progress handler does not
            // interrupt (half a second on 100,000 registrations), so it runs beside the run pulse.
            db::BesideThePulse([&] { target.execute(sql, params); }, &target);
        }
    }
}

void CopyRegionData(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                    const RegionImportHooks& hooks)
{
    RequireRegionCondition(filter);
    const db::Params params = ParamsOf(filter);
    // Numbers the registration database still holds after the deletion: the file's registration
    // must not be merged into one kept outside the region.
    QStringList holders;
    for (const QString& t : QStringList{QStringLiteral("登记")} + RegionKinds(true))
        holders << QStringLiteral("SELECT 1 FROM %1 WHERE \"登记号\"=?").arg(db::QuoteIdentifier(t));
    db::Statement heldAnywhere = target.prepare(holders.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1"));
    db::Statement heldInRegistrations = target.prepare(holders.first());
    const auto copy = [&](const QString& table, const QString& sql, db::Statement* held) {
        db::CopyHooks h;
        if (held)
            h.row = [&, held](db::CopyRow& row) {
                const db::Value number = row.source(QStringLiteral("登记号"));
                held->bind(db::Params(held == &heldAnywhere ? 5 : 1, number));
                const bool taken = held->next();
                held->reset();
                if (taken)
                    fail(msg::NumberHeldOutsideRegion(number.toText(), table));
                return db::RowVerdict::Copy;
            };
        h.value = [&](const db::CopyRow& row, const db::PlannedColumn& column, const db::Value& v) {
            return FieldCopyValue(table, row, column, v);
        };
        if (hooks.progress)
            h.progress = [&](int64_t done, int64_t total) { hooks.progress(table, done, total); };
        db::CopyRows({source, sql, params}, target, table, db::ColumnMatch::ByName, h,
                     [](db::CopyPlan& plan) { ApplyFieldCopyRule(plan); });
    };
    for (const QString& kind : RegionKinds(allKinds))
        copy(kind, KindRows(kind, filter), &heldAnywhere);
    const QString inOrder = QStringLiteral("rowid");
    for (const QString& kind : RegionKinds(allKinds))
        for (const QString& child : RegionChildren())
            copy(child, ChildRows(child, kind, filter, false, inOrder),
                 child == QStringLiteral("登记") ? &heldInRegistrations : nullptr);
}

void ImportRegion(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                  const RegionImportHooks& hooks)
{
    db::RunTransaction tx(target);
    run::Phase(QStringLiteral("正在删除该行政区的原有数据..."));
    DeleteRegionBeforeImport(target, filter, allKinds);
    CopyRegionData(source, target, filter, allKinds, hooks);
    tx.commit();
}

} // namespace exchange
