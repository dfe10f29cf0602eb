// The checkers on the generated registration database, each beside the bare SQLite statements that
// read the same rows.
#include "bench_common.h"
#include "datacheck_engine.h"
#include "findings_model.h"
#include "db.h"
#include "field_check.h"
#include "program.h"
#include "report_file.h"
#include "sql_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// The field report of the whole database, written into a temporary folder.
void BM_FieldCheck(benchmark::State& state)
{
    // While this object lives, message boxes are recorded and answered with Cancel instead of
    // shown, so a question from the checker cannot hold up the run.
    bench::QuietDialogs boxes;
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("数据检查结果.txt"));
    bench::ResetPeakRss();
    int errors = 0;
    for (auto _ : state) {
        // The connection is opened and dropped inside the timed loop, as the bare counterpart
        // does, so the cost of opening counts on both sides of the ratio.
        db::ConnectionPtr conn = db::Connection::Open(bench::BenchDbPath(), db::Connection::Mode::ReadOnly);
        // The handler adds to one counter over the whole loop: with two iterations, an error met
        // once per pass over the database shows as 2 in error_boxes.
        checks::RunFieldCheck(*conn, bench::BenchDbPath(), report, [&errors](const std::exception&) { ++errors; });
    }
    // The file is not opened here; size() asks the file system and gives 0 when no report was
    // written.
    QFile f(report);
    state.counters["report_MB"] = static_cast<double>(f.size()) / (1024.0 * 1024.0);
    state.counters["error_boxes"] = errors;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// What the report reads, through the C interface: each pass's kind-1 rows with the columns it tests
// read as text, the row counts, and the grouped quality rows.
struct BarePass {
    const char* table;
    std::vector<const char*> columns;
};

// A table may stand here several times, once for each pass that reads it. Merging such entries
// would save the bare side scans and shift the ratio.
const std::vector<BarePass> kFieldPasses = {
    {"登记", {"登记号", "填表人", "填表负责人", "填表日期"}},
    {"查明", {"登记号", "探矿权人", "矿区名称", "矿区编号", "行政区代码"}},
    {"查明", {"登记号", "行政区代码", "矿区编号"}},
    {"查明", {"登记号", "许可证号", "县城名", "方位", "至县直距", "交通线名称", "车站名称", "运距", "直距", "交通类别", "开采方式"}},
    {"查明", {"登记号", "中心点X坐标", "中心点Y坐标", "矿床类型代码", "方位", "矿体最小垂深", "矿体最大垂深"}},
    {"报告", {"登记号", "报告名称", "报告提交日期", "勘查单位", "可利用情况", "未用原因1码", "评审机构", "评审日期", "评审结论",
              "评估师", "备案机关", "备案日期"}},
    {"质量", {"登记号", "矿产代码", "组分名", "组分值", "组分单位"}},
    {"查明", {"登记号", "矿体最小埋深", "矿体最大埋深", "占全矿区比例", "选矿回收率1"}},
    {"资源储量", {"登记号", "矿产代码", "储量类型", "基础储量类型", "资源量类型", "金属量1", "矿石量1", "金属量2", "矿石量2",
                  "金属量3", "矿石量3"}},
    {"坐标", {"登记号", "矿权坐标", "矿权面积", "计算坐标", "计算面积"}},
    {"登记", {"登记号", "审定意见", "审定负责人", "审定单位", "审定日期"}},
};

// Steps every row of a statement, reading the given columns as text (every column when none is given).
bool Step(sqlite3* conn, const std::string& sql, const std::vector<int>& textColumns, size_t& bytes)
{
    // A failed prepare leaves this null, so the early return has no statement to finalize.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    // The fallback fills in 0 to n-1 from the prepared statement. A statement without result
    // columns, such as a DROP TABLE, keeps the list empty and is simply run to its end.
    std::vector<int> columns = textColumns;
    if (columns.empty())
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            columns.push_back(i);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c : columns) {
            // The text is fetched before the byte count because fetching converts the value, and
            // sqlite3_column_bytes then gives the UTF-8 length. An integer 12 adds 2 bytes; a NULL
            // adds 0.
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
    // The last step's result is already in rc, so the statement can be freed before success is
    // judged. Any ending other than SQLITE_DONE counts as a failure.
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Each iteration opens the database anew and runs two statements for each of the eleven passes, a
// count and a filtered select, then the grouped quality query: 23 statements in all.
void BM_BareFieldCheckSelects(benchmark::State& state)
{
    // The UTF-8 bytes are held in a variable because constData() points into them, and converting
    // once keeps that work out of the timed loop.
    const QByteArray path = bench::BenchDbPath().toUtf8();
    bench::ResetPeakRss();
    size_t bytes = 0;
    for (auto _ : state) {
        sqlite3* conn = nullptr;
        sqlite3_open_v2(path.constData(), &conn, SQLITE_OPEN_READONLY, nullptr);
        bool ok = true;
        for (const BarePass& p : kFieldPasses) {
            std::string cols;
            std::vector<int> idx;
            for (const char* c : p.columns) {
                // Quotes each name and puts a comma before all but the first, while idx grows in
                // step. The pass over 坐标 gives five quoted names and the indexes 0 to 4, so Step
                // reads every selected column.
                cols += std::string(cols.empty() ? "" : ",") + "\"" + c + "\"";
                idx.push_back(static_cast<int>(idx.size()));
            }
            // Once one statement fails, the short-circuit passes over the remaining ones, yet
            // control still reaches the close below.
            ok = ok && Step(conn, std::string("select count(*) from \"") + p.table + "\"", {0}, bytes);
            ok = ok && Step(conn,
                            "select " + cols + " from \"" + p.table + "\" where substr(\"登记号\",1,1)='1'", idx,
                            bytes);
        }
        // One list serves as select list, grouping and order, so the three cannot drift apart.
        // Step then reads columns 0, 1, 2 and 5; 矿石类型 and 矿石品级 are selected but not fetched as
        // text.
        const char* groups = "\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"均值标识\"";
        ok = ok && Step(conn,
                        std::string("select ") + groups + " from \"质量\" where substr(\"登记号\",1,1)='1' group by " +
                            groups + " order by " + groups,
                        {0, 1, 2, 5}, bytes);
        // Closed before the result is tested, so the failing path frees the connection too.
        sqlite3_close(conn);
        if (!ok) {
            state.SkipWithError("a bare statement failed");
            break;
        }
    }
    // The byte total is not reported. It is handed to the library only so that the compiler must
    // keep the reads that produce it.
    benchmark::DoNotOptimize(bytes);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}


// The SQL checker: a scratch program folder holding the template; the report goes beside the
// generated database.
struct ScratchFolder {
    QTemporaryDir dir;
    ScratchFolder()
    {
        // The template is looked up relative to the database: for a database in /x/data it is
        // /x/data/../bin/djk.sys. The copy keeps the name djk.sys, which the bare benchmarks also
        // use to find it in this folder.
        QFile::copy(QFileInfo(bench::BenchDbPath()).absolutePath() + QStringLiteral("/../bin/djk.sys"),
                    dir.filePath(QStringLiteral("djk.sys")));
        program::SetFolder(dir.path());
    }
    // The body runs before the member dir is destroyed, so the program stops pointing at the
    // folder before the folder is deleted.
    ~ScratchFolder() { program::SetFolder({}); }
};

// BareCopy goes through these in order, and each name must exist both in the template and in the
// generated database.
const char* const kCopiedTables[] = {"登记", "查明", "占用", "停办", "压覆", "资源储量", "质量", "坐标", "报告"};

void BM_SqlCheckCopy(benchmark::State& state)
{
    ScratchFolder folder;
    bench::ResetPeakRss();
    // Only the making of the scratch database is timed; the program folder with its template is
    // set up once, before the loop.
    for (auto _ : state)
        checks::MakeTempDb(bench::BenchDbPath());
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

void BM_SqlCheckAllGroups(benchmark::State& state)
{
    ScratchFolder folder;
    checks::SqlCheckGroups all;
    all.required = all.valueLogic = all.consistency = true;
    bench::ResetPeakRss();
    for (auto _ : state)
        checks::RunSqlCheck(bench::BenchDbPath(), all);
    // Measured after the loop from the path the checker itself gives for this database, so the
    // size is that of the report as the last iteration left it.
    QFile report(checks::SqlCheckReportPath(bench::BenchDbPath()));
    state.counters["report_MB"] = static_cast<double>(report.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The copy bare: the template copied as a file, the database attached, one INSERT ... SELECT a table.
bool BareCopy(const QString& templ, const QString& scratch, sqlite3** conn)
{
    // QFile::copy refuses to overwrite, so the scratch file of the previous iteration has to go
    // first, or the inserts would meet a database already filled.
    QFile::remove(scratch);
    QFile::copy(templ, scratch);
    sqlite3_open_v2(scratch.toUtf8().constData(), conn, SQLITE_OPEN_READWRITE, nullptr);
    const std::string attach = "ATTACH DATABASE '" + bench::BenchDbPath().toStdString() + "' AS src";
    bool ok = sqlite3_exec(*conn, attach.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const char* t : kCopiedTables) {
        // SELECT * matches columns by position, so both tables need the same number of columns in
        // the same order. No transaction is opened around the loop, so each of the nine inserts
        // commits by itself.
        const std::string sql = std::string("INSERT INTO main.\"") + t + "\" SELECT * FROM src.\"" + t + "\"";
        ok = ok && sqlite3_exec(*conn, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Runs after a failure as well, and its own result is ignored: ok speaks only for the attach
    // and the inserts.
    sqlite3_exec(*conn, "DETACH DATABASE src", nullptr, nullptr, nullptr);
    return ok;
}

void BM_BareSqlCheckCopy(benchmark::State& state)
{
    ScratchFolder folder;
    const QString scratch = folder.dir.filePath(QStringLiteral("bare.mdb"));
    bench::ResetPeakRss();
    for (auto _ : state) {
        sqlite3* conn = nullptr;
        const bool ok = BareCopy(folder.dir.filePath(QStringLiteral("djk.sys")), scratch, &conn);
        // BareCopy leaves the connection open for its caller. It is closed here on success and
        // failure alike, before the next iteration replaces the file.
        sqlite3_close(conn);
        if (!ok) {
            state.SkipWithError("a bare statement failed");
            break;
        }
    }
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The statements the three groups run on the scratch connection, as SQLite traced them (values
// expanded), so the bare run repeats exactly the checker's SQL.
std::vector<std::string> CapturedCheckSql()
{
    std::vector<std::string> sql;
    // This makes the scratch database that the next line opens, so the order matters. The caller
    // sets up the program folder beforehand.
    checks::MakeTempDb(bench::BenchDbPath());
    db::ConnectionPtr c = db::Connection::Open(checks::ScratchDbPath());
    // The callback fires as a statement starts to run, not when it is prepared, so a statement
    // executed three times with different values is recorded three times, each with its own values
    // filled in.
    sqlite3_trace_v2(
        c->raw().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* p, void*) {
            // SQLite allocates this text and may return null. The vector takes its own copy, after
            // which the text goes back through sqlite3_free, which accepts null.
            char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
            if (text)
                static_cast<std::vector<std::string>*>(ctx)->push_back(text);
            sqlite3_free(text);
            return 0;
        },
        &sql);
    // The trace is already on, so these five drops are recorded ahead of the checks' SQL. On
    // replay they find their tables again, because BareCopy starts each iteration from a fresh
    // copy of the template.
    for (const char* t : {"cb01", "cb04", "cb08", "cb13", "参数表"})
        c->execute(QStringLiteral("DROP TABLE ") + db::QuoteIdentifier(QString::fromUtf8(t)));
    QTemporaryDir dir;
    // The checks need a writer for their findings, but this report is discarded with its folder;
    // only the traced SQL is kept.
    textfiles::ReportWriter out(dir.filePath(QStringLiteral("r.txt")));
    checks::CheckRequiredItems(*c, out);
    checks::CheckValueLogic(*c, out);
    checks::CheckConsistency(*c, out);
    return sql;
}

// The copy and the checks' statements bare, every row of every query stepped with its columns read.
void BM_BareSqlCheckAllGroups(benchmark::State& state)
{
    ScratchFolder folder;
    // Captured before the loop and before the peak is reset, so one full run of the checks adds
    // neither time nor peak memory to the bare figures.
    const std::vector<std::string> statements = CapturedCheckSql();
    const QString scratch = folder.dir.filePath(QStringLiteral("bare.mdb"));
    bench::ResetPeakRss();
    size_t bytes = 0;
    for (auto _ : state) {
        sqlite3* conn = nullptr;
        bool ok = BareCopy(folder.dir.filePath(QStringLiteral("djk.sys")), scratch, &conn);
        // The empty column list makes Step read every column the statement returns. The statements
        // run in captured order, since later ones may depend on what earlier ones changed.
        for (const std::string& sql : statements)
            ok = ok && Step(conn, sql, {}, bytes);
        sqlite3_close(conn);
        if (!ok) {
            state.SkipWithError("a bare statement failed");
            break;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["statements"] = static_cast<double>(statements.size());
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The data-check component's engine with every indicator on, the findings streamed and counted.
void BM_DataCheckEngine(benchmark::State& state)
{
    const QByteArray path = bench::BenchDbPath().toUtf8();
    bench::ResetPeakRss();
    size_t count = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Set back for each iteration, so the counter shows the findings of one run rather than
        // the sum of two.
        count = 0;
        // A failing check arrives here as an exception, so the connection is closed in the handler
        // as well as on the normal path.
        try {
            datacheck::RunChecks(db, {true, true, true, true}, QStringLiteral("00"),
                                 [&count](const datacheck::Finding& f) {
                                     benchmark::DoNotOptimize(f.djh.data());
                                     ++count;
                                 });
        } catch (const std::exception& e) {
            sqlite3_close(db);
            state.SkipWithError(e.what());
            break;
        }
        sqlite3_close(db);
    }
    state.counters["findings"] = static_cast<double>(count);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The engine as the component's window runs it: every finding kept in the findings model the view
// shows, the view told of the new rows after each query. held_MB is the resident memory the kept
// findings add to what the process had before.
void BM_DataCheckFindingsKept(benchmark::State& state)
{
    const QByteArray path = bench::BenchDbPath().toUtf8();
    bench::ResetPeakRss();
    // Taken after ResetPeakRss has handed freed heap back to the system, so memory left over from
    // earlier benchmarks weighs less in the difference.
    const double before = bench::RssMb();
    double held = 0;
    int count = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // A new model for each iteration starts empty, and it outlives the try block so that its
        // rows can still be counted and its memory measured.
        datacheck::FindingsModel model;
        try {
            datacheck::RunChecks(
                db, {true, true, true, true}, QStringLiteral("00"), [&model](const datacheck::Finding& f) { model.add(f); },
                [&model](int, int) { model.flush(); });
        } catch (const std::exception& e) {
            sqlite3_close(db);
            state.SkipWithError(e.what());
            break;
        }
        sqlite3_close(db);
        count = model.rowCount();
        // Read after the connection is closed and while the model still exists, so the figure
        // covers the kept findings rather than an open database. The last iteration's value is the
        // one reported.
        held = bench::RssMb() - before;
    }
    state.counters["findings"] = count;
    state.counters["held_MB"] = held;
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The same queries stepped bare, their two columns read as text.
void BM_BareDataCheckQueries(benchmark::State& state)
{
    const QByteArray path = bench::BenchDbPath().toUtf8();
    // The switches and the "00" must stay the same as in the engine benchmark, or the two would no
    // longer run the same queries. The list is built once, outside the timing.
    const auto queries = datacheck::Queries({true, true, true, true}, QStringLiteral("00"));
    bench::ResetPeakRss();
    size_t bytes = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        bool ok = true;
        for (const auto& q : queries)
            ok = ok && Step(db, q.sql.toStdString(), {0, 1}, bytes);
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("a bare statement failed");
            break;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["peak_rss_MB"] = bench::PeakRssMb();
}

// The fixed count keeps the library from choosing its own number of iterations. Benchmarks run in
// the order they are registered here.
BENCHMARK(BM_DataCheckEngine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DataCheckFindingsKept)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareDataCheckQueries)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_SqlCheckCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareSqlCheckCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqlCheckAllGroups)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareSqlCheckAllGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_FieldCheck)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareFieldCheckSelects)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // In each pair the checker comes first and its bare base second, spelled as the registered
    // function names; a pair whose name has no recorded time prints nothing. 300 ms against 120 ms
    // prints 2.50.
    return bench::RunOnBenchDb(argc, argv, {
        {"BM_FieldCheck", "BM_BareFieldCheckSelects"},
        {"BM_DataCheckEngine", "BM_BareDataCheckQueries"},
        {"BM_SqlCheckCopy", "BM_BareSqlCheckCopy"},
        {"BM_SqlCheckAllGroups", "BM_BareSqlCheckAllGroups"},
    });
}
