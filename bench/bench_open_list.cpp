// Opening the registration database the way the program does and listing every registration number,
// against the bare SQLite query of the same rows. The database is generated once into the build tree
// (QL_BENCH_REGS registrations, 100,000 unless set) and reused while it is newer than the template.
#include "bench_common.h"
#include "db.h"
#include "nav_tree.h"
#include "navigate.h"
#include "program_state.h"
#include "registration_db.h"

#include <QFileInfo>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

const char* const kListSql = "SELECT \"登记号\" FROM \"查明\" ORDER BY \"登记号\"";

void PointProgramAtBenchDb()
{
    const QFileInfo fi(bench::BenchDbPath());
    myvbs::vars.reset();
    MAINBAS::vars.reset();
    myvbs::vars.SysConfig.DbFolder = fi.absolutePath();
    myvbs::vars.SysConfig.DbFileName = fi.fileName();
}

// Opening must neither ask nor report anything: a box would stop the real program at start-up.
bool OpenLikeTheProgram(benchmark::State& state, const bench::QuietDialogs& boxes)
{
    const bool ok = MAINBAS::OpenRegistrationDb();
    if (!boxes.shown.isEmpty()) {
        state.SkipWithError(("a message box appeared: " + boxes.shown.toStdString()).c_str());
        return false;
    }
    if (!ok) {
        state.SkipWithError("the generated database has no table 查明");
        return false;
    }
    return true;
}

void Finish(benchmark::State& state, size_t listed)
{
    MAINBAS::vars.reset();
    state.counters["rows"] = static_cast<double>(listed);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The program's open and then `list` reading every number, once an iteration.
template <typename List>
void ProgramOpenList(benchmark::State& state, List list)
{
    PointProgramAtBenchDb();
    bench::QuietDialogs boxes;
    bench::ResetPeakRss();
    size_t listed = 0;
    for (auto _ : state) {
        if (!OpenLikeTheProgram(state, boxes))
            break;
        QStringList numbers = list(*MAINBAS::vars.AdoConn);
        listed = static_cast<size_t>(numbers.size());
        benchmark::DoNotOptimize(numbers.data());
    }
    Finish(state, listed);
}

// The program's path with the numbers read whole into a recordset, as the list builders read them.
void BM_ProgramOpenList_Recordset(benchmark::State& state)
{
    ProgramOpenList(state, [](db::Connection& conn) {
        db::Recordset rs = conn.query(QString::fromUtf8(kListSql));
        QStringList numbers;
        numbers.reserve(static_cast<qsizetype>(rs.rowCount()));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            numbers.push_back(rs.field(0).toText());
        return numbers;
    });
}

// The program's path with the numbers streamed through a prepared statement.
void BM_ProgramOpenList_Cursor(benchmark::State& state)
{
    ProgramOpenList(state, [](db::Connection& conn) {
        db::Statement st = conn.prepare(QString::fromUtf8(kListSql));
        QStringList numbers;
        while (st.next())
            numbers.push_back(st.value(0).toText());
        return numbers;
    });
}

// What start-up shows: the open, then the navigation list of every number as the editor builds it.
void BM_ProgramOpenList_Navigation(benchmark::State& state)
{
    PointProgramAtBenchDb();
    bench::QuietDialogs boxes;
    bench::ResetPeakRss();
    editor::NavTree list;
    for (auto _ : state) {
        if (!OpenLikeTheProgram(state, boxes))
            break;
        NAVIGATE::FillRegNoList(*MAINBAS::vars.AdoConn, NAVIGATE::QueryCondition{}, list);
        benchmark::DoNotOptimize(list.count());
    }
    Finish(state, static_cast<size_t>(std::max(list.count() - 1, 0))); // "..." closes the list
}

// The floor: the same rows through the C interface, opening included.
void BM_BareSqliteList(benchmark::State& state)
{
    const QByteArray path = bench::BenchDbPath().toUtf8();
    bench::ResetPeakRss();
    size_t listed = 0;
    for (auto _ : state) {
        sqlite3* conn = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(path.constData(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(conn, kListSql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(conn));
            sqlite3_close(conn);
            break;
        }
        size_t rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, 0));
            benchmark::DoNotOptimize(text);
            ++rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(conn);
        benchmark::DoNotOptimize(bytes);
        listed = rows;
    }
    state.counters["rows"] = static_cast<double>(listed);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

BENCHMARK(BM_ProgramOpenList_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOpenList_Cursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOpenList_Navigation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The program's paths set against the bare query.
    return bench::RunOnBenchDb(argc, argv, {
        {"BM_ProgramOpenList_Recordset", "BM_BareSqliteList"},
        {"BM_ProgramOpenList_Cursor", "BM_BareSqliteList"},
        {"BM_ProgramOpenList_Navigation", "BM_BareSqliteList"},
    });
}
