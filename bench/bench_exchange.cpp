// Export and import of the generated registration database through the program's row copier,
// each set against the bare SQLite ATTACH + INSERT ... SELECT of the same rows.
#include "bench_common.h"
#include "db.h"
#include "exchange_file.h"
#include "number_import.h"
#include "region_exchange.h"
#include "program.h"
#include "program_state.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// A program folder with the template, the generated database as the registration database.
struct Setup {
    QTemporaryDir dir;
    Setup()
    {
        program::SetFolder(dir.path());
        QFile::copy(QStringLiteral(QL_BENCH_TEMPLATE), dir.filePath(QStringLiteral("djk.sys")));
        const QFileInfo fi(bench::BenchDbPath());
        myvbs::vars.reset();
        MAINBAS::vars.reset();
        myvbs::vars.SysConfig.DbFolder = fi.absolutePath();
        myvbs::vars.SysConfig.DbFileName = fi.fileName();
        myvbs::vars.SysConfig.ProvinceCode = 110000;
        MAINBAS::vars.AdoConn = db::Connection::Open(bench::BenchDbPath());
    }
    ~Setup()
    {
        MAINBAS::vars.reset();
        program::SetFolder({});
    }
    QString target() const { return dir.filePath(QStringLiteral("out.mdb")); }
};

void Finish(benchmark::State& state, const QString& target)
{
    if (auto out = db::Connection::Open(target, db::Connection::Mode::ReadOnly))
        state.counters["rows_登记"] = static_cast<double>(
            out->query(QStringLiteral("SELECT count(*) FROM \"登记\"")).field(0).toInt64());
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// Every 查明 registration exported by number as the window does it: with the registration database
// attached to the work file (set-wise), or without (each row through the row copier).
void ExportAllByNumber(benchmark::State& state, bool attached)
{
    Setup s;
    bench::QuietDialogs boxes;
    bench::ResetPeakRss();
    for (auto _ : state) {
        const bench::PulseGapWatch gap;
        exchange::WriteExchangeFile(
            s.target(),
            [](db::Connection& work) {
                exchange::LeftOutRegistrations leftOut(work);
                for (const QString& table : exchange::ExportTables())
                    exchange::ExportTableAll(*MAINBAS::vars.AdoConn, work, table, leftOut);
                if (leftOut.any())
                    throw std::runtime_error("the benchmark database holds a value its column refuses");
            },
            attached ? MAINBAS::vars.AdoConn.get() : nullptr);
        bench::PulseGapWatch::report(state, gap.longestMs());
    }
    Finish(state, s.target());
}

void BM_ExportAllByNumber(benchmark::State& state) { ExportAllByNumber(state, true); }
void BM_ExportAllByNumberRowByRow(benchmark::State& state) { ExportAllByNumber(state, false); }

bool Exec(benchmark::State& state, sqlite3* conn, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(conn, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        state.SkipWithError(err ? err : "sqlite error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// A fresh template copy as the registration database.
db::ConnectionPtr FreshTarget(const Setup& s)
{
    QFile::remove(s.target());
    QFile::copy(s.dir.filePath(QStringLiteral("djk.sys")), s.target());
    QFile::setPermissions(s.target(), QFile::permissions(s.target()) | QFileDevice::WriteOwner);
    return db::Connection::Open(s.target());
}

// The backup an import writes first, bare, where the program's goes.
bool BareBackupOf(benchmark::State& state, const Setup& s, const QString& registrations)
{
    if (bench::BareBackup(registrations, s.dir.filePath(QStringLiteral("DATABASE_BAKUP.MDB"))))
        return true;
    state.SkipWithError("the backup failed");
    return false;
}

// The floor: a template copy, ATTACH, and one INSERT ... SELECT per table in one transaction. An
// export's work file commits without waiting for the disk, as the program's does; an import backs
// the registration database up first, as the program's window does.
enum class Job { Export, Import };
void BareCopy(benchmark::State& state, const char* order, Job job)
{
    Setup s;
    MAINBAS::vars.reset(); // the program's connection plays no part here
    bench::ResetPeakRss();
    for (auto _ : state) {
        FreshTarget(s).reset();
        if (job == Job::Import && !BareBackupOf(state, s, s.target()))
            break;
        sqlite3* conn = nullptr;
        sqlite3_open(s.target().toUtf8().constData(), &conn);
        bool ok = job == Job::Import || Exec(state, conn, QStringLiteral("PRAGMA synchronous = OFF"));
        ok = ok && Exec(state, conn, QStringLiteral("ATTACH DATABASE '%1' AS src; BEGIN;").arg(bench::BenchDbPath()));
        for (const QString& t : exchange::ExportTables())
            ok = ok && Exec(state, conn,
                            QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM src.\"%1\" WHERE substr(\"登记号\",1,1)='1' "
                                           "ORDER BY %2").arg(t, QString::fromUtf8(order)));
        ok = ok && Exec(state, conn, QStringLiteral("COMMIT"));
        sqlite3_close(conn);
        if (!ok)
            break;
    }
    Finish(state, s.target());
}

void BM_BareExportAll(benchmark::State& state) { BareCopy(state, "\"登记号\"", Job::Export); }
void BM_BareImportAll(benchmark::State& state) { BareCopy(state, "rowid", Job::Import); }

// The backup the import's window writes first, in the same run: its time and its gaps count with
// the import's, as the clerk waits for both (BM_BackupBeforeImport times it on its own).
void BackupFirst() { exchange::BackupRegistrationDb(*MAINBAS::vars.AdoConn); }

void BM_ImportAllByNumber(benchmark::State& state)
{
    Setup s;
    bench::QuietDialogs boxes;
    const auto source = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
    bench::ResetPeakRss();
    for (auto _ : state) {
        MAINBAS::vars.AdoConn = FreshTarget(s);
        exchange::NumberCondition all(*source, {}, true, false);
        exchange::RenumberMap map;
        const bench::PulseGapWatch gap;
        BackupFirst();
        exchange::ImportTables(*source, all, *MAINBAS::vars.AdoConn, false, map, {});
        bench::PulseGapWatch::report(state, gap.longestMs());
        MAINBAS::vars.AdoConn.reset();
    }
    if (!boxes.shown.isEmpty())
        state.SkipWithError(("a message box appeared: " + boxes.shown.toStdString()).c_str());
    Finish(state, s.target());
}

// The province holding the most 查明 registrations, as its two digits.
QString BusiestProvince()
{
    const auto conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
    return conn->query(QStringLiteral("SELECT substr(CAST(\"行政区代码\" AS TEXT),1,2) p FROM \"查明\" GROUP BY p "
                                      "ORDER BY count(*) DESC LIMIT 1"))
        .field(0)
        .toText();
}

void BM_ExportBusiestProvince(benchmark::State& state)
{
    Setup s;
    bench::QuietDialogs boxes;
    const auto filter = exchange::RegionFilter::FromText(BusiestProvince());
    bench::ResetPeakRss();
    for (auto _ : state)
        exchange::WriteExchangeFile(s.target(), [&](db::Connection& work) {
            exchange::LeftOutRegistrations leftOut(work);
            exchange::ExportRegion(*MAINBAS::vars.AdoConn, work, filter, false, leftOut);
        });
    Finish(state, s.target());
}

void BM_BareExportBusiestProvince(benchmark::State& state)
{
    Setup s;
    MAINBAS::vars.reset();
    const QString p = BusiestProvince();
    const QString inRegion = QStringLiteral("substr(CAST(\"行政区代码\" AS TEXT),1,2)='%1'").arg(p);
    bench::ResetPeakRss();
    for (auto _ : state) {
        FreshTarget(s).reset();
        sqlite3* conn = nullptr;
        sqlite3_open(s.target().toUtf8().constData(), &conn);
        bool ok = Exec(state, conn, QStringLiteral("PRAGMA synchronous = OFF"));
        ok = ok && Exec(state, conn, QStringLiteral("ATTACH DATABASE '%1' AS src; BEGIN;").arg(bench::BenchDbPath()));
        for (const QString& t : exchange::ExportTables()) {
            const QString where = t == QStringLiteral("查明")
                                      ? inRegion
                                      : QStringLiteral("\"登记号\" IN (SELECT \"登记号\" FROM src.\"查明\" WHERE %1) AND "
                                                       "substr(\"登记号\",1,1)='1'").arg(inRegion);
            ok = ok && Exec(state, conn, QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM src.\"%1\" WHERE %2 ORDER BY \"登记号\"")
                                             .arg(t, where));
        }
        ok = ok && Exec(state, conn, QStringLiteral("COMMIT"));
        sqlite3_close(conn);
        if (!ok)
            break;
    }
    Finish(state, s.target());
}

// A copy of the generated database as the registration database, made outside the timing.
db::ConnectionPtr CopyOfBenchDb(benchmark::State& state, const Setup& s)
{
    state.PauseTiming();
    QFile::remove(s.target());
    QFile::copy(bench::BenchDbPath(), s.target());
    QFile::setPermissions(s.target(), QFile::permissions(s.target()) | QFileDevice::WriteOwner);
    auto conn = db::Connection::Open(s.target());
    state.ResumeTiming();
    return conn;
}

// No region, 查明: every 查明 registration of a copy of the generated database replaced by those of the
// database itself, with the file attached (set-wise) or each row through the row copier.
void ImportRegionWhole(benchmark::State& state, bool setWise)
{
    Setup s;
    bench::QuietDialogs boxes;
    const auto source = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
    exchange::RegionImportHooks hooks;
    hooks.setWise = setWise;
    bench::ResetPeakRss();
    for (auto _ : state) {
        MAINBAS::vars.AdoConn = CopyOfBenchDb(state, s);
        const bench::PulseGapWatch gap;
        BackupFirst();
        exchange::ImportRegion(*source, *MAINBAS::vars.AdoConn, exchange::RegionFilter::FromText(QString()), false, hooks);
        bench::PulseGapWatch::report(state, gap.longestMs());
        MAINBAS::vars.AdoConn.reset();
    }
    Finish(state, s.target());
}

void BM_ImportRegionWhole(benchmark::State& state) { ImportRegionWhole(state, true); }
void BM_ImportRegionWholeRowByRow(benchmark::State& state) { ImportRegionWhole(state, false); }

void BM_BareImportRegionWhole(benchmark::State& state)
{
    Setup s;
    MAINBAS::vars.reset();
    bench::ResetPeakRss();
    for (auto _ : state) {
        CopyOfBenchDb(state, s).reset();
        if (!BareBackupOf(state, s, s.target()))
            break;
        sqlite3* conn = nullptr;
        sqlite3_open(s.target().toUtf8().constData(), &conn);
        bool ok = Exec(state, conn, QStringLiteral("ATTACH DATABASE '%1' AS src; BEGIN;").arg(bench::BenchDbPath()));
        const QStringList children = {"登记", "报告", "质量", "资源储量", "坐标"};
        for (const QString& t : children)
            ok = ok && Exec(state, conn, QStringLiteral("DELETE FROM main.\"%1\" WHERE \"登记号\" IN (SELECT \"登记号\" FROM main.\"查明\")").arg(t));
        ok = ok && Exec(state, conn, QStringLiteral("DELETE FROM main.\"查明\"; INSERT INTO main.\"查明\" SELECT * FROM src.\"查明\" ORDER BY rowid;"));
        for (const QString& t : children)
            ok = ok && Exec(state, conn, QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM src.\"%1\" WHERE \"登记号\" IN "
                                                        "(SELECT \"登记号\" FROM src.\"查明\") ORDER BY rowid").arg(t));
        ok = ok && Exec(state, conn, QStringLiteral("COMMIT"));
        sqlite3_close(conn);
        if (!ok)
            break;
    }
    Finish(state, s.target());
}

// The backup an import writes first, as the windows write it: the registration database copied in
// pieces beside the run pulse into the program folder's DATABASE_BAKUP.MDB, over the backup of the
// iteration before; beside one sqlite3_backup_step of every page into a file renamed the same way
// (what the backup was before it became a part of the run, with the window frozen throughout).
void BM_BackupBeforeImport(benchmark::State& state)
{
    Setup s;
    bench::ResetPeakRss();
    for (auto _ : state) {
        const bench::PulseGapWatch gap;
        exchange::BackupRegistrationDb(*MAINBAS::vars.AdoConn);
        bench::PulseGapWatch::report(state, gap.longestMs());
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

void BM_BareBackup(benchmark::State& state)
{
    Setup s;
    MAINBAS::vars.reset();
    const QString target = s.dir.filePath(QStringLiteral("DATABASE_BAKUP.MDB"));
    const QString part = s.dir.filePath(QStringLiteral(".DATABASE_BAKUP.MDB.part"));
    sqlite3* source = nullptr;
    sqlite3_open_v2(bench::BenchDbPath().toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    bench::ResetPeakRss();
    for (auto _ : state) {
        QFile::remove(part);
        sqlite3* dest = nullptr;
        sqlite3_open(part.toUtf8().constData(), &dest);
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
        const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(b);
        sqlite3_close(dest);
        if (rc != SQLITE_DONE || std::rename(part.toUtf8().constData(), target.toUtf8().constData()) != 0) {
            state.SkipWithError("the backup failed");
            break;
        }
    }
    sqlite3_close(source);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

BENCHMARK(BM_BackupBeforeImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareBackup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportBusiestProvince)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareExportBusiestProvince)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportRegionWhole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportRegionWholeRowByRow)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareImportRegionWhole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportAllByNumber)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareImportAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportAllByNumber)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportAllByNumberRowByRow)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareExportAll)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDb(argc, argv, {
        {"BM_ExportAllByNumber", "BM_BareExportAll"},
        {"BM_ExportAllByNumberRowByRow", "BM_BareExportAll"},
        {"BM_ImportAllByNumber", "BM_BareImportAll"},
        {"BM_ExportBusiestProvince", "BM_BareExportBusiestProvince"},
        {"BM_ImportRegionWhole", "BM_BareImportRegionWhole"},
        {"BM_BackupBeforeImport", "BM_BareBackup"},
        {"BM_ImportRegionWholeRowByRow", "BM_BareImportRegionWhole"},
    });
}
