// Batch printing on a generated database (QL_BENCH_REGS registrations, 100,000 unless set): a batch
// of QL_BENCH_PRINT_REGS registrations (200 unless set) spread over the database, all four pages,
// each read from its stored rows and printed by the driver (and, for comparison, each loaded into the
// editor and printed from its pages), onto the recording surface and once into a PDF file. Reports pages per second, the code-table statements per print job (counted on the shared
// connection), peak memory, and the time beside the bare statements that read the same
// registrations' rows. QL_BENCH_PRINT_PDF keeps the PDF file under that name.
#include "batch_print.h"
#include "bench_common.h"
#include "bench_main_window.h"
#include "coords_services.h"
#include "db.h"
#include "editor_form_source.h"
#include "editor_port.h"
#include "form_template.h"
#include "new_tab_test_access.h"
#include "print_job.h"
#include "qt_print_surface.h"
#include "program_state.h"
#include "reserve_grids.h"
#include "stored_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The PDF printer's file; every box is noted, "输出完毕!" is the expected one.
class Answers : public bench::QuietDialogs {
public:
    int msgBox(const QString& prompt, int, const QString&) override
    {
        if (prompt != QStringLiteral("输出完毕!"))
            unexpected << prompt;
        return ui::vbOK;
    }
    QString saveFile(const QString&, const QString&, const QString&) override { return pdfPath; }
    QStringList unexpected;
    QString pdfPath;
};

// The recording surface, each job's calls dropped when the job ends: the benchmark counts pages and
// jobs, and keeping every call of the batch (a few hundred thousand) would be most of its memory.
class JobRecordingSurface : public printer::RecordingSurface {
public:
    void endDoc() override
    {
        RecordingSurface::endDoc();
        calls.clear();
    }
};

struct Fixture {
    db::ConnectionPtr conn;
    NewTab* tab = nullptr;
    Answers* answers = nullptr;
    QStringList batch;
    long codeTableStatements = 0;
    double pagesPerBatch = 0; // counted on the recording surface; the PDF run prints the same pages
    size_t callsPerBatch = 0;  // the recording surface's calls of one batch
};

Fixture& F()
{
    static Fixture f;
    return f;
}

int TraceStatement(unsigned, void*, void* statement, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && std::strstr(sql, "\"cb0") != nullptr)
        ++F().codeTableStatements;
    return 0;
}

// The batch as "批量打印" prints it (each registration's pages from its stored rows, the editor left
// showing the last one), or `throughEditor`: each registration loaded into the editor and printed
// from its pages, as before.
bool RunBatch(benchmark::State& state, printer::Surface& surface, bool throughEditor = false)
{
    printer::Surface* previous = printer::SetCurrent(&surface);
    const bool all[4] = {true, true, true, true};
    printing::PrintJob job;
    Module_PrintTable::BatchHooks hooks;
    if (throughEditor) {
        Module_PrintTable::EditorFormSource form(*F().tab);
        hooks.load = [](const QString& n) { return F().tab->LoadSingleRegistration(n); };
        Module_PrintTable::PrintBatch(job, form, F().batch, all, hooks);
    } else {
        Module_PrintTable::StoredFormSource form(*F().conn);
        for (int grid = 0; grid < 2; ++grid)
            form.setCoordinateDegrees(grid, TabParts(F().tab).Check1[static_cast<size_t>(grid)]->isChecked());
        hooks.load = [&form](const QString& n) { return form.load(n); };
        hooks.shown = [](const QString& n) { F().tab->LoadSingleRegistration(n); };
        Module_PrintTable::PrintBatch(job, form, F().batch, all, hooks);
    }
    printer::SetCurrent(previous);
    if (!F().answers->unexpected.isEmpty()) {
        state.SkipWithError(("unexpected message box: " + F().answers->unexpected.front().toStdString()).c_str());
        return false;
    }
    return true;
}

void Report(benchmark::State& state, double pages, double jobs)
{
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["pages"] = pages / static_cast<double>(state.iterations());
    state.counters["code_table_stmts_per_job"] = jobs > 0 ? static_cast<double>(F().codeTableStatements) / jobs : 0;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

void PrintBatchRecording(benchmark::State& state, bool throughEditor)
{
    // The recording surface's list of calls is made room for at once, as long as a batch's: growing
    // it call by call (moving hundreds of thousands of calls and faulting in fresh memory each time)
    // is the stand-in printer's cost, not the printing's, and swings with the machine's memory.
    if (F().callsPerBatch == 0) {
        printer::RecordingSurface first;
        if (!RunBatch(state, first, throughEditor))
            return;
        F().callsPerBatch = first.calls.size();
    }
    bench::ResetPeakRss();
    F().codeTableStatements = 0;
    double pages = 0, jobs = 0;
    for (auto _ : state) {
        JobRecordingSurface surface;
        surface.calls.reserve(F().callsPerBatch);
        if (!RunBatch(state, surface, throughEditor))
            break;
        pages += surface.pages;
        jobs += surface.jobs;
        F().pagesPerBatch = surface.pages;
    }
    Report(state, pages, jobs);
}

void BM_PrintBatchRecording(benchmark::State& state) { PrintBatchRecording(state, false); }
void BM_PrintBatchRecordingThroughEditor(benchmark::State& state) { PrintBatchRecording(state, true); }

void BM_PrintBatchPdf(benchmark::State& state)
{
    bench::ResetPeakRss();
    F().codeTableStatements = 0;
    QTemporaryDir dir;
    F().answers->pdfPath = dir.filePath(QStringLiteral("batch.pdf"));
    double pages = 0, jobs = 0;
    for (auto _ : state) {
        auto pdf = printer::MakePdfPrinter();
        if (!RunBatch(state, *pdf))
            break;
        pages += F().pagesPerBatch > 0 ? F().pagesPerBatch : 4.0 * F().batch.size();
        jobs += 4.0 * F().batch.size();
    }
    state.counters["pdf_MB"] = QFile(F().answers->pdfPath).size() / 1e6;
    // QL_BENCH_PRINT_PDF names a file to keep the printed batch in, for a look at it.
    const QString keep = qEnvironmentVariable("QL_BENCH_PRINT_PDF");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(F().answers->pdfPath, keep);
    }
    Report(state, pages, jobs);
}

// The bare statements: the same registrations' rows of the six tables the pages show, each statement
// prepared once for the run, every value read as its stored type; each registration's rows in one
// read transaction, as the batch reads them.
void BM_BareRows(benchmark::State& state)
{
    SQLite::Database& raw = F().conn->raw();
    std::vector<std::unique_ptr<SQLite::Statement>> statements;
    for (const char* t : {"登记", "查明", "报告", "坐标", "质量", "资源储量"})
        statements.push_back(
            std::make_unique<SQLite::Statement>(raw, std::string("SELECT * FROM \"") + t + "\" WHERE \"登记号\"=?"));
    for (auto _ : state) {
        long cells = 0;
        double sum = 0;
        for (const QString& n : F().batch) {
            const std::string number = n.toStdString();
            raw.exec("BEGIN");
            for (const auto& st : statements) {
                st->reset();
                st->bind(1, number);
                while (st->executeStep()) {
                    const int columns = st->getColumnCount();
                    for (int c = 0; c < columns; ++c) {
                        const SQLite::Column v = st->getColumn(c);
                        switch (v.getType()) {
                        case SQLITE_INTEGER:
                            sum += static_cast<double>(v.getInt64());
                            break;
                        case SQLITE_FLOAT:
                            sum += v.getDouble();
                            break;
                        case SQLITE_NULL:
                            break;
                        default:
                            benchmark::DoNotOptimize(v.getText());
                            sum += v.getBytes();
                        }
                    }
                    cells += columns;
                }
            }
            raw.exec("COMMIT");
        }
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::InitWindowedBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QString path;
    try {
        path = bench::GeneratedBenchDb();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot prepare the benchmark database: %s\n", e.what());
        return 1;
    }
    const int count = qEnvironmentVariableIsSet("QL_BENCH_PRINT_REGS") ? qEnvironmentVariableIntValue("QL_BENCH_PRINT_REGS") : 200;
    int rc = 0;
    {
        auto& f = F();
        f.conn = db::Connection::Open(path);
        MAINBAS::vars.AdoConn = f.conn;
        myvbs::vars.MapOptions.Fill = true; // as at start-up
        myvbs::vars.MapOptions.ShowAll = true;
        Answers answers;
        f.answers = &answers;
        coords::RegisterServices();
        reserves::RegisterServices();
        {
            bench::BenchMainWindow main;
            NewTab::Open();
            f.tab = NewTab::instance();
            // Through a cursor, and dropped once the batch is chosen: a recordset of every number would
            // stay resident beside the editor's list for the whole run.
            QStringList all;
            {
                db::Statement numbers = f.conn->prepare(QStringLiteral("SELECT \"登记号\" FROM \"登记\" ORDER BY \"登记号\""));
                while (numbers.next())
                    all << numbers.text(0);
            }
            const int step = count > 0 ? std::max<int>(1, static_cast<int>(all.size()) / count) : 1;
            for (int i = 0; i < count && i * step < all.size(); ++i)
                f.batch << all[i * step];
            all = QStringList();
            if (!f.tab || f.batch.isEmpty()) {
                std::fprintf(stderr, "the editor did not open on the benchmark database\n");
                rc = 1;
            } else {
                sqlite3_trace_v2(f.conn->raw().getHandle(), SQLITE_TRACE_STMT, TraceStatement, nullptr);
                benchmark::RegisterBenchmark("BM_PrintBatchRecording", BM_PrintBatchRecording)->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("BM_PrintBatchRecordingThroughEditor", BM_PrintBatchRecordingThroughEditor)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("BM_PrintBatchPdf", BM_PrintBatchPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark("BM_BareRows", BM_BareRows)->Unit(benchmark::kMillisecond);
                const auto times = bench::RunSpecifiedBenchmarksTimed();
                if (const auto r = bench::TimeRatio(times, "BM_PrintBatchRecording", "BM_BareRows"))
                    std::printf("batch of %lld registrations onto the recording surface: %.1f x the bare statements\n",
                                static_cast<long long>(f.batch.size()), *r);
                if (const auto r = bench::TimeRatio(times, "BM_PrintBatchRecordingThroughEditor", "BM_BareRows"))
                    std::printf("the same through the editor's pages: %.1f x the bare statements\n", *r);
                sqlite3_trace_v2(f.conn->raw().getHandle(), 0, nullptr, nullptr);
            }
            f.tab = nullptr;
            shell::SetEditor(nullptr);
        }
        MAINBAS::vars.AdoConn.reset();
        f.conn.reset();
    }
    benchmark::Shutdown();
    return rc;
}
