/*
 * Puts a set of database files, healthy and faulty, through the opening, choosing and accepting of
 * an import file and checks what comes back. SetUp writes the files into the program folder.
 * ScriptedDialogs then answers the file dialog and states which box must appear, so it has to be
 * filled before the call under test. The last test leaves that folder and checks, on an Access
 * fixture, that chosen numbers live in a temporary table beside the file's own rows and go away
 * afterwards.
 */
#include "exchange_file.h"
#include "import_file_dialogs.h"
#include "number_import.h"
#include "program_state.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;

class ImportFileTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        good_ = copyTemplate(path(QStringLiteral("good.mdb")));
        // Emptying the parameter table while leaving it in place gives a file that opens and has
        // 查明 but carries no version row. It must fail the version check rather than the earlier
        // table check.
        auto old = db::Connection::Open(copyTemplate(path(QStringLiteral("old.mdb"))));
        old->execute(QStringLiteral("DELETE FROM \"数据库参数\""));
        auto noTable = db::Connection::Open(copyTemplate(path(QStringLiteral("nochaming.mdb"))));
        noTable->execute(QStringLiteral("DROP TABLE \"查明\""));
        writeFile(QStringLiteral("junk.mdb"), "not a database at all");
        // An Access header over pages that hold nothing: the reader refuses it.
        QByteArray access(4096, '\0');
        // The length 19 is given explicitly because the text starts with a zero byte: 4 header
        // bytes plus the 15 of the name. Without it QByteArray would stop at that first byte and
        // be empty.
        access.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
        writeFile(QStringLiteral("broken-access.mdb"), access);
    }
    QString good_;
};

TEST_F(ImportFileTest, OpenAndTestGivesThreeResults)
{
    EXPECT_EQ(exchange::OpenImportFile(good_).result, 1);
    EXPECT_TRUE(exchange::OpenImportFile(good_).conn->readOnly());
    // Result 0 means the file opened but lacks 查明. Its connection is still handed back, unlike a
    // plain failure to open, so callers must test the result and not just the pointer.
    const auto no = exchange::OpenImportFile(path(QStringLiteral("nochaming.mdb")));
    EXPECT_EQ(no.result, 0);
    EXPECT_NE(no.conn, nullptr);
    EXPECT_EQ(exchange::OpenImportFile(path(QStringLiteral("junk.mdb"))).result, -1);
    EXPECT_EQ(exchange::OpenImportFile(path(QStringLiteral("missing.mdb"))).result, -1);
}

TEST_F(ImportFileTest, ChoiceRefusesWithItsMessagesAndTakesTheRest)
{
    const QString cannotOpen = QStringLiteral("指定的导入文件打开出现错误,请检查是否允许打开该数据库！\n");
    struct Case {
        // The file is relative to the program folder. "./djk.mdb" repeats the case before it under
        // another spelling, so the check for the current database cannot be a plain comparison of
        // path texts.
        QString file;
        QString message; // empty: adopted
        int style;
        bool prefix = false; // the message starts the box; why follows
    } cases[] = {
        {QStringLiteral("missing.mdb"), QStringLiteral("文件不存在,请重新选择！"), kInfo},
        {QStringLiteral("djk.mdb"), QStringLiteral("指定的导入文件为当前登记数据库，请重新选择！"), kInfo},
        {QStringLiteral("./djk.mdb"), QStringLiteral("指定的导入文件为当前登记数据库，请重新选择！"), kInfo},
        {QStringLiteral("nochaming.mdb"), QStringLiteral("指定的导入文件非固体登记数据库,请重新选择！"), kInfo},
        {QStringLiteral("junk.mdb"), cannotOpen, kInfo, true},
        {QStringLiteral("broken-access.mdb"),
         cannotOpen + QStringLiteral("Access文件“") + path(QStringLiteral("broken-access.mdb")) + QStringLiteral("”已损坏或无法读取（"),
         kInfo, true},
        {QStringLiteral("old.mdb"), QStringLiteral("导入的数据库的版本过低，请先使用数据库升级模块进行数据库升级！"), ui::vbOKOnly},
        {QStringLiteral("good.mdb"), QString(), 0},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.expectFile(path(c.file));
        if (c.prefix)
            dialogs.expectBoxStarting(c.message, kTitle, c.style);
        else if (!c.message.isEmpty())
            dialogs.expectBox(c.message, kTitle, c.style);
        // The earlier path differs from every case's file, so an adopted path equal to it would
        // show that the user's choice was ignored.
        const auto adopted = exchange::ChooseImportFile(QStringLiteral("/somewhere/earlier.mdb"));
        EXPECT_EQ(adopted.has_value(), c.message.isEmpty()) << c.file.toStdString();
        if (adopted) {
            EXPECT_EQ(adopted->path, path(c.file));
            EXPECT_TRUE(adopted->conn->hasTable(QStringLiteral("查明")));
        }
    }
}

TEST_F(ImportFileTest, FailedVersionCheckStillTakesTheFile)
{
    // Without djk.sys the version check ends in an error box. That failure does not count as a
    // refusal: the file is still adopted.
    QFile::remove(path(QStringLiteral("djk.sys")));
    ScriptedDialogs dialogs;
    dialogs.expectErrorBox();
    EXPECT_TRUE(exchange::AcceptImportFile(good_).has_value());
}

TEST_F(ImportFileTest, CancelShowsNothing)
{
    ScriptedDialogs dialogs;
    // An empty name stands for a cancelled dialog. The earlier path passed in is not returned as a
    // fallback, and no box is scripted.
    dialogs.expectFile(QString());
    EXPECT_FALSE(exchange::ChooseImportFile(good_).has_value());
}

// Some of the numbers of a genuine Access file chosen: they are kept in a temporary table on its
// loaded copy.
TEST(ChosenNumbersOnAnAccessFile, TheTemporaryTableJoinsTheFilesRows)
{
    const QString fruit = QStringLiteral(QL_FIXTURE_DIR "/fruit.mdb");
    if (!QFile::exists(fruit))
        GTEST_SKIP() << "fruit.mdb was not fetched (./test fetches it from npm into build/fixtures)";
    const exchange::ImportFile file = exchange::OpenImportFile(fruit);
    ASSERT_NE(file.conn, nullptr);
    db::Connection& conn = *file.conn;
    const QString name = db::QuoteIdentifier(conn.tableColumns(QStringLiteral("Fruit"))[0].name);
    {
        EXPECT_NO_THROW(exchange::NumberCondition(conn, {QStringLiteral("Fig")}, false, true));
        const exchange::ChosenNumbers chosen(conn, {QStringLiteral("Fig"), QStringLiteral("Apple")});
        // Both values go into one arg call, so a percent sign in the column name cannot be taken
        // for a placeholder. Ordering by seq must give Fig before Apple, the order of choosing,
        // where sorting by text would reverse them.
        const db::Recordset rs = conn.query(QStringLiteral("SELECT T.%1 FROM temp.%2 c JOIN \"Fruit\" T ON T.%1=c.no ORDER BY c.seq")
                                                .arg(name, chosen.tableName()));
        ASSERT_EQ(rs.rowCount(), 2u);
        EXPECT_EQ(rs.row(0)[0].toText(), QStringLiteral("Fig"));
        EXPECT_EQ(rs.row(1)[0].toText(), QStringLiteral("Apple"));
    }
    EXPECT_EQ(conn.query(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")).field(0).toInt64(), 0)
        << "dropped when it goes";
}

} // namespace
