// What the long-run pulse adds to one long statement: the same INSERT … SELECT through the program's
// database layer inside a long run of a shown window (the progress handler beating every 1,000
// machine steps, the window's events processed every 30 ms), and bare through SQLite's C interface
// on a connection without a progress handler. Budget: under 5 % more.
#include "bench_common.h"

#include "db.h"
#include "long_run.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRows = 3000000;

// The row bound is filled in from kRows: the recursion starts at 1 and adds a row while i <
// 3000000, so the last row it yields is 3000000. Both benchmarks run this same text.
const QString kStatement = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO t SELECT i, printf('%013d', i) FROM n")
                               .arg(kRows);

QString FreshDatabase(const QString& name)
{
    // One temporary folder serves every call and is removed with its contents when the process
    // exits.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The name is reused in each iteration, so the old file has to go first; otherwise the table
    // would already exist and keep the rows of the run before.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE t (i INTEGER, number TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void BM_LongStatement_Pulse(benchmark::State& state)
{
    QWidget window;
    window.resize(400, 300);
    auto* exit = new QPushButton(QStringLiteral("退出"), &window);
    exit->setGeometry(300, 250, 80, 30);
    window.show();
    // Handles the events that showing the window queued, so that they do not fall into the first
    // timed run.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        auto conn = db::Connection::Open(FreshDatabase(QStringLiteral("pulse.db")));
        state.ResumeTiming();
        ui::RunLong(&window, exit, [&] {
            // One transaction around the whole insert, matching the BEGIN and COMMIT of the bare
            // run.
            db::Transaction tx(*conn);
            conn->execute(kStatement);
            tx.commit();
        });
    }
}

void BM_LongStatement_Bare(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = FreshDatabase(QStringLiteral("bare.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        state.ResumeTiming();
        // Takes the write lock at once, and the single COMMIT below writes all the rows together.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, kStatement.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// The count is fixed, so both sides insert 5 x 3,000,000 rows.
BENCHMARK(BM_LongStatement_Pulse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LongStatement_Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const auto times = bench::RunSpecifiedBenchmarksTimed();
    // 1000 ms bare and 1040 ms with the pulse print 1.040. The ratio is only printed: the exit
    // code does not depend on it.
    if (const auto ratio = bench::TimeRatio(times, "BM_LongStatement_Pulse", "BM_LongStatement_Bare"))
        std::printf("BM_LongStatement_Pulse / BM_LongStatement_Bare = %.3f (budget 1.05)\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
