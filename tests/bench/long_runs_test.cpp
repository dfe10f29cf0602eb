// Long runs on a generated database: with the run guard the GUI thread keeps running and the progress
// bar moves, the data afterwards equal those of the same run without it, and a stop leaves the
// database as it was.
#include "data_export.h"
#include "exchange_file.h"
#include "field_check.h"
#include "import_all.h"
#include "number_import.h"
#include "ore_cleanup.h"
#include "region_exchange.h"
#include "region_delete.h"
#include "registration_delete.h"

#include "db.h"
#include "long_run.h"
#include "program_state.h"
#include "registration_generator.h"
#include "report_file.h"
#include "run_pulse.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <time.h>

namespace {

// The GUI thread's own time in ms: a gap in it is work done without letting the events through, and
// does not grow while a loaded machine leaves the process waiting.
qint64 ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become whole milliseconds, the rest is cut off: 2 s and
    // 345678901 ns give 2345.
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

constexpr int kRegistrations = 1500;

// One entry of kRuns. The first test calls `work` twice, on two copies of the database, so a run
// may keep nothing from one call to the next.
struct LongRunCase {
    const char* name;
    // The run's work on the database, reporting its progress on the bar.
    std::function<void(db::Connection& conn, QProgressBar& bar, const QString& folder)> work;
};

void Bar(QProgressBar& bar, int64_t done, int64_t total) { exchange::ShowCopyProgress(&bar, done, total); }

class Steps final : public checks::CheckProgress {
public:
    explicit Steps(QProgressBar& bar) : bar_(bar) {}
    void start(int maximum) override { bar_.setRange(0, maximum); }
    void step() override
    {
        // A QProgressBar just reset stands one below its minimum, so with a range from 0 the first
        // step goes from -1 to 0 and the third to 2. setValue ignores values past the maximum, but
        // run::Step() is called all the same.
        bar_.setValue(bar_.value() + 1);
        run::Step();
    }
    void hide() override {}

private:
    QProgressBar& bar_;
};

// The append of the whole file, after half of the registrations went in the same transaction.
void AppendImport(db::Connection& conn, QProgressBar& bar, const QString& folder)
{
    // Holds the deletions and the append together: a stop leaves the function before commit(), and
    // the stop test then expects the deleted half back.
    db::Transaction tx(conn);
    // Takes the even rowids, 2 and 4 out of 1 to 5. The numbers are kept aside because 查明 has a
    // 登记号 column too: once the loop has deleted them there, a subquery on 查明 would find nothing to
    // delete in later tables.
    conn.execute(QStringLiteral("CREATE TEMP TABLE gone AS SELECT 登记号 FROM 查明 WHERE rowid % 2 = 0"));
    for (const QString& t : conn.tableNames())
        for (const db::Column& c : conn.tableColumns(t))
            if (c.name == QStringLiteral("登记号"))
                conn.execute(QStringLiteral("DELETE FROM %1 WHERE 登记号 IN (SELECT 登记号 FROM gone)")
                                 .arg(db::QuoteIdentifier(t)));
    // A temp table lives as long as its connection, so without this it would still be there after
    // the commit.
    conn.execute(QStringLiteral("DROP TABLE gone"));
    auto source = db::Connection::Open(folder + QStringLiteral("/source.mdb"), db::Connection::Mode::ReadOnly);
    import_all::AppendHooks hooks;
    hooks.progress = [&](const QString&, int64_t d, int64_t t) { Bar(bar, d, t); };
    import_all::AppendAllTables(*source, conn, true, hooks);
    tx.commit();
}

// The province with the most registrations (or, with `whole`, every region): deleted, then copied
// back from the file.
void RegionImport(db::Connection& conn, QProgressBar& bar, const QString& folder, bool whole = false)
{
    auto source = db::Connection::Open(folder + QStringLiteral("/source.mdb"), db::Connection::Mode::ReadOnly);
    exchange::RegionImportHooks hooks;
    hooks.progress = [&](const QString&, int64_t d, int64_t t) { Bar(bar, d, t); };
    // The first two characters of 行政区代码 make the group: 420101, 420502 and 110101 count 42 twice
    // and 11 once, so 42 is taken. With `whole` the query is not run.
    const QString province =
        whole ? QString()
              : conn.query(QStringLiteral("SELECT substr(行政区代码, 1, 2) p FROM 查明 GROUP BY p ORDER BY count(*) DESC LIMIT 1"))
                    .field(0)
                    .toText();
    // Unlike AppendImport, this opens no transaction around the call, so taking back a stopped
    // import is left to ImportRegion; the stop test checks the result.
    exchange::ImportRegion(*source, conn, exchange::RegionFilter::FromText(province), true, hooks);
}

// The backup an import writes first, as part of its run.
void Backup(db::Connection& conn, QProgressBar& bar)
{
    exchange::BackupRegistrationDb(conn, [&](int d, int t) { exchange::ShowFileCopyProgress(&bar, d, t); });
}

// Each entry goes through both tests, so it has to move the bar to at least three values and reach
// at least one run step, or there is nothing for the stop to act on.
const LongRunCase kRuns[] = {
    {"export", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         exchange::WriteExchangeFile(folder + QStringLiteral("/out.mdb"), [&](db::Connection& work) {
             exchange::LeftOutRegistrations leftOut(work);
             for (const QString& table : exchange::ExportTables())
                 exchange::ExportTableAll(conn, work, table, leftOut, [&](int64_t d, int64_t t) { Bar(bar, d, t); });
         });
     }},
    {"export set-wise", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         // Same callback as in the case above; the difference is the source connection, handed to
         // WriteExchangeFile as last argument.
         exchange::WriteExchangeFile(
             folder + QStringLiteral("/out.mdb"),
             [&](db::Connection& work) {
                 exchange::LeftOutRegistrations leftOut(work);
                 for (const QString& table : exchange::ExportTables())
                     exchange::ExportTableAll(conn, work, table, leftOut, [&](int64_t d, int64_t t) { Bar(bar, d, t); });
             },
             &conn);
     }},
    {"append import", AppendImport},
    {"region import", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         RegionImport(conn, bar, folder);
     }},
    {"region import of every region", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         RegionImport(conn, bar, folder, true);
     }},
    {"backup and append import", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         Backup(conn, bar);
         AppendImport(conn, bar, folder);
     }},
    {"backup and region import", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         Backup(conn, bar);
         RegionImport(conn, bar, folder);
     }},
    {"deletion", [](db::Connection& conn, QProgressBar& bar, const QString&) {
         QStringList numbers;
         const db::Recordset rs = conn.query(QStringLiteral("SELECT 登记号 FROM 查明 ORDER BY 登记号"));
         for (size_t i = 0; i < rs.rowCount(); i += 2)
             numbers << rs.row(i)[0].toText();
         // The number of callbacks is not known here, so the range is set far above it: past the
         // maximum the bar would stand still. The test collects values, not percentages.
         bar.setRange(0, 1000000);
         data_delete::DeleteRegistrations(conn, numbers, [&] {
             bar.setValue(bar.value() + 1);
             run::Step();
         });
     }},
    {"clean-up", [](db::Connection& conn, QProgressBar& bar, const QString&) {
         // One transaction for both selectors, so a stop during the second batch takes back the
         // first as well.
         db::Transaction tx(conn);
         bar.setRange(0, clear_lx_pj::kProgressSteps);
         for (const char* selector : {"1", "2"})
             clear_lx_pj::RunBatch(conn, QString::fromUtf8(selector), [&] {
                 bar.setValue(bar.value() + 1);
                 run::Step();
             });
         tx.commit();
     }},
    {"field check", [](db::Connection& conn, QProgressBar& bar, const QString& folder) {
         Steps steps(bar);
         checks::RunFieldCheck(conn, folder, folder + QStringLiteral("/report.txt"), {}, &steps);
     }},
};

// The database is generated once for the suite; the tests work on copies in their own program
// folder, so gen.mdb stays as generated.
class LongRunsTest : public testing_support::ProgramFolderTest, public ::testing::WithParamInterface<LongRunCase> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(data_.isValid());
        bench::GeneratorOptions options;
        options.otherKinds = true;
        options.emptyOreCodes = true;
        bench::GenerateRegistrationDb(testing_support::BuiltTemplatePath(), data_.filePath(QStringLiteral("gen.mdb")),
                                      kRegistrations, 7, options);
    }
    void TearDown() override
    {
        // The stop step outlives a test. Left at 1, it would also stop the runs of the next test,
        // which have to reach their end.
        run::SetTestStopAtStep(0);
        ProgramFolderTest::TearDown();
    }
    // A fresh copy of the generated database as the registration database.
    db::Connection& fresh(const QString& name)
    {
        QFile::remove(path(name));
        QFile::copy(data_.filePath(QStringLiteral("gen.mdb")), path(name));
        // The imports read this copy and open it read-only, so one per folder is enough. It is
        // made before the stop test lists the files and therefore stands in both lists.
        if (!QFile::exists(path(QStringLiteral("source.mdb"))))
            QFile::copy(data_.filePath(QStringLiteral("gen.mdb")), path(QStringLiteral("source.mdb")));
        // Replaces the connection of an earlier call, so a reference from that call must not be
        // used any more; the first test dumps the plain run before it calls fresh() again.
        MAINBAS::vars.AdoConn = db::Connection::Open(path(name));
        return *MAINBAS::vars.AdoConn;
    }
    static QTemporaryDir data_;
};

QTemporaryDir LongRunsTest::data_;

TEST_P(LongRunsTest, TheWindowStaysAliveAndTheDataEqualThoseOfARunWithoutIt)
{
    const LongRunCase& r = GetParam();
    QProgressBar plainBar;
    r.work(fresh(QStringLiteral("plain.mdb")), plainBar, path({}));
    const QString expected = testing_support::DumpRegistrationTables(*MAINBAS::vars.AdoConn);

    db::Connection& conn = fresh(QStringLiteral("djk.mdb"));
    QWidget window;
    QProgressBar bar(&window);
    window.show();
    QSet<int> values;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { values.insert(v); });
        qint64 last = -1, longest = 0;
    QTimer tick(&window); // the run's own window: the program's other timers wait for the end
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The first tick only sets the mark, as `last` is still -1. Ticks at 100, 112 and 340 ms
        // of CPU time give gaps of 12 and 228, and the 228 would break the limit of 200.
        if (last >= 0)
            longest = std::max(longest, ThreadCpuMs() - last);
        last = ThreadCpuMs();
    });
    tick.start();
        ASSERT_TRUE(ui::RunLong(&window, nullptr, [&] { r.work(conn, bar, path({})); }));
    tick.stop();
    EXPECT_LT(longest, 200) << r.name;
    // Distinct values count: a bar that jumps from 0 straight to its end gives two and fails.
    EXPECT_GE(values.size(), 3) << r.name;
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn), expected) << r.name;
}

TEST_P(LongRunsTest, AStopAtTheFirstStepLeavesTheDatabaseAndNoFileBehind)
{
    const LongRunCase& r = GetParam();
    db::Connection& conn = fresh(QStringLiteral("djk.mdb"));
    const QString before = testing_support::DumpRegistrationTables(conn);
    // Hidden files are listed too, so a scratch file with a leading dot would be noticed. QDir
    // sorts by name, which makes the two lists comparable.
    const QStringList files = QDir(path({})).entryList(QDir::Files | QDir::Hidden);
    QWidget window;
    QProgressBar bar(&window);
    run::SetTestStopAtStep(1);
    EXPECT_FALSE(ui::RunLong(&window, nullptr, [&] { r.work(conn, bar, path({})); })) << r.name;
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn), before) << r.name;
    EXPECT_EQ(QDir(path({})).entryList(QDir::Files | QDir::Hidden), files) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Runs, LongRunsTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LongRunCase>& info) {
                             // gtest takes letters, digits and underscores in these names and
                             // wants them unique: "export set-wise" becomes export_set_wise.
                             QString n = QString::fromUtf8(info.param.name);
                             n.replace(u' ', u'_').replace(u'-', u'_');
                             return n.toStdString();
                         });

} // namespace
