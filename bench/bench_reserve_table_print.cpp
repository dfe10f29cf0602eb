// The second page's reserves table printed from the generated registration database onto the
// recording printer: pages per second, with the code tables read once per table.
#include "bench_common.h"
#include "db.h"
#include "print_surface.h"
#include "print_table.h"
#include "program_state.h"
#include "reserve_table_print.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

db::ConnectionPtr conn;
std::vector<QString> numbers; // spread over the database

// One table per iteration, registrations taken in turn.
void BM_PrintReserveTable(benchmark::State& state)
{
    bench::QuietDialogs boxes;
    printer::RecordingSurface surface;
    size_t next = 0;
    int64_t pages = 0, tables = 0, failed = 0;
    bench::ResetPeakRss();
    for (auto _ : state) {
        surface.calls.clear();
        const int before = surface.pages;
        if (!Module_PrintTable::PrintReserveTable(surface, *conn, numbers[next++ % numbers.size()]))
            ++failed;
        pages += surface.pages - before;
        ++tables;
    }
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["tables"] = static_cast<double>(tables);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["error_boxes"] = static_cast<double>(failed);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
        const db::Recordset rs = conn->query(QStringLiteral("SELECT \"登记号\" FROM \"登记\" ORDER BY \"登记号\""));
        for (size_t r = 0; r < rs.rowCount(); r += std::max<size_t>(1, rs.rowCount() / 500))
            numbers.push_back(rs.row(r).at(0).toText());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open the benchmark database: %s\n", e.what());
        return 1;
    }
    if (numbers.empty()) {
        std::fprintf(stderr, "the benchmark database holds no registration\n");
        return 1;
    }
    myvbs::vars.PrintScaleX = 1.2f;
    myvbs::vars.PrintScaleY = 1.5f;
    benchmark::RegisterBenchmark("BM_PrintReserveTable", BM_PrintReserveTable)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("registrations sampled: %zu (budget: pages per second reported, code tables read once per table)\n",
                numbers.size());
    conn.reset();
    benchmark::Shutdown();
    return 0;
}
