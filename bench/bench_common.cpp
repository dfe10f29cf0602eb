/*
 * Supplies the benchmark programs with a generated registration database, memory readings, silent
 * dialogs, time ratios and measurements of how long a run goes without a pulse. RunOnBenchDb ties
 * most of it together: it reads the options, has the database ready before anything is timed, arms
 * the pulse, runs the benchmarks and prints the ratios. Pulse and PulseGapWatch share one Gaps
 * record, which the watch resets and reads and the pulse updates. OpeningGapWatch works apart from
 * that record, polling the pulse count from a thread of its own. The memory functions rely on
 * Linux's /proc and on glibc.
 */
#include "bench_common.h"

#include "registration_generator.h"
#include "run_pulse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>

namespace bench {

namespace {

// The seed is not part of the generated file's name, so after changing it an existing database is
// still reused until it is deleted.
constexpr uint32_t kSeed = 20240601;
constexpr int kDefaultRegistrations = 100000;

int RegistrationCount()
{
    const char* env = std::getenv("QL_BENCH_REGS");
    // Unset and empty both mean the default, without a message.
    if (!env || !*env)
        return kDefaultRegistrations;
    bool ok = false;
    const int n = QString::fromLocal8Bit(env).toInt(&ok);
    // Text such as "abc", a number too large for int, 0 and -5 all fail this test and fall through
    // to the warning and the default.
    if (ok && n > 0)
        return n;
    std::fprintf(stderr, "QL_BENCH_REGS=\"%s\" is not a positive count; using %d\n", env, kDefaultRegistrations);
    return kDefaultRegistrations;
}

// Keeps each benchmark's time per iteration while the console prints as usual.
class TimingReporter final : public benchmark::ConsoleReporter {
public:
    // Colour is used only when stdout is a terminal, so output sent to a file holds no escape
    // codes.
    TimingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // A skipped or failed benchmark leaves no time behind, and so TimeRatio later finds no
            // value for its pair.
            if (r.error_occurred)
                continue;
            // The bare function name, without suffixes such as "/iterations:2", is what callers
            // use in their pairs. Runs of one function with different arguments therefore share a
            // key, and the later one replaces the earlier.
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean") {
                // With repetitions the mean takes over from the single runs: 100, 110 and 120
                // leave 120 at first, then 110. Entering the name in means stops later single runs
                // from replacing it.
                times[name] = r.GetAdjustedRealTime();
                means.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !means.count(name)) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Times are per iteration in each benchmark's own unit, so two benchmarks can be compared only
    // when both are registered with the same unit.
    std::map<std::string, double> times;
    std::set<std::string> means;
};

} // namespace

// Written beside and renamed, so an interrupted run leaves no half file.
QString GeneratedBenchDb() { return GeneratedBenchDb(GeneratorOptions{}); }

QString GeneratedBenchDb(const GeneratorOptions& options)
{
    const int count = RegistrationCount();
    const QString folder = QString::fromUtf8(QL_BENCH_DATA_DIR);
    const QString templatePath = QString::fromUtf8(QL_BENCH_TEMPLATE);
    // Each option that changes the content adds to the file name, so variants are stored side by
    // side. Both options with 100000 registrations give reg100000-empty-kinds.mdb.
    QString variant;
    if (options.emptyOreCodes)
        variant += QStringLiteral("-empty");
    if (options.otherKinds)
        variant += QStringLiteral("-kinds");
    const QString file = folder + QStringLiteral("/reg%1%2.mdb").arg(count).arg(variant);
    const QFileInfo db(file);
    // An existing file is reused unless the template has been modified since; equal times count as
    // current.
    if (db.exists() && db.lastModified() >= QFileInfo(templatePath).lastModified())
        return file;
    QDir().mkpath(folder);
    const QString part = file + QStringLiteral(".part");
    QElapsedTimer timer;
    timer.start();
    GenerateRegistrationDb(templatePath, part, count, kSeed, options);
    // QFile::rename does not replace an existing file, so the outdated database is removed first,
    // and only once the new one is complete.
    QFile::remove(file);
    if (!QFile::rename(part, file))
        throw std::runtime_error("cannot rename " + part.toStdString());
    std::fprintf(stderr, "generated %d registrations into %s in %.1f s\n", count, qPrintable(file),
                 static_cast<double>(timer.elapsed()) / 1000.0);
    // Hands the generator's freed heap back, so that it does not count in the peaks measured later.
    malloc_trim(0);
    return file;
}

// Gives a copy that a benchmark may change while the generated database stays as it is. Failure
// comes back as an empty path after a message on stderr, so callers must test for it.
QString ScratchCopyOfBenchDb(const QString& suffix)
{
    try {
        const QString generated = GeneratedBenchDb();
        // The suffix follows the extension, as in reg100000.mdb-delete, and an older copy of that
        // name is deleted because QFile::copy will not overwrite it.
        const QString copy = generated + suffix;
        QFile::remove(copy);
        if (!QFile::copy(generated, copy))
            throw std::runtime_error("cannot copy the benchmark database");
        return copy;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot prepare the benchmark database: %s\n", e.what());
        return {};
    }
}

bool InitWindowedBenchmarks(int& argc, char** argv)
{
    // Initialize takes the library's own options out of argv; whatever is left over is reported as
    // an error, and the caller should then end the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    // Qt reads this variable when the application object is created, so this must run before the
    // QApplication is constructed. A platform already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

const QString& BenchDbPath()
{
    // The first call generates or finds the file and later calls return the same string. Calling
    // it once before the benchmarks start keeps generation out of the timings.
    static const QString path = [] {
        try {
            return GeneratedBenchDb();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot generate the benchmark database: %s\n", e.what());
            // The benchmarks have nothing to run on without the database, so the process ends here
            // instead of passing an error to every caller.
            std::exit(1);
        }
    }();
    return path;
}

bool BareBackup(const QString& source, const QString& target)
{
    QFile::remove(target);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(source.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open(target.toUtf8().constData(), &to);
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        // The argument -1 copies all pages in a single step. Success is SQLITE_DONE, which is why
        // the function's result compares with that and not with SQLITE_OK.
        rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(b);
    }
    // If the source failed to open, this handle is still null, and closing null does nothing.
    sqlite3_close(to);
    sqlite3_close(from);
    return rc == SQLITE_DONE;
}

namespace {
// A line "Name:   n kB" of /proc/self/status, in MB.
double StatusMb(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the match cover the whole field name, so a longer name with the same
    // beginning is not taken by mistake.
    const std::string prefix = std::string(name) + ':';
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return 0;
}
} // namespace

double PeakRssMb() { return StatusMb("VmHWM"); }
double RssMb() { return StatusMb("VmRSS"); }

void ResetPeakRss()
{
    // The peak restarts from the resident memory of the moment: the heap an earlier benchmark freed
    // is handed back first, or its size would stand as the next benchmark's peak.
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    // Writing 5 to this file tells the kernel to set VmHWM back to the current resident size. The
    // stream is flushed when it goes out of scope, at the function's end.
    clear << "5";
}

// The handler in place before is remembered and put back by the destructor, so nested objects have
// to be destroyed in reverse order of creation.
QuietDialogs::QuietDialogs() : previous_(ui::SetDialogs(this)) {}

QuietDialogs::~QuietDialogs() { ui::SetDialogs(previous_); }

int QuietDialogs::msgBox(const QString& prompt, int, const QString& title)
{
    // Only the latest dialog is kept, as "title: prompt", so a benchmark can compare it with the
    // message it expects at the end.
    shown = title + QStringLiteral(": ") + prompt;
    return ui::vbCancel;
}

QString QuietDialogs::openFile(const QString& title, const QString&, const QString&, bool) { return record(title); }

QString QuietDialogs::saveFile(const QString& title, const QString&, const QString&) { return record(title); }

QString QuietDialogs::record(const QString& what)
{
    shown = what;
    // An empty path is what a cancelled file dialog returns, so callers take the same way as when
    // the user backs out.
    return {};
}

std::map<std::string, double> RunSpecifiedBenchmarksTimed()
{
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.times;
}

std::optional<double> TimeRatio(const std::map<std::string, double>& times, const std::string& name,
                                const std::string& base)
{
    const auto b = times.find(base);
    const auto n = times.find(name);
    // A missing time on either side, or a base of zero, gives no ratio instead of a division by
    // zero.
    if (b == times.end() || n == times.end() || b->second <= 0)
        return std::nullopt;
    return n->second / b->second;
}

void PrintBudgetRatios(const std::map<std::string, double>& times,
                       std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    for (const auto& [name, base] : pairs)
        if (const auto ratio = TimeRatio(times, name, base))
            std::printf("%s / %s = %.2f (budget 3)\n", name, base, *ratio);
}

namespace {

// Where the program was at a pulse: the return addresses of its stack.
struct Where {
    void* frames[48] = {};
    int depth = 0;
    // At most the 48 innermost frames are kept; a deeper stack loses its outermost callers.
    void take() { depth = backtrace(frames, 48); }
};

// The pulses a watched stretch saw: when the last one came and the longest time between two.
struct Gaps {
    bool watching = false;
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    // The same in the thread's own CPU time: the work done between two pulses, without the time a
    // loaded machine keeps the thread waiting (for a CPU, or for the disk).
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;
    // With QL_BENCH_GAP_WHERE=1: the stacks at the last pulse and at the two pulses around the
    // longest CPU gap, so that the work without a pulse can be found.
    bool where = false;
    Where last, gapFrom, gapTo;
    Where wallFrom, wallTo; // the same around the longest wall-clock gap
};

// Prints a stack as the module and offset of each frame (for addr2line -f -C -e), with the name
// where the module exports it.
void PrintWhere(const char* title, const Where& w)
{
    std::fprintf(stderr, "%s\n", title);
    // backtrace_symbols may return null, in which case "?" stands in for the names. The result is
    // one allocated block, so a single free releases all the strings.
    char** names = backtrace_symbols(w.frames, w.depth);
    for (int i = 0; i < w.depth; ++i) {
        Dl_info info{};
        const char* text = names ? names[i] : "?";
        if (dladdr(w.frames[i], &info) && info.dli_fname)
            std::fprintf(stderr, "  %s +0x%zx  %s\n", info.dli_fname,
                         static_cast<size_t>(static_cast<char*>(w.frames[i]) - static_cast<char*>(info.dli_fbase)), text);
        else
            std::fprintf(stderr, "  %s\n", text);
    }
    std::free(names);
}

qint64 ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Whole milliseconds, rounded down: 2 s and 345678901 ns become 2345.
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

Gaps& gaps()
{
    static Gaps g;
    return g;
}

// The pulse of a bench run: the gaps watched, then the events of the process.
void Pulse()
{
    Gaps& g = gaps();
    if (g.watching) {
        // restart() returns the elapsed time and begins the next interval in one call, so no time
        // is lost between two gaps.
        const qint64 wall = g.sinceLast.restart();
        const qint64 cpu = ThreadCpuMs();
        if (g.where) {
            Where here;
            here.take();
            // The stacks are compared against the old maxima, so this block has to come before the
            // two max updates below, or no gap would ever look longer.
            if (cpu - g.lastCpu > g.longestCpu) {
                g.gapFrom = g.last;
                g.gapTo = here;
            }
            if (wall > g.longest) {
                g.wallFrom = g.last;
                g.wallTo = here;
            }
            g.last = here;
        }
        g.longest = std::max(g.longest, wall);
        g.longestCpu = std::max(g.longestCpu, cpu - g.lastCpu);
        g.lastCpu = cpu;
    }
    // Events are processed after the readings, so the time they take belongs to the gap that the
    // next pulse closes.
    QCoreApplication::processEvents();
}

} // namespace

LongRunPulse::LongRunPulse(int& argc, char** argv)
{
    const char* armed = std::getenv("QL_BENCH_LONG_RUN");
    if (!armed || *armed != '1')
        return;
    // Pulse processes events and needs an application object for that. One that the program
    // already created is used; otherwise this object owns a plain one.
    if (!QCoreApplication::instance())
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    const char* where = std::getenv("QL_BENCH_GAP_WHERE");
    gaps().where = where && *where == '1';
    run::Begin(Pulse);
}

void LongRunPulse::Rearm()
{
    // Ends the current run and starts a new one with the same pulse; when no run is active,
    // nothing is armed.
    if (!run::Active())
        return;
    run::End();
    run::Begin(Pulse);
}

OpeningGapWatch::OpeningGapWatch()
{
    sampler_ = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        int seen = run::Pulses();
        double longest = 0;
        while (!done_.load()) {
            // Polling every millisecond sets the resolution. New counts seen at 4, 9 and 30 ms
            // with a stop at 35 give gaps of 4, 5, 21 and 5, so 21 is reported.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int pulses = run::Pulses();
            const auto now = Clock::now();
            // A run's start sets the count back to 0: no beat, only a new count.
            if (pulses > seen) {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
            }
            // Updated even when the count fell: after a drop from 40 to 0, the next count of 1
            // already registers as a pulse.
            seen = pulses;
        }
        // The stretch from the last pulse to the stop counts as well, so a run with no pulse at
        // all reports its whole length.
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
        longest_ = longest;
    });
}

// Destroying a std::thread that is still joinable terminates the program, so the sampler is
// stopped here if nobody did so before.
OpeningGapWatch::~OpeningGapWatch() { stop(); }

double OpeningGapWatch::stop()
{
    // After the first call the thread is no longer joinable, and further calls just return the
    // same value. longest_ is read only after the join, so it needs no lock.
    if (sampler_.joinable()) {
        done_ = true;
        sampler_.join();
    }
    return longest_;
}

PulseGapWatch::PulseGapWatch()
{
    Gaps& g = gaps();
    // Without an active run there are no pulses to measure, and longestMs then returns nothing
    // instead of one long gap.
    g.watching = run::Active();
    g.longest = 0;
    g.longestCpu = 0;
    g.lastCpu = ThreadCpuMs();
    g.sinceLast.start();
    if (g.where) {
        g.last.take();
        g.gapFrom = g.gapTo = g.wallFrom = g.wallTo = Where{};
    }
}

PulseGapWatch::~PulseGapWatch() { gaps().watching = false; }

std::optional<PulseGapWatch::Longest> PulseGapWatch::longestMs() const
{
    Gaps& g = gaps();
    if (!g.watching)
        return std::nullopt;
    // The stretch since the last pulse is still open, so it is compared as a gap of its own. The
    // stored maxima stay unchanged, and watching goes on after the call.
    const qint64 tail = ThreadCpuMs() - g.lastCpu;
    const qint64 wallTail = g.sinceLast.elapsed();
    if (g.where) {
        Where end;
        end.take();
        if (tail > g.longestCpu) {
            g.gapFrom = g.last;
            g.gapTo = end;
        }
        if (wallTail > g.longest) {
            g.wallFrom = g.last;
            g.wallTo = end;
        }
        std::fprintf(stderr, "longest CPU gap %lld ms\n", static_cast<long long>(std::max(g.longestCpu, tail)));
        PrintWhere("from the pulse at:", g.gapFrom);
        PrintWhere("to the pulse (or the run's end) at:", g.gapTo);
        std::fprintf(stderr, "longest wall-clock gap %lld ms\n", static_cast<long long>(std::max(g.longest, wallTail)));
        PrintWhere("from the pulse at:", g.wallFrom);
        PrintWhere("to the pulse (or the run's end) at:", g.wallTo);
    }
    return Longest{static_cast<double>(std::max(g.longest, wallTail)), static_cast<double>(std::max(g.longestCpu, tail))};
}

void PulseGapWatch::report(benchmark::State& state, const std::optional<Longest>& longest)
{
    if (!longest)
        return;
    // Keeps the largest value over repeated calls: 40 followed by 25 leaves 40. A counter not yet
    // present starts at 0, so the first call simply stores its value.
    state.counters["longest_gap_ms"] = std::max(state.counters["longest_gap_ms"].value, longest->wall);
    state.counters["longest_gap_cpu_ms"] = std::max(state.counters["longest_gap_cpu_ms"].value, longest->cpu);
}

LongRunPulse::~LongRunPulse() { run::End(); }

int RunOnBenchDb(int argc, char** argv, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchDbPath();
    // Armed after the database is ready, so generating it belongs to no run, and alive until the
    // function returns, so it covers every benchmark.
    const LongRunPulse pulse(argc, argv);
    PrintBudgetRatios(RunSpecifiedBenchmarksTimed(), pairs);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
