/*
 * Appends the chosen registrations of an import file to the registration database, table by table,
 * and gives a number already taken a new serial. A condition selects the source rows, 登记 fills a
 * map from old to new numbers, and the other tables look their numbers up in it, so rows whose
 * registration was not stored are left out. ImportTables() starts with an empty map and keeps the
 * run in one transaction. The backup is a separate call.
 */
#include "number_import.h"

#include "db_copy.h"
#include "exchange_messages.h"
#include "field_copy_rule.h"
#include "program.h"
#include "program_state.h"
#include "registration_numbers.h"
#include "run_transaction.h"

namespace exchange {

QStringList NumberImportTables(bool allNumbers)
{
    // 登记 must stay first: a table copied before it would find the map empty and lose every row.
    QStringList t = {QStringLiteral("登记"), QStringLiteral("查明")};
    if (allNumbers)
        t << QStringLiteral("占用") << QStringLiteral("停办") << QStringLiteral("压覆");
    t << QStringLiteral("报告") << QStringLiteral("质量") << QStringLiteral("资源储量") << QStringLiteral("坐标");
    return t;
}

NumberCondition::NumberCondition(db::Connection& source, const QStringList& chosen, bool everyListed, bool allKinds)
    : allKinds_(allKinds)
{
    // Left empty when every listed number is wanted, which tells select() to use a condition
    // without the temporary table.
    if (!everyListed)
        numbers_.emplace(source, chosen);
}

// Each form sorts by rowid, so registrations are renumbered in their stored order: of two taken
// numbers with one prefix, the earlier row gets the lower serial.
QString NumberCondition::select(const QString& table) const
{
    const QString t = db::QuoteIdentifier(table);
    if (numbers_)
        return QStringLiteral("SELECT * FROM %1 WHERE \"登记号\" IN (SELECT no FROM temp.%2) ORDER BY rowid")
            .arg(t, numbers_->tableName());
    // Every listed number: all rows, or those of 查明 registrations when only those were listed.
    if (allKinds_)
        return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t);
    return QStringLiteral("SELECT * FROM %1 WHERE substr(\"登记号\",1,1)='1' ORDER BY rowid").arg(t);
}

void ImportTable(const db::Connection& source, const NumberCondition& condition, db::Connection& target,
                 const QString& table, RenumberMap& map, const NumberImportHooks& hooks)
{
    const QString sql = condition.select(table);
    try {
        // Prepared here only to learn whether the table can be read. A failure is reported and
        // ends this table alone, instead of leaving through ImportTables() and ending the run.
        source.prepare(sql);
    } catch (const std::exception& e) {
        // A source table that cannot be read gives no rows.
        if (hooks.error)
            hooks.error(e);
        return;
    }
    const bool registration = table == QStringLiteral("登记");
    QString pendingOld, pendingNew;
    const ui::Ask tell = [&hooks](const QString& prompt, int style, const QString& title) {
        return hooks.tell ? hooks.tell(prompt, style, title) : static_cast<int>(ui::vbOK);
    };
    db::CopyHooks h;
    h.row = [&](db::CopyRow& row) {
        const QString number = row.source(QStringLiteral("登记号")).toText();
        // A number is ten characters of prefix and three of serial; a row with any other length is
        // left out without a message.
        if (number.size() != 13)
            return db::RowVerdict::Skip;
        QString newNumber = number;
        if (registration) {
            if (KCUTIL::RegNoExists(target, number)) {
                const QString prefix = number.left(10);
                // If 1234567890001 is taken and the last serial under 1234567890 is 7, the new
                // number is 1234567890008, the serial padded to three digits.
                const int serial = KCUTIL::GetLastRegSerial(target, prefix, tell) + 1;
                // A last serial of 999 gives 1000, which no longer fits three digits. The skipped
                // row adds nothing to the map, so its rows in the other tables find no new number.
                if (serial > 999) {
                    if (hooks.noSerial)
                        hooks.noSerial(number);
                    return db::RowVerdict::Skip;
                }
                newNumber = prefix + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
            }
            pendingOld = number;
            pendingNew = newNumber;
        } else {
            const QString* mapped = map.find(number);
            if (!mapped)
                return db::RowVerdict::Skip;
            newNumber = *mapped;
        }
        // The number is read by name but written by position, so it must be column 0 in every
        // table copied here.
        row.set(0, newNumber);
        return db::RowVerdict::Copy;
    };
    h.value = [&](const db::CopyRow& row, const db::PlannedColumn& column, const db::Value& v) {
        return FieldCopyValue(table, row, column, v);
    };
    h.refused = [&](const db::CopyRow&, const db::PlannedColumn* column, const std::exception& e) {
        if (hooks.error)
            hooks.error(e);
        // A refused value costs only that value, and the row goes on with the column's default;
        // without a column the whole row is refused and left out.
        return column ? db::Refusal::KeepDefault : db::Refusal::SkipRow;
    };
    // A registration's number enters the map only once its row is stored.
    h.stored = [&](const db::CopyRow&) {
        if (registration)
            map.add(pendingOld, pendingNew);
    };
    if (hooks.progress)
        h.progress = [&](int64_t done, int64_t total) { hooks.progress(table, done, total); };
    db::CopyRows({source, sql, {}}, target, table, db::ColumnMatch::ByName, h, [&hooks](db::CopyPlan& plan) {
        ApplyFieldCopyRule(plan, hooks.leftOut);
    });
}

void ImportTables(const db::Connection& source, const NumberCondition& condition, db::Connection& target,
                  bool allNumbers, RenumberMap& map, const NumberImportHooks& hooks)
{
    // Pairs left from an earlier run would let rows through whose registration this run has not
    // stored.
    map.clear();
    db::RunTransaction tx(target);
    for (const QString& table : NumberImportTables(allNumbers))
        ImportTable(source, condition, target, table, map, hooks);
    tx.commit();
}

void BackupRegistrationDb(const db::Connection& registrations, const std::function<void(int done, int total)>& progress)
{
    const QString backup = myvbs::RegistrationBackupPath();
    db::BackupInPlace(registrations, backup, msg::BackupCannotBeWritten(backup), progress);
}

} // namespace exchange
