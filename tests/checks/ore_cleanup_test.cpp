/*
 * Checks the cleanup of ore types and grades in the reserves table 资源储量 and the quality table 质量
 * at three levels: the statement batches, the run on a real database, and the dialog that starts
 * it. The database tests insert small rows, call RunCleanup and compare the tables as lists of
 * joined text, so an expected result reads like a row. The dialog tests reuse that fixture and add
 * a fake main window and scripted message boxes, which must be set up before the button is
 * clicked. Across the levels the same rules are held: defaults are filled in, rows that thereby
 * become equal are merged, and a failed or stopped run leaves both tables as they were, with no
 * work table behind.
 */
#include "ore_cleanup.h"

#include "db.h"
#include "fake_main_window.h"
#include "frm_clear_lx_pj.h"
#include "program_state.h"
#include "slow_steps.h"
#include "test_support.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

// Two registrations that differ in the last digit; the second serves to show that equal ores of
// different registrations stay apart.
const QString N = QStringLiteral("1110000001001");
const QString M = QStringLiteral("1110000001002");
db::Value Null() { return db::Value(); }

// A reserves row: the columns a case needs; the others are left Null.
struct Reserve {
    QString number;
    int mineral;
    // A db::Value and not an int, so that a case can tell a missing code (Null) from a code of 0;
    // both are replaced by a default where the mineral has one.
    db::Value type;
    db::Value grade;
    // Summed when rows merge; Null counts as nothing beside a number, but two Nulls stay Null.
    db::Value metal1;
    // A merged row keeps the larger of the two orders.
    int order;
};

// A quality row.
struct Quality {
    QString number;
    int mineral;
    // Text in this table, so an empty code may come as Null, "", "0" or blanks.
    db::Value type;
    db::Value grade;
    db::Value value;
    // 1 marks an average row, whose empty codes are left alone; rows with 0 or Null get the
    // defaults.
    db::Value average;
    int order;
};

class OreCleanupTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
    }
    // Usable from SetUp on, once openRegistrationDb() has run; the tests and RunCleanup share this
    // one connection.
    db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    void add(const Reserve& r)
    {
        // The reserve type is fixed at '111', so it can never be what keeps two rows of a case
        // apart.
        conn().execute(QStringLiteral("INSERT INTO 资源储量 (登记号, 矿产代码, 矿石类型, 矿石品级, 储量类型, 金属量1, 显示序号) "
                                      "VALUES (?, ?, ?, ?, '111', ?, ?)"),
                       {r.number, r.mineral, r.type, r.grade, r.metal1, r.order});
    }
    void add(const Quality& q)
    {
        // Component and unit are fixed as well; rows of a case can differ just in the bound
        // columns.
        conn().execute(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码, 矿石类型, 矿石品级, 组分名, 组分值, 组分单位, 均值标识, "
                                      "显示序号) VALUES (?, ?, ?, ?, 'Fe', ?, '%', ?, ?)"),
                       {q.number, q.mineral, q.type, q.grade, q.value, q.average, q.order});
    }
    // Null becomes "N" so that it stays distinct from an empty string in the joined rows.
    static QString text(const db::Value& v) { return v.isNull() ? QStringLiteral("N") : v.toText(); }
    QStringList rows(const QString& sql)
    {
        // Turns each record into one string, for example "1110000001001|11002|70010|32|12|104",
        // which lets a whole table be compared with a single EXPECT_EQ.
        QStringList out;
        auto rs = conn().query(sql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (size_t i = 0; i < rs.columns().size(); ++i)
                cells << text(rs.field(static_cast<int>(i)));
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList reserves()
    {
        // The order is fixed by the query because merged rows are inserted again and would
        // otherwise come back in no dependable sequence.
        return rows(QStringLiteral("SELECT 登记号, 矿产代码, 矿石类型, 矿石品级, 金属量1, 显示序号 FROM 资源储量 "
                                   "ORDER BY 登记号, 矿产代码, 显示序号"));
    }
    QStringList qualities()
    {
        return rows(QStringLiteral("SELECT 登记号, 矿产代码, 矿石类型, 矿石品级, 组分值, 均值标识, 显示序号 FROM 质量 "
                                   "ORDER BY 登记号, 矿产代码, 显示序号"));
    }
    // Both tables, every column, in a fixed order: merged rows are written anew, so rowids move.
    QStringList both()
    {
        // The sort terms are column positions, 18 for the first table and 10 for the second. If a
        // table gains a column, extend its list, or rows that differ only there may come back in
        // changing order; with fewer columns SQLite rejects the query.
        return rows(QStringLiteral("SELECT * FROM 资源储量 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18")) +
               rows(QStringLiteral("SELECT * FROM 质量 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"));
    }
    int workTables()
    {
        // Temporary tables are listed in SQLite's separate temp schema, where all of them count
        // whatever their name. The second count catches a work table created in the main database
        // by mistake.
        return static_cast<int>(
            conn().query(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_temp_master WHERE type='table') + "
                                        "(SELECT count(*) FROM sqlite_master WHERE name LIKE 'TEMP_QL%')"))
                .field(0)
                .toInt64());
    }
};

TEST(OreCleanupStatements, EachBatchHasNineteenStatementsChosenByTheSelector)
{
    // " 1" is trimmed and selects the reserves like "1"; "2", "0" and the empty text all select
    // the quality table.
    for (const char* sel : {"1", "2", " 1", "0", ""}) {
        const QStringList s = clear_lx_pj::BuildCleanupStatements(QString::fromUtf8(sel));
        // Must be fatal, since the checks below index into the list.
        ASSERT_EQ(s.size(), clear_lx_pj::kBatchSize) << sel;
        const bool reserves = QString::fromUtf8(sel).trimmed() == QStringLiteral("1");
        EXPECT_EQ(s[15].contains(QStringLiteral("\"资源储量\"")), reserves) << sel;
        // Together with the line above, this makes sure the statement names one of the two tables
        // and not both.
        EXPECT_EQ(s[15].contains(QStringLiteral("\"质量\"")), !reserves) << sel;
    }
}

// Each case: reserves rows before and the rows after (登记号|矿产代码|矿石类型|矿石品级|金属量1|显示序号).
TEST_F(OreCleanupTest, ReserveRowsGetTheirMineralsDefaultsAndMerge)
{
    // In the summing case the Null type of the first row becomes 70010, which makes it equal to
    // the second: 5 + 7 gives 12, and the order is 104, the larger of 104 and 102. The last case
    // shows the limit: two rows with the same proper codes stay two rows, even though their keys
    // match.
    const struct Case {
        const char* name;
        std::vector<Reserve> before;
        QStringList after;
    } cases[] = {
        {"one ore type -> 70010", {{N, 11002, Null(), 32, 1.5, 101}}, {N + "|11002|70010|32|1.5|101"}},
        {"several ore types -> 70000", {{N, 12001, 0, 1, 2.0, 201}}, {N + "|12001|70000|1|2|201"}},
        {"coal grade 0 -> 30", {{N, 11001, 10001, 0, 3.0, 301}}, {N + "|11001|10001|30|3|301"}},
        {"several grades -> 500", {{N, 13004, 13401, Null(), 4.0, 401}}, {N + "|13004|13401|500|4|401"}},
        {"empty and already default merge: sums, larger order",
         {{N, 11002, Null(), 32, 5.0, 104}, {N, 11002, 70010, 32, 7.0, 102}},
         {N + "|11002|70010|32|12|104"}},
        {"Null + 5 -> 5", {{N, 11002, 0, 32, Null(), 101}, {N, 11002, 70010, 32, 5.0, 103}}, {N + "|11002|70010|32|5|103"}},
        {"Null + Null -> Null", {{N, 11002, 0, 32, Null(), 101}, {N, 11002, 70010, 32, Null(), 103}},
         {N + "|11002|70010|32|N|103"}},
        {"other registrations are not merged",
         {{N, 11002, Null(), 32, 1.0, 101}, {M, 11002, 70010, 32, 2.0, 101}},
         {N + "|11002|70010|32|1|101", M + "|11002|70010|32|2|101"}},
        {"no cb02 rows: keeps its empty code, still merges",
         {{N, 10001, Null(), 7, 1.0, 101}, {N, 10001, Null(), 7, 2.0, 102}},
         {N + "|10001|N|7|3|102"}},
        {"proper codes are not touched", {{N, 12001, 10001, 1, 1.0, 101}, {N, 12001, 10001, 1, 2.0, 102}},
         {N + "|12001|10001|1|1|101", N + "|12001|10001|1|2|102"}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty table, so its expected list is the complete content.
        conn().execute(QStringLiteral("DELETE FROM 资源储量"));
        for (const auto& r : c.before)
            add(r);
        clear_lx_pj::RunCleanup(conn(), {});
        EXPECT_EQ(reserves(), c.after) << c.name;
    }
}

// (登记号|矿产代码|矿石类型|矿石品级|组分值|均值标识|显示序号)
TEST_F(OreCleanupTest, QualityRowsGetDefaultsAsTextAndAverageRowsAreOnlyMerged)
{
    // Unlike reserves, quality values are not summed: two rows with value 1 collapse into one with
    // order 102, while the row with value 2 stays. Codes are kept as text, and the average row
    // with a type of two blanks must come back with both blanks.
    const struct Case {
        const char* name;
        std::vector<Quality> before;
        QStringList after;
    } cases[] = {
        {"blank type -> \"70010\"", {{N, 11002, "   ", "32", 1.0, 0, 101}}, {N + "|11002|70010|32|1|0|101"}},
        {"\"0\" and Null grade, Null average flag", {{N, 12001, "0", Null(), 1.0, Null(), 101}},
         {N + "|12001|70000|500|1|N|101"}},
        {"average row with an empty type is left", {{N, 11002, "  ", Null(), 1.0, 1, 101}}, {N + "|11002|  |N|1|1|101"}},
        {"average rows \"70000\" are moved and merged",
         {{N, 12001, "70000", "富矿说明", 1.0, 1, 101}, {N, 12001, "70000", "富矿说明", 1.0, 1, 105}},
         {N + "|12001|70000|富矿说明|1|1|105"}},
        {"repeated component collapses; another value stays",
         {{N, 11002, Null(), "32", 1.0, 0, 101}, {N, 11002, "70010", "32", 1.0, 0, 102},
          {N, 11002, "70010", "32", 2.0, 0, 103}},
         {N + "|11002|70010|32|1|0|102", N + "|11002|70010|32|2|0|103"}},
        {"coal grade \"\" -> \"30\"", {{N, 11001, "10001", "", 1.0, 0, 101}}, {N + "|11001|10001|30|1|0|101"}},
    };
    for (const auto& c : cases) {
        conn().execute(QStringLiteral("DELETE FROM 质量"));
        for (const auto& q : c.before)
            add(q);
        clear_lx_pj::RunCleanup(conn(), {});
        EXPECT_EQ(qualities(), c.after) << c.name;
    }
}

TEST_F(OreCleanupTest, ASecondRunChangesNothingAndNoWorkTableRemains)
{
    add(Reserve{N, 11002, Null(), 0, 1.0, 101});
    // Already carries the default codes, so even the first run meets a row that looks like the
    // result of an earlier one.
    add(Reserve{N, 12001, 70000, 500, 2.0, 102});
    add(Reserve{N, 11001, 0, 0, 3.0, 103});
    add(Quality{N, 11002, " ", "0", 1.0, 0, 101});
    // An average row with empty codes, which has to survive both runs without getting defaults.
    add(Quality{N, 12001, "", "", 1.0, 1, 102});
    clear_lx_pj::RunCleanup(conn(), {});
    EXPECT_EQ(workTables(), 0);
    const QStringList first = both();
    clear_lx_pj::RunCleanup(conn(), {});
    // Compares all columns, so a second run that added amounts again or changed an order would
    // show up here.
    EXPECT_EQ(both(), first);
    EXPECT_EQ(workTables(), 0);
}

TEST_F(OreCleanupTest, AWorkTableLeftInTheConnectionIsReplaced)
{
    // Same names as the work tables but other columns; if they were kept, the cleanup could
    // neither create its own nor work with these.
    conn().executeScript(QStringLiteral("CREATE TEMP TABLE TEMP_QLLX (x); CREATE TEMP TABLE TEMP_QL_ZYCL (y);"));
    add(Reserve{N, 11002, Null(), 32, 1.0, 101});
    clear_lx_pj::RunCleanup(conn(), {});
    EXPECT_EQ(reserves(), QStringList{N + "|11002|70010|32|1|101"});
    // The leftovers count too, so 0 means that they were replaced and then dropped.
    EXPECT_EQ(workTables(), 0);
}

// Adds what the dialog needs around it. Both members are built with the fixture, before a test
// body creates its dialog.
class FrmClearLxPjTest : public OreCleanupTest {
protected:
    void TearDown() override
    {
        // Fails a test whose scripted box never came up, so the tests need not check this
        // themselves.
        EXPECT_TRUE(dialogs_.allAnswered());
        OreCleanupTest::TearDown();
    }
    static QPushButton* button(FrmClearLX_PJ& d, int i)
    {
        // Index 0 is the button that starts the cleanup and 1 the one that leaves; findChild gives
        // null if the name does not match.
        return d.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(i));
    }
    FakeMainWindow main_;
    ScriptedDialogs dialogs_;
};

TEST_F(FrmClearLxPjTest, OpensWithItsTextsAndLeavesItsStatusText)
{
    {
        // The inner block destroys the dialog before the last check, which shows that the status
        // text outlives it.
        FrmClearLX_PJ dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("清理错误的矿石类型和品级"));
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("依据词表,对资源储量表中错误的矿石类型和错误的矿石品级进行清理:无对应矿石类型的更新为70010,"
                                 "无对应矿石品级的更新为32或500."));
        EXPECT_EQ(button(dlg, 0)->text(), QStringLiteral("清理"));
        EXPECT_EQ(button(dlg, 1)->text(), QStringLiteral("退出"));
        // isHidden() and not isVisible(): the dialog is never shown here, so its children would
        // count as not visible in either case.
        EXPECT_TRUE(dlg.progressBar()->isHidden());
        EXPECT_EQ(main_.statusText(1), QStringLiteral("清理错误的矿石类型和品级..."));
        button(dlg, 1)->click();
    }
    EXPECT_EQ(main_.statusText(1), QStringLiteral("清理错误的矿石类型和品级..."));
}

TEST_F(FrmClearLxPjTest, AnEmptyDatabaseRunsToFortyAndSaysSo)
{
    FrmClearLX_PJ dlg;
    dlg.show();
    // Stays -1 if the bar never moves, which the check for 40 would then report.
    int valueAtMessage = -1;
    bool buttonsDisabled = false;
    dialogs_.expectBox(QStringLiteral("清理完毕"), QStringLiteral("提示"), ui::vbOKOnly);
    // Each change overwrites the last, so the final value of the run remains. The buttons are
    // sampled here because they have to be disabled while the run is going on, and after the click
    // it would be too late to see it.
    QObject::connect(dlg.progressBar(), &QProgressBar::valueChanged, [&](int v) {
        valueAtMessage = v;
        buttonsDisabled = !button(dlg, 0)->isEnabled() && !button(dlg, 1)->isEnabled();
    });
    button(dlg, 0)->click();
    EXPECT_EQ(valueAtMessage, 40);
    EXPECT_EQ(dlg.progressBar()->maximum(), 40);
    EXPECT_TRUE(buttonsDisabled);
    // A completed run closes the window by itself, whereas a failed or stopped one leaves it open.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(workTables(), 0);
}

TEST_F(FrmClearLxPjTest, AFailureAtTheMergeLeavesBothTablesAndTheWindowUsable)
{
    // Once its Null type becomes 70010, this row equals the next one, so there is something to
    // merge. The quality row needs a default too, so unfinished work could show in either table.
    add(Reserve{N, 11002, Null(), 32, 1.0, 101});
    add(Reserve{N, 11002, 70010, 32, 2.0, 102});
    add(Quality{N, 11002, " ", "32", 1.0, 0, 101});
    // Created after the rows are added, since it refuses every insert into this table. Updates do
    // not fire it, so the run gets as far as writing the merged row.
    conn().executeScript(QStringLiteral(
        "CREATE TRIGGER fail_merge BEFORE INSERT ON 资源储量 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QStringList before = both();

    FrmClearLX_PJ dlg;
    dlg.show();
    dialogs_.expectErrorBox();
    button(dlg, 0)->click();

    // Changes made ahead of the failing insert must be undone as well, in both tables.
    EXPECT_EQ(both(), before);
    EXPECT_EQ(workTables(), 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.progressBar()->isHidden());
    EXPECT_TRUE(button(dlg, 0)->isEnabled());
    EXPECT_TRUE(button(dlg, 1)->isEnabled());
    // Exactly one box: the error must not be followed by the message that the cleanup is finished.
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_TRUE(dialogs_.calls()[0].prompt.contains(QStringLiteral("refused")));
}

// Dropping the work tables frees their pages in one engine step the progress handler does not see:
// it runs beside the pulse. Made slow, each drop sees the window beat; Esc during the first one
// stops the run, and both tables stay as they were with no work table left.
TEST_F(FrmClearLxPjTest, DroppingTheWorkTablesBeatsThePulseAndAStopThenRollsBack)
{
    const struct Case {
        const char* name;
        bool stop;
    } cases[] = {{"through", false}, {"Esc during the first drop", true}};
    for (const Case& c : cases) {
        // The first case leaves merged rows behind; clearing them gives both cases the same start.
        conn().executeScript(QStringLiteral("DELETE FROM 资源储量; DELETE FROM 质量;"));
        add(Reserve{N, 11002, Null(), 32, 1.0, 101});
        add(Reserve{N, 11002, 70010, 32, 2.0, 102});
        add(Quality{N, 11002, " ", "32", 1.0, 0, 101});
        const QStringList before = both();
        QWidget other; // a window the run blocks, where the clerk presses Esc
        other.show();
        FrmClearLX_PJ dlg;
        dlg.show();
        // Slows the steps named "drop" in both cases, and in the second also has Esc pressed in
        // the other window at such a step.
        testing_support::SlowStepsBesideThePulse steps({QStringLiteral("drop")}, c.stop ? QStringLiteral("drop") : QString(),
                                                       &other);
        if (c.stop)
            dialogs_.expectBox(QStringLiteral("已停止，数据库未作任何修改。"), QStringLiteral("提示"),
                               ui::vbOKOnly | ui::vbInformation);
        else
            dialogs_.expectBox(QStringLiteral("清理完毕"), QStringLiteral("提示"), ui::vbOKOnly);
        button(dlg, 0)->click();
        EXPECT_TRUE(dialogs_.allAnswered()) << c.name;
        EXPECT_EQ(workTables(), 0) << c.name;
        if (c.stop) {
            // One entry only: after the stop the remaining drops are not reached.
            EXPECT_EQ(steps.seen(), QStringList{QStringLiteral("drop: beats")}) << c.name;
            EXPECT_EQ(both(), before) << c.name;
            EXPECT_TRUE(dlg.isVisible()) << c.name;
        } else {
            // A full run makes six drops, and the window has to beat during each of them.
            EXPECT_EQ(steps.seen(), QStringList(6, QStringLiteral("drop: beats"))) << c.name;
            // The Null type becomes 70010 and the two rows merge: 1 + 2 gives 3, with the larger
            // order 102.
            EXPECT_EQ(reserves(), QStringList{N + "|11002|70010|32|3|102"}) << c.name;
            EXPECT_EQ(qualities(), QStringList{N + "|11002|70010|32|1|0|101"}) << c.name;
        }
    }
}

} // namespace
