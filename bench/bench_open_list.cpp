// Opening the registration database the way the program does and listing every registration number,
// against the bare SQLite query of the same rows. The database is generated once into the build tree
// (QL_BENCH_REGS registrations, 100,000 unless set) and reused while it is newer than the template.
#include "program_state.h"
#include "registration_db.h"
#include "registration_generator.h"
#include "ui_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

constexpr uint32_t kSeed = 20240601;
constexpr int kDefaultRegistrations = 100000;
const char* const kListSql = "SELECT \"登记号\" FROM \"查明\" ORDER BY \"登记号\"";

int RegistrationCount()
{
    const char* env = std::getenv("QL_BENCH_REGS");
    if (!env || !*env)
        return kDefaultRegistrations;
    bool ok = false;
    const int n = QString::fromLocal8Bit(env).toInt(&ok);
    if (ok && n > 0)
        return n;
    std::fprintf(stderr, "QL_BENCH_REGS=\"%s\" is not a positive count; using %d\n", env, kDefaultRegistrations);
    return kDefaultRegistrations;
}

// Made before any timing starts; written beside and renamed, so an interrupted run leaves no half file.
const QString& BenchDbPath()
{
    static const QString path = [] {
        const int count = RegistrationCount();
        const QString folder = QString::fromUtf8(QL_BENCH_DATA_DIR);
        const QString templatePath = QString::fromUtf8(QL_BENCH_TEMPLATE);
        const QString file = folder + QStringLiteral("/reg%1.mdb").arg(count);
        const QFileInfo db(file);
        if (db.exists() && db.lastModified() >= QFileInfo(templatePath).lastModified())
            return file;
        QDir().mkpath(folder);
        const QString part = file + QStringLiteral(".part");
        try {
            QElapsedTimer timer;
            timer.start();
            bench::GenerateRegistrationDb(templatePath, part, count, kSeed);
            QFile::remove(file);
            if (!QFile::rename(part, file))
                throw std::runtime_error("cannot rename " + part.toStdString());
            std::fprintf(stderr, "generated %d registrations into %s in %.1f s\n", count, qPrintable(file),
                         static_cast<double>(timer.elapsed()) / 1000.0);
            // Hands the generator's freed heap back, so that it does not count in the peaks measured later.
            malloc_trim(0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot generate the benchmark database: %s\n", e.what());
            std::exit(1);
        }
        return file;
    }();
    return path;
}

// Opening must neither ask nor report anything: a box would stop the real program at start-up.
class NoBoxes final : public ui::Dialogs {
public:
    NoBoxes() : previous_(ui::SetDialogs(this)) {}
    ~NoBoxes() override { ui::SetDialogs(previous_); }
    NoBoxes(const NoBoxes&) = delete;
    NoBoxes& operator=(const NoBoxes&) = delete;

    int msgBox(const QString& prompt, int, const QString& title) override
    {
        shown = title + QStringLiteral(": ") + prompt;
        return ui::vbCancel;
    }
    QString inputBox(const QString& prompt, const QString&, const QString&) override { return record(prompt); }
    QString openFile(const QString& title, const QString&, const QString&, bool) override { return record(title); }
    QString saveFile(const QString& title, const QString&, const QString&) override { return record(title); }
    QString chooseFolder(const QString& title, const QString&) override { return record(title); }

    QString shown;

private:
    QString record(const QString& what)
    {
        shown = what;
        return {};
    }
    ui::Dialogs* previous_;
};

double PeakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Each benchmark reports its own peak, not the generator's.
void ResetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void PointProgramAtBenchDb()
{
    const QFileInfo fi(BenchDbPath());
    myvbs::vars.reset();
    MAINBAS::vars.reset();
    myvbs::vars.SysConfig.DbFolder = fi.absolutePath();
    myvbs::vars.SysConfig.DbFileName = fi.fileName();
}

bool OpenLikeTheProgram(benchmark::State& state, const NoBoxes& boxes)
{
    const bool ok = MAINBAS::OpenRegistrationDb();
    if (!boxes.shown.isEmpty()) {
        state.SkipWithError(("a message box appeared: " + boxes.shown.toStdString()).c_str());
        return false;
    }
    if (!ok) {
        state.SkipWithError("the generated database has no table 查明");
        return false;
    }
    return true;
}

void Finish(benchmark::State& state, size_t listed)
{
    MAINBAS::vars.reset();
    state.counters["rows"] = static_cast<double>(listed);
    state.counters["peak_rss_MB"] = PeakRssMb();
}

// The program's path with the numbers read whole into a recordset, as the list builders read them.
void BM_ProgramOpenList_Recordset(benchmark::State& state)
{
    PointProgramAtBenchDb();
    NoBoxes boxes;
    ResetPeakRss();
    size_t listed = 0;
    for (auto _ : state) {
        if (!OpenLikeTheProgram(state, boxes))
            break;
        db::Recordset rs = MAINBAS::vars.AdoConn->query(QString::fromUtf8(kListSql));
        QStringList numbers;
        numbers.reserve(static_cast<qsizetype>(rs.rowCount()));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            numbers.push_back(rs.field(0).toText());
        listed = static_cast<size_t>(numbers.size());
        benchmark::DoNotOptimize(numbers.data());
    }
    Finish(state, listed);
}

// The program's path with the numbers streamed through a prepared statement.
void BM_ProgramOpenList_Cursor(benchmark::State& state)
{
    PointProgramAtBenchDb();
    NoBoxes boxes;
    ResetPeakRss();
    size_t listed = 0;
    for (auto _ : state) {
        if (!OpenLikeTheProgram(state, boxes))
            break;
        db::Statement st = MAINBAS::vars.AdoConn->prepare(QString::fromUtf8(kListSql));
        QStringList numbers;
        while (st.next())
            numbers.push_back(st.value(0).toText());
        listed = static_cast<size_t>(numbers.size());
        benchmark::DoNotOptimize(numbers.data());
    }
    Finish(state, listed);
}

// The floor: the same rows through the C interface, opening included.
void BM_BareSqliteList(benchmark::State& state)
{
    const QByteArray path = BenchDbPath().toUtf8();
    ResetPeakRss();
    size_t listed = 0;
    for (auto _ : state) {
        sqlite3* conn = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(path.constData(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(conn, kListSql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(conn));
            sqlite3_close(conn);
            break;
        }
        size_t rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, 0));
            benchmark::DoNotOptimize(text);
            ++rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(conn);
        benchmark::DoNotOptimize(bytes);
        listed = rows;
    }
    state.counters["rows"] = static_cast<double>(listed);
    state.counters["peak_rss_MB"] = PeakRssMb();
}

BENCHMARK(BM_ProgramOpenList_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOpenList_Cursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteList)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration (the mean when repeated), so the program's paths can be set
// against the bare query.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean") {
                times[name] = r.GetAdjustedRealTime();
                means.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !means.count(name)) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> means;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchDbPath();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.times.find("BM_BareSqliteList");
    if (bare != reporter.times.end() && bare->second > 0)
        for (const char* name : {"BM_ProgramOpenList_Recordset", "BM_ProgramOpenList_Cursor"}) {
            const auto it = reporter.times.find(name);
            if (it != reporter.times.end())
                std::printf("%s / BM_BareSqliteList = %.2f (budget 3)\n", name, it->second / bare->second);
        }
    benchmark::Shutdown();
    return 0;
}
