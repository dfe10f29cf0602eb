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
#include "import_all.h"
#include "export_whole.h"
#include "program_state.h"
#include "number_import.h"
#include "program.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "run_transaction.h"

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

// The upgraded database with values a hand edit wrote past their columns' rules afterwards (a NUL
// text too wide, a blob in a number and in a text column): every export way, imported back, and the
// append into an empty copy move each registration whole or name it with its value's reason; only
// the append takes one in part, without exactly the rows it lists.
TEST_F(UpgradeFitTest, AnUpgradedDatabaseWithDamageCrossesWholeOrNamed)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kPadded));
    upgrade(source, QStringLiteral("升级完成！"));
    const auto upgraded = db::Connection::Open(source);
    const QString noHalf = QStringLiteral("1110102009003"); // sound
    const struct {
        const char* table;
        const char* column;
        const char* sql;
        const char* number;
        const char* why;
        bool whole; // the append leaves the registration out whole, else that one row
    } damages[] = {
        {"查明", "邮政编码", "char(0) || 'xxxxxxxxxxxx'", "1110101009002",
         "字段太小：“\\0xxxxxxxxxxxx”有13个字符，超过了表“查明”的字段“邮政编码”的宽度6。", true},
        {"资源储量", "金属量1", "x'0102'", "1110101009001",
         "类型不匹配：二进制数据（2字节）不能存入表“资源储量”的字段“金属量1”，该字段只存放数字。", false},
        {"报告", "报告名称", "x'414243'", "2110101009004",
         "类型不匹配：二进制数据（3字节）不能存入表“报告”的字段“报告名称”，该字段只存放文本。", false},
    };
    QStringList leftOutLines;
    std::map<QString, int64_t> damagedRow; // number: the damaged row
    for (const auto& d : damages) {
        const QString table = db::QuoteIdentifier(QString::fromUtf8(d.table));
        const QString number = QString::fromUtf8(d.number);
        damagedRow[number] = upgraded->query(QStringLiteral("SELECT max(rowid) FROM %1 WHERE \"登记号\" = ?").arg(table), {number})
                                 .field(0)
                                 .toInt64();
        upgraded->execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = ?")
                              .arg(table, db::QuoteIdentifier(QString::fromUtf8(d.column)), QString::fromUtf8(d.sql)),
                          {damagedRow[number]});
        leftOutLines << QStringLiteral("登记号【%1】未导出：%2").arg(number, QString::fromUtf8(d.why));
    }
    leftOutLines.sort();
    const QStringList expected = Registrations(*upgraded);
    const auto sound = [&](const QStringList& among) {
        QStringList rows = expected;
        for (const auto& d : damages)
            rows = Without(rows, QString::fromUtf8(d.number));
        for (const QString& n : {QStringLiteral("1110101009001"), QStringLiteral("1110101009002"), noHalf,
                                 QStringLiteral("2110101009004")})
            if (!among.contains(n))
                rows = Without(rows, n);
        return rows;
    };
    MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("elsewhere.mdb"))));

    const QStringList chaming = {QStringLiteral("1110101009001"), QStringLiteral("1110101009002"), noHalf};
    const QStringList all = chaming + QStringList{QStringLiteral("2110101009004")};
    const struct Way {
        const char* name;
        QStringList among; // the registrations the way takes
        std::function<void(db::Connection& work, exchange::LeftOutRegistrations& leftOut)> fill;
    } ways[] = {
        {"by number", chaming,
         [&](db::Connection& work, exchange::LeftOutRegistrations& leftOut) {
             const exchange::ChosenNumbers chosen(*upgraded, chaming);
             for (const QString& table : exchange::ExportTables())
                 exchange::ExportTableByNumbers(*upgraded, chosen, work, table, leftOut);
         }},
        {"of all", chaming, // the 查明 registrations
         [&](db::Connection& work, exchange::LeftOutRegistrations& leftOut) {
             for (const QString& table : exchange::ExportTables())
                 exchange::ExportTableAll(*upgraded, work, table, leftOut);
         }},
        {"of all by region", all,
         [&](db::Connection& work, exchange::LeftOutRegistrations& leftOut) {
             exchange::ExportRegion(*upgraded, work, exchange::RegionFilter::FromText(QString()), true, leftOut);
         }},
    };
    for (const Way& way : ways) {
        QFile::remove(path(QStringLiteral("exchange.mdb")));
        {
            const auto work = db::Connection::Open(copyTemplate(path(QStringLiteral("exchange.mdb"))));
            db::Transaction tx(*work);
            exchange::LeftOutRegistrations leftOut(*work);
            way.fill(*work, leftOut);
            QStringList lines = exchange::OutcomeOf(*work, {QStringLiteral("查明")}, leftOut).lines;
            lines.sort();
            QStringList want;
            for (const QString& line : leftOutLines)
                if (std::any_of(way.among.begin(), way.among.end(), [&](const QString& n) { return line.contains(n); }))
                    want << line;
            EXPECT_EQ(lines.join(u'\n').toStdString(), want.join(u'\n').toStdString()) << way.name;
            tx.commit();
        }
        const auto target = db::Connection::Open(copyTemplate(path(QStringLiteral("back.mdb"))));
        {
            const auto file = db::Connection::Open(path(QStringLiteral("exchange.mdb")));
            exchange::ImportRegion(*file, *target, exchange::RegionFilter::FromText(QString()), true);
        }
        EXPECT_EQ(Registrations(*target).join(u'\n').toStdString(), sound(way.among).join(u'\n').toStdString()) << way.name;
    }

    // The append of the upgraded database into an empty copy.
    const auto target = db::Connection::Open(copyTemplate(path(QStringLiteral("append.mdb"))));
    QStringList listed;
    import_all::AppendHooks hooks;
    hooks.rowLeftOut = [&](const import_all::LeftOutRow& row) {
        listed << QStringLiteral("%1|%2|%3|%4").arg(row.number, row.table, row.whole ? QStringLiteral("whole") : QStringLiteral("row"), row.why);
    };
    import_all::AppendAllTables(*upgraded, *target, true, hooks);
    QStringList want;
    QStringList arrived = sound(all);
    for (const auto& d : damages) {
        const QString number = QString::fromUtf8(d.number);
        want << QStringLiteral("%1|%2|%3|%4").arg(number, QString::fromUtf8(d.table), d.whole ? QStringLiteral("whole") : QStringLiteral("row"),
                                                  QString::fromUtf8(d.why));
        if (d.whole)
            continue;
        // Appended without that one row: the registration's other rows as the upgrade stored them.
        const QString table = QString::fromUtf8(d.table);
        for (const QString& t : kRegistrationTables) {
            const int64_t skip = t == table ? damagedRow.at(number) : -1;
            for (const QString& row : exchange_testing::RowsOf(*upgraded, t, number, skip))
                arrived << t + u':' + row;
        }
    }
    want.sort();
    listed.sort();
    arrived.sort();
    EXPECT_EQ(listed.join(u'\n').toStdString(), want.join(u'\n').toStdString());
    EXPECT_EQ(Registrations(*target).join(u'\n').toStdString(), arrived.join(u'\n').toStdString());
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
