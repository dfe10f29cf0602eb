// Building each navigation mode of the registration editor on a generated database, beside the bare
// SQLite query that fetches the same rows, and beside a plain scan of those rows (no order, no
// DISTINCT): the floor of any way of reading them. The database is generated once into the build tree
// (QL_BENCH_REGS registrations, 100,000 unless set) and reused while it is newer than the template.
// Both sides read through connections of their own, opened outside the timing and set up alike, so
// that neither finds the other's pages in its cache: a first build and its bare query each on a
// connection opened for that iteration (both caches cold, the file in the system's cache for both), a
// rebuild and its bare queries on one connection warmed by an untimed pass first (both caches warm).
// The busiest region is looked up on a connection of its own, closed before any side runs.
#include "bench_common.h"
#include "db.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "navigate.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The county with the most registrations: the largest list of one region.
int64_t BusiestRegion()
{
    static const int64_t code = [] {
        const db::ConnectionPtr conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
        const db::Recordset rs = conn->query(QStringLiteral(
            "SELECT \"行政区代码\" FROM \"查明\" GROUP BY \"行政区代码\" ORDER BY count(*) DESC, \"行政区代码\" LIMIT 1"));
        return rs.empty() ? int64_t{0} : rs.row(0).at(0).toInt64();
    }();
    return code;
}

const NAVIGATE::QueryCondition kNoFilter;

// One navigation mode: how the editor builds it, the query whose rows it shows, and the plain scan
// of the rows that query reads.
struct Mode {
    const char* name;
    std::function<void(const db::Connection&, editor::NavTree&)> build;
    std::function<NAVIGATE::Query()> query;
    std::function<NAVIGATE::Query()> scan;
};

NAVIGATE::Query Scan(const char* sql, db::Params params = {}) { return {QString::fromUtf8(sql), std::move(params)}; }

const std::vector<Mode>& Modes()
{
    static const std::vector<Mode> modes{
        {"RegNoList", [](const db::Connection& c, editor::NavTree& t) { NAVIGATE::FillRegNoList(c, kNoFilter, t); },
         [] { return NAVIGATE::RegNoListQuery(kNoFilter); }, [] { return Scan("SELECT \"登记号\" FROM \"查明\""); }},
        {"AllRegNoList", [](const db::Connection& c, editor::NavTree& t) { NAVIGATE::FillAllRegNoList(c, t); },
         [] { return NAVIGATE::AllRegNoQuery(); },
         [] { return Scan("SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,1)='1'"); }},
        {"MiningAreaTree", [](const db::Connection& c, editor::NavTree& t) { NAVIGATE::FillMiningAreaTree(c, kNoFilter, false, t); },
         [] { return NAVIGATE::MiningAreaTreeQuery(kNoFilter); },
         [] {
             return Scan("SELECT \"矿区编号\", \"矿区名称\", \"登记号\" FROM \"查明\" "
                         "WHERE \"矿区编号\" IS NOT NULL AND \"矿区编号\"<>''");
         }},
        {"NavRegionTree", [](const db::Connection& c, editor::NavTree& t) { NAVIGATE::FillNavRegionTree(c, kNoFilter, t); },
         [] { return NAVIGATE::NavRegionTreeQuery(kNoFilter); },
         [] { return Scan("SELECT \"行政区代码\" FROM \"查明\""); }},
        {"RegNoListOfRegion",
         [](const db::Connection& c, editor::NavTree& t) {
             NAVIGATE::FillRegNoListOfRegion(c, kNoFilter, BusiestRegion(), t);
         },
         [] { return NAVIGATE::RegNoListOfRegionQuery(kNoFilter, BusiestRegion()); },
         [] { return Scan("SELECT \"登记号\" FROM \"查明\" WHERE \"行政区代码\"=?", {db::Value(BusiestRegion())}); }},
        {"MiningAreaTreeOfRegion",
         [](const db::Connection& c, editor::NavTree& t) {
             NAVIGATE::FillMiningAreaTreeOfRegion(c, kNoFilter, BusiestRegion(), false, t);
         },
         [] { return NAVIGATE::MiningAreaTreeOfRegionQuery(kNoFilter, BusiestRegion()); },
         [] {
             return Scan("SELECT \"矿区编号\", \"矿区名称\", \"登记号\" FROM \"查明\" "
                         "WHERE \"行政区代码\"=? AND \"矿区编号\" IS NOT NULL AND \"矿区编号\"<>''",
                         {db::Value(BusiestRegion())});
         }},
    };
    return modes;
}

// The program's connection, as the editor reads through it.
db::ConnectionPtr ProgramConnection() { return db::Connection::Open(bench::BenchDbPath()); }

// The editor's path: the builder fills the list's model, which tells its view once at the end. A
// rebuild: the connection and the model warmed by an untimed build first.
void BM_Navigation(benchmark::State& state, const Mode* mode)
{
    const db::ConnectionPtr conn = ProgramConnection();
    editor::NavTreeModel model;
    {
        editor::NavTreeModel::Fill fill(model);
        mode->build(*conn, fill.tree());
    }
    bench::ResetPeakRss();
    for (auto _ : state) {
        editor::NavTreeModel::Fill fill(model);
        mode->build(*conn, fill.tree());
        benchmark::DoNotOptimize(fill.tree().count());
    }
    state.counters["nodes"] = static_cast<double>(model.tree().count());
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// What the editor's opening shows: the list built into a model that never held one, so that the
// tree's arrays and text blocks are made for it, through a connection whose cache holds nothing yet.
// The model and the connection are made and dropped outside the timing.
void BM_NavigationFirst(benchmark::State& state, const Mode* mode)
{
    bench::ResetPeakRss();
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<editor::NavTreeModel>();
        db::ConnectionPtr conn = ProgramConnection();
        state.ResumeTiming();
        {
            editor::NavTreeModel::Fill fill(*model);
            mode->build(*conn, fill.tree());
            nodes = fill.tree().count();
        }
        state.PauseTiming();
        conn.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// A connection through the C interface set up as the program's are (temporary storage in memory,
// as the builders set it while they run); null after an error, which is reported.
sqlite3* BareConnection(benchmark::State& state)
{
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(bench::BenchDbPath().toUtf8().constData(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(conn, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(conn));
        sqlite3_close(conn);
        return nullptr;
    }
    return conn;
}

// The statement stepped once, every column read as text; the rows read, -1 after an error.
int64_t StepOnce(benchmark::State& state, sqlite3* conn, const QByteArray& sql, const db::Params& params)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(conn));
        return -1;
    }
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_int64(st, static_cast<int>(i + 1), params[i].toInt64());
    int64_t rows = 0;
    size_t bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
        ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// The statement on one connection, warmed by an untimed pass first.
void StepQuery(benchmark::State& state, const NAVIGATE::Query& q)
{
    const QByteArray sql = q.sql.toUtf8();
    sqlite3* conn = BareConnection(state);
    if (!conn)
        return;
    int64_t rows = StepOnce(state, conn, sql, q.params);
    bench::ResetPeakRss();
    for (auto _ : state) {
        if (rows < 0)
            break;
        rows = StepOnce(state, conn, sql, q.params);
    }
    sqlite3_close(conn);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The floor of the statement: the same statement, without building anything.
void BM_BareQuery(benchmark::State& state, const Mode* mode) { StepQuery(state, mode->query()); }

// The floor of a first build: the same statement on a connection opened for the iteration, outside
// the timing, as the first build's is.
void BM_BareQueryFirst(benchmark::State& state, const Mode* mode)
{
    const NAVIGATE::Query q = mode->query();
    const QByteArray sql = q.sql.toUtf8();
    bench::ResetPeakRss();
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* conn = BareConnection(state);
        state.ResumeTiming();
        if (!conn)
            break;
        rows = StepOnce(state, conn, sql, q.params);
        state.PauseTiming();
        sqlite3_close(conn);
        state.ResumeTiming();
        if (rows < 0)
            break;
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The floor of the rows: the rows the statement reads, in the order they are stored.
void BM_PlainScan(benchmark::State& state, const Mode* mode) { StepQuery(state, mode->scan()); }

// Text typed into the list of every registration that begins no row: the view walks every shown row
// once from the current one and moves nothing, the most one key costs.
void BM_TypedSearch(benchmark::State& state)
{
    editor::NavTreeModel model;
    {
        editor::NavTreeModel::Fill fill(model);
        NAVIGATE::FillRegNoList(*ProgramConnection(), kNoFilter, fill.tree());
    }
    editor::NavTreeView view;
    view.setNavModel(&model);
    view.resize(200, 600);
    model.select(1);
    int moved = 0;
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, [&moved](int) { ++moved; });
    const QString typed = QStringLiteral("x");
    bench::ResetPeakRss();
    for (auto _ : state) {
        view.keyboardSearch(QString()); // the next key starts a new search
        view.keyboardSearch(typed);
    }
    state.counters["rows"] = static_cast<double>(model.tree().count());
    state.counters["moved"] = static_cast<double>(moved);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The floor: the same test on every node's text, in the order the nodes are stored.
void BM_BareTextScan(benchmark::State& state)
{
    editor::NavTree tree;
    NAVIGATE::FillRegNoList(*ProgramConnection(), kNoFilter, tree);
    const QString typed = QStringLiteral("x");
    for (auto _ : state) {
        int found = 0;
        for (int i = 1; i <= tree.count() && found == 0; ++i)
            if (tree.node(i).textView().startsWith(typed, Qt::CaseInsensitive))
                found = i;
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(tree.count());
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::InitWindowedBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    bench::BenchDbPath();
    for (const Mode& m : Modes()) {
        benchmark::RegisterBenchmark((std::string("BM_NavigationFirst_") + m.name).c_str(), BM_NavigationFirst, &m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Navigation_") + m.name).c_str(), BM_Navigation, &m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_BareQueryFirst_") + m.name).c_str(), BM_BareQueryFirst, &m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_BareQuery_") + m.name).c_str(), BM_BareQuery, &m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_PlainScan_") + m.name).c_str(), BM_PlainScan, &m)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_TypedSearch_RegNoList", BM_TypedSearch)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareTextScan_RegNoList", BM_BareTextScan)->Unit(benchmark::kMillisecond);
    const auto times = bench::RunSpecifiedBenchmarksTimed();
    for (const Mode& m : Modes()) {
        const std::string built = std::string("BM_Navigation_") + m.name;
        const auto toQuery = bench::TimeRatio(times, built, std::string("BM_BareQuery_") + m.name);
        const auto toScan = bench::TimeRatio(times, built, std::string("BM_PlainScan_") + m.name);
        const auto firstToQuery =
            bench::TimeRatio(times, std::string("BM_NavigationFirst_") + m.name, std::string("BM_BareQueryFirst_") + m.name);
        if (firstToQuery)
            std::printf("%-24s first build / bare query on a fresh connection = %.2f (budget 2)\n", m.name, *firstToQuery);
        if (toQuery)
            std::printf("%-24s navigation / bare query = %.2f (budget 2)\n", m.name, *toQuery);
        if (toScan)
            std::printf("%-24s navigation / plain scan = %.2f (budget 5)\n", m.name, *toScan);
    }
    if (const auto typed = bench::TimeRatio(times, "BM_TypedSearch_RegNoList", "BM_BareTextScan_RegNoList"))
        std::printf("%-24s typed search / text scan = %.2f\n", "RegNoList", *typed);
    benchmark::Shutdown();
    return 0;
}
