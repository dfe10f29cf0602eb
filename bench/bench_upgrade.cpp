// The upgrade tool's run on the generated registration database (QL_BENCH_REGS registrations,
// 100,000 unless set), made older first (版本号 "1.5", the deduction keys of its overlap rows
// cleared), beside the bare SQLite work of the same rows: a template copy, ATTACH and INSERT ... SELECT
// of the ten tables in one transaction. The budget is 3x. The generated file itself is never changed:
// the runs read an older copy of it and write their targets in a scratch folder. With
// QL_BENCH_LONG_RUN=1 the program side runs under the run pulse and reports the longest gap between
// two pulses (longest_gap_ms, longest_gap_cpu_ms); BM_UpgradeStopped_Program, which needs it, has the
// run stopped during the flush of its work copy, the last moment a stop is taken, so the whole work
// copy is made and then removed.
#include "bench_common.h"
#include "db.h"
#include "module1.h"
#include "program.h"
#include "run_pulse.h"
#include "run_transaction.h"
#include "upgrade_run.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString TemplatePath() { return QString::fromUtf8(QL_BENCH_TEMPLATE); }

// An older copy of a generated database: what the upgrade tool meets in an office.
QString MakeOlder(const QString& generated, const QString& name)
{
    const QString path = Scratch().filePath(name);
    QFile::remove(path);
    if (!QFile::copy(generated, path))
        throw std::runtime_error("cannot copy the generated database");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    auto conn = db::Connection::Open(path);
    conn->executeScript(QStringLiteral(
        "UPDATE \"数据库参数\" SET \"版本号\"='1.5';"
        "UPDATE \"资源储量\" SET \"扣矿区编号\"=NULL, \"扣登记分类编号\"=NULL WHERE \"原登记号\" IS NOT NULL;"));
    return path;
}

const QString& MainSource()
{
    static const QString path = [] {
        bench::GeneratorOptions o;
        o.otherKinds = true;
        return MakeOlder(bench::GeneratedBenchDb(o), QStringLiteral("old.mdb"));
    }();
    return path;
}

const QString& SupplementSource()
{
    static const QString path = [] {
        const QString generated = Scratch().filePath(QStringLiteral("supplement-generated.mdb"));
        bench::GeneratorOptions o;
        o.otherKinds = true;
        bench::GenerateRegistrationDb(TemplatePath(), generated, 20000, 7, o);
        return MakeOlder(generated, QStringLiteral("supplement.mdb"));
    }();
    return path;
}

QString TargetPath(const char* name) { return Scratch().filePath(QString::fromUtf8(name)); }

void RemoveTargetFiles()
{
    QFile::remove(TargetPath("target.mdb"));
    QFile::remove(TargetPath("supplement-target.mdb"));
}

void RemoveTargets(benchmark::State& state)
{
    state.PauseTiming();
    RemoveTargetFiles();
    state.ResumeTiming();
}

void ProgramRun(benchmark::State& state, bool withSupplement)
{
    program::SetFolder(QFileInfo(TemplatePath()).absolutePath());
    bench::QuietDialogs quiet;
    bench::ResetPeakRss();
    for (auto _ : state) {
        RemoveTargets(state);
        Module1::UpgradeJob job({MainSource(), TargetPath("target.mdb"),
                                 withSupplement ? SupplementSource() : QString(),
                                 withSupplement ? TargetPath("supplement-target.mdb") : QString()});
        try {
            const bench::PulseGapWatch gap;
            Module1::CreateUpgradeCopy(job);
            Module1::doBusinessSteps(job);
            bench::PulseGapWatch::report(state, gap.longestMs());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    RemoveTargetFiles();
}

void BM_UpgradeStopped_Program(benchmark::State& state)
{
    if (!run::Active()) {
        state.SkipWithError("a stop needs the run pulse: QL_BENCH_LONG_RUN=1");
        return;
    }
    program::SetFolder(QFileInfo(TemplatePath()).absolutePath());
    bench::QuietDialogs quiet;
    bench::ResetPeakRss();
    db::SetTestBesideThePulseHook([](const char* step) {
        if (std::strcmp(step, "sync") != 0)
            return;
        // As the clerk's 停 止 arrives: an event the pulse delivers while the flush runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { run::RequestStop(); }, Qt::QueuedConnection);
        const int from = run::Pulses();
        while (run::Pulses() < from + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (auto _ : state) {
        RemoveTargets(state);
        Module1::UpgradeJob job({MainSource(), TargetPath("target.mdb"), {}, {}});
        bool stopped = false;
        {
            const bench::PulseGapWatch gap;
            try {
                Module1::CreateUpgradeCopy(job);
                Module1::doBusinessSteps(job);
            } catch (const run::Stopped&) {
                stopped = true;
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
            }
            bench::PulseGapWatch::report(state, gap.longestMs());
        }
        bench::LongRunPulse::Rearm();
        if (!stopped || QFileInfo::exists(job.NewMainCopyPath)) {
            state.SkipWithError("the run was not stopped, or its work copy stayed");
            break;
        }
    }
    db::SetTestBesideThePulseHook({});
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    RemoveTargetFiles();
}

// A template copy filled from each source by ATTACH and INSERT ... SELECT in one transaction.
void BareUpgrade(const QString& sourcePath, const QString& target)
{
    QFile::remove(target);
    if (!QFile::copy(TemplatePath(), target))
        throw std::runtime_error("cannot copy the template");
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    sqlite3* conn = nullptr;
    sqlite3_open_v2(target.toUtf8().constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
    QStringList sql;
    sql << QStringLiteral("PRAGMA synchronous=OFF") << QStringLiteral("ATTACH DATABASE '%1' AS src").arg(sourcePath)
        << QStringLiteral("BEGIN");
    // Columns named, as the upgrade matches them by name. ("SELECT *" into an empty table of the same
    // shape would let SQLite copy whole pages without reading a row: no row copy can be set beside that.)
    const auto source = db::Connection::Open(sourcePath, db::Connection::Mode::ReadOnly);
    for (const char* name : {"报告", "查明", "登记", "停办", "压覆", "占用", "质量", "资源储量", "坐标", "参数表"}) {
        const QString table = QString::fromUtf8(name);
        QStringList columns;
        for (const db::Column& c : source->tableColumns(table))
            columns << db::QuoteIdentifier(c.name);
        sql << QStringLiteral("INSERT INTO main.\"%1\" (%2) SELECT %2 FROM src.\"%1\"").arg(table, columns.join(u','));
    }
    sql << QStringLiteral("COMMIT");
    char* error = nullptr;
    int rc = SQLITE_OK;
    for (const QString& s : sql)
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(conn, s.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_close(conn);
    if (rc != SQLITE_OK) {
        const std::string text = error ? error : "failed";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

void BareRun(benchmark::State& state, bool withSupplement)
{
    bench::ResetPeakRss();
    for (auto _ : state) {
        RemoveTargets(state);
        try {
            BareUpgrade(MainSource(), TargetPath("target.mdb"));
            if (withSupplement)
                BareUpgrade(SupplementSource(), TargetPath("supplement-target.mdb"));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    RemoveTargetFiles();
}

void BM_Upgrade_Program(benchmark::State& state) { ProgramRun(state, false); }
void BM_Upgrade_Bare(benchmark::State& state) { BareRun(state, false); }
void BM_UpgradeWithSupplement_Program(benchmark::State& state) { ProgramRun(state, true); }
void BM_UpgradeWithSupplement_Bare(benchmark::State& state) { BareRun(state, true); }

BENCHMARK(BM_Upgrade_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Upgrade_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeWithSupplement_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeWithSupplement_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeStopped_Program)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MainSource();
    SupplementSource();
    const bench::LongRunPulse pulse(argc, argv);
    bench::PrintBudgetRatios(bench::RunSpecifiedBenchmarksTimed(),
                             {{"BM_Upgrade_Program", "BM_Upgrade_Bare"},
                              {"BM_UpgradeWithSupplement_Program", "BM_UpgradeWithSupplement_Bare"}});
    benchmark::Shutdown();
    return 0;
}
