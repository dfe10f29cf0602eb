// The upgrade tool's run on the generated registration database (QL_BENCH_REGS registrations,
// 100,000 unless set), made older first (版本号 "1.5", the deduction keys of its overlap rows
// cleared), beside the bare SQLite work of the same rows: a template copy, ATTACH and INSERT ... SELECT
// of the ten tables in one transaction. The budget is 3x. The generated file itself is never changed:
// the runs read an older copy of it and write their targets in a scratch folder. With
// QL_BENCH_LONG_RUN=1 the program side runs under the run pulse and reports the longest gap between
// two pulses (longest_gap_ms, longest_gap_cpu_ms); BM_UpgradeStopped_Program, which needs it, has the
// run stopped during the flush of its work copy, the last moment a stop is taken, so the whole work
// copy is made and then removed. With QL_BENCH_GAP_STEPS=1 as well, each program iteration prints the
// longest gap of each step of the run (the copy of each table, each phase, each step beside the
// pulse) and when it came. QL_BENCH_LOAD=n runs n busy processes beside the benchmarks, and
// QL_BENCH_IO_LOAD=n as many processes writing and flushing files, as a shared machine loads it.
#include "bench_common.h"
#include "db.h"
#include "module1.h"
#include "program.h"
#include "run_pulse.h"
#include "run_transaction.h"
#include "upgrade_run.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <time.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString TemplatePath() { return QString::fromUtf8(QL_BENCH_TEMPLATE); }

// An older copy of a generated database: what the upgrade tool meets in an office.
QString MakeOlder(const QString& generated, const QString& name)
{
    const QString path = Scratch().filePath(name);
    QFile::remove(path);
    if (!QFile::copy(generated, path))
        throw std::runtime_error("cannot copy the generated database");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    auto conn = db::Connection::Open(path);
    conn->executeScript(QStringLiteral(
        "UPDATE \"数据库参数\" SET \"版本号\"='1.5';"
        "UPDATE \"资源储量\" SET \"扣矿区编号\"=NULL, \"扣登记分类编号\"=NULL WHERE \"原登记号\" IS NOT NULL;"));
    return path;
}

const QString& MainSource()
{
    static const QString path = [] {
        bench::GeneratorOptions o;
        o.otherKinds = true;
        return MakeOlder(bench::GeneratedBenchDb(o), QStringLiteral("old.mdb"));
    }();
    return path;
}

const QString& SupplementSource()
{
    static const QString path = [] {
        const QString generated = Scratch().filePath(QStringLiteral("supplement-generated.mdb"));
        bench::GeneratorOptions o;
        o.otherKinds = true;
        bench::GenerateRegistrationDb(TemplatePath(), generated, 20000, 7, o);
        return MakeOlder(generated, QStringLiteral("supplement.mdb"));
    }();
    return path;
}

QString TargetPath(const char* name) { return Scratch().filePath(QString::fromUtf8(name)); }

void RemoveTargetFiles()
{
    QFile::remove(TargetPath("target.mdb"));
    QFile::remove(TargetPath("supplement-target.mdb"));
}

void RemoveTargets(benchmark::State& state)
{
    state.PauseTiming();
    RemoveTargetFiles();
    state.ResumeTiming();
}

// Busy processes beside the benchmarks, ended with it: `cpu` spinning, `io` writing 64 MB files and
// flushing them, over and over.
class Load {
public:
    Load()
    {
        for (int i = 0; i < Count("QL_BENCH_LOAD"); ++i)
            Start([] {
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            });
        const std::string folder = Scratch().path().toStdString();
        for (int i = 0; i < Count("QL_BENCH_IO_LOAD"); ++i)
            Start([file = folder + "/load-" + std::to_string(i)] {
                static char block[1 << 20];
                std::memset(block, 'x', sizeof block);
                for (;;) {
                    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                    for (int b = 0; fd >= 0 && b < 64; ++b)
                        if (::write(fd, block, sizeof block) < 0)
                            break;
                    if (fd >= 0) {
                        ::fsync(fd);
                        ::close(fd);
                    }
                }
            });
    }
    ~Load()
    {
        for (const pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    static int Count(const char* name)
    {
        const char* env = std::getenv(name);
        return env ? std::max(0, std::atoi(env)) : 0;
    }
    template <typename F>
    void Start(F work)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            work();
            ::_exit(0);
        }
        if (pid > 0)
            children_.push_back(pid);
    }
    std::vector<pid_t> children_;
};

// With QL_BENCH_GAP_STEPS=1: the gaps between pulses, watched from a thread of its own (the pulse
// count is readable from any thread), each put to the step of the run it began in and the statement
// the window's thread had begun last, with the window thread's CPU time in the gap beside its wall
// time (the two alike: work in one step of the engine; CPU far below: a wait, for the disk or a core).
class StepGaps {
public:
    StepGaps(const QString& source, const QStringList& tables)
    {
        const char* env = std::getenv("QL_BENCH_GAP_STEPS");
        on_ = run::Active() && env && *env == '1';
        if (!on_)
            return;
        const auto conn = db::Connection::Open(source, db::Connection::Mode::ReadOnly);
        int64_t end = 0;
        for (const QString& table : tables) {
            end += conn->query(QStringLiteral("SELECT count(*) FROM ") + db::QuoteIdentifier(table)).field(0).toInt64();
            tableEnds_.push_back({end, "copy " + table.toStdString()});
        }
        set("start");
        run::SetPhaseObserver([this](const QString& name) {
            if (!name.isEmpty())
                set(name.toStdString());
        });
        // The copy's pieces beside the pulse keep the table's name.
        db::SetTestBesideThePulseHook([this](const char* step) {
            if (std::strcmp(step, "copy") != 0)
                set(std::string("beside the pulse: ") + step);
        });
        pthread_getcpuclockid(pthread_self(), &windowClock_);
        windowThread_ = std::this_thread::get_id();
        current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Traced));
        watcher_ = std::thread([this] { watch(); });
    }
    ~StepGaps()
    {
        if (!on_)
            return;
        done_ = true;
        watcher_.join();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Traced));
        current() = nullptr;
        run::SetPhaseObserver({});
        db::SetTestBesideThePulseHook({});
        std::fprintf(stderr, "gaps of 50 ms or more, the longest of each step and statement (wall ms, CPU ms of "
                             "the window's thread, when it began):\n");
        for (const auto& [step, gap] : longest_)
            if (gap.wall >= 50)
                std::fprintf(stderr, "  %6lld %6lld at %7lld  %s\n", gap.wall, gap.cpu, gap.at, step.c_str());
    }
    // The run's rows copied so far: the table being copied.
    void copied(int64_t done)
    {
        if (!on_)
            return;
        for (const auto& [end, name] : tableEnds_)
            if (done < end || &name == &tableEnds_.back().second) {
                if (name != copying_) {
                    copying_ = name;
                    set(name);
                }
                return;
            }
    }

private:
    struct Gap {
        long long wall = 0, cpu = 0, at = 0;
    };
    static StepGaps*& current()
    {
        static StepGaps* gaps = nullptr;
        return gaps;
    }
    // Every connection opened meanwhile names each statement the window's thread begins.
    static int Traced(sqlite3* db, const char**, const void*)
    {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void*, void* statement, void* text) {
                StepGaps* gaps = current();
                const char* sql = static_cast<const char*>(text);
                if (gaps && sql && std::this_thread::get_id() == gaps->windowThread_ && std::strncmp(sql, "--", 2) != 0) {
                    const std::lock_guard lock(gaps->mutex_);
                    if (gaps->sql_.compare(0, std::string::npos, sql, std::min<size_t>(std::strlen(sql), 90)) != 0)
                        gaps->sql_.assign(sql, std::min<size_t>(std::strlen(sql), 90));
                }
                (void)statement;
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    }
    void set(std::string step)
    {
        const std::lock_guard lock(mutex_);
        step_ = std::move(step);
    }
    long long windowCpuMs() const
    {
        timespec t{};
        clock_gettime(windowClock_, &t);
        return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    std::string label()
    {
        const std::lock_guard lock(mutex_);
        return step_ + " | " + sql_;
    }
    void watch()
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        long long lastCpu = windowCpuMs();
        int pulses = run::Pulses();
        std::string from = label();
        const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
        for (bool ending = false; !ending;) {
            ending = done_;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int now = run::Pulses();
            if (now == pulses && !ending)
                continue;
            const auto at = Clock::now();
            const long long cpu = windowCpuMs();
            Gap& worst = longest_[from];
            if (ms(at - last) > worst.wall)
                worst = {ms(at - last), cpu - lastCpu, ms(last - start)};
            pulses = now;
            last = at;
            lastCpu = cpu;
            from = label();
        }
    }

    bool on_ = false;
    std::vector<std::pair<int64_t, std::string>> tableEnds_;
    std::string copying_;
    std::mutex mutex_;
    std::string step_, sql_;
    clockid_t windowClock_{};
    std::thread::id windowThread_;
    std::atomic<bool> done_{false};
    std::map<std::string, Gap> longest_; // step and statement: its longest gap
    std::thread watcher_;
};

void ProgramRun(benchmark::State& state, bool withSupplement)
{
    program::SetFolder(QFileInfo(TemplatePath()).absolutePath());
    bench::QuietDialogs quiet;
    bench::ResetPeakRss();
    for (auto _ : state) {
        RemoveTargets(state);
        Module1::UpgradeJob job({MainSource(), TargetPath("target.mdb"),
                                 withSupplement ? SupplementSource() : QString(),
                                 withSupplement ? TargetPath("supplement-target.mdb") : QString()});
        try {
            StepGaps steps(MainSource(), job.RequiredTables);
            Module1::RunHooks hooks;
            hooks.progress = [&](int64_t done, int64_t) { steps.copied(done); };
            const bench::PulseGapWatch gap;
            Module1::CreateUpgradeCopy(job);
            Module1::doBusinessSteps(job, hooks);
            bench::PulseGapWatch::report(state, gap.longestMs());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    RemoveTargetFiles();
}

void BM_UpgradeStopped_Program(benchmark::State& state)
{
    if (!run::Active()) {
        state.SkipWithError("a stop needs the run pulse: QL_BENCH_LONG_RUN=1");
        return;
    }
    program::SetFolder(QFileInfo(TemplatePath()).absolutePath());
    bench::QuietDialogs quiet;
    bench::ResetPeakRss();
    db::SetTestBesideThePulseHook([](const char* step) {
        if (std::strcmp(step, "sync") != 0)
            return;
        // As the clerk's 停 止 arrives: an event the pulse delivers while the flush runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { run::RequestStop(); }, Qt::QueuedConnection);
        const int from = run::Pulses();
        while (run::Pulses() < from + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (auto _ : state) {
        RemoveTargets(state);
        Module1::UpgradeJob job({MainSource(), TargetPath("target.mdb"), {}, {}});
        bool stopped = false;
        {
            const bench::PulseGapWatch gap;
            try {
                Module1::CreateUpgradeCopy(job);
                Module1::doBusinessSteps(job);
            } catch (const run::Stopped&) {
                stopped = true;
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
            }
            bench::PulseGapWatch::report(state, gap.longestMs());
        }
        bench::LongRunPulse::Rearm();
        if (!stopped || QFileInfo::exists(job.NewMainCopyPath)) {
            state.SkipWithError("the run was not stopped, or its work copy stayed");
            break;
        }
    }
    db::SetTestBesideThePulseHook({});
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    RemoveTargetFiles();
}

// A template copy filled from each source by ATTACH and INSERT ... SELECT in one transaction.
void BareUpgrade(const QString& sourcePath, const QString& target)
{
    QFile::remove(target);
    if (!QFile::copy(TemplatePath(), target))
        throw std::runtime_error("cannot copy the template");
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    sqlite3* conn = nullptr;
    sqlite3_open_v2(target.toUtf8().constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
    QStringList sql;
    sql << QStringLiteral("PRAGMA synchronous=OFF") << QStringLiteral("ATTACH DATABASE '%1' AS src").arg(sourcePath)
        << QStringLiteral("BEGIN");
    // Columns named, as the upgrade matches them by name. ("SELECT *" into an empty table of the same
    // shape would let SQLite copy whole pages without reading a row: no row copy can be set beside that.)
    const auto source = db::Connection::Open(sourcePath, db::Connection::Mode::ReadOnly);
    for (const char* name : {"报告", "查明", "登记", "停办", "压覆", "占用", "质量", "资源储量", "坐标", "参数表"}) {
        const QString table = QString::fromUtf8(name);
        QStringList columns;
        for (const db::Column& c : source->tableColumns(table))
            columns << db::QuoteIdentifier(c.name);
        sql << QStringLiteral("INSERT INTO main.\"%1\" (%2) SELECT %2 FROM src.\"%1\"").arg(table, columns.join(u','));
    }
    sql << QStringLiteral("COMMIT");
    char* error = nullptr;
    int rc = SQLITE_OK;
    for (const QString& s : sql)
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(conn, s.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_close(conn);
    if (rc != SQLITE_OK) {
        const std::string text = error ? error : "failed";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

void BareRun(benchmark::State& state, bool withSupplement)
{
    bench::ResetPeakRss();
    for (auto _ : state) {
        RemoveTargets(state);
        try {
            BareUpgrade(MainSource(), TargetPath("target.mdb"));
            if (withSupplement)
                BareUpgrade(SupplementSource(), TargetPath("supplement-target.mdb"));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
    RemoveTargetFiles();
}

void BM_Upgrade_Program(benchmark::State& state) { ProgramRun(state, false); }
void BM_Upgrade_Bare(benchmark::State& state) { BareRun(state, false); }
void BM_UpgradeWithSupplement_Program(benchmark::State& state) { ProgramRun(state, true); }
void BM_UpgradeWithSupplement_Bare(benchmark::State& state) { BareRun(state, true); }

BENCHMARK(BM_Upgrade_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Upgrade_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeWithSupplement_Program)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeWithSupplement_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeStopped_Program)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MainSource();
    SupplementSource();
    const Load load;
    const bench::LongRunPulse pulse(argc, argv);
    bench::PrintBudgetRatios(bench::RunSpecifiedBenchmarksTimed(),
                             {{"BM_Upgrade_Program", "BM_Upgrade_Bare"},
                              {"BM_UpgradeWithSupplement_Program", "BM_UpgradeWithSupplement_Bare"}});
    benchmark::Shutdown();
    return 0;
}
