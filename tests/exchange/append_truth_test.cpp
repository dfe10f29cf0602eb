// Values past their columns' rules, written into an import file with raw SQL as an older database or
// a hand edit leaves them (too wide, a text in a number, a fraction in a LONG, a text holding a NUL, a
// blob in a text and in a number column), through the append and the region import, each set-wise
// and row by row: every registration arrives identical or is listed exactly as it arrived.
#include "append_list.h"
#include "exchange_fixture.h"
#include "import_all.h"
#include "number_import.h"
#include "region_dialogs.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "run_transaction.h"

#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace exchange_testing;

const QString kHeld = QStringLiteral("1110101001001");      // the registration database holds it
const QString kClean = QStringLiteral("1110101001002");     // nothing wrong
const QString kNulWide = QStringLiteral("1110101001003");   // 查明.邮政编码 a NUL and 13 characters
const QString kAbcKind = QStringLiteral("1110101001004");   // 查明.总厚度 'abc'
const QString kTwoTables = QStringLiteral("1110101001005"); // 资源储量.金属量1 'abc', 坐标.钻孔 7.5
const QString kBlobs = QStringLiteral("1110101001006");     // a blob in 报告.报告名称 and in one 质量.组分值
const QString kWide = QStringLiteral("1110101001007");      // 登记.填表人 of 25 characters
const QString kTwice = QStringLiteral("1110101001008");     // in 查明 and again in 占用
const QString kNulFits = QStringLiteral("1110101001009");   // 查明.邮政编码 "a\0b", within its width

const QString kNulShown = QStringLiteral("\\0") + QString(12, u'x'); // as the messages show it
const QString kWideText = QString(25, u'填');

// A damaged value: the table, the column and the value as SQL, and the source row it goes into (the
// first of the registration's rows in that table).
struct Damage {
    const char* table;
    const char* column;
    const char* sql;
    QString number;
};

const Damage kDamages[] = {
    {"查明", "邮政编码", "char(0) || 'xxxxxxxxxxxx'", kNulWide},
    {"查明", "总厚度", "'abc'", kAbcKind},
    {"资源储量", "金属量1", "'abc'", kTwoTables},
    {"坐标", "钻孔", "7.5", kTwoTables},
    {"报告", "报告名称", "x'414243'", kBlobs},
    {"质量", "组分值", "x'0102'", kBlobs},
    {"登记", "填表人", nullptr, kWide},
    {"查明", "邮政编码", "'a' || char(0) || 'b'", kNulFits},
};

class AppendTruthTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        AddRegistration(conn(), kHeld, 110101, QStringLiteral("本库"));
        sourcePath_ = copyTemplate(path(QStringLiteral("damaged.mdb")));
        auto file = db::Connection::Open(sourcePath_);
        for (const QString& n : {kHeld, kClean, kNulWide, kAbcKind, kTwoTables, kBlobs, kWide, kTwice, kNulFits})
            AddRegistration(*file, n, 110101, QStringLiteral("外库"));
        file->execute(QStringLiteral("INSERT INTO 占用 (登记号, 行政区代码) VALUES (?, 110101)"), {kTwice});
        for (const Damage& d : kDamages) {
            const QString table = db::QuoteIdentifier(QString::fromUtf8(d.table));
            const QString value = d.sql ? QString::fromUtf8(d.sql) : QStringLiteral("?");
            const db::Params params = d.sql ? db::Params{db::Value(d.number)} : db::Params{db::Value(kWideText), db::Value(d.number)};
            file->execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT min(rowid) FROM %1 WHERE 登记号 = ?)")
                              .arg(table, db::QuoteIdentifier(QString::fromUtf8(d.column)), value),
                          params);
            damagedRows_.insert(QString::fromUtf8(d.table) + d.number,
                                file->query(QStringLiteral("SELECT min(rowid) FROM %1 WHERE 登记号 = ?").arg(table), {d.number})
                                    .field(0)
                                    .toInt64());
        }
        // As it stands: a NUL text a text, the blobs blobs, the fraction a real.
        EXPECT_EQ(file->query(QStringLiteral("SELECT typeof(邮政编码) || length(CAST(邮政编码 AS BLOB)) FROM 查明 WHERE 登记号 = ?"),
                              {kNulWide})
                      .field(0)
                      .toText(),
                  QStringLiteral("text13"));
        EXPECT_EQ(file->query(QStringLiteral("SELECT typeof(组分值) FROM 质量 WHERE rowid = ?"),
                              {damagedRows_.value(QStringLiteral("质量") + kBlobs)})
                      .field(0)
                      .toText(),
                  QStringLiteral("blob"));
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    static QStringList rowsOf(db::Connection& c, const QString& table, const QString& number, int64_t skip = -1)
    {
        return RowsOf(c, table, number, skip);
    }

    QString sourcePath_;
    QHash<QString, int64_t> damagedRows_; // table + number: the damaged row of the source
};

QString Whole(const QString& number, const QString& why)
{
    return QStringLiteral("数据重复或其它错误：登记号【%1】，整个登记未导入。原因：%2").arg(number, why);
}
QString Rows(const QString& number, const QString& table, int rows, const QString& why)
{
    return QStringLiteral("数据重复或其它错误：登记号【%1】已导入，但表“%2”的%3行未导入。原因：%4")
        .arg(number, table, QString::number(rows), why);
}

// Each registration is identical in the target or listed as it arrived: left out whole, or appended
// without the rows named, with the value rule's reason or the number held, whether the tables go
// set-wise or row by row.
TEST_F(AppendTruthTest, EveryRegistrationArrivesWholeOrIsListedAsItArrived)
{
    const QStringList expected = {
        Whole(kHeld, QStringLiteral("登记数据库中已有该登记号。")),
        Whole(kNulWide, QStringLiteral("字段太小：“") + kNulShown + QStringLiteral("”有13个字符，超过了表“查明”的字段“邮政编码”的宽度6。")),
        Whole(kAbcKind, QStringLiteral("类型不匹配：“abc”不能存入表“查明”的字段“总厚度”。请检查输入的内容。")),
        Rows(kTwice, QStringLiteral("占用"), 1, QStringLiteral("导入文件中该登记号已随表“查明”的一行导入，这一行重复。")),
        Rows(kWide, QStringLiteral("登记"), 1,
             QStringLiteral("字段太小：“") + kWideText + QStringLiteral("”有25个字符，超过了表“登记”的字段“填表人”的宽度20。")),
        Rows(kBlobs, QStringLiteral("报告"), 1,
             QStringLiteral("类型不匹配：二进制数据（3字节）不能存入表“报告”的字段“报告名称”，该字段只存放文本。")),
        Rows(kBlobs, QStringLiteral("质量"), 1,
             QStringLiteral("类型不匹配：二进制数据（2字节）不能存入表“质量”的字段“组分值”，该字段只存放数字。")),
        Rows(kTwoTables, QStringLiteral("资源储量"), 1,
             QStringLiteral("类型不匹配：“abc”不能存入表“资源储量”的字段“金属量1”。请检查输入的内容。")),
        Rows(kTwoTables, QStringLiteral("坐标"), 1, QStringLiteral("类型不匹配：“7.5”不是整数，不能存入表“坐标”的字段“钻孔”。")),
    };
    const QStringList whole = {kHeld, kNulWide, kAbcKind};
    QString dumps[2];
    for (const bool setWise : {true, false}) {
        const std::string way = setWise ? "set-wise" : "row by row";
        openRegistrationDb();
        AddRegistration(conn(), kHeld, 110101, QStringLiteral("本库"));
        const QString heldWhere = QStringLiteral("WHERE 登记号 = '%1'").arg(kHeld);
        const QString heldBefore = DumpAll(conn(), heldWhere);
        const auto source = db::Connection::Open(sourcePath_, db::Connection::Mode::ReadOnly);
        import_all::AppendList list;
        QStringList refused;
        import_all::AppendHooks hooks;
        hooks.refused = [&](const QString& n) { refused << n; };
        hooks.rowLeftOut = [&](const import_all::LeftOutRow& row) { list.add(row); };
        import_all::AppendResult result;
        if (setWise) {
            result = import_all::AppendAllTables(*source, conn(), true, hooks);
            EXPECT_GT(result.setWiseTables, 0);
        } else {
            db::Transaction tx(conn()); // inside a caller's transaction every table goes row by row
            result = import_all::AppendAllTables(*source, conn(), true, hooks);
            tx.commit();
            EXPECT_EQ(result.setWiseTables, 0);
        }
        EXPECT_EQ(list.lines(), expected) << way;
        EXPECT_EQ(list.countText(), QStringLiteral("共有3个登记号数据重复或有其它错误，未导入；另有4个登记号已导入，但部分数据行未导入。"))
            << way;
        EXPECT_EQ(refused, (QStringList{kHeld, kNulWide, kAbcKind, kTwice, kWide, kBlobs, kTwoTables})) << way;
        for (const QString& number : {kClean, kNulWide, kAbcKind, kTwoTables, kBlobs, kWide, kTwice, kNulFits})
            for (const QString& table : kChildTables + kKindTables) {
                // The NUL within its width is no damage: that row arrives too.
                const int64_t damaged = number == kNulFits ? -1 : damagedRows_.value(table + number, -1);
                QStringList arrived = rowsOf(*source, table, number, damaged);
                if (whole.contains(number))
                    arrived.clear();
                else if (number == kTwice && table == QStringLiteral("占用"))
                    arrived.clear();
                EXPECT_EQ(rowsOf(conn(), table, number), arrived) << way << " " << number.toStdString() << " " << table.toStdString();
            }
        // A NUL within the width is stored as the text it is, every byte.
        EXPECT_EQ(conn().query(QStringLiteral("SELECT hex(邮政编码) FROM 查明 WHERE 登记号 = ?"), {kNulFits}).field(0).toText(),
                  QStringLiteral("610062"))
            << way;
        // The held registration stays the registration database's own, untouched.
        EXPECT_EQ(DumpAll(conn(), heldWhere), heldBefore) << way;
        EXPECT_TRUE(heldBefore.contains(QStringLiteral("本库")));
        dumps[setWise] = TypedDump(conn(), kChildTables + kKindTables);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

// Nothing in the list says "not imported" of a registration that was appended: one appended without
// a row is counted apart from those left out whole.
TEST(AppendListTest, CountsRegistrationsLeftOutWholeApartFromThoseAppendedInPart)
{
    const struct Case {
        std::vector<import_all::LeftOutRow> rows;
        QString count;
        QStringList lines;
    } cases[] = {
        {{{QStringLiteral("1"), QStringLiteral("查明"), true, QStringLiteral("甲。")}},
         QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。"),
         {Whole(QStringLiteral("1"), QStringLiteral("甲。"))}},
        // Rows of one table for the same reason are one line, counted; another reason another line.
        {{{QStringLiteral("2"), QStringLiteral("质量"), false, QStringLiteral("乙。")},
          {QStringLiteral("3"), QStringLiteral("坐标"), false, QStringLiteral("丙。")},
          {QStringLiteral("2"), QStringLiteral("质量"), false, QStringLiteral("乙。")},
          {QStringLiteral("2"), QStringLiteral("质量"), false, QStringLiteral("丁。")}},
         QStringLiteral("共有2个登记号已导入，但部分数据行重复或有其它错误，未导入。"),
         {Rows(QStringLiteral("2"), QStringLiteral("质量"), 2, QStringLiteral("乙。")),
          Rows(QStringLiteral("2"), QStringLiteral("质量"), 1, QStringLiteral("丁。")),
          Rows(QStringLiteral("3"), QStringLiteral("坐标"), 1, QStringLiteral("丙。"))}},
    };
    for (const Case& c : cases) {
        import_all::AppendList list;
        for (const import_all::LeftOutRow& r : c.rows)
            list.add(r);
        EXPECT_EQ(list.countText(), c.count);
        EXPECT_EQ(list.lines(), c.lines);
    }
}

// A NUL text too wide for its column and a blob in a text or number column end the region import
// with their error, whichever way the table goes, name the registration and leave the database as
// it was; the import by number tells the value and keeps the row with the column's default.
TEST_F(AppendTruthTest, NulTextsAndBlobsAreRefusedOnEveryWayIn)
{
    const struct Case {
        const char* table;
        const char* column;
        QString number;
        QString description;
    } cases[] = {
        {"查明", "邮政编码", kNulWide,
         QStringLiteral("字段太小：“") + kNulShown + QStringLiteral("”有13个字符，超过了表“查明”的字段“邮政编码”的宽度6。")},
        {"报告", "报告名称", kBlobs, QStringLiteral("类型不匹配：二进制数据（3字节）不能存入表“报告”的字段“报告名称”，该字段只存放文本。")},
        {"质量", "组分值", kBlobs, QStringLiteral("类型不匹配：二进制数据（2字节）不能存入表“质量”的字段“组分值”，该字段只存放数字。")},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        // The import file with this one damage: the others repaired.
        const QString one = copyTemplate(path(QStringLiteral("one.mdb")));
        {
            auto file = db::Connection::Open(one);
            AddRegistration(*file, c.number, 110101);
            AddRegistration(*file, kClean, 110101);
            const Damage* d = std::find_if(std::begin(kDamages), std::end(kDamages), [&](const Damage& x) {
                return QString::fromUtf8(x.table) == table && x.number == c.number;
            });
            file->execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT min(rowid) FROM %1 WHERE 登记号 = ?)")
                              .arg(db::QuoteIdentifier(table), db::QuoteIdentifier(QString::fromUtf8(c.column)),
                                   QString::fromUtf8(d->sql)),
                          {c.number});
        }
        const auto source = db::Connection::Open(one, db::Connection::Mode::ReadOnly);
        for (const bool setWise : {true, false}) {
            const std::string what = std::string(c.table) + (setWise ? " set-wise" : " row by row");
            openRegistrationDb();
            const QString before = DumpAll(conn());
            exchange::RegionImportHooks hooks;
            hooks.setWise = setWise;
            QStringList stoppedAt;
            hooks.refusedAt = [&](const QString& number, const QString& t) { stoppedAt << number << t; };
            QString description;
            try {
                exchange::ImportRegion(*source, conn(), exchange::RegionFilter::FromText(QString()), false, hooks);
            } catch (const platform::AppError& e) {
                description = e.description();
            }
            EXPECT_EQ(description, c.description) << what;
            EXPECT_EQ(stoppedAt, (QStringList{c.number, table})) << what;
            EXPECT_EQ(DumpAll(conn()), before) << what;
        }
        // By number: the value told, the row kept with the column's default, the rest as it came.
        openRegistrationDb();
        QStringList told;
        exchange::NumberImportHooks hooks;
        hooks.error = [&](const std::exception& e) { told << dynamic_cast<const platform::AppError&>(e).description(); };
        exchange::RenumberMap map;
        const exchange::NumberCondition every(*source, {}, true, false);
        exchange::ImportTables(*source, every, conn(), false, map, hooks);
        EXPECT_EQ(told, QStringList{c.description}) << c.table;
        EXPECT_EQ(conn()
                      .query(QStringLiteral("SELECT count(*) FROM %1 WHERE 登记号 = ? AND %2 IS NULL")
                                 .arg(db::QuoteIdentifier(table), db::QuoteIdentifier(QString::fromUtf8(c.column))),
                             {c.number})
                      .field(0)
                      .toInt64(),
                  rowsOf(*source, table, c.number).size())
            << c.table;
    }
}

// The region import that a refused value ends: its error box, then which registration stopped it
// and that nothing was deleted or imported; the database is as it was, the backup written.
TEST_F(AppendTruthTest, TheRegionImportEndedByARefusedValueSaysSo)
{
    const QString in = copyTemplate(path(QStringLiteral("region.mdb")));
    {
        auto file = db::Connection::Open(in);
        AddRegistration(*file, kClean, 110101);
        AddRegistration(*file, kNulWide, 110101);
        file->execute(QStringLiteral("UPDATE 查明 SET 邮政编码 = char(0) || 'xxxxxxxxxxxx' WHERE 登记号 = ?"), {kNulWide});
    }
    const QString before = DumpAll(conn());
    testing_support::ScriptedDialogs dialogs;
    DataImportXzq dlg;
    dialogs.expectFile(in);
    dlg.Command4_Click();
    dlg.region.Text2[0]->setText(QStringLiteral("110101"));
    dialogs
        .expectBox(QStringLiteral("确定要导入数据吗?\n本库中行政区【110101】的1个查明登记将被删除，换为导入文件中该行政区的登记。"),
                   QStringLiteral("提示"), ui::vbOKCancel | ui::vbQuestion, ui::vbOK)
        .expectBox(platform::StandardErrorText(3163, QStringLiteral("Database"),
                                               QStringLiteral("字段太小：“") + kNulShown +
                                                   QStringLiteral("”有13个字符，超过了表“查明”的字段“邮政编码”的宽度6。")),
                   QStringLiteral("Error"), ui::vbOKOnly)
        .expectBox(QStringLiteral("登记号【1110101001003】在表“查明”中的数据不能导入，导入已停止。本次未删除也未导入任何数据，库内数据保持原样。"),
                   QStringLiteral("提示"), ui::vbOKOnly | ui::vbExclamation);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(DumpAll(conn()), before);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("DATABASE_BAKUP.MDB"))));
}

} // namespace
