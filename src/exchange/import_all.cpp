#include "import_all.h"

#include "db_attach.h"
#include "db_copy.h"
#include "db_row_check.h"
#include "field_copy_rule.h"
#include "errors.h"
#include "exchange_messages.h"
#include "field_helpers.h"
#include "run_pulse.h"
#include "run_transaction.h"

#include <QHash>
#include <QScopeGuard>
#include <memory>
#include <QSet>
#include <optional>
#include <utility>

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

// The import file attached to the target for the run (see db::AttachedFile).
const QString kSourceAlias = QStringLiteral("ql_append_source");

// Numbers are converted on write, so a text a number column cannot take is refused.
void AppendPlan(db::CopyPlan& plan, exchange::LeftOutColumns* leftOut)
{
    exchange::ApplyFieldCopyRule(plan, leftOut);
    for (db::PlannedColumn& c : plan.columns)
        if (c.source >= 0 && KCUTIL::FieldTypeClass(c.target.type) == KCUTIL::kNumericClass)
            c.convert = true;
}

class Appender {
public:
    Appender(const db::Connection& source, db::Connection& target, const AppendHooks& hooks, bool setWise)
        : source_(source), target_(target), hooks_(hooks), setWise_(setWise)
    {
        // Whether the target holds a number already, in 登记 or in any kind table (the template has no
        // keys, so the import itself refuses what a key would).
        QStringList held;
        for (const QString& t : QStringList{QStringLiteral("登记")} + KindTables(true))
            held << QStringLiteral("SELECT 1 FROM main.%1 WHERE \"登记号\" = ?1").arg(db::QuoteIdentifier(t));
        holds_.emplace(target.prepare(held.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1")));
        if (setWise_) {
            // The numbers appended with the kind table they came from, for the set-wise child copies,
            // and the rows a set-wise kind-table copy leaves out.
            target_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.ql_appended"));
            target_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.ql_left_out"));
            target_.execute(QStringLiteral("CREATE TEMP TABLE ql_appended (number TEXT PRIMARY KEY, kind INTEGER)"));
            target_.execute(QStringLiteral("CREATE TEMP TABLE ql_left_out (r INTEGER PRIMARY KEY)"));
        }
    }

    void kindTable(int kind, const QString& table)
    {
        const QString sql = QStringLiteral("SELECT * FROM %1").arg(db::QuoteIdentifier(table));
        if (!setWise_ || !kindTableSetWise(kind, table, sql))
            rowByRow(table, sql, true, kind);
        tell();
    }

    void childTable(int kind, const QString& kindTable, const QString& child)
    {
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE \"登记号\" IN (SELECT \"登记号\" FROM %2)")
                                .arg(db::QuoteIdentifier(child), db::QuoteIdentifier(kindTable));
        if (!setWise_ || !childTableSetWise(kind, child, sql))
            rowByRow(child, sql, false, kind);
        tell();
    }

    // A large append leaves hundreds of thousands of numbers behind: dropping their tables frees each
    // page in one step of the engine (no progress handler between), and freeing them from memory takes
    // a tenth of a second and more. Both run beside the run pulse, so the window keeps painting.
    ~Appender()
    {
        try {
            db::BesideThePulse([this] { state_ = {}; });
        } catch (...) {
            // No thread to spare: freed here, as members are.
        }
    }

    void finish()
    {
        holds_.reset();
        if (setWise_)
            db::BesideThePulse(
                [this] {
                    target_.execute(QStringLiteral("DROP TABLE temp.ql_appended"));
                    target_.execute(QStringLiteral("DROP TABLE temp.ql_left_out"));
                },
                &target_);
    }

    int setWiseTables = 0;

private:
    struct State {
        QSet<QString> refused;  // registrations left out whole
        QSet<QString> reported; // numbers already named in a message
        // The kind table each number was appended from in this run: its children come with that kind
        // alone, once, and a second kind-table row of the number is refused by itself.
        QHash<QString, int> appendedFrom;
        // Rows left out not yet handed to the hooks; `first`: the first of its number.
        struct Told {
            LeftOutRow row;
            bool first = false;
        };
        std::vector<Told> toTell;
    };
    // What a set-wise attempt added to the state, taken out again when the attempt fails: a copy of
    // the whole state would double its memory on a large append.
    struct Added {
        QStringList refused, reported;
        // The kind table whose numbers the attempt appends: none of its numbers was appended before.
        std::optional<int> appendedKind;
        size_t toTell = 0; // the length of toTell before the attempt
    };

    // A row left out of a registration that is appended (`whole` false) or left out whole.
    void report(const QString& number, const QString& table, const QString& why, bool whole = false)
    {
        const bool first = !state_.reported.contains(number);
        if (first) {
            state_.reported.insert(number);
            if (added_)
                added_->reported << number;
        }
        state_.toTell.push_back({LeftOutRow{number, table, whole, why}, first});
    }
    // A kind-table row refused: its registration is left out whole.
    void refuse(const QString& number, const QString& table, const QString& why)
    {
        if (added_ && !state_.refused.contains(number))
            added_->refused << number;
        state_.refused.insert(number);
        report(number, table, why, true);
    }
    void tell()
    {
        for (const State::Told& t : state_.toTell) {
            if (t.first && hooks_.refused)
                hooks_.refused(t.row.number);
            if (hooks_.rowLeftOut)
                hooks_.rowLeftOut(t.row);
        }
        state_.toTell.clear();
    }
    static QString Why(const std::exception& e)
    {
        const auto* app = dynamic_cast<const platform::AppError*>(&e);
        return app ? app->description() : QString::fromUtf8(e.what());
    }
    void markAppended(const QString& number, int kind)
    {
        state_.appendedFrom.insert(number, kind);
        if (setWise_)
            target_.execute(QStringLiteral("INSERT INTO temp.ql_appended VALUES (?, ?)"), {db::Value(number), db::Value(kind)});
    }

    // Whether a row of the kind table `table` is copied; a row left out is reported or refuses its
    // registration. `held`: whether the target holds the number, when already known (else it is
    // looked up).
    bool takeKindRow(const QString& table, const db::Value& numberValue, std::optional<bool> held = std::nullopt)
    {
        const QString number = numberValue.isNull() ? QString() : numberValue.toText();
        if (state_.refused.contains(number))
            return false;
        // A row without a number has no registration to keep apart.
        const bool numbered = !numberValue.isNull();
        if (numbered) {
            // Listed again in the file: this row alone is left out.
            if (const auto from = state_.appendedFrom.constFind(number); from != state_.appendedFrom.cend()) {
                report(number, table, exchange::msg::AppendListedAgain(KindTables(true).at(from.value())));
                return false;
            }
        }
        if (!held) {
            holds_->bind({db::Value(number)});
            held = holds_->next();
            holds_->reset();
        }
        if (*held) {
            refuse(number, table, exchange::msg::AppendNumberHeld());
            return false;
        }
        return true;
    }

    // kind: the index of the kind table copied, or of the kind table whose children are copied.
    void rowByRow(const QString& table, const QString& sql, bool kindTable, int kind)
    {
        const auto numberOf = [](const db::CopyRow& row) {
            const db::Value v = row.source(kNumber);
            return v.isNull() ? QString() : v.toText();
        };
        std::optional<QString> pending; // the number of the kind-table row being copied
        db::CopyHooks h;
        h.row = [&](db::CopyRow& row) {
            if (!kindTable) {
                const QString number = numberOf(row);
                if (state_.refused.contains(number))
                    return db::RowVerdict::Skip;
                return state_.appendedFrom.value(number, -1) == kind ? db::RowVerdict::Copy : db::RowVerdict::Skip;
            }
            pending.reset();
            const db::Value v = row.source(kNumber);
            if (!takeKindRow(table, v))
                return db::RowVerdict::Skip;
            if (!v.isNull())
                pending = v.toText();
            return db::RowVerdict::Copy;
        };
        h.stored = [&](const db::CopyRow&) {
            if (pending)
                markAppended(*pending, kind);
        };
        h.value = [&](const db::CopyRow& row, const db::PlannedColumn& c, const db::Value& v) {
            return exchange::FieldCopyValue(table, row, c, v);
        };
        // A refused value or row leaves that row out; a kind-table row takes its registration along.
        h.refused = [&](const db::CopyRow& row, const db::PlannedColumn*, const std::exception& e) {
            const QString number = numberOf(row);
            if (kindTable)
                refuse(number, table, Why(e));
            else
                report(number, table, Why(e));
            return db::Refusal::SkipRow;
        };
        if (hooks_.progress)
            h.progress = [&](int64_t done, int64_t total) { hooks_.progress(table, done, total); };
        db::CopyRows(db::CopySource{source_, sql, {}}, target_, table, db::ColumnMatch::ByName, h, adjustPlan());
    }

    // How `table` goes set-wise: the INSERT … SELECT that copies its planned columns from the
    // attached file as the row copier stores values it need not convert, with its parameters, and the
    // condition a source row `s` meets when that copy stores it as the row copy would (each value
    // held as it is stored, the number a text or Null: numbers are compared and kept as texts in
    // SQL). A row failing it needs the row copy. Nothing when no row of the table can go set-wise.
    // With `wantWhole`, `whole` tells whether every target column takes the source column at its
    // own place as it is: then a plain "SELECT *" stores the same rows, and lets the engine move
    // them whole.
    struct SetWise {
        QString insert;
        db::Params params;
        std::unique_ptr<db::RowCheck> check; // the value rule, one call per row
        QString clean;
        bool whole = false;
    };
    std::optional<SetWise> setWiseInsert(const QString& table, const QString& sql, bool wantWhole)
    {
        const db::CopyPlan plan = db::PlanCopyOf(db::CopySource{source_, sql, {}}, target_, table,
                                                 db::ColumnMatch::ByName, adjustPlan());
        SetWise how;
        QStringList names, values, judged;
        std::vector<db::PlannedColumn> checked;
        std::vector<bool> nullOnly;
        bool same = true;
        for (const db::PlannedColumn& c : plan.columns) {
            same = same && c.source == static_cast<int>(names.size()) &&
                   (!c.inspect || KCUTIL::FieldTypeClass(c.sourceColumn.type) == KCUTIL::FieldTypeClass(c.target.type));
            names << db::QuoteIdentifier(c.target.name);
            if (c.source < 0) {
                values << QStringLiteral("?");
                how.params.push_back(c.defaultValue);
                continue;
            }
            const QString x = QStringLiteral("s.") + db::QuoteIdentifier(c.sourceColumn.name);
            // The rows' own numbers pick rows: a column of that name would stand in for them.
            for (const char* reserved : {"rowid", "oid", "_rowid_"})
                if (c.sourceColumn.name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
                    return std::nullopt;
            checked.push_back(c);
            judged << x;
            // The date rule: a Null is copied where the kinds agree and leaves the default otherwise;
            // any other date takes the row by row copy. So does any value its column cannot hold as it
            // stands: the row copy converts or refuses it.
            nullOnly.push_back(c.inspect);
            if (c.inspect) {
                if (KCUTIL::FieldTypeClass(c.sourceColumn.type) == KCUTIL::FieldTypeClass(c.target.type)) {
                    values << QStringLiteral("NULL");
                } else {
                    values << QStringLiteral("?");
                    how.params.push_back(c.defaultValue);
                }
                continue;
            }
            values << x;
        }
        how.check = std::make_unique<db::RowCheck>(target_, checked, nullOnly, judged);
        if (!how.check->usable())
            return std::nullopt;
        how.clean = QStringLiteral("(%1 AND (s.\"登记号\" IS NULL OR typeof(s.\"登记号\") = 'text'))").arg(how.check->sql());
        if (wantWhole) {
            // Both tables hold exactly the planned columns, hidden ones included.
            const auto columnCount = [this](const QString& schema, const QString& t) {
                return target_.query(QStringLiteral("PRAGMA %1.table_xinfo(%2)").arg(db::QuoteIdentifier(schema), db::QuoteIdentifier(t)))
                    .rowCount();
            };
            const size_t n = plan.columns.size();
            how.whole = same && how.params.empty() && columnCount(kSourceAlias, table) == n &&
                        columnCount(QStringLiteral("main"), table) == n;
        }
        how.insert = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3")
                         .arg(db::QuoteIdentifier(table), names.join(u','), values.join(u',')) +
                     from(table);
        return how;
    }

    static QString from(const QString& table)
    {
        return QStringLiteral(" FROM %1.%2 AS s").arg(db::QuoteIdentifier(kSourceAlias), db::QuoteIdentifier(table));
    }

    // Copies `table` set-wise in a savepoint: `copy` gets how (see setWiseInsert) and says whether
    // every row it takes went set-wise. False, with nothing changed, when one did not, or no row can
    // go set-wise, or the copy fails (the table then goes row by row, which meets any fault where it
    // did). A stop of the run and a fault that ends it (a full disk, an I/O error…) are passed on.
    bool attempt(const QString& table, const QString& sql, bool wantWhole, const std::function<bool(const SetWise& how)>& copy)
    {
        added_.emplace();
        added_->toTell = state_.toTell.size();
        const auto done = qScopeGuard([this] { added_.reset(); });
        try {
            db::Transaction savepoint(target_);
            const std::optional<SetWise> how = setWiseInsert(table, sql, wantWhole);
            if (!how)
                return false;
            if (!copy(*how)) {
                takeBack();
                return false;
            }
            savepoint.commit();
            ++setWiseTables;
            return true;
        } catch (const std::exception& e) {
            // A fault of the file or a stop ends the run; what a row could cause goes row by row.
            if (run::StopRequested() || db::EndsRun(e))
                throw;
            takeBack();
            return false;
        }
    }

    // What the attempt added to the state, taken out again.
    void takeBack()
    {
        for (const QString& n : std::as_const(added_->refused))
            state_.refused.remove(n);
        for (const QString& n : std::as_const(added_->reported))
            state_.reported.remove(n);
        if (const std::optional<int> kind = added_->appendedKind)
            state_.appendedFrom.removeIf([&](const auto& it) { return it.value() == *kind; });
        state_.toTell.resize(added_->toTell);
    }

    bool kindTableSetWise(int kind, const QString& table, const QString& sql)
    {
        return attempt(table, sql, true, [&](const SetWise& how) {
            // The decisions of the row by row copy, over the numbers alone, in the same order.
            added_->appendedKind = kind;
            target_.execute(QStringLiteral("DELETE FROM temp.ql_left_out"));
            const QString rows = QStringLiteral("%1.%2").arg(db::QuoteIdentifier(kSourceAlias), db::QuoteIdentifier(table));
            const int64_t total = target_.query(QStringLiteral("SELECT count(*) FROM ") + rows).field(0).toInt64();
            // Room for every number at once: the table would otherwise move all it holds each time it
            // doubles, a stretch without a pulse that grows with the numbers appended.
            state_.appendedFrom.reserve(state_.appendedFrom.size() + total);
            // Whether the target holds each number, and whether the row goes set-wise, judged in the
            // same read as the numbers: the target's tables do not change until the loop is done, and
            // a number appended before in this run is told apart by the state first. The "+"
            // compares as a bound text would.
            QStringList held;
            for (const QString& t : QStringList{QStringLiteral("登记")} + KindTables(true))
                held << QStringLiteral("EXISTS (SELECT 1 FROM main.%1 WHERE \"登记号\" = +s.\"登记号\")")
                            .arg(db::QuoteIdentifier(t));
            // The condition as a CASE stops at the first term that fails, as a WHERE would.
            db::Statement numbers = target_.prepare(QStringLiteral("SELECT s.rowid, s.\"登记号\", %2, CASE WHEN %3 THEN 1 ELSE 0 END "
                                                                   "FROM %1 AS s ORDER BY s.rowid")
                                                        .arg(rows, held.join(QStringLiteral(" OR ")), how.clean));
            db::Statement leftOut = target_.prepare(QStringLiteral("INSERT INTO temp.ql_left_out VALUES (?)"));
            int64_t done = 0;
            bool leftOutAny = false;
            while (numbers.next()) {
                const db::Value number = numbers.value(1);
                // A row without a number is looked up as the row by row copy does.
                const std::optional<bool> isHeld =
                    number.isNull() ? std::nullopt : std::optional<bool>(numbers.value(2).toInt64() != 0);
                if (!takeKindRow(table, number, isHeld)) {
                    leftOut.run({numbers.value(0)});
                    leftOutAny = true;
                } else if (numbers.value(3).toInt64() == 0) {
                    return false; // a row taken needs the row copy
                } else if (!number.isNull()) {
                    state_.appendedFrom.insert(number.toText(), kind);
                }
                if (hooks_.progress)
                    hooks_.progress(table, ++done, total);
            }
            const QString kept = QStringLiteral(" WHERE s.rowid NOT IN (SELECT r FROM temp.ql_left_out)");
            run::Phase(QStringLiteral("正在追加%1...").arg(table));
            if (how.whole && !leftOutAny)
                target_.execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2")
                                    .arg(db::QuoteIdentifier(table), rows));
            else
                target_.execute(how.insert + kept, how.params);
            target_.execute(QStringLiteral("INSERT INTO temp.ql_appended SELECT s.\"登记号\", ?") + from(table) + kept +
                                QStringLiteral(" AND s.\"登记号\" IS NOT NULL"),
                            {db::Value(kind)});
            return true;
        });
    }

    bool childTableSetWise(int kind, const QString& child, const QString& sql)
    {
        return attempt(child, sql, false, [&](const SetWise& how) {
            // The children of the numbers appended from this kind table, in the order the row by row
            // copy reads them, those the set-wise copy stores as the row copy would; every one of
            // them, or the table goes row by row. The count reads the file's index of the numbers
            // alone where it has one, not the rows again.
            const QString chosen = QStringLiteral(" WHERE s.\"登记号\" IN (SELECT number FROM temp.ql_appended WHERE kind = ?)");
            run::Phase(QStringLiteral("正在追加%1...").arg(child));
            db::Params params = how.params;
            params.push_back(db::Value(kind));
            const int stored = target_.execute(how.insert + chosen + QStringLiteral(" AND ") + how.clean, params);
            if (stored != target_.query(QStringLiteral("SELECT count(*)") + from(child) + chosen, {db::Value(kind)}).field(0).toInt64())
                return false;
            if (hooks_.progress)
                hooks_.progress(child, stored, stored);
            return true;
        });
    }

    // The plan's adjustment: the field-copy rule, its left-out columns told through the hooks.
    std::function<void(db::CopyPlan&)> adjustPlan() const
    {
        return [leftOut = hooks_.leftOut](db::CopyPlan& p) { AppendPlan(p, leftOut); };
    }

    const db::Connection& source_;
    db::Connection& target_;
    const AppendHooks& hooks_;
    const bool setWise_;
    std::optional<db::Statement> holds_;
    State state_;
    std::optional<Added> added_; // while a set-wise attempt runs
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

AppendResult AppendAllTables(const db::Connection& source, db::Connection& target, bool allKinds, const AppendHooks& hooks)
{
    const LargerPageCache cache(target);
    const db::AttachedFile attached(source, target, kSourceAlias);
    db::RunTransaction tx(target);
    Appender append(source, target, hooks, attached.attached());
    const QStringList kinds = KindTables(allKinds);
    for (int k = 0; k < kinds.size(); ++k)
        append.kindTable(k, kinds[k]);
    for (int k = 0; k < kinds.size(); ++k)
        for (const QString& child : ChildTables())
            append.childTable(k, kinds[k], child);
    append.finish();
    tx.commit();
    return {append.setWiseTables};
}

} // namespace import_all
