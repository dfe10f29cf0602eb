// The second page's reserves table printed from the generated registration database onto the
// recording printer: pages per second and the code-table statements per table (counted on the
// connection: the code tables are read once and kept while the file is unchanged, never per row),
// beside the bare statements
// that read the same registrations' 质量 and 资源储量 rows.
#include "bench_common.h"
#include "db.h"
#include "print_job.h"
#include "print_surface.h"
#include "print_table.h"
#include "printout_lookups.h"
#include "program_state.h"
#include "reserve_table_print.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

db::ConnectionPtr conn;
std::vector<QString> numbers; // spread over the database
long codeTableStatements = 0;

int TraceStatement(unsigned, void*, void* statement, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && std::strstr(sql, "\"cb0") != nullptr)
        ++codeTableStatements;
    return 0;
}

// One table per iteration, registrations taken in turn; `inCommand`: all of them inside one print
// command, as a batch prints them (the code tables read once for the command).
void PrintTables(benchmark::State& state, bool inCommand)
{
    std::optional<Module_PrintTable::SharedLookups> command;
    if (inCommand)
        command.emplace();
    bench::QuietDialogs boxes;
    printer::RecordingSurface surface;
    printing::PrintJob job;
    size_t next = 0;
    int64_t pages = 0, tables = 0, failed = 0;
    bench::ResetPeakRss();
    codeTableStatements = 0;
    sqlite3_trace_v2(conn->raw().getHandle(), SQLITE_TRACE_STMT, TraceStatement, nullptr);
    for (auto _ : state) {
        surface.calls.clear();
        const int before = surface.pages;
        if (!Module_PrintTable::PrintReserveTable(surface, job, *conn, numbers[next++ % numbers.size()]))
            ++failed;
        pages += surface.pages - before;
        ++tables;
    }
    sqlite3_trace_v2(conn->raw().getHandle(), 0, nullptr, nullptr);
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["tables"] = static_cast<double>(tables);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["error_boxes"] = static_cast<double>(failed);
    state.counters["code_table_stmts_per_table"] =
        tables > 0 ? static_cast<double>(codeTableStatements) / static_cast<double>(tables) : 0;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The bare statements: the same registration's 质量 and 资源储量 rows, one registration per iteration.
void BM_BareReserveRows(benchmark::State& state)
{
    SQLite::Database& raw = conn->raw();
    SQLite::Statement quality(raw, "SELECT * FROM \"质量\" WHERE \"登记号\"=?");
    SQLite::Statement reserves(raw, "SELECT * FROM \"资源储量\" WHERE \"登记号\"=?");
    size_t next = 0;
    for (auto _ : state) {
        const std::string n = numbers[next++ % numbers.size()].toStdString();
        long cells = 0;
        for (SQLite::Statement* st : {&quality, &reserves}) {
            st->reset();
            st->bind(1, n);
            while (st->executeStep())
                cells += st->getColumnCount();
        }
        benchmark::DoNotOptimize(cells);
    }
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
    benchmark::RegisterBenchmark("BM_PrintReserveTable", [](benchmark::State& s) { PrintTables(s, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PrintReserveTableInCommand", [](benchmark::State& s) { PrintTables(s, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareReserveRows", BM_BareReserveRows)->Unit(benchmark::kMillisecond);
    bench::PrintBudgetRatios(bench::RunSpecifiedBenchmarksTimed(), {{"BM_PrintReserveTable", "BM_BareReserveRows"},
                                                                     {"BM_PrintReserveTableInCommand", "BM_BareReserveRows"}});
    std::printf("registrations sampled: %zu\n", numbers.size());
    conn.reset();
    benchmark::Shutdown();
    return 0;
}
