/*
 * Keeps an export whole per registration. CopyWholeRows runs the row copier on one table, and its
 * refusal hook hands each bad value to LeftOutRegistrations, which holds the number both in memory
 * and in a temporary table on the work connection. After each table that temporary table drives
 * deletes over the registration tables, so one collector has to serve every table of an export.
 * OutcomeOf counts what remains and belongs after the last table.
 */
#include "export_whole.h"

#include "errors.h"
#include "exchange_messages.h"

#include <atomic>

namespace exchange {

namespace {

// Every table of the exchange file that holds rows of a registration.
const QStringList& RegistrationTables()
{
    static const QStringList tables = {QStringLiteral("登记"), QStringLiteral("查明"), QStringLiteral("占用"),
                                       QStringLiteral("停办"), QStringLiteral("压覆"), QStringLiteral("报告"),
                                       QStringLiteral("质量"), QStringLiteral("资源储量"), QStringLiteral("坐标")};
    return tables;
}

QString Description(const std::exception& e)
{
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e))
        return app->description();
    return QString::fromUtf8(e.what());
}

} // namespace

LeftOutRegistrations::LeftOutRegistrations(db::Connection& work) : work_(work)
{
    // Gives each collector its own table name (ql_left_out_1, then ql_left_out_2), so two on one
    // connection never mix their numbers.
    static std::atomic<int> counter{0};
    table_ = QStringLiteral("ql_left_out_%1").arg(++counter);
}

LeftOutRegistrations::~LeftOutRegistrations()
{
    if (numbers_.isEmpty())
        return;
    try {
        work_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + table_);
    } catch (...) {
        // The temporary table goes with the connection anyway.
    }
}

void LeftOutRegistrations::refuse(const QString& number, const QString& description)
{
    // Added before the duplicate test: three refused values in one registration give three lines
    // but a count of 1.
    lines_ << msg::ExportLeftOutLine(number, description);
    // A row without a number belongs to no registration: it alone stays out.
    if (number.isEmpty() || numbers_.contains(number))
        return;
    // Must be tested before the insert below, since an empty set is the sign that the temporary
    // table has not been made yet.
    if (numbers_.isEmpty())
        work_.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (no TEXT PRIMARY KEY) WITHOUT ROWID").arg(table_));
    numbers_.insert(number);
    work_.execute(QStringLiteral("INSERT OR IGNORE INTO temp.%1 (no) VALUES (?)").arg(table_), {db::Value(number)});
}

void LeftOutRegistrations::removeLeftOut()
{
    if (numbers_.isEmpty())
        return;
    // A table the work file lacks has no columns and is passed over. The main. prefix keeps the
    // delete on the work file itself, away from temporary or attached tables of the same name.
    for (const QString& t : RegistrationTables())
        if (!work_.tableColumns(t).empty())
            work_.execute(QStringLiteral("DELETE FROM main.%1 WHERE \"登记号\" IN (SELECT no FROM temp.%2)")
                              .arg(db::QuoteIdentifier(t), table_));
}

db::CopyResult CopyWholeRows(const db::CopySource& source, db::Connection& work, const QString& table,
                             LeftOutRegistrations& leftOut, const Progress& progress)
{
    const QString numberColumn = QStringLiteral("登记号");
    db::CopyHooks hooks;
    hooks.progress = progress;
    // Every refused value of the row is named; the row itself goes with its registration once the
    // table is done.
    hooks.refused = [&](const db::CopyRow& row, const db::PlannedColumn* column, const std::exception& e) {
        // With a number and a column the row goes on, so its later columns are judged too. A row
        // with a Null number is skipped at once, because removeLeftOut finds rows by number and
        // could not take it out later.
        const db::Value number = row.source(numberColumn);
        leftOut.refuse(number.isNull() ? QString() : number.toText(), Description(e));
        return column && !number.isNull() ? db::Refusal::KeepDefault : db::Refusal::SkipRow;
    };
    const db::CopyResult result = db::CopyRows(source, work, table, db::ColumnMatch::ByPosition, hooks);
    // Also needed when this table refused nothing: a number refused in an earlier table has just
    // had its rows here copied.
    leftOut.removeLeftOut();
    return result;
}

QStringList RefusedValuesOf(const db::Connection& conn, const QString& number, const QStringList& tables)
{
    QStringList refused;
    for (const QString& table : tables) {
        const std::vector<db::Column> columns = conn.tableColumns(table);
        db::Statement rows =
            conn.prepare(QStringLiteral("SELECT * FROM %1 WHERE \"登记号\" = ? ORDER BY rowid").arg(db::QuoteIdentifier(table)));
        rows.bind({db::Value(number)});
        while (rows.next())
            for (size_t i = 0; i < columns.size(); ++i) {
                // The converted value is dropped; only whether the conversion throws matters.
                // Errors that are not row refusals end the check.
                try {
                    db::ConvertForColumn(columns[i], rows.value(static_cast<int>(i)), table, db::Reading::Stored);
                } catch (const std::exception& e) {
                    if (!db::IsRowRefusal(e))
                        throw;
                    refused << Description(e);
                }
            }
    }
    return refused;
}

int64_t RegistrationsWritten(db::Connection& work, const QStringList& kinds)
{
    int64_t written = 0;
    // Counted per kind table and then summed; SQL leaves Null out, so numbers A, A and Null in one
    // table add 1.
    for (const QString& kind : kinds)
        written += work.query(QStringLiteral("SELECT count(DISTINCT \"登记号\") FROM main.%1").arg(db::QuoteIdentifier(kind)))
                       .field(0)
                       .toInt64();
    return written;
}

ExportOutcome OutcomeOf(db::Connection& work, const QStringList& kinds, const LeftOutRegistrations& leftOut)
{
    return {RegistrationsWritten(work, kinds), leftOut.count(), leftOut.lines()};
}

} // namespace exchange
