// The data-check component's window on the generated database, as the program runs it: the
// component loaded from the build, every indicator on, the checks run while the window lists their
// findings, then closed with 关闭. A timer of this thread every 5 ms watches the window's event
// loop: longest_gap_ms is the longest stretch in which it took no events (what a clerk sees as a
// freeze), findings_shown_ms the time from the call until every finding is listed and 关闭 is on.
#include "bench_common.h"
#include "datacheck_api.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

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
    double longest = 0, shown = 0, before = 0;
    int findings = 0;
    for (auto _ : state) {
        QlDataCheck* component = create(nullptr, nullptr);
        QElapsedTimer clock;
        qint64 last = 0;
        bool closed = false;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, Ms(now - last));
            last = now;
            if (closed)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("DataCheckWindow") || !w->isVisible())
                    continue;
                auto* close = w->findChild<QPushButton*>(QStringLiteral("Close"));
                if (!close || !close->isEnabled())
                    continue;
                shown = Ms(now);
                findings = w->findChild<QTableView*>(QStringLiteral("Findings"))->model()->rowCount();
                closed = true;
                close->click();
            }
        });
        bench::ResetPeakRss();
        before = bench::RssMb();
        longest = 0;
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
    state.counters["findings_shown_ms"] = shown;
    state.counters["findings"] = findings;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

BENCHMARK(BM_DataCheckWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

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
