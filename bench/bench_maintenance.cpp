// The maintenance commands on the generated registration database (QL_BENCH_REGS registrations,
// 100,000 unless set), each on a fresh copy made outside the timing, beside the bare SQLite
// statements of the same rows through the C interface in one transaction. The budget is 3x.
#include "bench_common.h"
#include "db.h"
#include "db_copy.h"
#include "import_all.h"
#include "ore_cleanup.h"
#include "region_code_change.h"
#include "region_delete.h"
#include "registration_delete.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A fresh copy of a generated database variant, made while the timing is paused.
QString FreshCopy(benchmark::State& state, const QString& source)
{
    state.PauseTiming();
    const QString copy = Scratch().filePath(QStringLiteral("work.mdb"));
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        state.SkipWithError("cannot copy the generated database");
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
    state.ResumeTiming();
    return copy;
}

void Finish(benchmark::State& state)
{
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// Runs `work` on our connection to a fresh copy; opening is outside the timing too.
void ProgramRun(benchmark::State& state, const QString& source, const std::function<void(db::Connection&)>& work)
{
    bench::ResetPeakRss();
    for (auto _ : state) {
        const QString path = FreshCopy(state, source);
        state.PauseTiming();
        auto conn = db::Connection::Open(path);
        state.ResumeTiming();
        try {
            const bench::PulseGapWatch gap;
            work(*conn);
            bench::PulseGapWatch::report(state, gap.longestMs());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        conn.reset();
        state.ResumeTiming();
    }
    Finish(state);
}

// Where an import writes its backup of the registration database first.
QString BackupPath() { return Scratch().filePath(QStringLiteral("DATABASE_BAKUP.MDB")); }

// Runs the SQL texts through the C interface in one transaction on a fresh copy.
// `prelude` runs before the transaction (ATTACH cannot run inside one). An import backs the copy up
// first, as the program's window does.
enum class Backup { None, First };
// Run inside the transaction before the statements, on the bare connection; false on a failure.
using BareFill = std::function<bool(sqlite3*)>;
void BareRun(benchmark::State& state, const QString& source, const QStringList& statements,
             const QStringList& prelude = {}, Backup backup = Backup::None, const BareFill& fill = {})
{
    bench::ResetPeakRss();
    for (auto _ : state) {
        const QString copy = FreshCopy(state, source);
        const QByteArray path = copy.toUtf8();
        if (backup == Backup::First && !bench::BareBackup(copy, BackupPath())) {
            state.SkipWithError("the backup failed");
            break;
        }
        state.PauseTiming();
        sqlite3* conn = nullptr;
        sqlite3_open_v2(path.constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
        state.ResumeTiming();
        char* error = nullptr;
        int rc = SQLITE_OK;
        for (const QString& s : prelude)
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(conn, s.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(conn, "BEGIN", nullptr, nullptr, &error);
        if (rc == SQLITE_OK && fill && !fill(conn))
            rc = SQLITE_ERROR;
        for (const QString& s : statements)
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(conn, s.toUtf8().constData(), nullptr, nullptr, &error);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(conn, "COMMIT", nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            state.SkipWithError(error ? error : "failed");
            sqlite3_free(error);
            sqlite3_close(conn);
            break;
        }
        state.PauseTiming();
        sqlite3_close(conn);
        state.ResumeTiming();
    }
    Finish(state);
}

const QString& EmptyCodesDb()
{
    static const QString path = [] {
        bench::GeneratorOptions o;
        o.emptyOreCodes = true;
        return bench::GeneratedBenchDb(o);
    }();
    return path;
}

const QString& AllKindsDb()
{
    static const QString path = [] {
        bench::GeneratorOptions o;
        o.otherKinds = true;
        return bench::GeneratedBenchDb(o);
    }();
    return path;
}

// The region code most registrations of kind 1 carry, and another county code to put in its place.
std::pair<QString, QString> MostUsedCountyAndAnother()
{
    static const auto codes = [] {
        auto conn = db::Connection::Open(AllKindsDb(), db::Connection::Mode::ReadOnly);
        const QString used = conn->query(QStringLiteral(R"(SELECT "行政区代码" FROM "查明" GROUP BY "行政区代码" )"
                                                        R"(ORDER BY count(*) DESC LIMIT 1)"))
                                 .field(0)
                                 .toText();
        const QString unused = conn->query(QStringLiteral(R"(SELECT "DM" FROM "cb08" WHERE "DM" % 100 <> 0 AND "DM" <> ? )"
                                                          R"(ORDER BY "DM" LIMIT 1)"),
                                           {db::Value(static_cast<int64_t>(used.toLongLong()))})
                                   .field(0)
                                   .toText();
        return std::pair{used, unused};
    }();
    return codes;
}

// ---- Append import of a whole database: the generated database (all four kinds) into a template copy

void BM_AppendAll_Program(benchmark::State& state)
{
    const auto source = db::Connection::Open(AllKindsDb(), db::Connection::Mode::ReadOnly);
    int64_t refused = 0;
    ProgramRun(state, QString::fromUtf8(QL_BENCH_TEMPLATE), [&](db::Connection& target) {
        // The backup the window writes first, in the same run.
        db::BackupInPlace(target, BackupPath(), QStringLiteral("the backup failed"));
        import_all::AppendAllTables(*source, target, true, {[&](const QString&) { ++refused; }, {}, nullptr, {}});
    });
    state.counters["refused"] = static_cast<double>(refused);
}

void BM_AppendAll_Bare(benchmark::State& state)
{
    const QString src = AllKindsDb();
    QString quoted = src;
    quoted.replace(u'\'', QStringLiteral("''"));
    const QStringList attach{QStringLiteral("ATTACH '%1' AS src").arg(quoted)};
    QStringList statements;
    const QStringList kinds = import_all::KindTables(true);
    for (const QString& kind : kinds)
        statements << QStringLiteral(R"(INSERT INTO main."%1" SELECT * FROM src."%1")").arg(kind);
    for (const QString& kind : kinds)
        for (const QString& child : import_all::ChildTables())
            statements << QStringLiteral(R"(INSERT INTO main."%1" SELECT * FROM src."%1" WHERE "登记号" IN )"
                                         R"((SELECT "登记号" FROM src."%2"))")
                              .arg(child, kind);
    BareRun(state, QString::fromUtf8(QL_BENCH_TEMPLATE), statements, attach, Backup::First);
}

BENCHMARK(BM_AppendAll_Program)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AppendAll_Bare)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Deletion by registration number

// The registration numbers of kind 1 in ascending order, read once.
const QStringList& AllNumbers()
{
    static const QStringList numbers = [] {
        QStringList out;
        auto conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
        db::Statement st = conn->prepare(QStringLiteral(R"(SELECT "登记号" FROM "登记" WHERE substr("登记号", 1, 1) = '1' )"
                                                        R"(ORDER BY "登记号")"));
        while (st.next())
            out << st.value(0).toText();
        return out;
    }();
    return numbers;
}

// The same rows through the bare statements, as bare SQL deletes a list it is given: the numbers
// into a keyed temporary table, one prepared INSERT stepped per number, then one DELETE per table
// of the rows whose number is in it.
QStringList BareDeletes()
{
    QStringList out;
    for (const QString& t : data_delete::RegistrationTables())
        out << QStringLiteral(R"(DELETE FROM "%1" WHERE "登记号" IN (SELECT "登记号" FROM temp."BARE_NUMBERS"))").arg(t);
    out << QStringLiteral(R"(DROP TABLE temp."BARE_NUMBERS")");
    return out;
}

BareFill BareNumbers(const QStringList& numbers)
{
    return [numbers](sqlite3* conn) {
        if (sqlite3_exec(conn, R"(CREATE TEMP TABLE "BARE_NUMBERS" ("登记号" TEXT PRIMARY KEY))", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(conn, R"(INSERT OR IGNORE INTO temp."BARE_NUMBERS" VALUES (?))", -1, &insert, nullptr) !=
            SQLITE_OK)
            return false;
        bool ok = true;
        for (const QString& n : numbers) {
            const QByteArray utf8 = n.toUtf8();
            sqlite3_bind_text(insert, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        return ok;
    };
}

void BM_DeleteAllButOne_Program(benchmark::State& state)
{
    const QStringList numbers = AllNumbers().mid(1);
    ProgramRun(state, bench::BenchDbPath(), [&](db::Connection& conn) { data_delete::DeleteRegistrations(conn, numbers); });
    state.counters["numbers"] = static_cast<double>(numbers.size());
}

void BM_DeleteAllButOne_Bare(benchmark::State& state)
{
    BareRun(state, bench::BenchDbPath(), BareDeletes(), {}, Backup::None, BareNumbers(AllNumbers().mid(1)));
}

void BM_Delete10000_Program(benchmark::State& state)
{
    const QStringList numbers = AllNumbers().mid(0, 10000);
    ProgramRun(state, bench::BenchDbPath(), [&](db::Connection& conn) { data_delete::DeleteRegistrations(conn, numbers); });
    state.counters["numbers"] = static_cast<double>(numbers.size());
}

void BM_Delete10000_Bare(benchmark::State& state)
{
    BareRun(state, bench::BenchDbPath(), BareDeletes(), {}, Backup::None, BareNumbers(AllNumbers().mid(0, 10000)));
}

BENCHMARK(BM_DeleteAllButOne_Program)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeleteAllButOne_Bare)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Delete10000_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Delete10000_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Deletion by region: the province with the most registrations, all four kinds

QString LargestProvince()
{
    static const QString prefix = [] {
        auto conn = db::Connection::Open(AllKindsDb(), db::Connection::Mode::ReadOnly);
        return conn->query(QStringLiteral(R"(SELECT substr(CAST("行政区代码" AS TEXT), 1, 2) FROM "查明" GROUP BY 1 )"
                                          R"(ORDER BY count(*) DESC LIMIT 1)"))
            .field(0)
            .toText();
    }();
    return prefix;
}

void BM_DeleteProvince_Program(benchmark::State& state)
{
    const QString province = LargestProvince() + QStringLiteral("0000");
    ProgramRun(state, AllKindsDb(), [&](db::Connection& conn) { region_delete::DeleteRegionData(conn, province, true); });
    state.SetLabel(province.toStdString());
}

void BM_DeleteProvince_Bare(benchmark::State& state)
{
    const int first = LargestProvince().toInt() * 10000;
    const QString range = QStringLiteral(R"("行政区代码" BETWEEN %1 AND %2)").arg(first).arg(first + 9999);
    QStringList statements;
    const QStringList kinds = import_all::KindTables(true);
    for (const QString& kind : kinds)
        for (const QString& child : import_all::ChildTables())
            statements << QStringLiteral(R"(DELETE FROM "%1" WHERE "登记号" IN (SELECT "登记号" FROM "%2" WHERE %3))")
                              .arg(child, kind, range);
    for (const QString& kind : kinds)
        statements << QStringLiteral(R"(DELETE FROM "%1" WHERE %2)").arg(kind, range);
    BareRun(state, AllKindsDb(), statements);
}

BENCHMARK(BM_DeleteProvince_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteProvince_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Region-code modification

void BM_ReplaceRegionCode_Program(benchmark::State& state)
{
    const auto [used, unused] = MostUsedCountyAndAnother();
    ProgramRun(state, AllKindsDb(), [&](db::Connection& conn) {
        data_modification::ReplaceRegionCode(conn, unused, used, data_modification::Scope::AllKinds);
    });
    state.SetLabel(("county " + used + " -> " + unused).toStdString());
}

void BM_ReplaceRegionCode_Bare(benchmark::State& state)
{
    const auto [used, unused] = MostUsedCountyAndAnother();
    QStringList statements;
    for (const char* t : {"查明", "占用", "停办", "压覆"})
        statements << QStringLiteral(R"(UPDATE "%1" SET "行政区代码" = %2 WHERE "行政区代码" = %3)")
                          .arg(QString::fromUtf8(t), unused, used);
    BareRun(state, AllKindsDb(), statements);
}

BENCHMARK(BM_ReplaceRegionCode_Program)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceRegionCode_Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Clean-up of empty ore types and grades

void BM_Cleanup_Program(benchmark::State& state)
{
    ProgramRun(state, EmptyCodesDb(), [](db::Connection& conn) { clear_lx_pj::RunCleanup(conn, [] {}); });
}

void BM_Cleanup_Bare(benchmark::State& state)
{
    BareRun(state, EmptyCodesDb(),
            clear_lx_pj::BuildCleanupStatements(QStringLiteral("1")) +
                clear_lx_pj::BuildCleanupStatements(QStringLiteral("2")));
}

BENCHMARK(BM_Cleanup_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cleanup_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Each variant of the generated database is made when a selected benchmark first needs it, before
    // its timing and its peak memory start.
    const bench::LongRunPulse pulse(argc, argv);
    const auto times = bench::RunSpecifiedBenchmarksTimed();
    bench::PrintBudgetRatios(times, {
        {"BM_Cleanup_Program", "BM_Cleanup_Bare"},
        {"BM_ReplaceRegionCode_Program", "BM_ReplaceRegionCode_Bare"},
        {"BM_AppendAll_Program", "BM_AppendAll_Bare"},
        {"BM_DeleteAllButOne_Program", "BM_DeleteAllButOne_Bare"},
        {"BM_Delete10000_Program", "BM_Delete10000_Bare"},
        {"BM_DeleteProvince_Program", "BM_DeleteProvince_Bare"},
    });
    benchmark::Shutdown();
    return 0;
}
