/*
 * Drives the data import dialog through its click handlers and compares the registration database
 * with the import file afterwards. A test seeds one or both databases, has the dialog adopt
 * in.mdb, moves numbers to the chosen side and clicks the import button, with the message boxes
 * scripted beforehand in the order they should appear. The registration database is shared through
 * MAINBAS::vars.AdoConn, and the tests read it through conn. The cases cover which numbers are
 * listed, how taken numbers are renumbered, which columns are copied, and what a cancel, a failure
 * or a stop leaves behind.
 */
#include "data_import.h"
#include "exchange_fixture.h"
#include "fake_editor.h"
#include "number_chooser.h"
#include "view_rows.h"
#include "registration_db.h"
#include "db_copy.h"
#include "run_pulse.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace exchange_testing;
using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;
const QString kAsk = QStringLiteral("确定要导入数据吗?");
const int kAskStyle = ui::vbOKCancel | ui::vbQuestion;
// The closing box's text when no column was left out; tests with differing column types append
// their own lines to it.
const QString kDone = QStringLiteral("数据导入完成！");

// Holds two connections: conn is the registration database that receives rows, file is the test's
// own connection to in.mdb for seeding and comparing. The dialog keeps a separate one,
// ImportFileConn, so the tests can see it closed after an import while file stays usable.
class DataImportTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        // Read only after openRegistrationDb; a test that opens the database again has to fetch
        // conn again too, or it would look at the earlier connection.
        conn = MAINBAS::vars.AdoConn;
        file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
        dialogs = std::make_unique<ScriptedDialogs>();
        dlg = std::make_unique<DataImport>();
    }
    void TearDown() override
    {
        dlg.reset();
        dialogs.reset();
        file.reset();
        // A test may register an editor that lives on its own stack, so the global pointer is
        // cleared before the next test can reach it.
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    // Queues the file picker's answer before the click that asks for it. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    void adopt()
    {
        dialogs->expectFile(path(QStringLiteral("in.mdb")));
        dlg->Command4_Click();
        ASSERT_EQ(dlg->Text1->text(), path(QStringLiteral("in.mdb")));
    }
    void chooseAll() { dlg->Chooser->Command1_Click(2); }
    // Rows are positions in the list of available numbers, moved one at a time; clearing the
    // selection first keeps an earlier row from going along. The callers give the higher row
    // first, as in {2, 0}, so the lower position still means the same number if the list shrinks
    // after a move.
    void choose(const QList<int>& rows)
    {
        for (int r : rows) {
            dlg->Chooser->List1[0]->clearSelection();
            testing_support::SelectRow(dlg->Chooser->List1[0], r);
            dlg->Chooser->Command1_Click(0);
        }
    }
    // Scripts one complete import. The between callback runs before the click, not during the
    // import: it only queues the boxes expected after the confirmation and ahead of the closing
    // one. The final check fails if an expected box never came.
    void importExpecting(const std::function<void()>& between = {}, const QString& done = kDone)
    {
        dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbOK);
        if (between)
            between();
        dialogs->expectBox(done, kTitle, kInfo);
        dlg->Command2_Click(0);
        EXPECT_TRUE(dialogs->allAnswered());
    }

    db::ConnectionPtr conn, file;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<DataImport> dlg;
};

TEST_F(DataImportTest, ListsWithAndWithoutEveryKind)
{
    AddRegistration(*file, QStringLiteral("2110000001001"), 110101);
    // Added after the "2…" number, yet expected first once both are listed, so the list does not
    // simply follow the order of insertion.
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101);
    EXPECT_FALSE(dlg->Check1->isEnabled());
    adopt();
    EXPECT_TRUE(dlg->Check1->isEnabled());
    EXPECT_EQ(dlg->Chooser->model().available().toStringList(), QStringList({"1110000001001"}));
    EXPECT_TRUE(dlg->Chooser->model().enabled(2));
    // Something must be chosen before the tick, otherwise the later check that relisting empties
    // the choice would prove nothing.
    chooseAll();
    dlg->Check1->setChecked(true);
    // In Qt, setChecked does not emit clicked, so the click handler is called by hand after the
    // state is set.
    dlg->Check1_Click();
    EXPECT_EQ(dlg->Chooser->model().available().toStringList(), QStringList({"1110000001001", "2110000001001"}));
    EXPECT_TRUE(dlg->Chooser->model().chosen().isEmpty());
    // A refused file leaves the adopted one in force.
    writeFile(QStringLiteral("junk.mdb"), "junk");
    dialogs->expectFile(path(QStringLiteral("junk.mdb")))
        .expectBoxStarting(QStringLiteral("指定的导入文件打开出现错误,请检查是否允许打开该数据库！\n"), kTitle, kInfo);
    dlg->Command4_Click();
    EXPECT_EQ(dlg->Text1->text(), path(QStringLiteral("in.mdb")));
    EXPECT_NE(dlg->ImportFileConn, nullptr);
    EXPECT_EQ(dlg->Chooser->model().available().size(), 2);
}

TEST_F(DataImportTest, TakenNumbersMoveToTheNextSerialsAndTheirRowsFollow)
{
    // The last three digits are the serial. With 001 and 005 stored, the next one is 006: the
    // search continues after the highest serial and does not fill the gap at 002. The file's f5
    // comes first and gets 006, then f1 gets 007.
    AddRegistration(*conn, QStringLiteral("1110000001001"), 110101, QStringLiteral("old1"));
    AddRegistration(*conn, QStringLiteral("1110000001005"), 110101, QStringLiteral("old5"));
    // Serial 999 has no successor in three digits, so the file's registration with this number
    // cannot be moved and is reported instead.
    AddRegistration(*conn, QStringLiteral("1130000001999"), 110101, QStringLiteral("full"));
    AddRegistration(*file, QStringLiteral("1110000001005"), 110101, QStringLiteral("f5"));
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("f1"));
    AddRegistration(*file, QStringLiteral("1120000001001"), 120101, QStringLiteral("free"));
    AddRegistration(*file, QStringLiteral("1130000001999"), 110101, QStringLiteral("nofree"));
    AddRegistration(*file, QStringLiteral("1140000001001"), 110101, QStringLiteral("refused"));
    // Twelve digits instead of thirteen. No box is scripted for it, and the length check further
    // down shows that it is left out.
    AddRegistration(*file, QStringLiteral("111000000100"), 110101, QStringLiteral("short"));
    // Makes the insert of a single registration fail. That gives one error box and no rows for
    // 1140000001001 in the tables checked, while the other registrations still arrive.
    conn->executeScript(QStringLiteral("CREATE TRIGGER no_1140 BEFORE INSERT ON \"登记\" WHEN NEW.\"登记号\"='1140000001001' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    adopt();
    chooseAll();
    importExpecting([this] {
        dialogs->expectBox(QStringLiteral("登记号[1130000001999]已存在且无可用的新编号,未导入！"), kTitle, kInfo)
            .expectErrorBox();
    });
    // Tells which source registration ended up under a number, by reading back the text that was
    // passed to AddRegistration. It takes the first row, so the number must have at least one.
    const auto fillerOf = [&](const QString& number) {
        return conn->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\" WHERE \"登记号\"=? ORDER BY rowid"), {number})
            .row(0)[0]
            .toText();
    };
    EXPECT_EQ(fillerOf(QStringLiteral("1110000001006")), QStringLiteral("f5"));
    EXPECT_EQ(fillerOf(QStringLiteral("1110000001007")), QStringLiteral("f1"));
    EXPECT_EQ(fillerOf(QStringLiteral("1120000001001")), QStringLiteral("free"));
    for (const QString& table : {QStringLiteral("登记"), QStringLiteral("查明"), QStringLiteral("报告"),
                                 QStringLiteral("资源储量"), QStringLiteral("坐标")})
        EXPECT_EQ(testing_support::CountRegistrationRows(*conn, table.toUtf8().constData(), QStringLiteral("1110000001007")), 1)
            << table.toStdString();
    // Checked apart from the loop above because a seeded registration has two rows in this table,
    // and both must follow to the new number.
    EXPECT_EQ(testing_support::CountRegistrationRows(*conn, "质量", QStringLiteral("1110000001006")), 2);
    EXPECT_EQ(testing_support::CountRegistrationRows(*conn, "坐标", QStringLiteral("1130000001999")), 1) << "only the old one";
    EXPECT_EQ(conn->query(QStringLiteral("SELECT count(*) FROM \"坐标\" WHERE length(\"登记号\")<>13")).field(0).toInt64(), 0);
    for (const char* table : {"登记", "查明", "报告", "质量", "资源储量", "坐标"})
        EXPECT_EQ(testing_support::CountRegistrationRows(*conn, table, QStringLiteral("1140000001001")), 0) << table;
    // The import closes the dialog's connection to the file; a later toggle or import has to open
    // it again.
    EXPECT_EQ(dlg->ImportFileConn, nullptr);
}

// A stored number of the wrong length is told while the next serial is looked for, inside the import's
// transaction; the box comes once the transaction is over, so the other desks are not locked out meanwhile.
TEST_F(DataImportTest, AStoredNumberOfTheWrongLengthIsToldOnceTheImportIsOver)
{
    // Notes for each message box whether the registration database is inside a transaction at that
    // moment, then lets the scripted answer proceed as usual.
    class Watching : public ScriptedDialogs {
    public:
        int msgBox(const QString& prompt, int style, const QString& title) override
        {
            inTransaction.push_back(MAINBAS::vars.AdoConn->inTransaction());
            return ScriptedDialogs::msgBox(prompt, style, title);
        }
        std::vector<bool> inTransaction;
    };
    // The old object is destroyed before the new one is constructed, so two sets of scripted
    // dialogs never exist side by side. A plain reset with the new pointer would overlap them.
    dialogs.reset();
    // A non-owning pointer for reading the notes later; dialogs takes ownership on the next line.
    auto* watching = new Watching;
    dialogs.reset(watching);
    AddRegistration(*conn, QStringLiteral("1110000001001"), 110101, QStringLiteral("old"));
    // Only twelve digits, but its last three, 199, still count as the highest serial, so the
    // file's 1110000001001 becomes 1110000001200.
    AddRegistration(*conn, QStringLiteral("111000000199"), 110101, QStringLiteral("short"));
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("new"));
    adopt();
    chooseAll();
    importExpecting([this] {
        dialogs->expectBox(QStringLiteral("库内登记号[111000000199]位数错，系统无法正确配号！"), QStringLiteral("警告"), kInfo);
    });
    // Three boxes, the confirmation, the warning and the closing one, and none of them inside a
    // transaction.
    EXPECT_EQ(watching->inTransaction, std::vector<bool>(3, false));
    EXPECT_EQ(testing_support::CountRegistrationRows(*conn, "查明", QStringLiteral("1110000001200")), 1);
}

TEST_F(DataImportTest, SomeOfTheListedNumbersComeWithTheirRowsAlone)
{
    const QStringList numbers = {"1110000001001", "1120000001001", "1130000001001", "2110000001001"};
    for (const QString& n : numbers)
        AddRegistration(*file, n, 110101);
    const struct Case {
        bool everyKind;
        QList<int> rows; // chosen in this order from the list
        QStringList imported;
    } cases[] = {
        {false, {2, 0}, {"1110000001001", "1130000001001"}},
        {false, {1}, {"1120000001001"}},
        {true, {3, 1}, {"1120000001001", "2110000001001"}},
    };
    for (const auto& c : cases) {
        // Each case needs a registration database without the previous case's rows, because the
        // whole dump is compared at the end.
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        adopt();
        dlg->Check1->setChecked(c.everyKind);
        dlg->Check1_Click();
        choose(c.rows);
        // Keeps this test on a partial choice; the test that follows covers the case where
        // everything listed is chosen.
        ASSERT_FALSE(dlg->Chooser->model().everyNumberChosen());
        importExpecting();
        // For the first case this gives WHERE "登记号" IN ('1110000001001','1130000001001'), the part
        // of the file that should have arrived.
        const QString where = QStringLiteral("WHERE \"登记号\" IN ('%1')").arg(c.imported.join(QStringLiteral("','")));
        EXPECT_EQ(DumpAll(*conn), DumpAll(*file, where)) << c.imported.join(u',').toStdString();
    }
}

// Choosing everything listed is not the same as taking the whole file. Of the five numbers two
// begin with "1", and only those may arrive unless the tick had relisted them all.
TEST_F(DataImportTest, EveryListedNumberBringsExactlyTheListedRegistrations)
{
    for (const char* n : {"1110000001001", "1120000001001", "2110000001001", "3110000001001", "4110000001001"})
        AddRegistration(*file, QString::fromUtf8(n), 110101);
    const QString ones = QStringLiteral("WHERE substr(\"登记号\",1,1)='1'");
    const struct Case {
        const char* name;
        bool tickBeforeAdopting; // "全部登记号" ticked, then the file adopted again: the "1…" numbers listed
        bool tickAfterAdopting;  // ticked after the file is adopted: every number listed
        QString where;           // the file's rows that arrive
    } cases[] = {
        {"ticked, file adopted again", true, false, ones},
        {"ticked after adopting", false, true, QString()},
        {"never ticked", false, false, ones},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so that a tick left by the previous one does not carry over.
        dlg.reset();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        dlg = std::make_unique<DataImport>();
        adopt();
        if (c.tickBeforeAdopting) {
            dlg->Check1->setChecked(true);
            dlg->Check1_Click();
            adopt();
            // Adopting the file again lists the "1…" numbers but leaves the box ticked. The import
            // therefore has to go by the list and not by the state of the box.
            ASSERT_TRUE(dlg->Check1->isChecked());
        }
        if (c.tickAfterAdopting) {
            dlg->Check1->setChecked(true);
            dlg->Check1_Click();
        }
        chooseAll();
        ASSERT_TRUE(dlg->Chooser->model().everyNumberChosen());
        importExpecting();
        EXPECT_EQ(DumpAll(*conn), DumpAll(*file, c.where)) << c.name;
    }
}

TEST_F(DataImportTest, TogglingAfterAnImportListsTheReopenedFile)
{
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101);
    AddRegistration(*file, QStringLiteral("2110000001001"), 110101);
    adopt();
    chooseAll();
    importExpecting();
    ASSERT_EQ(dlg->ImportFileConn, nullptr);
    dlg->Check1->setChecked(true);
    dlg->Check1_Click();
    EXPECT_NE(dlg->ImportFileConn, nullptr);
    EXPECT_EQ(dlg->Chooser->model().available().toStringList(), QStringList({"1110000001001", "2110000001001"}));
    EXPECT_TRUE(dlg->Chooser->model().chosen().isEmpty());
    // Row 1 of the relisted numbers is 2110000001001, which was not listed during the first
    // import.
    choose({1});
    EXPECT_EQ(dlg->Chooser->model().chosen(), QStringList({"2110000001001"}));
    importExpecting();
    EXPECT_EQ(Numbers(*conn, QStringLiteral("占用")), QStringList({"2110000001001"}));
    // Unticked again after that import: the "1…" numbers of the file once more.
    dlg->Check1->setChecked(false);
    dlg->Check1_Click();
    EXPECT_EQ(dlg->Chooser->model().available().toStringList(), QStringList({"1110000001001"}));
}

// The date check comes before the comparison of column types: a date in the year 500 is reported
// and stored as Null even where the column's type would keep the value from being copied.
TEST_F(DataImportTest, TheDateRuleHoldsOverAColumnOfAnotherKind)
{
    file->executeScript(QStringLiteral(
        "DROP TABLE \"报告\";"
        "CREATE TABLE \"报告\" (\"登记号\" TEXT(13), \"日期文本\" DATETIME, \"日期数\" DATETIME);"));
    // The defaults tell two outcomes apart: a column that was left out shows 'dflt' or 7, while a
    // Null that was written shows as Null.
    conn->executeScript(QStringLiteral("ALTER TABLE \"报告\" ADD COLUMN \"日期文本\" TEXT(30) DEFAULT 'dflt';"
                                       "ALTER TABLE \"报告\" ADD COLUMN \"日期数\" DOUBLE DEFAULT 7;"));
    const char* numbers[] = {"1110000001001", "1110000001002", "1110000001003"};
    const db::Value dates[] = {db::Value(QStringLiteral("0500-06-01 00:00:00")), db::Value(QStringLiteral("1500-06-01 00:00:00")),
                               db::Value()};
    for (int i = 0; i < 3; ++i) {
        file->insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), numbers[i]}});
        file->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), numbers[i]},
                                                 {QStringLiteral("日期文本"), dates[i]},
                                                 {QStringLiteral("日期数"), dates[i]}});
    }
    adopt();
    chooseAll();
    // Only the first row's year 500 brings boxes, one for each of the two columns. The closing box
    // then names each column once, although the file has three rows.
    importExpecting([this] {
        for (const char* column : {"日期文本", "日期数"})
            dialogs->expectBox(QStringLiteral("[报告]表第1条记录字段[%1]日期型数据:500/6/1错误...").arg(QString::fromUtf8(column)),
                               QStringLiteral("错误"), ui::vbOKOnly | ui::vbCritical);
    }, kDone + QStringLiteral("\n\n表“报告”的字段“日期文本”在导入文件中的类型是“DATETIME”，登记数据库中的类型是“TEXT(30)”，"
                              "两者不同，该字段的数据未导入。\n"
                              "表“报告”的字段“日期数”在导入文件中的类型是“DATETIME”，登记数据库中的类型是“DOUBLE”，"
                              "两者不同，该字段的数据未导入。"));
    const auto rs = conn->query(QStringLiteral("SELECT \"日期文本\", \"日期数\" FROM \"报告\" ORDER BY rowid"));
    ASSERT_EQ(rs.rowCount(), 3u);
    EXPECT_TRUE(rs.row(0)[0].isNull());
    EXPECT_TRUE(rs.row(0)[1].isNull());
    for (size_t r : {1u, 2u}) { // another kind is not copied, a Null neither
        EXPECT_EQ(rs.row(r)[0].toText(), QStringLiteral("dflt")) << r;
        EXPECT_EQ(rs.row(r)[1].toInt64(), 7) << r;
    }
}

// Shows column by column what happens when the two tables differ: same type is copied, a number
// for a text column is left out, text for a yes/no column is tried value by value, and a column
// absent from the file stays empty.
TEST_F(DataImportTest, ColumnRule)
{
    file->executeScript(QStringLiteral(
        "DROP TABLE \"报告\";"
        "CREATE TABLE \"报告\" (\"登记号\" TEXT(13), \"探矿权人\" DOUBLE, \"报告名称\" TEXT(100), \"审定日期\" DATETIME);"
        "DROP TABLE \"质量\";"
        "CREATE TABLE \"质量\" (\"登记号\" TEXT(13), \"矿产代码\" LONG, \"均值标识\" TEXT(5));"));
    // Gives the registration database a date column of the same type as the file's, so valid dates
    // are really copied here.
    conn->execute(QStringLiteral("ALTER TABLE \"报告\" ADD COLUMN \"审定日期\" DATETIME"));
    const char* numbers[] = {"1110000001001", "1110000001002", "1110000001003"};
    // The years 99 and 1001 pass and arrive unchanged; the year 500 between them is refused, and
    // the box counts it as record 2.
    const char* dates[] = {"0099-01-02 00:00:00", "0500-06-01 00:00:00", "1001-01-01 00:00:00"};
    for (int i = 0; i < 3; ++i) {
        file->insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), numbers[i]}});
        file->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), numbers[i]},
                                                 {QStringLiteral("探矿权人"), 12.5},
                                                 {QStringLiteral("报告名称"), "r"},
                                                 {QStringLiteral("审定日期"), dates[i]}});
    }
    file->insertRow(QStringLiteral("质量"), {{QStringLiteral("登记号"), numbers[0]}, {QStringLiteral("均值标识"), "1"}});
    file->insertRow(QStringLiteral("质量"), {{QStringLiteral("登记号"), numbers[1]}, {QStringLiteral("均值标识"), "yes?"}});
    adopt();
    chooseAll();
    importExpecting([this] {
        dialogs->expectBox(QStringLiteral("[报告]表第2条记录字段[审定日期]日期型数据:500/6/1错误..."),
                           QStringLiteral("错误"), ui::vbOKOnly | ui::vbCritical)
            .expectErrorBox(); // "yes?" cannot be a yes/no value: the column keeps its default
    }, kDone + QStringLiteral("\n\n表“报告”的字段“探矿权人”在导入文件中的类型是“DOUBLE”，登记数据库中的类型是“TEXT(100)”，两者不同，"
                              "该字段的数据未导入。"));
    const auto rs = conn->query(QStringLiteral("SELECT \"探矿权人\", \"报告名称\", \"审定日期\", \"勘查单位\" FROM \"报告\" ORDER BY rowid"));
    ASSERT_EQ(rs.rowCount(), 3u);
    EXPECT_TRUE(rs.row(0)[0].isNull()) << "a number is not copied into a text column";
    EXPECT_EQ(rs.row(0)[1].toText(), "r");
    EXPECT_EQ(rs.row(0)[2].toText(), "0099-01-02 00:00:00");
    EXPECT_TRUE(rs.row(1)[2].isNull());
    EXPECT_EQ(rs.row(2)[2].toText(), "1001-01-01 00:00:00");
    // The file's table has no such column, so nothing is written to it.
    EXPECT_TRUE(rs.row(0)[3].isNull());
    const auto q = conn->query(QStringLiteral("SELECT \"均值标识\" FROM \"质量\" ORDER BY rowid"));
    ASSERT_EQ(q.rowCount(), 2u);
    EXPECT_EQ(q.row(0)[0].toInt64(), 1);
    // The row itself is kept although its value "yes?" failed; only that column falls back to its
    // default.
    EXPECT_EQ(q.row(1)[0].toInt64(), 0);
}

// The confirmation is asked first and the empty choice is noticed only after OK. Both ways out
// must come before the backup is written, which the missing file proves.
TEST_F(DataImportTest, NothingChosenOrCancelMakesNoBackup)
{
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101);
    adopt();
    dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbCancel);
    dlg->Command2_Click(0);
    dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbOK).expectBox(QStringLiteral("未指定任何导入数据,请先设置！"), kTitle, kInfo);
    dlg->Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DATABASE_BAKUP.MDB"))));
}

TEST_F(DataImportTest, BackupHoldsTheDatabaseBeforeAndASecondImportReopensTheFile)
{
    AddRegistration(*conn, QStringLiteral("1110000001001"), 110101);
    AddRegistration(*file, QStringLiteral("1120000001001"), 110101);
    // Taken before the import, since the backup must match this state and not the one with the new
    // rows.
    const QString before = DumpAll(*conn);
    testing_support::FakeEditor editor;
    adopt();
    chooseAll();
    importExpecting();
    EXPECT_TRUE(editor.calls.isEmpty()) << "the editor is closed";
    // Compared before the second import, because an import begins by writing a backup.
    EXPECT_EQ(DumpAll(*db::Connection::Open(path(QStringLiteral("DATABASE_BAKUP.MDB")))), before);
    shell::SetEditor(&editor);
    // Runs without adopting or choosing again: the choice is still in force and the closed file is
    // reopened. 1120000001001 is now taken by the first import, so the same registration arrives
    // as 1120000001002. With an editor registered, it is told to settle and then to navigate.
    importExpecting();
    EXPECT_EQ(testing_support::CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001002")), 1);
    EXPECT_EQ(editor.calls, QStringList({"settle", "navigate"}));
}

// Unlike a single refused registration, which is skipped, a table that cannot be written ends the
// whole import: one error box, no closing box, and the database as before.
TEST_F(DataImportTest, AFailureMidwayChangesNothing)
{
    AddRegistration(*conn, QStringLiteral("1110000001001"), 110101);
    AddRegistration(*file, QStringLiteral("1120000001001"), 110101);
    // A target that cannot take rows at all.
    conn->executeScript(QStringLiteral("DROP TABLE \"资源储量\"; CREATE VIEW \"资源储量\" AS SELECT * FROM \"坐标\";"));
    const QString before = testing_support::DumpRegistrationTables(*conn);
    adopt();
    chooseAll();
    dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbOK).expectErrorBox();
    dlg->Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(testing_support::DumpRegistrationTables(*conn), before);
}

TEST_F(DataImportTest, AFailedBackupImportsNothing)
{
    AddRegistration(*file, QStringLiteral("1120000001001"), 110101);
    // The inner folder keeps the directory from being empty, so it cannot simply give way to a
    // file of the same name.
    QDir().mkpath(path(QStringLiteral("DATABASE_BAKUP.MDB/x"))); // a folder where the backup goes
    adopt();
    chooseAll();
    dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbOK).expectErrorBox();
    dlg->Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(testing_support::CountRegistrationRows(*conn, "登记", QStringLiteral("1120000001001")), 0);
}

// The backup is the import's first part: a stop while it is written leaves the older backup as it
// was, no part file, and the registration database as it was.
TEST_F(DataImportTest, AStopDuringTheBackupLeavesTheOlderBackupAndImportsNothing)
{
    AddRegistration(*file, QStringLiteral("1120000001001"), 110101);
    // Plain text is enough, as the content is only compared byte for byte afterwards.
    writeFile(QStringLiteral("DATABASE_BAKUP.MDB"), "the older backup");
    const QString before = DumpAll(*conn);
    adopt();
    chooseAll();
    run::SetTestStopAtStep(1); // the backup's first piece
    dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbOK)
        .expectBox(QStringLiteral("已停止，数据库未作任何修改。"), kTitle, kInfo);
    dlg->Command2_Click(0);
    // The stop setting is global and would otherwise carry over into later imports.
    run::SetTestStopAtStep(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(DumpAll(*conn), before);
    EXPECT_EQ(readFile(QStringLiteral("DATABASE_BAKUP.MDB")), QByteArray("the older backup"));
    EXPECT_FALSE(QFile::exists(db::TemporaryBeside(path(QStringLiteral("DATABASE_BAKUP.MDB")))));
}

// A column the copy rule leaves out (the file declares it as another type) loses its values in every
// row: the closing box tells it once per import, naming the table, the column and both declared
// types; what is copied stays as it was.
TEST_F(DataImportTest, AColumnTheCopyRuleLeavesOutIsToldOncePerImport)
{
    // Both declared types hold text, but TEXT(255) and LONGTEXT still count as different, so the
    // column is left out.
    file->executeScript(QStringLiteral("ALTER TABLE \"查明\" DROP COLUMN \"备注\";"
                                       "ALTER TABLE \"查明\" ADD COLUMN \"备注\" TEXT(255);"));
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101);
    AddRegistration(*file, QStringLiteral("1110000001002"), 110101);
    file->execute(QStringLiteral("UPDATE \"查明\" SET \"备注\"='remark'"));
    const QString told = kDone + QStringLiteral("\n\n表“查明”的字段“备注”在导入文件中的类型是“TEXT(255)”，登记数据库中的类型是“"
                                                "LONGTEXT”，两者不同，该字段的数据未导入。");
    // The second run shows that the message comes again with a new import, and still only once
    // although two rows lose their value.
    for (int run = 0; run < 2; ++run) {
        // The query below has no filter on the number, so the first run's rows must go for the
        // count of two to hold.
        conn->execute(QStringLiteral("DELETE FROM \"查明\""));
        adopt();
        chooseAll();
        dialogs->expectBox(kAsk, kTitle, kAskStyle, ui::vbOK).expectBox(told, kTitle, kInfo);
        dlg->Command2_Click(0);
        EXPECT_TRUE(dialogs->allAnswered()) << run;
        const db::Recordset rs = conn->query(QStringLiteral("SELECT \"备注\", \"行政区代码\" FROM \"查明\""));
        ASSERT_EQ(rs.rowCount(), 2u) << run;
        for (size_t r = 0; r < rs.rowCount(); ++r) {
            EXPECT_TRUE(rs.row(r)[0].isNull()) << run;
            EXPECT_EQ(rs.row(r)[1].toText(), QStringLiteral("110101")) << run;
        }
    }
}

} // namespace
