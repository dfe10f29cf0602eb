// The reserve-row editor on a generated database (QL_BENCH_REGS registrations, 100,000 unless set):
// opening it on a registration, a save of the reserve-input dialog and a choice from the ore-type
// list, each through the program's own handlers and beside the bare SQLite statements it runs. Each
// runs with the index on (登记号, 矿产代码) and, as "…_OldDb", without it, as a database made before
// that index is until it is opened for writing. The runs change the database, so
// they work on a scratch copy of the generated file, removed at the end.
#include "bench_common.h"
#include "db.h"
#include "editor_port.h"
#include "frm_edit.h"
#include "frm_zycl.h"
#include "program_state.h"
#include "reserve_context.h"
#include "reserve_rows.h"
#include "row_grid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A registration whose editor row `row` is an ordinary row (ore type set) with own reserves.
struct Candidate {
    QString number;
    int row = 0;
};

struct Fixture {
    QString path;
    db::ConnectionPtr conn;
    sqlite3* bare = nullptr; // a second connection for the bare statements
    std::vector<Candidate> candidates;
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// The editor as the reserve windows see it: only the registration it shows.
struct ShownRegistration : shell::EditorPort {
    QString number;
    QString ShownRegNumber() const override { return number; }
    shell::SaveCheck ValidateRegistrationForm() override { return {}; }
    shell::SaveOutcome SaveRegistration() override { return {}; }
    void DeleteRegistration() override {}
    void RefreshNavigation() override {}
    void RefreshNavigationAt(const QString&) override {}
    void ListAll() override {}
    void ClearPages() override {}
    void LoadSelected() override {}
    void RunGridEditCommand(int) override {}
    void RedrawMap() override {}
    bool AskToSaveChanges() override { return true; }
    bool SettleUnsavedEdits() override { return true; }
    void SwapNodeTextAndTag() override {}
    void ForgetRegistration() override {}
};

ShownRegistration& Shown()
{
    static ShownRegistration shown;
    if (shell::Editor() != &shown)
        shell::SetEditor(&shown);
    return shown;
}

const QString kIndex = QStringLiteral("ix_资源储量_登记号_矿产代码");

void SetIndex(bool withIndex)
{
    if (withIndex)
        F().conn->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"资源储量\" (\"登记号\", \"矿产代码\")").arg(kIndex));
    else
        F().conn->execute(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(kIndex));
}

const Candidate& Pick(size_t i) { return F().candidates[(i * 7919) % F().candidates.size()]; }

// The editor's grid of a registration, as the window loads it.
reserves::RowGrid GridOf(const QString& number)
{
    reserves::RowGrid grid(8);
    reserves::LoadEditGrid(*F().conn, grid, number, false);
    return grid;
}

// The reserve-editing context of a grid row, as the editor hands it to the dialog it opens.
reserves::ReserveContext ContextOf(const QString& number, const reserves::RowGrid& grid, int r)
{
    reserves::ReserveContext context;
    context.CurrentRegNumber = number;
    context.ReserveEditMode = 0;
    reserves::SetRowContext(context, grid, r);
    context.EditRowReserveMark = grid.text(r, 7);
    return context;
}

bool Failed(benchmark::State& state, const bench::QuietDialogs& dialogs)
{
    if (dialogs.shown.isEmpty())
        return false;
    state.SkipWithError(("unexpected message box: " + dialogs.shown.toStdString()).c_str());
    return true;
}

// Opening the editor: the grid laid out, the mineral tree and combination list, the registration's rows.
void BM_OpenRowEditor(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    bench::QuietDialogs dialogs;
    size_t i = 0;
    for (auto _ : state) {
        Shown().number = Pick(i++).number;
        FrmEdit f;
        benchmark::DoNotOptimize(f.grid.code(1, 1));
    }
    Failed(state, dialogs);
}

// The window's reads of the registration alone: its rows grouped into the grid, with names, combination
// and reserve mark.
void BM_LoadEditRows(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GridOf(Pick(i++).number).code(1, 1));
}

// Times `act` on a window that `open` makes for each iteration's registration; making and destroying
// the window stay outside the timing. `open` answers null for a registration it cannot use.
template <class Open, class Act>
void TimeOnWindow(benchmark::State& state, Open open, Act act)
{
    bench::QuietDialogs dialogs;
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Candidate& c = Pick(i++);
        Shown().number = c.number;
        auto window = open(c, i);
        state.ResumeTiming();
        if (window)
            act(*window);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
        if (Failed(state, dialogs))
            break;
    }
}

// 保 存 of the reserve-input dialog with one quantity changed: the check, the row set replaced, the
// placeholder quality row looked for.
void BM_SaveReserveDialog(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    TimeOnWindow(
        state,
        [](const Candidate& c, size_t i) {
            auto dialog = std::make_unique<FrmZycl>(ContextOf(c.number, GridOf(c.number), c.row));
            // A resource quantity of the first line: the pair check of reserves and basic reserves stays as it was.
            QLineEdit* quantity = dialog->Kn5Data[7]->isEnabled() ? dialog->Kn5Data[7] : dialog->Kn5Data[8];
            quantity->setText(QString::number(static_cast<double>(i) + 0.5));
            return dialog;
        },
        [](FrmZycl& dialog) { dialog.Command1_Click(0); });
}

// A choice from the ore-type list of an editor row with quality and own reserves: the duplicate
// check and the updates of its quality group and its reserve rows.
void BM_OreTypeChoice(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    TimeOnWindow(
        state,
        [](const Candidate& c, size_t) {
            auto f = std::make_unique<FrmEdit>();
            f->setCurrentCell(c.row, 4);
            f->LoadOreTypeGradeList(1);
            QListWidget* list = f->List1[1];
            for (int k = 1; k < list->count(); ++k) {
                const int32_t code = reserves::ParseListItem(list->item(k)->text()).code;
                if (code != f->grid.code(c.row, 4) && f->grid.findDuplicateRow(c.row, 1, code) == 0) {
                    list->setCurrentRow(k);
                    return f;
                }
            }
            return std::unique_ptr<FrmEdit>();
        },
        [](FrmEdit& f) { f.List1_Click(1); });
}

// The bare statements, prepared once per benchmark on the second connection.
class Bare {
public:
    explicit Bare(const char* sql)
    {
        if (sqlite3_prepare_v2(F().bare, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(F().bare));
    }
    ~Bare() { sqlite3_finalize(st_); }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    Bare& text(int i, const QString& t)
    {
        const QByteArray u = t.toUtf8();
        sqlite3_bind_text(st_, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Bare& number(int i, int64_t n)
    {
        sqlite3_bind_int64(st_, i, n);
        return *this;
    }
    Bare& value(int i, sqlite3_value* v)
    {
        sqlite3_bind_value(st_, i, v);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(F().bare));
        return rc == SQLITE_ROW;
    }
    void run()
    {
        while (step()) {
        }
        reset();
    }
    void reset()
    {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

void Exec(const char* sql)
{
    if (sqlite3_exec(F().bare, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(F().bare));
}

constexpr const char* kCombinationSql =
    "SELECT \"矿产组合码\", \"矿产组合\" FROM \"资源储量\" WHERE \"登记号\"=? AND \"矿产代码\"=? "
    "ORDER BY (\"扣矿区编号\" IS NOT NULL), \"显示序号\", rowid LIMIT 1";
constexpr const char* kOwnReservesSql = "SELECT 1 FROM \"资源储量\" WHERE \"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND "
                                        "\"矿石类型\"=? AND \"矿石品级\"=? AND \"扣矿区编号\" IS NULL LIMIT 1";
constexpr const char* kDeleteSetSql = "DELETE FROM \"资源储量\" WHERE \"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND "
                                      "\"矿石类型\"=? AND \"矿石品级\"=? AND \"扣矿区编号\" IS NULL";
constexpr const char* kTypeOfReservesSql = "UPDATE \"资源储量\" SET \"矿石类型\"=? WHERE \"登记号\"=? AND \"矿产代码\"=? AND "
                                           "\"统计对象\"=? AND \"矿石类型\"=? AND \"矿石品级\"=? AND \"扣矿区编号\" IS NULL";

// The registration's quality rows, then per run of equal keys the names of its codes and whether it
// has own reserves, and per mineral its combination.
void BM_BareOpenStatements(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    Bare rows("SELECT \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\", \"均值标识\", \"组分名\", rowid FROM \"质量\" "
              "WHERE \"登记号\"=? ORDER BY \"显示序号\", rowid");
    Bare combination(kCombinationSql);
    Bare own(kOwnReservesSql);
    Bare mineral("SELECT \"矿产名称\" FROM \"cb06\" WHERE \"矿产代码\"=? ORDER BY rowid");
    Bare object("SELECT \"计算对象名称\",\"金属量单位\",\"矿石量单位\",\"计算单位标识\" FROM \"cb06\" "
                "WHERE \"矿产代码\"=? AND \"统计对象\"=? ORDER BY rowid");
    Bare type("SELECT \"矿石类型\",\"矿石类型名称\" FROM \"cb02\" WHERE \"矿产代码\"=? AND \"矿石类型\"=? ORDER BY rowid");
    Bare grade("SELECT \"矿石品级\",\"矿石品级名称\" FROM \"cb03\" WHERE \"矿产代码\"=? AND \"矿石品级\"=? ORDER BY rowid");
    size_t i = 0;
    for (auto _ : state) {
        const QString& number = Pick(i++).number;
        rows.text(1, number);
        QByteArray previous;
        std::set<int64_t> minerals;
        while (rows.step()) {
            QByteArray key;
            for (int k = 0; k < 5; ++k)
                key += QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), k))) + '|';
            if (key == previous)
                continue;
            previous = key;
            sqlite3_value* code = sqlite3_column_value(rows.get(), 0);
            mineral.value(1, code).run();
            object.value(1, code).value(2, sqlite3_column_value(rows.get(), 1)).run();
            type.value(1, code).value(2, sqlite3_column_value(rows.get(), 2)).run();
            grade.value(1, code).value(2, sqlite3_column_value(rows.get(), 3)).run();
            if (minerals.insert(sqlite3_column_int64(rows.get(), 0)).second)
                combination.text(1, number).value(2, code).run();
            own.text(1, number);
            for (int k = 0; k < 4; ++k)
                own.value(k + 2, sqlite3_column_value(rows.get(), k));
            own.run();
        }
        rows.reset();
    }
}

// The dialog's save: the row set deleted and its lines inserted again in one transaction, and the
// look for the placeholder quality row.
void BM_BareSaveStatements(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    Bare remove(kDeleteSetSql);
    Bare insert("INSERT INTO \"资源储量\" (\"登记号\", \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\", \"储量类型\", "
                "\"金属量1\", \"矿石量1\", \"矿产组合\", \"矿产组合码\", \"显示序号\") VALUES (?,?,?,?,?,'333',?,?,?,?,?)");
    Bare quality("SELECT 1 FROM \"质量\" WHERE \"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND \"矿石类型\"=? AND "
                 "\"矿石品级\"=? AND \"均值标识\"=0 LIMIT 1");
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Candidate& c = Pick(i++);
        const reserves::RowGrid grid = GridOf(c.number);
        const int64_t key[4] = {grid.code(c.row, 1), grid.code(c.row, 3), grid.code(c.row, 4), grid.code(c.row, 5)};
        state.ResumeTiming();
        Exec("BEGIN");
        remove.text(1, c.number);
        for (int k = 0; k < 4; ++k)
            remove.number(k + 2, key[k]);
        remove.run();
        for (int line = 1; line <= 3; ++line) {
            insert.text(1, c.number);
            for (int k = 0; k < 4; ++k)
                insert.number(k + 2, key[k]);
            insert.number(6, static_cast<int64_t>(i)).number(7, line).text(8, grid.text(c.row, 2));
            insert.number(9, grid.code(c.row, 2)).number(10, c.row * 100 + line).run();
        }
        quality.text(1, c.number);
        for (int k = 0; k < 4; ++k)
            quality.text(k + 2, QString::number(key[k]));
        quality.run();
        Exec("COMMIT");
    }
}

// The list choice: the quality group's type and its own reserve rows' type, in one transaction.
void BM_BareOreTypeStatements(benchmark::State& state, bool withIndex)
{
    SetIndex(withIndex);
    Bare group("UPDATE \"质量\" SET \"矿石类型\"=? WHERE \"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND "
               "\"矿石类型\"=? AND \"矿石品级\"=? AND \"均值标识\"=0");
    Bare reserves(kTypeOfReservesSql);
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Candidate& c = Pick(i++);
        const reserves::RowGrid grid = GridOf(c.number);
        const int64_t mineral = grid.code(c.row, 1), object = grid.code(c.row, 3), type = grid.code(c.row, 4),
                      grade = grid.code(c.row, 5);
        // The sign flipped: the rows change each time, as a choice changes them (these are the last
        // runs on the scratch copy, and a row picked again gets its type back).
        state.ResumeTiming();
        Exec("BEGIN");
        group.text(1, QString::number(-type)).text(2, c.number).number(3, mineral).number(4, object);
        group.text(5, QString::number(type)).text(6, QString::number(grade)).run();
        reserves.number(1, -type).text(2, c.number).number(3, mineral).number(4, object).number(5, type).number(6, grade).run();
        Exec("COMMIT");
    }
}

// Registrations whose editor has an ordinary row with own reserves, spread over the database, whose
// reserve lines pass the dialog's check as they are.
void FindCandidates()
{
    auto& f = F();
    const db::Recordset rs = f.conn->query(QStringLiteral("SELECT \"登记号\" FROM \"查明\" ORDER BY \"登记号\""));
    const size_t step = std::max<size_t>(1, rs.rowCount() / 2000);
    bench::QuietDialogs quiet;
    for (size_t k = 0; k < rs.rowCount() && f.candidates.size() < 200; k += step) {
        const QString number = rs.row(k).at(0).toText();
        const reserves::RowGrid grid = GridOf(number);
        for (int r = 1; r <= reserves::kGridRows && grid.hasMineral(r); ++r) {
            if (grid.text(r, 7).isEmpty() || grid.code(r, 4) == 0 || grid.text(r, 2).isEmpty())
                continue;
            Shown().number = number;
            quiet.shown.clear();
            FrmZycl dialog(ContextOf(number, grid, r));
            if (dialog.ValidateReserves() && quiet.shown.isEmpty())
                f.candidates.push_back({number, r});
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::InitWindowedBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);

    auto& f = F();
    f.path = bench::ScratchCopyOfBenchDb(QStringLiteral(".reserves"));
    if (f.path.isEmpty())
        return 1;

    int rc = 0;
    f.conn = db::Connection::Open(f.path);
    MAINBAS::vars.AdoConn = f.conn;
    f.conn->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"资源储量\" (\"登记号\", \"矿产代码\")").arg(kIndex));
    FindCandidates();
    if (f.candidates.size() < 10 || sqlite3_open(f.path.toUtf8().constData(), &f.bare) != SQLITE_OK) {
        std::fprintf(stderr, "too few registrations with own reserve rows (%zu)\n", f.candidates.size());
        rc = 1;
    } else {
        sqlite3_busy_timeout(f.bare, 5000);
        using Bm = void (*)(benchmark::State&, bool);
        const std::pair<const char*, Bm> benchmarks[] = {
            {"BM_OpenRowEditor", BM_OpenRowEditor},         {"BM_LoadEditRows", BM_LoadEditRows},
            {"BM_BareOpenStatements", BM_BareOpenStatements},
            {"BM_SaveReserveDialog", BM_SaveReserveDialog}, {"BM_BareSaveStatements", BM_BareSaveStatements},
            {"BM_OreTypeChoice", BM_OreTypeChoice},         {"BM_BareOreTypeStatements", BM_BareOreTypeStatements},
        };
        for (const auto& [name, fn] : benchmarks)
            for (const bool withIndex : {true, false}) {
                // Each path's own peak: the process's resident memory while it runs.
                const auto run = [fn, withIndex](benchmark::State& s) {
                    bench::ResetPeakRss();
                    fn(s, withIndex);
                    s.counters["peak_rss_MB"] = bench::PeakRssMb();
                };
                benchmark::RegisterBenchmark((std::string(name) + (withIndex ? "" : "_OldDb")).c_str(), run)
                    ->Unit(benchmark::kMillisecond);
            }
        const auto times = bench::RunSpecifiedBenchmarksTimed();
        bench::PrintBudgetRatios(times, {{"BM_LoadEditRows", "BM_BareOpenStatements"},
                                         {"BM_SaveReserveDialog", "BM_BareSaveStatements"},
                                         {"BM_OreTypeChoice", "BM_BareOreTypeStatements"}});
        std::printf("registrations sampled: %zu\n", f.candidates.size());
    }
    if (f.bare)
        sqlite3_close(f.bare);
    MAINBAS::vars.AdoConn.reset();
    f.conn.reset();
    QFile::remove(f.path);
    benchmark::Shutdown();
    return rc;
}
