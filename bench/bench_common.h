#pragma once
// What every benchmark on the generated registration database needs besides its timed code: the
// database itself, the process's peak memory, a dialogs service that shows nothing, and the time
// per iteration of each benchmark for setting one against another.
#include "registration_generator.h"
#include "ui_service.h"

#include <QString>
#include <atomic>
#include <thread>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QCoreApplication;
namespace benchmark {
class State;
}

namespace bench {

// The generated database (QL_BENCH_REGS registrations, 100,000 unless set) in the build tree, made
// when missing or older than the template. Throws when it cannot be made.
QString GeneratedBenchDb();
// A variant of it (kept in a file of its own per variant).
QString GeneratedBenchDb(const GeneratorOptions& options);

// A fresh copy of the generated database beside it, named with `suffix`, for benchmarks that write;
// an empty string, after saying why, when it cannot be made.
QString ScratchCopyOfBenchDb(const QString& suffix);

// Google Benchmark's arguments, and the offscreen platform unless another is set, for benchmarks
// that make windows (their QApplication comes next). False when an argument is not understood.
bool InitWindowedBenchmarks(int& argc, char** argv);

// The same, made once before any timing starts; a failure ends the process with a message.
const QString& BenchDbPath();

// The process's peak resident memory in MB, and its reset, so each benchmark reports its own peak
// and not the generator's.
double PeakRssMb();
void ResetPeakRss();
// The process's resident memory now, in MB.
double RssMb();

// Installed while it lives: no box is shown, each one is answered Cancel or left empty, and the
// last one is kept in `shown`, so a run can fail when one appears.
class QuietDialogs : public ui::Dialogs {
public:
    QuietDialogs();
    ~QuietDialogs() override;
    QuietDialogs(const QuietDialogs&) = delete;
    QuietDialogs& operator=(const QuietDialogs&) = delete;

    int msgBox(const QString& prompt, int style, const QString& title) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter, bool mustExist) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;

    QString shown;

private:
    QString record(const QString& what);
    ui::Dialogs* previous_;
};

// Runs the benchmarks the command line selects, printed as usual, and gives each one's real time
// per iteration by function name: the mean when repeated, failed runs left out.
std::map<std::string, double> RunSpecifiedBenchmarksTimed();

// The time of `name` divided by that of `base`, when both ran and the base took any time.
std::optional<double> TimeRatio(const std::map<std::string, double>& times, const std::string& name,
                                const std::string& base);

// Prints "name / base = ratio (budget 3)" for each pair that ran: the program's path beside its bare
// statements, whose ratio the design bounds by 3.
void PrintBudgetRatios(const std::map<std::string, double>& times,
                       std::initializer_list<std::pair<const char*, const char*>> pairs);

// With QL_BENCH_LONG_RUN=1 in the environment, the program's paths run as the windows run them: the
// run pulse armed, events processed every few tens of ms, so its cost is in the figures. Ends with it.
class LongRunPulse {
public:
    LongRunPulse(int& argc, char** argv);
    ~LongRunPulse();
    LongRunPulse(const LongRunPulse&) = delete;
    LongRunPulse& operator=(const LongRunPulse&) = delete;

    // After a run that was stopped: the pulse armed anew, so the stop does not reach the next run.
    static void Rearm();

private:
    std::unique_ptr<QCoreApplication> app_;
};

// With the pulse armed (above): the longest wall-clock time, in ms, between two pulses while it lives,
// the stretch from the last pulse to now included, so the end of a run (its commit, a file put in
// place) counts. That is how long the window would go without painting or taking the stop. With
// QL_BENCH_GAP_WHERE=1 too, longestMs() also prints the stacks at the two pulses around the longest
// CPU gap and around the longest wall-clock gap (module and offset of each frame, for addr2line),
// which says where the work or the wait between them was.
// A window opening outside any run (its list read as it opens): the longest wall-clock stretch, in ms,
// in which the window's thread took no events, sampled every millisecond from a thread of its own.
// The thread is alive where the run pulse ran; the stretches before its first beat and after its
// last (the window built, shown and painted) count, so an opening that never beats is one gap.
class OpeningGapWatch {
public:
    OpeningGapWatch();
    ~OpeningGapWatch();
    OpeningGapWatch(const OpeningGapWatch&) = delete;
    OpeningGapWatch& operator=(const OpeningGapWatch&) = delete;
    // Ends the watch: the longest gap.
    double stop();

private:
    std::atomic<bool> done_{false};
    std::atomic<double> longest_{0};
    std::thread sampler_;
};

class PulseGapWatch {
public:
    PulseGapWatch();
    ~PulseGapWatch();
    PulseGapWatch(const PulseGapWatch&) = delete;
    PulseGapWatch& operator=(const PulseGapWatch&) = delete;
    struct Longest {
        double wall = 0;
        double cpu = 0; // in the thread's own CPU time: the work itself, without waiting
    };
    // Nothing when the pulse is not armed.
    std::optional<Longest> longestMs() const;
    // Keeps the longest of the iterations in the counters longest_gap_ms and longest_gap_cpu_ms.
    static void report(benchmark::State& state, const std::optional<Longest>& longest);
};

// The backup an import writes first, bare: the file at `source` copied by one sqlite3_backup_step of
// every page into `target` (replaced), as the sqlite3 shell's .backup copies it. False on failure.
bool BareBackup(const QString& source, const QString& target);

// A benchmark program's main on the generated database: the benchmarks the command line selects,
// then the ratios of the pairs. The exit code for main.
int RunOnBenchDb(int argc, char** argv, std::initializer_list<std::pair<const char*, const char*>> pairs);

} // namespace bench
