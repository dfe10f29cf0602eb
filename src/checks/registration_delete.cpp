/*
 * Deletes registrations by number, using a temporary table as the link between the caller's list
 * and the six tables. The numbers are loaded in batches, then each table is cleared by one
 * statement against that list, all before a single commit.
 */
#include "registration_delete.h"
#include "run_transaction.h"

#include <algorithm>
#include <optional>

namespace data_delete {

QStringList RegistrationTables()
{
    return {QStringLiteral("登记"), QStringLiteral("查明"), QStringLiteral("报告"), QStringLiteral("质量"),
            QStringLiteral("资源储量"), QStringLiteral("坐标")};
}

// Rounds the batches up: 1201 numbers give (1201 + 499) / 500 = 3 batches plus 6 tables, 9 steps;
// no numbers still give 6.
int DeleteSteps(int count) { return (count + kBatchSize - 1) / kBatchSize + static_cast<int>(RegistrationTables().size()); }

void DeleteRegistrations(db::Connection& conn, const QStringList& numbers, const std::function<void()>& step)
{
    DeleteRegistrations(conn, static_cast<int>(numbers.size()), [&numbers](int i) { return numbers[i]; }, step);
}

void DeleteRegistrations(db::Connection& conn, int count, const NumberAt& numberAt, const std::function<void()>& step)
{
    db::RunTransaction tx(conn);
    // A work table left on this connection would make CREATE fail, so it is dropped first. The
    // primary key lets INSERT OR IGNORE skip repeated numbers.
    conn.executeScript(QStringLiteral(R"(DROP TABLE IF EXISTS temp."QL_DELETE_NUMBERS"; )"
                                      R"(CREATE TEMP TABLE "QL_DELETE_NUMBERS" ("登记号" TEXT PRIMARY KEY);)"));
    // Batches of bound numbers: one prepared statement for the full batches, one for the rest.
    const auto insertFor = [&](int n) {
        QStringList marks;
        for (int i = 0; i < n; ++i)
            marks << QStringLiteral("(?)");
        return conn.prepare(QStringLiteral(R"(INSERT OR IGNORE INTO temp."QL_DELETE_NUMBERS" ("登记号") VALUES )") +
                            marks.join(u','));
    };
    std::optional<db::Statement> full;
    for (int start = 0; start < count; start += kBatchSize) {
        const int n = std::min(kBatchSize, count - start);
        db::Params values;
        values.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            values.emplace_back(numberAt(start + i));
        // With 1201 numbers the batches hold 500, 500 and 201: the first two share one prepared
        // statement, the last needs its own count of marks.
        if (n == kBatchSize) {
            if (!full)
                full.emplace(insertFor(n));
            full->run(values);
        } else {
            insertFor(n).run(values);
        }
        if (step)
            step();
    }
    for (const QString& table : RegistrationTables()) {
        conn.execute(QStringLiteral(R"(DELETE FROM %1 WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS"))")
                         .arg(db::QuoteIdentifier(table)));
        if (step)
            step();
    }
    conn.execute(QStringLiteral(R"(DROP TABLE temp."QL_DELETE_NUMBERS")"));
    tx.commit();
}

} // namespace data_delete
