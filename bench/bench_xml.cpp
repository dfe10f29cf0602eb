// The XML import of a file of about 7 MB (QL_BENCH_XML_MB to change it), just under the largest the import
// reads, into an empty registration database, beside the run pulse: the longest gap between two
// beats (longest_gap_ms, longest_gap_cpu_ms) and the process's peak memory. Two files: one
// registration with a great many quality rows (`rows`), and one whose boundary string alone is that
// long (`long_value`). BM_XmlImportStopped has the clerk's stop arrive while the file is read and
// reports how long after it the import ended (stop_taken_ms): the stop comes at a share of the time
// the whole import of the same file took (at_pct); one that comes during the commit is too late, and
// the import then ends stored (finished_anyway). Needs the pulse: QL_BENCH_LONG_RUN=1.
#include "bench_common.h"
#include "db.h"
#include "program.h"
#include "program_state.h"
#include "run_pulse.h"
#include "xml_tools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString TemplatePath() { return QString::fromUtf8(QL_BENCH_TEMPLATE); }

const QString kNumber = QStringLiteral("1110000041001");

qint64 TargetBytes()
{
    const char* mb = std::getenv("QL_BENCH_XML_MB");
    return (mb ? std::atoll(mb) : 7) * 1024 * 1024;
}

// An empty registration database made from the template, as the program's connection.
void OpenEmptyDb(const QString& name)
{
    const QString path = Scratch().filePath(name);
    MAINBAS::vars.AdoConn.reset();
    QFile::remove(path);
    if (!QFile::copy(TemplatePath(), path))
        throw std::runtime_error("cannot copy the template");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    MAINBAS::vars.AdoConn = db::Connection::Open(path);
}

void AddRegistration(db::Connection& c, int qualityRows, const QString& boundary)
{
    c.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填表人) VALUES (?, '某人')"), {kNumber});
    c.execute(QStringLiteral("INSERT INTO 查明 (登记号, 矿区名称, 行政区代码) VALUES (?, '某矿区', 110101)"), {kNumber});
    c.execute(QStringLiteral("INSERT INTO 报告 (登记号) VALUES (?)"), {kNumber});
    c.execute(QStringLiteral("INSERT INTO 坐标 (登记号, 矿权坐标) VALUES (?, ?)"), {kNumber, boundary});
    c.executeScript(QStringLiteral("BEGIN"));
    for (int i = 0; i < qualityRows; ++i)
        c.execute(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码, 矿石类型, 组分值, 均值标识, 显示序号) VALUES (?, 11002, "
                                 "'70010', ?, 1, ?)"),
                  {kNumber, 0.1 * i, 100 + i});
    c.executeScript(QStringLiteral("COMMIT"));
}

// The file the export writes of such a registration.
QString ExportFile(const QString& name, int qualityRows, const QString& boundary)
{
    OpenEmptyDb(QStringLiteral("source.mdb"));
    AddRegistration(*MAINBAS::vars.AdoConn, qualityRows, boundary);
    const QString path = Scratch().filePath(name);
    if (!XMLTools::ExportToXml(*MAINBAS::vars.AdoConn, path, kNumber))
        throw std::runtime_error("the export refused the registration");
    return path;
}

// The file of about the target size: many quality rows, or one long boundary string.
const QString& XmlFile(bool longValue)
{
    static QString files[2];
    QString& file = files[longValue ? 1 : 0];
    if (!file.isEmpty())
        return file;
    if (longValue) {
        file = ExportFile(QStringLiteral("long_value.xml"), 1, QString(TargetBytes() - 4096, u'1'));
    } else {
        // The size of a row, from a small file, gives the count.
        const qint64 small = QFileInfo(ExportFile(QStringLiteral("probe.xml"), 2000, QStringLiteral("1,4,1,1.5,2.5,"))).size();
        const qint64 perRow = small / 2000;
        file = ExportFile(QStringLiteral("rows.xml"), static_cast<int>(TargetBytes() / perRow), QStringLiteral("1,4,1,1.5,2.5,"));
    }
    return file;
}

// How long the last whole import of each file took, for placing a stop inside one.
double* ImportMs()
{
    static double ms[2] = {0, 0};
    return ms;
}

void BM_XmlImport(benchmark::State& state)
{
    if (!run::Active()) {
        state.SkipWithError("the gaps need the run pulse: QL_BENCH_LONG_RUN=1");
        return;
    }
    const QString& file = XmlFile(state.range(0) == 1);
    bench::QuietDialogs quiet;
    bench::ResetPeakRss();
    for (auto _ : state) {
        state.PauseTiming();
        OpenEmptyDb(QStringLiteral("target.mdb"));
        state.ResumeTiming();
        const bench::PulseGapWatch gap;
        QElapsedTimer took;
        took.start();
        const XMLTools::ImportOutcome outcome = XMLTools::ImportXml(*MAINBAS::vars.AdoConn, file);
        ImportMs()[state.range(0)] = static_cast<double>(took.elapsed());
        bench::PulseGapWatch::report(state, gap.longestMs());
        if (!outcome.imported()) {
            state.SkipWithError("the file was not imported");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024 * 1024);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The stop arrives as the clerk's click does, an event the pulse delivers, a while into the read.
void BM_XmlImportStopped(benchmark::State& state)
{
    if (!run::Active()) {
        state.SkipWithError("a stop needs the run pulse: QL_BENCH_LONG_RUN=1");
        return;
    }
    const QString& file = XmlFile(state.range(0) == 1);
    const double whole = ImportMs()[state.range(0)];
    if (whole <= 0) {
        state.SkipWithError("BM_XmlImport of the same file runs first");
        return;
    }
    bench::QuietDialogs quiet;
    double latest = 0;
    int finished = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenEmptyDb(QStringLiteral("target.mdb"));
        state.ResumeTiming();
        QElapsedTimer sinceStop;
        QTimer::singleShot(static_cast<int>(whole * static_cast<double>(state.range(1)) / 100), [&] {
            sinceStop.start();
            run::RequestStop();
        });
        bool stopped = false;
        try {
            XMLTools::ImportXml(*MAINBAS::vars.AdoConn, file);
        } catch (const run::Stopped&) {
            stopped = true;
        }
        const double taken = sinceStop.isValid() ? static_cast<double>(sinceStop.nsecsElapsed()) / 1e6 : -1;
        bench::LongRunPulse::Rearm();
        if (taken < 0) {
            state.SkipWithError("the import ended before the stop came");
            break;
        }
        latest = std::max(latest, taken);
        // A stop during the commit comes too late: the registration is stored whole, never in part.
        const bool stored = !MAINBAS::vars.AdoConn->query(QStringLiteral("SELECT 1 FROM 登记")).empty();
        if (stopped == stored) {
            state.SkipWithError(stopped ? "a stopped import stored rows" : "an import went on but stored nothing");
            break;
        }
        finished += stopped ? 0 : 1;
    }
    state.counters["stop_taken_ms"] = latest;
    state.counters["finished_anyway"] = finished;
}

BENCHMARK(BM_XmlImport)->ArgName("long_value")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
// Stopped early in the import and late in it.
BENCHMARK(BM_XmlImportStopped)->ArgNames({"long_value", "at_pct"})->Args({0, 10})->Args({0, 50})->Args({1, 10})->Args({1, 50})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    program::SetFolder(QFileInfo(TemplatePath()).absolutePath());
    const bench::LongRunPulse pulse(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MAINBAS::vars.AdoConn.reset();
    return 0;
}
