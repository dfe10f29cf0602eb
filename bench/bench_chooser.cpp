// Windows on the whole generated database. The registration-number chooser with every number listed
// and chosen: opening the export and deletion windows (the list query and the list filled and
// shown), "全选", and the window closed again, and a deletion of every number. Reports the time of
// each step and the process's memory: its peak over the run (peak_rss_MB), what was resident before
// (rss_before_MB) and after the window closed (rss_after_close_MB). Also the data-check
// component's window (below).
#include "bench_common.h"
#include "data_delete.h"
#include "data_export.h"
#include "data_import.h"
#include "datacheck_api.h"
#include "db.h"
#include "listed_numbers.h"
#include "number_chooser.h"
#include "program.h"
#include "program_state.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

exchange::RegistrationNumberChooser* ChooserOf(DataExport& w) { return w.Chooser; }
exchange::RegistrationNumberChooser* ChooserOf(DataDelete& w) { return w.chooser(); }

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

template <class Window>
void EveryNumberChosen(benchmark::State& state)
{
    QTemporaryDir dir;
    program::SetFolder(dir.path());
    QFile::copy(QStringLiteral(QL_BENCH_TEMPLATE), dir.filePath(QStringLiteral("djk.sys")));
    const QFileInfo fi(bench::BenchDbPath());
    myvbs::vars.reset();
    MAINBAS::vars.reset();
    myvbs::vars.SysConfig.DbFolder = fi.absolutePath();
    myvbs::vars.SysConfig.DbFileName = fi.fileName();
    MAINBAS::vars.AdoConn = db::Connection::Open(bench::BenchDbPath());
    bench::QuietDialogs boxes;
    double open = 0, all = 0, close = 0, before = 0, afterClose = 0, longestGap = 0;
    int listed = 0;
    QCoreApplication::processEvents();
    bench::ResetPeakRss();
    before = bench::RssMb();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bench::OpeningGapWatch gaps;
        auto window = std::make_unique<Window>();
        window->show();
        QCoreApplication::processEvents();
        longestGap = std::max(longestGap, gaps.stop());
        open += Ms(t);
        t.restart();
        ChooserOf(*window)->Command1_Click(2); // 全选
        QCoreApplication::processEvents();
        all += Ms(t);
        const auto& model = ChooserOf(*window)->model();
        listed = model.everyNumberChosen() ? static_cast<int>(model.available().size()) : 0;
        t.restart();
        window.reset();
        QCoreApplication::processEvents();
        close += Ms(t);
    }
    // As the program would find it: nothing handed back by force.
    afterClose = bench::RssMb();
    const auto n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["choose_all_ms"] = all / n;
    state.counters["close_ms"] = close / n;
    state.counters["numbers_chosen"] = listed;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    state.counters["rss_after_close_MB"] = afterClose;
    MAINBAS::vars.reset();
    program::SetFolder({});
}

// Answers every question Yes, so a deletion goes ahead; says nothing otherwise.
class YesDialogs : public bench::QuietDialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        bench::QuietDialogs::msgBox(prompt, style, title);
        return (style & 0xF) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
    }
};

// The deletion window on a copy of the generated database: every number chosen with 全选, then
// 删除 with the question answered Yes, as a clerk would empty the database. One iteration: the copy
// is emptied. Counters: the process's resident memory before the window opened and its peak from
// there to the deletion's end, and the time of the deletion.
void BM_ChooserDeleteEveryChosen(benchmark::State& state)
{
    const QString copy = bench::ScratchCopyOfBenchDb(QStringLiteral("-delete"));
    if (copy.isEmpty()) {
        state.SkipWithError("no copy of the benchmark database");
        return;
    }
    QTemporaryDir dir;
    program::SetFolder(dir.path());
    QFile::copy(QStringLiteral(QL_BENCH_TEMPLATE), dir.filePath(QStringLiteral("djk.sys")));
    const QFileInfo fi(copy);
    myvbs::vars.reset();
    MAINBAS::vars.reset();
    myvbs::vars.SysConfig.DbFolder = fi.absolutePath();
    myvbs::vars.SysConfig.DbFileName = fi.fileName();
    MAINBAS::vars.AdoConn = db::Connection::Open(copy);
    YesDialogs boxes;
    QCoreApplication::processEvents();
    double before = 0, deleteMs = 0;
    int chosen = 0, left = -1;
    for (auto _ : state) {
        before = bench::RssMb();
        bench::ResetPeakRss();
        auto window = std::make_unique<DataDelete>();
        window->show();
        QCoreApplication::processEvents();
        window->chooser()->Command1_Click(2); // 全选
        QCoreApplication::processEvents();
        chosen = window->chooser()->model().chosenCount();
        QElapsedTimer t;
        t.start();
        window->CommandDelete_Click();
        deleteMs = Ms(t);
        window.reset();
        QCoreApplication::processEvents();
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    left = static_cast<int>(exchange::ListedRegistrationNumbers(MAINBAS::SharedConnection()).size());
    state.counters["rss_before_MB"] = before;
    state.counters["delete_ms"] = deleteMs;
    state.counters["numbers_chosen"] = chosen;
    state.counters["numbers_left"] = left;
    if (boxes.shown != QStringLiteral("提示: 删除成功"))
        state.SkipWithError(("the deletion ended with: " + boxes.shown).toStdString().c_str());
    MAINBAS::vars.reset();
    program::SetFolder({});
    QFile::remove(copy);
}

void BM_ChooserExportEveryNumber(benchmark::State& state) { EveryNumberChosen<DataExport>(state); }
void BM_ChooserDeleteEveryNumber(benchmark::State& state) { EveryNumberChosen<DataDelete>(state); }

// The import window's list of the numbers in the file chosen, the generated database taken as that
// file: the time to read and show it and the longest stretch the window's thread took no events.
void BM_ImportListEveryNumber(benchmark::State& state)
{
    bench::QuietDialogs boxes;
    DataImport window;
    window.show();
    QCoreApplication::processEvents();
    window.ImportFileConn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
    double open = 0, longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bench::OpeningGapWatch gaps;
        window.LoadDjhListCm();
        QCoreApplication::processEvents();
        longestGap = std::max(longestGap, gaps.stop());
        open += Ms(t);
    }
    state.counters["list_ms"] = open / static_cast<double>(state.iterations());
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["numbers_listed"] = static_cast<double>(window.Chooser->model().available().size());
}

// The list query alone, as the windows read it, beside the bare statement stepped with its text read.
void BM_ListedNumbersQuery(benchmark::State& state)
{
    auto conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
    int n = 0;
    for (auto _ : state)
        n = exchange::ListedRegistrationNumbers(*conn).size();
    state.counters["numbers"] = n;
}

void BM_BareListedNumbersQuery(benchmark::State& state)
{
    auto conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
    size_t bytes = 0;
    for (auto _ : state) {
        db::Statement st = conn->prepare(
            QStringLiteral(R"(SELECT "登记号" FROM "登记" WHERE substr("登记号", 1, 1) = '1' ORDER BY "登记号")"));
        while (st.next())
            bytes += static_cast<size_t>(st.utf8(0).size());
    }
    benchmark::DoNotOptimize(bytes);
}

// The data-check component's window on the generated database, as the program runs it: the
// component loaded from the build, every indicator on, the checks run while the window lists their
// findings, then closed with 关闭. A timer of this thread every 5 ms watches the window's event
// loop: longest_gap_ms is the longest stretch in which it took no events (what a clerk sees as a
// freeze), findings_shown_ms the time from the call until every finding is listed and 关闭 is on.
double NsMs(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// This thread's own CPU time: a gap with little of it was a wait (for a core, on this shared
// machine), not work of the window's thread.
qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void BM_DataCheckWindow(benchmark::State& state)
{
    QLibrary library(QStringLiteral(QL_BENCH_COMPONENT));
    auto create = reinterpret_cast<QlCreateDataCheck>(library.resolve(QL_DATACHECK_FACTORY));
    if (!create) {
        state.SkipWithError("the component does not load");
        return;
    }
    QTemporaryDir folder;
    const QByteArray folderUtf8 = folder.path().toUtf8();
    const QByteArray connection =
        ("PROVIDER=MSDASQL;Driver={Microsoft Access Driver (*.mdb)};Dbq=" + bench::BenchDbPath()).toUtf8();
    double longest = 0, longestCpu = 0, shown = 0, before = 0;
    int findings = 0, longestAtQuery = -1;
    for (auto _ : state) {
        QlDataCheck* component = create(nullptr, nullptr);
        QElapsedTimer clock;
        qint64 last = 0;
        bool closed = false;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(5);
        qint64 lastCpu = ThreadCpuNs();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = ThreadCpuNs();
            longestCpu = std::max(longestCpu, NsMs(cpu - lastCpu));
            lastCpu = cpu;
            if (NsMs(now - last) > longest) {
                longest = NsMs(now - last);
                // Where it was: the queries done when the window took events again (the window's
                // bar), or -1 once the bar is gone, after the last query.
                longestAtQuery = -1;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* bar = w->findChild<QProgressBar*>(QStringLiteral("Progress")); bar && bar->isVisible())
                        longestAtQuery = bar->value();
            }
            last = now;
            if (closed)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("DataCheckWindow") || !w->isVisible())
                    continue;
                auto* close = w->findChild<QPushButton*>(QStringLiteral("Close"));
                if (!close || !close->isEnabled())
                    continue;
                shown = NsMs(now);
                findings = w->findChild<QTableView*>(QStringLiteral("Findings"))->model()->rowCount();
                closed = true;
                close->click();
            }
        });
        bench::ResetPeakRss();
        before = bench::RssMb();
        longest = 0;
        longestCpu = 0;
        clock.start();
        watch.start();
        int32_t handle = 0;
        QlDataCheckError error{0, {0}};
        const int32_t rc = component->entries->CheckData(component, 0, 1, "登记库查明", connection.constData(), "", "",
                                                         folderUtf8.constData(), "00", &handle, &error);
        watch.stop();
        component->entries->Release(component);
        if (rc != 0) {
            state.SkipWithError(error.text);
            break;
        }
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["longest_gap_after_queries"] = longestAtQuery;
    state.counters["longest_gap_cpu_ms"] = longestCpu;
    state.counters["findings_shown_ms"] = shown;
    state.counters["findings"] = findings;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

BENCHMARK(BM_DataCheckWindow)->Unit(benchmark::kMillisecond)->Iterations(1);


BENCHMARK(BM_ListedNumbersQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareListedNumbersQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ChooserExportEveryNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChooserDeleteEveryNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportListEveryNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChooserDeleteEveryChosen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!bench::InitWindowedBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    bench::BenchDbPath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
