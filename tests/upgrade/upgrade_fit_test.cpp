// What the upgrade stores: every row of the source in its order, whatever its rowids, and only what
// fits its columns: numbers an older database padded with blanks past their width lose those blanks,
// so the upgraded database crosses the exchange whole; a value that still does not fit ends the run
// with nothing replaced.
#include "frm_main.h"
#include "module1.h"
#include "upgrade_fixture.h"
#include "upgrade_run.h"

#include "../exchange/exchange_fixture.h"
#include "db.h"
#include "exchange_file.h"
#include "export_whole.h"
#include "program_state.h"
#include "number_import.h"
#include "program.h"
#include "region_exchange.h"
#include "region_filter.h"

#include <QDir>
#include <QLineEdit>
#include <algorithm>

using testing_support::ScriptedDialogs;

namespace {

const QString kVeltrane = QStringLiteral("Veltrane");

const QStringList kRegistrationTables = {QStringLiteral("查明"), QStringLiteral("占用"), QStringLiteral("停办"),
                                         QStringLiteral("压覆"), QStringLiteral("登记"), QStringLiteral("报告"),
                                         QStringLiteral("质量"), QStringLiteral("资源储量"), QStringLiteral("坐标")};

// Every value of the registration tables with its stored type, a line a row, sorted: the exchange
// need not keep the order in which the rows were stored.
QStringList Registrations(db::Connection& conn)
{
    QStringList rows = exchange_testing::TypedDump(conn, kRegistrationTables).split(u'\n', Qt::SkipEmptyParts);
    rows.sort();
    return rows;
}

// The rows of every registration but this one.
QStringList Without(QStringList rows, const QString& number)
{
    rows.removeIf([&](const QString& row) { return row.section(u'|', 0, 0).endsWith(QStringLiteral(":'") + number + u'\''); });
    return rows;
}

class UpgradeFitTest : public UpgradeTest {
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        program::SetNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    }

    // Presses "开始" on the source upgraded in place; `last` is the box the run ends with.
    void upgrade(const QString& source, const QString& last)
    {
        Frm_Main w;
        w.txtSource->setText(source);
        w.txtDesSource->setText(source);
        ScriptedDialogs dialogs;
        dialogs.expectBox(QStringLiteral("数据库不一致！是否要升级？"), QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion,
                          ui::vbYes)
            .expectBox(last, kVeltrane, ui::vbOKOnly);
        w.cmdStart_Click();
        EXPECT_TRUE(dialogs.allAnswered()) << last.toStdString();
    }
};

// Registrations of an older database, their numbers padded with blanks past the width of 登记号 and
// 原登记号 (TEXT(13)) and a 矿区编号 past TEXT(9), in every table; one number within its width.
const char* kPadded = R"(
INSERT INTO "查明" ("登记号","矿区编号","行政区代码","矿区名称") VALUES
  ('1110101009001   ','110101001   ',110101,'甲矿区'), ('1110101009002','110101002',110101,'乙矿区'),
  ('1110102009003 ','110102003',110102,'丙矿区');
INSERT INTO "占用" ("登记号","矿区编号","所属矿山编号","行政区代码") VALUES ('2110101009004  ','110101004',5,110101);
INSERT INTO "登记" ("登记号","填表人") VALUES ('1110101009001   ','张三'), ('1110101009002','李四'),
  ('1110102009003 ','王五'), ('2110101009004  ','赵六');
INSERT INTO "报告" ("登记号","报告名称") VALUES ('1110101009001   ','报告一'), ('1110102009003 ','报告三'),
  ('2110101009004  ','报告四');
INSERT INTO "质量" ("登记号","矿产代码","矿石品级","组分名","显示序号") VALUES ('1110101009001   ',10001,'1','Fe',1),
  ('1110102009003 ',11001,'3','灰分',1);
INSERT INTO "资源储量" ("登记号","矿产代码","矿石品级","矿石量1","原登记号","显示序号") VALUES
  ('1110101009001   ',10001,1,5.5,'1110101009002   ',1),
  ('1110101009001   ',10001,1,2.5,'2110101009004 ',2),
  ('1110101009001   ',10001,1,1.5,NULL,3),
  ('1110102009003 ',11001,3,4.0,'1110101009001    ',1);
INSERT INTO "坐标" ("登记号","矿权坐标") VALUES ('1110101009001   ','x1'), ('1110102009003 ','x3'), ('2110101009004  ','x4');
)";

} // namespace

// Upgraded, then exported by number and by region and imported back into an empty database: every
// registration arrives as the upgrade stored it, none in part.
TEST_F(UpgradeFitTest, PaddedNumbersCrossTheExchangeWhole)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kPadded));
    upgrade(source, QStringLiteral("升级完成！"));

    const auto upgraded = db::Connection::Open(source);
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"登记号\",\"原登记号\",\"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" "
                                          "ORDER BY \"登记号\",\"显示序号\"")),
              QStringLiteral("1110101009001|1110101009002|110101002|1000\n"
                             "1110101009001|2110101009004|110101004|2005\n"
                             "1110101009001|<null>|<null>|<null>\n"
                             "1110102009003|1110101009001|110101001|1000"));
    EXPECT_EQ(dump(source, QStringLiteral("SELECT count(*) FROM \"查明\" WHERE \"登记号\" LIKE '% ' OR \"矿区编号\" LIKE '% '")),
              QStringLiteral("0"));
    const QStringList expected = Registrations(*upgraded);

    // The program's own connection points at a third database: the exchange reads only what it is handed.
    MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("elsewhere.mdb"))));
    const auto importBack = [&](const QString& name, const std::function<void(db::Connection& file, db::Connection& target)>& import) {
        const auto target = db::Connection::Open(copyTemplate(path(name)));
        const auto file = db::Connection::Open(path(QStringLiteral("exchange.mdb")));
        import(*file, *target);
        return Registrations(*target);
    };
    const auto fill = [&](const std::function<void(db::Connection& work)>& write) {
        QFile::remove(path(QStringLiteral("exchange.mdb")));
        const auto work = db::Connection::Open(copyTemplate(path(QStringLiteral("exchange.mdb"))));
        db::Transaction tx(*work);
        write(*work);
        tx.commit();
    };
    const QStringList numbers = {QStringLiteral("1110101009001"), QStringLiteral("1110101009002"),
                                 QStringLiteral("1110102009003")};
    // By number: the 查明 registrations, each table of the export and the import by number.
    fill([&](db::Connection& work) {
        const exchange::ChosenNumbers chosen(*upgraded, numbers);
        exchange::LeftOutRegistrations leftOut(work);
        for (const QString& table : exchange::ExportTables())
            exchange::ExportTableByNumbers(*upgraded, chosen, work, table, leftOut);
        EXPECT_FALSE(leftOut.any()) << "the upgraded registrations are exported whole";
    });
    QStringList refused;
    const QStringList byNumber = importBack(QStringLiteral("by-number.mdb"), [&](db::Connection& file, db::Connection& target) {
        exchange::RenumberMap map;
        exchange::NumberImportHooks hooks;
        hooks.error = [&](const std::exception& e) { refused << QString::fromUtf8(e.what()); };
        const exchange::NumberCondition condition(file, numbers, true, false);
        exchange::ImportTables(file, condition, target, false, map, hooks);
    });
    EXPECT_EQ(refused, QStringList());
    // The 占用 registration is no 查明 one: it stays behind on this way alone.
    EXPECT_EQ(byNumber.join(u'\n').toStdString(),
              Without(expected, QStringLiteral("2110101009004")).join(u'\n').toStdString());

    // By region: every kind, the whole province and one county.
    const struct {
        const char* region;
        const char* leftOut; // a number outside the county, or nothing
    } regions[] = {{"", ""}, {"11", ""}, {"110101", "1110102009003"}};
    for (const auto& r : regions) {
        const exchange::RegionFilter filter = exchange::RegionFilter::FromText(QString::fromUtf8(r.region));
        fill([&](db::Connection& work) {
            exchange::LeftOutRegistrations leftOut(work);
            exchange::ExportRegion(*upgraded, work, filter, true, leftOut);
            EXPECT_FALSE(leftOut.any()) << "the upgraded registrations are exported whole";
        });
        const QStringList byRegion = importBack(QStringLiteral("by-region-%1.mdb").arg(QString::fromUtf8(r.region)),
                                            [&](db::Connection& file, db::Connection& target) {
                                                exchange::ImportRegion(file, target, filter, true);
                                            });
        const QStringList want = *r.leftOut ? Without(expected, QString::fromUtf8(r.leftOut)) : expected;
        EXPECT_EQ(byRegion.join(u'\n').toStdString(), want.join(u'\n').toStdString()) << "region " << r.region;
    }
}

// A value that does not fit its column even without trailing blanks ends the run as any value the
// copy refuses: the box names it, the database stays as it was and no work copy is left.
TEST_F(UpgradeFitTest, AValueStillTooWideIsRefused)
{
    const struct {
        const char* name;
        const char* sql;
        const char* message;
    } cases[] = {
        {"a leading blank past the width",
         "INSERT INTO \"登记\" (\"登记号\") VALUES (' 1110101009001  ');",
         "字段太小：“ 1110101009001”有14个字符，超过了表“登记”的字段“登记号”的宽度13。"},
        {"a text without blanks past the width",
         "INSERT INTO \"登记\" (\"登记号\",\"填表人\") VALUES ('1110101009001','一二三四五六七八九十一二三四五六七八九十一');",
         "字段太小：“一二三四五六七八九十一二三四五六七八九十一”有21个字符，超过了表“登记”的字段“填表人”的宽度20。"},
        {"blanks inside are kept",
         "INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110101009001','1110101 009001 ');",
         "字段太小：“1110101 009001”有14个字符，超过了表“资源储量”的字段“原登记号”的宽度13。"},
        {"a key class made wide by its mine number",
         "INSERT INTO \"占用\" (\"登记号\",\"矿区编号\",\"所属矿山编号\") VALUES ('2110101009004','110101004',9000);"
         "INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110101009001','2110101009004');",
         "字段太小：“11000”有5个字符，超过了表“资源储量”的字段“扣登记分类编号”的宽度4。"},
        {"a text in a number column, as before",
         "INSERT INTO \"查明\" (\"登记号\",\"总厚度\") VALUES ('1110101009001','abc');",
         "类型不匹配：“abc”不能存入表“查明”的字段“总厚度”。请检查输入的内容。"},
    };
    for (const auto& k : cases) {
        const QString source = makeDb(QStringLiteral("old.mdb"));
        exec(source, QString::fromUtf8(k.sql));
        const QByteArray before = bytesOf(source);
        upgrade(source, QString::fromUtf8(k.message));
        EXPECT_EQ(bytesOf(source), before) << k.name;
        EXPECT_EQ(filesIn(path({})), (QStringList{QStringLiteral("djk.sys"), QStringLiteral("old.mdb")})) << k.name;
        QFile::remove(source);
    }
}

// The copy goes piece by piece along the rowids: many rows, far apart rowids and the largest rowid
// there is all arrive, once each, in their order.
TEST_F(UpgradeFitTest, EveryRowArrivesInItsOrderWhateverItsRowids)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                     "INSERT INTO \"坐标\" (rowid,\"登记号\",\"矿权坐标\") SELECT i, '1110101009001', printf('p%d', i) FROM n;"
                     "INSERT INTO \"坐标\" (rowid,\"登记号\",\"矿权坐标\") VALUES (-5,'1110101009001','negative'),"
                     " (1000000000000,'1110101009001','far'),"
                     " (9223372036854775806,'1110101009001','next to last'), (9223372036854775807,'1110101009001','last');"
                     "DELETE FROM \"坐标\" WHERE rowid BETWEEN 4097 AND 8192;"));
    const QString rows = QStringLiteral("SELECT \"登记号\",\"矿权坐标\" FROM \"坐标\" ORDER BY rowid");
    const QString before = dump(source, rows);
    upgrade(source, QStringLiteral("升级完成"));
    EXPECT_EQ(dump(source, QStringLiteral("SELECT count(*) FROM \"坐标\"")), QStringLiteral("5908"));
    EXPECT_EQ(dump(source, rows), before);
}
