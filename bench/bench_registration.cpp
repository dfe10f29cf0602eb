// Loading, saving and deleting one registration in the registration editor on a generated database
// (QL_BENCH_REGS registrations, 100,000 unless set), through the editor's own handlers with the
// coordinate and reserves pages installed, beside the store's writes alone. The design's budget is
// 20 ms for each. The runs change the database, so they work on a scratch copy of the generated
// file, removed at the end. Before the runs the query plans of the keyed statements are printed:
// none may read a whole table.
#include "bench_common.h"
#include "bench_main_window.h"
#include "coords_services.h"
#include "db.h"
#include "form_widgets.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "page_services.h"
#include "new_tab_test_access.h"
#include "program_state.h"
#include "registration_commands.h"
#include "registration_store.h"
#include "reserve_grids.h"
#include "ui_service.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Answers the delete question with OK and a grid question with Yes; every other message box is a failure.
class Answers : public bench::QuietDialogs {
public:
    int msgBox(const QString& prompt, int style, const QString&) override
    {
        if (prompt.startsWith(QStringLiteral("确定要删除该")))
            return ui::vbOK;
        unexpected << prompt;
        return ui::ButtonsOf(style) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
    }
    QStringList unexpected;
};

struct Fixture {
    db::ConnectionPtr conn;
    NewTab* tab = nullptr;
    Answers* answers = nullptr;
    std::vector<QString> numbers; // every registration, in number order
    size_t nextToDelete = 0;      // deletions take numbers from the back, loads and saves from the front half
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// Selects a registration of the list as a click does before the handler runs.
void Select(const QString& number)
{
    editor::NavTreeModel& list = F().tab->navigation().listTree();
    int node = list.tree().find(number);
    if (node == 0)
        node = list.tree().find(QStringLiteral("B") + number); // under its mining area
    list.select(node);
}

// The lists a deletion is measured on: the list by number the editor opens on, the list of every
// registration, and the tree of mining areas (flat, flat, a tree).
enum ListMode { kRegNoList, kAllRegNoList, kMiningAreaTree };

void ShowList(int mode)
{
    NewTab* tab = F().tab;
    if (mode == kAllRegNoList) {
        tab->navigation().Get_Data_All();
    } else {
        tab->navigation().cobNavigate->setCurrentIndex(mode == kMiningAreaTree ? 1 : 0);
        tab->navigation().cobNavigate_Click();
    }
    QApplication::processEvents();
}

const QString& Pick(size_t i)
{
    const auto& numbers = F().numbers;
    // Spread over the first half, away from the deletions.
    return numbers[(i * 7919) % (numbers.size() / 2)];
}

// With the argument 0 the second page's reserves table is not filled while the benchmark runs, to
// tell the editor's own work from that table's queries.
class ReserveTableChoice {
public:
    explicit ReserveTableChoice(const benchmark::State& state) : kept_(editor::Services().LoadReserveTable)
    {
        if (state.range(0) == 0)
            editor::Services().LoadReserveTable = {};
    }
    ~ReserveTableChoice() { editor::Services().LoadReserveTable = kept_; }
    ReserveTableChoice(const ReserveTableChoice&) = delete;
    ReserveTableChoice& operator=(const ReserveTableChoice&) = delete;

private:
    std::function<void(editor::PagesView&, const QString&)> kept_;
};

bool Failed(benchmark::State& state)
{
    if (F().answers->unexpected.isEmpty())
        return false;
    state.SkipWithError(("unexpected message box: " + F().answers->unexpected.front().toStdString()).c_str());
    return true;
}

void BM_LoadRegistration(benchmark::State& state)
{
    ReserveTableChoice reserveTable(state);
    size_t i = 0;
    for (auto _ : state) {
        Select(Pick(i++));
        F().tab->navigation().TvmDataList_NodeClick();
    }
    Failed(state);
}

// SAVE as the main window runs it on a stored registration with one box changed: the check (grids
// included), the writes, and the reload of the pages that follows.
void BM_SaveRegistration(benchmark::State& state)
{
    ReserveTableChoice reserveTable(state);
    NewTab* tab = F().tab;
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Select(Pick(i));
        tab->navigation().TvmDataList_NodeClick();
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("填表%1").arg(i++));
        state.ResumeTiming();
        if (!tab->ValidateRegistrationForm().passed) {
            state.SkipWithError("the form of a generated registration did not pass its check");
            break;
        }
        tab->SaveRegistration();
    }
    Failed(state);
}

// The store alone: the one transaction that checks the rows are as loaded (their digest read
// before and after the writes), writes the four tables and re-keys the reserve rows.
void BM_SaveRows(benchmark::State& state)
{
    NewTab* tab = F().tab;
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString n = Pick(i++);
        Select(n);
        tab->navigation().TvmDataList_NodeClick();
        editor::RegistrationWrite w;
        w.storedNumber = w.number = n;
        w.loadedDigest = tab->LoadedDigest();
        w.registration = KCUTIL::SaveControlsToTable(*tab, QStringLiteral("Kn1Data"));
        w.area = KCUTIL::SaveControlsToTable(*tab, QStringLiteral("Kn2Data"));
        w.report = KCUTIL::SaveControlsToTable(*tab, QStringLiteral("Kn3Data"));
        w.coordinates = KCUTIL::SaveControlsToTable(*tab, QStringLiteral("Kn6Data"));
        state.ResumeTiming();
        QByteArray after;
        editor::SaveRegistrationRows(*F().conn, w, &after);
    }
    Failed(state);
}

// DEL on a registration as the clerk sees it: the question, the deletion from six tables, the node
// taken out of the list on screen (`list`: a ListMode), the first registration loaded, and the
// window painted. The registration is selected and scrolled to before the timing, as a click does.
void BM_DeleteRegistration(benchmark::State& state)
{
    ReserveTableChoice reserveTable(state);
    auto& f = F();
    ShowList(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        if (f.nextToDelete >= f.numbers.size() / 2) {
            state.SkipWithError("no registration left to delete");
            break;
        }
        Select(f.numbers[f.numbers.size() - 1 - f.nextToDelete++]);
        QApplication::processEvents();
        state.ResumeTiming();
        f.tab->DeleteRegistration();
        QApplication::processEvents(); // the delayed layout of the list and the paint
    }
    Failed(state);
    state.counters["list_nodes"] = static_cast<double>(f.tab->navigation().listTree().tree().count());
    state.counters["list_shown"] = f.tab->navigation().TvmDataList->isVisible() ? 1 : 0;
    ShowList(kRegNoList);
}

// The store alone: the six deletions in one transaction.
void BM_DeleteRows(benchmark::State& state)
{
    auto& f = F();
    for (auto _ : state) {
        if (f.nextToDelete >= f.numbers.size() / 2) {
            state.SkipWithError("no registration left to delete");
            break;
        }
        editor::DeleteRegistrationRows(*f.conn, f.numbers[f.numbers.size() - 1 - f.nextToDelete++]);
    }
}

// The plans of the statements a load, a save, a delete and the number proposal run with a number.
void PrintQueryPlans(db::Connection& conn, const QString& number)
{
    struct Plan {
        QString sql;
        int params;
    };
    std::vector<Plan> plans;
    for (const char* table : {"登记", "查明", "报告", "坐标"}) {
        const QString t = db::QuoteIdentifier(QString::fromUtf8(table));
        plans.push_back({QStringLiteral("SELECT * FROM %1 WHERE \"登记号\"=? ORDER BY rowid LIMIT 1").arg(t), 1});
        plans.push_back({QStringLiteral("SELECT rowid FROM %1 WHERE \"登记号\"=? ORDER BY rowid LIMIT 1").arg(t), 1});
    }
    plans.push_back({QStringLiteral("SELECT 1 FROM \"登记\" WHERE \"登记号\"=? LIMIT 1"), 1});
    plans.push_back({QStringLiteral("SELECT \"电话号码\" FROM \"查明\" WHERE \"登记号\"=? ORDER BY rowid LIMIT 1"), 1});
    plans.push_back({QStringLiteral("SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,10)=? AND \"登记号\">=? AND "
                                    "\"登记号\"<? ORDER BY substr(\"登记号\",-3,3) DESC, rowid LIMIT 1"),
                     3});
    for (const char* table : {"质量", "资源储量"})
        plans.push_back({QStringLiteral("UPDATE %1 SET \"登记号\"=? WHERE \"登记号\"=?").arg(db::QuoteIdentifier(QString::fromUtf8(table))), 2});
    plans.push_back({QStringLiteral("UPDATE \"坐标\" SET \"矿权坐标\"=? WHERE \"登记号\"=?"), 2});
    for (const char* table : {"登记", "查明", "报告", "质量", "资源储量", "坐标"})
        plans.push_back({QStringLiteral("DELETE FROM %1 WHERE \"登记号\"=?").arg(db::QuoteIdentifier(QString::fromUtf8(table))), 1});
    // The reserves page's lookups, which every load runs.
    plans.push_back({QStringLiteral("SELECT * FROM \"质量\" WHERE \"登记号\"=? ORDER BY \"显示序号\", rowid"), 1});
    plans.push_back({QStringLiteral("SELECT \"矿产组合\" FROM \"资源储量\" WHERE \"矿产代码\"=? AND \"统计对象\"=? "
                                    "AND \"登记号\"=? ORDER BY rowid LIMIT 1"),
                     3});

    int scans = 0;
    for (const Plan& p : plans) {
        db::Params params(static_cast<size_t>(p.params), db::Value(number));
        const db::Recordset rs = conn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + p.sql, params);
        QStringList details;
        for (size_t r = 0; r < rs.rowCount(); ++r) {
            const QString detail = rs.row(r).back().toText();
            details << detail;
            if (detail.startsWith(QLatin1String("SCAN ")))
                ++scans;
        }
        std::printf("%-100s\n    %s\n", qPrintable(p.sql), qPrintable(details.join(QStringLiteral(" | "))));
    }
    std::printf("full-table scans among the keyed statements: %d\n\n", scans);
}

// Each path's own peak: the process's resident memory while it runs.
benchmark::internal::Benchmark* Register(const char* name, void (*fn)(benchmark::State&))
{
    return benchmark::RegisterBenchmark(name, [fn](benchmark::State& state) {
        bench::ResetPeakRss();
        fn(state);
        state.counters["peak_rss_MB"] = bench::PeakRssMb();
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::InitWindowedBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);

    const QString scratch = bench::ScratchCopyOfBenchDb(QStringLiteral(".editing"));
    if (scratch.isEmpty())
        return 1;

    int rc = 0;
    {
        auto& f = F();
        f.conn = db::Connection::Open(scratch);
        MAINBAS::vars.AdoConn = f.conn;
        Answers answers;
        f.answers = &answers;
        coords::RegisterServices();
        reserves::RegisterServices();
        {
            bench::BenchMainWindow main;
            main.resize(1400, 900);
            // On screen, as the clerk has it: the editor's list lays out and paints what it shows.
            main.show();
            QApplication::processEvents();
            bench::ResetPeakRss();
            bench::OpeningGapWatch gaps;
            NewTab::Open();
            QApplication::processEvents();
            std::printf("the editor opened with its list: longest_gap_ms %.0f\n", gaps.stop());
            f.tab = NewTab::instance();
            if (f.tab) {
                // What the editor holds open on its list, before the benchmark's own list of numbers.
                const double opened = bench::PeakRssMb();
                f.tab->navigation().listTree().tree().find(QStringLiteral("0")); // the list's keys indexed, as a save or a click after a rebuild does
                std::printf("the editor open on its list of %d nodes: peak RSS %.1f MB, %.1f MB with its keys indexed\n",
                            f.tab->navigation().listTree().tree().count(), opened, bench::PeakRssMb());
            }
            // Through a cursor: a recordset of every number would stay resident beside the editor's list.
            {
                db::Statement numbers = f.conn->prepare(QStringLiteral("SELECT \"登记号\" FROM \"登记\" ORDER BY \"登记号\""));
                while (numbers.next())
                    f.numbers.push_back(numbers.text(0));
            }
            if (!f.tab || f.numbers.size() < 2) {
                std::fprintf(stderr, "the editor did not open on the benchmark database\n");
                rc = 1;
            } else {
                f.tab->navigation().listTree().tree().find(f.numbers.front()); // the list's keys indexed once
                PrintQueryPlans(*f.conn, f.numbers[f.numbers.size() / 3]);
                for (auto* bm : {Register("BM_LoadRegistration", BM_LoadRegistration),
                                 Register("BM_SaveRegistration", BM_SaveRegistration)})
                    bm->ArgName("reserve_table")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
                Register("BM_DeleteRegistration", BM_DeleteRegistration)
                    ->ArgNames({"reserve_table", "list"})
                    ->ArgsProduct({{1, 0}, {kRegNoList, kAllRegNoList, kMiningAreaTree}})
                    ->Unit(benchmark::kMillisecond);
                for (auto* bm : {Register("BM_SaveRows", BM_SaveRows), Register("BM_DeleteRows", BM_DeleteRows)})
                    bm->Unit(benchmark::kMillisecond);
                benchmark::RunSpecifiedBenchmarks();
                std::printf("registrations: %zu, deleted by the runs: %zu (budget 20 ms for a load, a save, a delete)\n",
                            f.numbers.size(), f.nextToDelete);
            }
            f.tab = nullptr;
            shell::SetEditor(nullptr);
        }
        MAINBAS::vars.AdoConn.reset();
        f.conn.reset();
    }
    QFile::remove(scratch);
    benchmark::Shutdown();
    return rc;
}
