#include "import_all.h"

#include "db_copy.h"
#include "field_copy_rule.h"
#include "field_helpers.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace import_all {

namespace {

const QString kNumber = QStringLiteral("登记号");

// A page cache of 32 MB on the target while a whole database is appended, so that the growing tables
// and indexes are not written out and read back again within the transaction; the connection's own
// size comes back after.
class LargerPageCache {
public:
    explicit LargerPageCache(db::Connection& conn) : conn_(conn)
    {
        const db::Recordset size = conn_.query(QStringLiteral("PRAGMA cache_size"));
        const db::Recordset page = conn_.query(QStringLiteral("PRAGMA page_size"));
        if (size.empty() || page.empty())
            return;
        // A negative size is in KiB, a positive one in pages.
        const int64_t pages = size.row(0).at(0).toInt64();
        const int64_t kib = pages < 0 ? -pages : pages * page.row(0).at(0).toInt64() / 1024;
        if (kib >= 32768)
            return;
        conn_.execute(QStringLiteral("PRAGMA cache_size = -32768"));
        before_ = pages;
    }
    ~LargerPageCache()
    {
        if (before_)
            try {
                conn_.execute(QStringLiteral("PRAGMA cache_size = %1").arg(*before_));
            } catch (const std::exception&) {
                // The size stays larger: nothing else changes.
            }
    }
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    db::Connection& conn_;
    std::optional<int64_t> before_;
};

} // namespace

QStringList KindTables(bool allKinds)
{
    if (!allKinds)
        return {QStringLiteral("查明")};
    return {QStringLiteral("查明"), QStringLiteral("占用"), QStringLiteral("停办"), QStringLiteral("压覆")};
}

QStringList ChildTables()
{
    return {QStringLiteral("登记"), QStringLiteral("报告"), QStringLiteral("质量"), QStringLiteral("资源储量"),
            QStringLiteral("坐标")};
}

void AppendAllTables(const db::Connection& source, db::Connection& target, bool allKinds, const AppendHooks& hooks)
{
    const LargerPageCache cache(target);
    db::Transaction tx(target);
    // Whether the target holds a number already, in 登记 or in any kind table (the template has no
    // keys, so the import itself refuses what a key would).
    QStringList held;
    for (const QString& t : QStringList{QStringLiteral("登记")} + KindTables(true))
        held << QStringLiteral("SELECT 1 FROM %1 WHERE \"登记号\" = ?1").arg(db::QuoteIdentifier(t));
    db::Statement holds = target.prepare(held.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1"));

    QSet<QString> refused;  // registrations left out whole
    QSet<QString> reported; // numbers already named in a message
    // The kind table each number was appended from in this run: its children come with that kind
    // alone, once, and a second kind-table row of the number is refused by itself.
    QHash<QString, int> appendedFrom;
    const auto report = [&](const QString& number) {
        if (!reported.contains(number)) {
            reported.insert(number);
            if (hooks.refused)
                hooks.refused(number);
        }
    };
    const auto refuse = [&](const QString& number) {
        refused.insert(number);
        report(number);
    };
    const auto numberOf = [](const db::CopyRow& row) {
        const db::Value v = row.source(kNumber);
        return v.isNull() ? QString() : v.toText();
    };

    // kind: the index of the kind table copied, or of the kind table whose children are copied.
    const auto copy = [&](const QString& table, const QString& sql, bool kindTable, int kind) {
        std::optional<QString> pending; // the number of the kind-table row being copied
        db::CopyHooks h;
        h.row = [&](db::CopyRow& row) {
            const QString number = numberOf(row);
            if (refused.contains(number))
                return db::RowVerdict::Skip;
            if (!kindTable)
                return appendedFrom.value(number, -1) == kind ? db::RowVerdict::Copy : db::RowVerdict::Skip;
            // A row without a number has no registration to keep apart.
            const bool numbered = !row.source(kNumber).isNull();
            pending.reset();
            if (numbered && appendedFrom.contains(number)) {
                report(number); // listed again in the file: this row alone is left out
                return db::RowVerdict::Skip;
            }
            holds.bind({db::Value(number)});
            const bool isHeld = holds.next();
            holds.reset();
            if (isHeld) {
                refuse(number);
                return db::RowVerdict::Skip;
            }
            if (numbered)
                pending = number;
            return db::RowVerdict::Copy;
        };
        h.stored = [&](const db::CopyRow&) {
            if (pending)
                appendedFrom.insert(*pending, kind);
        };
        h.value = [&](const db::CopyRow& row, const db::PlannedColumn& c, const db::Value& v) {
            return exchange::FieldCopyValue(table, row, c, v);
        };
        // A refused value or row leaves that row out; a kind-table row takes its registration along.
        h.refused = [&](const db::CopyRow& row, const db::PlannedColumn*, const std::exception&) {
            const QString number = numberOf(row);
            if (kindTable)
                refuse(number);
            else
                report(number);
            return db::Refusal::SkipRow;
        };
        if (hooks.progress)
            h.progress = [&](int64_t done, int64_t total) { hooks.progress(table, done, total); };
        db::CopyRows(db::CopySource{source, sql, {}}, target, table, db::ColumnMatch::ByName, h, [](db::CopyPlan& plan) {
            exchange::ApplyFieldCopyRule(plan);
            // Numbers are converted on write, so a text a number column cannot take is refused.
            for (db::PlannedColumn& c : plan.columns)
                if (c.source >= 0 && KCUTIL::FieldTypeClass(c.target.type) == KCUTIL::kNumericClass)
                    c.convert = true;
        });
    };

    const QStringList kinds = KindTables(allKinds);
    for (int k = 0; k < kinds.size(); ++k)
        copy(kinds[k], QStringLiteral("SELECT * FROM %1").arg(db::QuoteIdentifier(kinds[k])), true, k);
    for (int k = 0; k < kinds.size(); ++k)
        for (const QString& child : ChildTables())
            copy(child,
                 QStringLiteral("SELECT * FROM %1 WHERE \"登记号\" IN (SELECT \"登记号\" FROM %2)")
                     .arg(db::QuoteIdentifier(child), db::QuoteIdentifier(kinds[k])),
                 false, k);
    tx.commit();
}

} // namespace import_all
