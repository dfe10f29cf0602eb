#include "data_export.h"
#include "exchange_file.h"
#include "exchange_fixture.h"
#include "number_chooser.h"
#include "view_rows.h"
#include "program.h"
#include "registration_db.h"

#include <QDir>
#include <QEvent>
#include <QProgressBar>
#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace exchange_testing;
using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;
const int kExclaim = ui::vbOKOnly | ui::vbExclamation;
const int kQuestion = ui::vbYesNo | ui::vbQuestion;
const QString kDone = QStringLiteral("数据导出完成！");

class DataExportTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        myvbs::vars.SysConfig.ProvinceCode = 110000;
        AddRegistration(*conn, QStringLiteral("1110000001001"), 110101, QStringLiteral("a"));
        AddRegistration(*conn, QStringLiteral("2110000001001"), 110101, QStringLiteral("kind2"));
        AddRegistration(*conn, QStringLiteral("1120000001001"), 120101, QStringLiteral("c"));
        AddRegistration(*conn, QStringLiteral("1110000001002"), 110102, QStringLiteral("b"));
        // Rows without a 登记 row.
        conn->insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), QStringLiteral("1999999999999")}});
        conn->insertRow(QStringLiteral("坐标"), {{QStringLiteral("登记号"), QStringLiteral("1000000000000")}});
        target = path(QStringLiteral("out.mdb"));
        dialogs = std::make_unique<ScriptedDialogs>();
        dlg = std::make_unique<DataExport>();
        dlg->Text1->setText(target);
    }
    void TearDown() override
    {
        dlg.reset();
        dialogs.reset();
        ProgramFolderTest::TearDown();
    }
    void choose(const QList<int>& rows)
    {
        for (int r : rows) {
            dlg->Chooser->List1[0]->clearSelection();
            testing_support::SelectRow(dlg->Chooser->List1[0], r);
            dlg->Chooser->Command1_Click(0);
        }
    }
    void exportExpectingDone(const QString& question = QStringLiteral("确定要导出数据吗?"))
    {
        dialogs->expectBox(question, kTitle, kQuestion, ui::vbYes).expectBox(kDone, kTitle, kInfo);
        dlg->Command2_Click(0);
        EXPECT_TRUE(dialogs->allAnswered());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("Export.mdb"))));
    }

    db::ConnectionPtr conn;
    QString target;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<DataExport> dlg;
};

TEST_F(DataExportTest, EveryNumberTakesTheWholeTablesOrderedByNumber)
{
    EXPECT_EQ(dlg->Chooser->model().available().toStringList(),
              QStringList({"1110000001001", "1110000001002", "1120000001001"}));
    dlg->Chooser->Command1_Click(2);
    exportExpectingDone();
    auto out = db::Connection::Open(target);
    for (const QString& table : {QStringLiteral("登记"), QStringLiteral("查明"), QStringLiteral("报告"),
                                 QStringLiteral("质量"), QStringLiteral("资源储量"), QStringLiteral("坐标")}) {
        QStringList expected;
        const auto rs = conn->query(QStringLiteral("SELECT \"登记号\" FROM \"%1\" WHERE substr(\"登记号\",1,1)='1' "
                                                   "ORDER BY \"登记号\"").arg(table));
        for (size_t i = 0; i < rs.rowCount(); ++i)
            expected << rs.row(i)[0].toText();
        EXPECT_EQ(Numbers(*out, table), expected) << table.toStdString();
    }
    EXPECT_TRUE(Numbers(*out, QStringLiteral("报告")).contains(QStringLiteral("1999999999999")));
    EXPECT_TRUE(Numbers(*out, QStringLiteral("占用")).isEmpty());
    EXPECT_EQ(MAINBAS::ReadDbVersion(*out),
              MAINBAS::ReadDbVersion(*db::Connection::Open(MAINBAS::TemplatePath(), db::Connection::Mode::ReadOnly)));
    EXPECT_EQ(out->query(QStringLiteral("SELECT \"省代码\" FROM \"参数表\"")).field(0).toInt64(), 110000);
    EXPECT_EQ(out->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" ORDER BY rowid")).field(0).toText(), "a");
}

TEST_F(DataExportTest, APartGoesNumberByNumberInChosenOrder)
{
    choose({2, 0});
    exportExpectingDone();
    auto out = db::Connection::Open(target);
    EXPECT_EQ(Numbers(*out, QStringLiteral("登记")), QStringList({"1120000001001", "1110000001001"}));
    EXPECT_EQ(Numbers(*out, QStringLiteral("质量")),
              QStringList({"1120000001001", "1120000001001", "1110000001001", "1110000001001"}));
    EXPECT_EQ(Numbers(*out, QStringLiteral("报告")), QStringList({"1120000001001", "1110000001001"}));
    // What the file holds of a registration equals the source's rows, column for column.
    EXPECT_EQ(DumpAll(*out, QStringLiteral("WHERE \"登记号\"='1110000001001'")),
              DumpAll(*conn, QStringLiteral("WHERE \"登记号\"='1110000001001'")));
}

// Counts the times a widget is shown, also while its window is hidden.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ShowToParent)
            ++shows;
        return false;
    }
};

TEST_F(DataExportTest, TheBarShowsForSeveralNumbersOrTheWholeTablesOnly)
{
    const struct Case {
        const char* name;
        bool onlyOneListed;
        QList<int> rows;
        bool shown;
    } cases[] = {
        {"one of several", false, {1}, false},
        {"two of several", false, {2, 0}, true},
        {"the only listed number", true, {0}, true},
    };
    for (const auto& c : cases) {
        if (c.onlyOneListed) {
            conn->execute(QStringLiteral("DELETE FROM \"登记\" WHERE \"登记号\"<>'1110000001001'"));
            dlg->LoadExportDjhList();
        }
        dlg->Chooser->Command1_Click(3);
        choose(c.rows);
        auto work = db::Connection::Open(copyTemplate(path(QStringLiteral("work.mdb"))));
        ShowCounter counter;
        dlg->PBar->installEventFilter(&counter);
        dlg->ExportSelected(*work);
        dlg->PBar->removeEventFilter(&counter);
        EXPECT_EQ(counter.shows > 0, c.shown) << c.name;
        EXPECT_FALSE(dlg->PBar->isVisibleTo(dlg.get())) << c.name;
    }
}

// A whole file's copy reports pages in pieces of many: the bar takes its range from the first piece
// reported, whatever bar it was before, and a file of more pages than the bar's maximum is scaled.
TEST(FileCopyProgressTest, TheBarShowsThePagesDoneScaledToItsRange)
{
    const struct Case {
        int64_t done, total;
        int maximum, value;
    } cases[] = {
        {1024, 3000, 3000, 1024}, {3000, 3000, 3000, 3000}, {1024, 105000, 32767, 319},
        {52500, 105000, 32767, 16383}, {105000, 105000, 32767, 32767},
    };
    QProgressBar bar;
    bar.setRange(5, 100); // what an earlier table's copy left
    for (const Case& c : cases) {
        exchange::ShowFileCopyProgress(&bar, c.done, c.total);
        EXPECT_EQ(bar.minimum(), 0) << c.done << "/" << c.total;
        EXPECT_EQ(bar.maximum(), c.maximum) << c.done << "/" << c.total;
        EXPECT_EQ(bar.value(), c.value) << c.done << "/" << c.total;
        EXPECT_FALSE(bar.isHidden());
    }
}

// A table's copy reports every row: the bar moves in proportion to the rows done, a table of more
// rows than the bar's maximum included, and is full only at the last row.
TEST(CopyProgressTest, TheBarShowsTheRowsDoneScaledToItsRange)
{
    const struct Case {
        int64_t done, total;
        int maximum, value;
    } cases[] = {
        {1, 3000, 3000, 0},           {256, 3000, 3000, 256},         {3000, 3000, 3000, 3000},
        {1, 100000, 32767, 0},        {51200, 100000, 32767, 16776},  {99840, 100000, 32767, 32714},
        {100000, 100000, 32767, 32767}, {32768, 65534, 32767, 16384},
    };
    for (const Case& c : cases) {
        QProgressBar bar;
        bar.setRange(5, 100); // what an earlier table's copy left
        for (int64_t done = 1; done <= c.done; ++done)
            exchange::ShowCopyProgress(&bar, done, c.total);
        EXPECT_EQ(bar.minimum(), 0) << c.done << "/" << c.total;
        EXPECT_EQ(bar.maximum(), c.maximum) << c.done << "/" << c.total;
        EXPECT_EQ(bar.value(), c.value) << c.done << "/" << c.total;
        EXPECT_FALSE(bar.isHidden());
    }
}

TEST_F(DataExportTest, DefaultTargetUnderTheFixedClockAndItsMissingFolder)
{
    program::SetNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    DataExport fresh;
    EXPECT_EQ(QDir::fromNativeSeparators(fresh.Text1->text()), QDir(path(QStringLiteral("导出数据"))).filePath("2024年3月5日.mdb"));
    fresh.Chooser->Command1_Click(2);
    // The kept first line, then the folder and what to do.
    dialogs->expectBox(QStringLiteral("指定的导出文件路径不存在！\n文件夹“") + QDir::toNativeSeparators(path(QStringLiteral("导出数据"))) +
                           QStringLiteral("”不存在，请点“...”选择一个已有的文件夹。"),
                       kTitle, kExclaim);
    fresh.Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());

}

TEST_F(DataExportTest, ChecksStopBeforeAnythingIsWritten)
{
    dlg->Text1->setText(QStringLiteral("  "));
    dialogs->expectBox(QStringLiteral("请先指定导出文件名！"), kTitle, kInfo);
    dlg->Command2_Click(0);
    dlg->Text1->setText(target);
    dialogs->expectBox(QStringLiteral("请先指定导出数据登记号！"), kTitle, kInfo);
    dlg->Command2_Click(0);
    choose({0});
    dialogs->expectBox(QStringLiteral("确定要导出数据吗?"), kTitle, kQuestion, ui::vbNo);
    dlg->Command2_Click(0);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Export.mdb"))));
    // The files the program works on are refused as targets.
    for (const QString& inUse : {path(QStringLiteral("djk.mdb")), path(QStringLiteral("djk.sys")),
                                 path(QStringLiteral("Export.mdb")), path(QStringLiteral("./djk.mdb"))}) {
        const QByteArray before = FileBytes(inUse);
        dlg->Text1->setText(inUse);
        dialogs->expectBox(QStringLiteral("指定的导出文件正被系统使用，请重新指定！"), kTitle, kExclaim);
        dlg->Command2_Click(0);
        EXPECT_EQ(FileBytes(inUse), before);
    }
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(DataExportTest, AFailedFillLeavesAnExistingTargetAsItWas)
{
    writeFile(QStringLiteral("out.mdb"), "the earlier export");
    // A work file whose province parameter cannot be written.
    db::Connection::Open(path(QStringLiteral("djk.sys")))->execute(QStringLiteral("DROP TABLE \"参数表\""));
    choose({0});
    dialogs->expectBox(QStringLiteral("文件已经存在,是否覆盖?"), kTitle, kQuestion, ui::vbYes).expectErrorBox();
    dlg->Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(FileBytes(target), QByteArray("the earlier export"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Export.mdb"))));
    // Without a template nothing can be made either.
    QFile::remove(path(QStringLiteral("djk.sys")));
    dialogs->expectBox(QStringLiteral("文件已经存在,是否覆盖?"), kTitle, kQuestion, ui::vbYes).expectErrorBox();
    dlg->Command2_Click(0);
    EXPECT_EQ(FileBytes(target), QByteArray("the earlier export"));
}

TEST_F(DataExportTest, ATableWithOtherColumnsIsReportedAndTheOthersAreExported)
{
    conn->execute(QStringLiteral("ALTER TABLE \"坐标\" RENAME COLUMN \"矿权坐标\" TO \"其他\""));
    dlg->Chooser->Command1_Click(2);
    dialogs->expectBox(QStringLiteral("确定要导出数据吗?"), kTitle, kQuestion, ui::vbYes)
        .expectErrorBox()
        .expectBox(kDone, kTitle, kInfo);
    dlg->Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());
    auto out = db::Connection::Open(target);
    EXPECT_TRUE(Numbers(*out, QStringLiteral("坐标")).isEmpty());
    EXPECT_EQ(Numbers(*out, QStringLiteral("登记")).size(), 3);
}

TEST_F(DataExportTest, BrowsingAsksBeforeTakingAnExistingFile)
{
    writeFile(QStringLiteral("there.mdb"), "x");
    dialogs->expectFile(path(QStringLiteral("there.mdb")))
        .expectBox(QStringLiteral("文件已经存在,是否覆盖?"), kTitle, kQuestion, ui::vbNo);
    dlg->Command3_Click();
    EXPECT_EQ(dlg->Text1->text(), target);
    dialogs->expectFile(path(QStringLiteral("new.mdb")));
    dlg->Command3_Click();
    EXPECT_EQ(QDir::fromNativeSeparators(dlg->Text1->text()), path(QStringLiteral("new.mdb")));
}

} // namespace

// With the registration database attached to the work file, a table whose columns are the template's
// goes by INSERT … SELECT a chunk at a time (the bar moves a few times, not row by row); the file
// holds the same rows, values and types in the same order as the row by row export, for every number
// and for chosen ones. Enough rows for several chunks, one number's rows across a chunk's edge.
TEST_F(DataExportTest, TheSetWiseExportEqualsTheRowByRowExport)
{
    {
        db::Transaction tx(*conn);
        for (int i = 0; i < 1500; ++i)
            AddRegistration(*conn, QStringLiteral("13%1").arg(1500 - i, 11, 10, QLatin1Char('0')), 130101);
        db::Statement many = conn->prepare(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码) VALUES ('1300000000700', ?)"));
        for (int i = 0; i < 9000; ++i)
            many.run({db::Value(i % 3 == 0 ? db::Value() : db::Value(i))});
        // Stored forms the row copy keeps: a whole number in a DOUBLE column, a number held as a
        // number. (A text in a number column is refused by both: value_rule_test.cpp.)
        conn->execute(QStringLiteral("UPDATE 资源储量 SET 金属量1 = 7 WHERE 登记号 = '1110000001002'"));
        // A text whose bytes pass its width though its characters, a NUL among them, stay within it: the
        // row copy stores it as it is, and so must the set-wise copy.
        conn->execute(QStringLiteral("UPDATE 登记 SET 填表人 = '文文文文文文文' || char(0) WHERE 登记号 = '1110000001002'"));
        conn->execute(QStringLiteral("INSERT INTO 报告 (登记号) VALUES (NULL)"));
        tx.commit();
    }
    ASSERT_EQ(conn->query(QStringLiteral("SELECT count(*) FROM 登记 WHERE instr(填表人, char(0)) > 0")).field(0).toInt64(), 1);
    QStringList chosen = {QStringLiteral("1120000001001"), QStringLiteral("1999999999999"), QStringLiteral("1110000001001")};
    for (int i = 1; i <= 1500; i += 1)
        chosen << QStringLiteral("13%1").arg(i * 7 % 1500 + 1, 11, 10, QLatin1Char('0'));
    const auto exportOnce = [&](bool attached, bool some, int& progressCalls) {
        progressCalls = 0;
        const exchange::Progress progress = [&](int64_t, int64_t) { ++progressCalls; };
        exchange::WriteExchangeFile(
            target,
            [&](db::Connection& work) {
                std::optional<exchange::ChosenNumbers> numbers;
                if (some)
                    numbers.emplace(*conn, chosen);
                exchange::LeftOutRegistrations leftOut(work);
                for (const QString& table : exchange::ExportTables())
                    if (some)
                        exchange::ExportTableByNumbers(*conn, *numbers, work, table, leftOut, progress);
                    else
                        exchange::ExportTableAll(*conn, work, table, leftOut, progress);
                EXPECT_EQ(leftOut.lines(), QStringList());
            },
            attached ? conn.get() : nullptr);
        EXPECT_FALSE(QFile::exists(exchange::WorkFilePath()));
        return TypedDump(*db::Connection::Open(target), exchange::ExportTables());
    };
    for (const bool some : {false, true}) {
        int rowCalls = 0, setCalls = 0;
        const QString rowByRow = exportOnce(false, some, rowCalls);
        const QString setWise = exportOnce(true, some, setCalls);
        EXPECT_GT(rowByRow.count(u'\n'), 9000 + 7 * 1500);
        EXPECT_EQ(setWise, rowByRow) << (some ? "chosen numbers" : "every number");
        EXPECT_GT(rowCalls, 9000);
        EXPECT_LT(setCalls, 30) << (some ? "chosen numbers" : "every number");
        EXPECT_GT(setCalls, 6 * 2);
    }
    // A table whose column holds another type than the template's goes row by row, as before.
    QStringList untyped;
    for (const db::Column& col : conn->tableColumns(QStringLiteral("坐标")))
        untyped << db::QuoteIdentifier(col.name) + QStringLiteral(" BLOB");
    conn->executeScript(QStringLiteral("CREATE TABLE 坐标新 (%1); INSERT INTO 坐标新 SELECT * FROM 坐标; DROP TABLE 坐标;"
                                       "ALTER TABLE 坐标新 RENAME TO 坐标;")
                            .arg(untyped.join(u',')));
    int rowCalls = 0, setCalls = 0;
    EXPECT_EQ(exportOnce(true, false, setCalls), exportOnce(false, false, rowCalls));
    EXPECT_GT(setCalls, 1500);
}
