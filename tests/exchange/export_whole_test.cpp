// A registration crosses whole or is named: a generated database with values past their columns'
// rules written into it as an old or hand-edited file holds them, exported every way and imported
// back. Every registration is either identical in the target or named in the list with its value's
// reason, and none arrives in part; the windows end with the counts.
#include "data_export.h"
#include "data_xml_export.h"
#include "exchange_file.h"
#include "exchange_fixture.h"
#include "exchange_messages.h"
#include "import_all.h"
#include "number_chooser.h"
#include "refusal_report.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "text_viewer.h"
#include "run_transaction.h"
#include "view_rows.h"
#include "xml_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>

namespace {

using namespace exchange_testing;
using testing_support::ScriptedDialogs;

// One kind of damage: where it is written, the value (bound, or as SQL where a bound value cannot
// say it: a NUL inside a text, a blob) and the reason the value rule gives for it.
struct Damage {
    const char* table;
    const char* column;
    db::Value value;
    QString why;
    const char* sql = nullptr;
};

const QString kWide = QString(25, u'宽');

const Damage kDamages[] = {
    {"登记", "填表人", db::Value(kWide),
     QStringLiteral("字段太小：“") + kWide + QStringLiteral("”有25个字符，超过了表“登记”的字段“填表人”的宽度20。")},
    {"查明", "总厚度", db::Value(QStringLiteral("abc")),
     QStringLiteral("类型不匹配：“abc”不能存入表“查明”的字段“总厚度”。请检查输入的内容。")},
    {"坐标", "钻孔", db::Value(7.5), QStringLiteral("类型不匹配：“7.5”不是整数，不能存入表“坐标”的字段“钻孔”。")},
    {"质量", "统计对象", db::Value(int64_t{99999}),
     QStringLiteral("溢出：“99999”不在-32768到32767之间，不能存入表“质量”的字段“统计对象”。")},
    {"坐标", "审定", db::Value(QStringLiteral("2023-02-30 00:00:00")),
     QStringLiteral("类型不匹配：“2023-02-30 00:00:00”不是日期，不能存入表“坐标”的字段“审定”。")},
    {"查明", "邮政编码", db::Value(),
     QStringLiteral("字段太小：“\\0") + QString(12, u'x') + QStringLiteral("”有13个字符，超过了表“查明”的字段“邮政编码”的宽度6。"),
     "char(0) || 'xxxxxxxxxxxx'"},
    {"报告", "报告名称", db::Value(),
     QStringLiteral("类型不匹配：二进制数据（3字节）不能存入表“报告”的字段“报告名称”，该字段只存放文本。"), "x'414243'"},
    {"质量", "组分值", db::Value(),
     QStringLiteral("类型不匹配：二进制数据（2字节）不能存入表“质量”的字段“组分值”，该字段只存放数字。"), "x'0102'"},
};

const QString kTitle = QStringLiteral("提示");

class ExportWholeTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        // A date column in both the template and the registration database, at the same place.
        const db::ConnectionPtr templateFile = db::Connection::Open(path(QStringLiteral("djk.sys")));
        for (db::Connection* c : {templateFile.get(), conn.get()})
            c->execute(QStringLiteral("ALTER TABLE \"坐标\" ADD COLUMN \"审定\" DATETIME"));
        myvbs::vars.SysConfig.ProvinceCode = 110000;
        ui::SetTextEditorOpener([this](const QString& p) { opened << p; });
        generate();
    }
    void TearDown() override
    {
        ui::SetTextEditorOpener({});
        ProgramFolderTest::TearDown();
    }

    // 37 registrations of kind 查明 in three counties of two provinces and 4 of other kinds, with sound
    // values in the columns the damage reaches; about a third damaged once or twice.
    void generate()
    {
        std::mt19937 rng(20261218);
        size_t nextKind = 0;
        const int regions[] = {110101, 110102, 120101};
        for (int i = 1; i <= 40; ++i) {
            const int kind = i > 37 ? i - 36 : 1;
            const int region = regions[static_cast<size_t>(i) % 3];
            const QString number = QStringLiteral("%1%2%3").arg(kind).arg(region / 100 % 10000, 4, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0'));
            AddRegistration(*conn, number, region, QStringLiteral("填表%1").arg(i));
            numbers << number;
            regionOf[number] = region;
            set(number, "查明", "总厚度", db::Value(1.25 * i));
            set(number, "坐标", "钻孔", db::Value(int64_t{i}));
            set(number, "坐标", "审定", db::Value(QStringLiteral("2020-01-%1 00:00:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))));
            if (kind != 1 || rng() % 3 != 0)
                continue;
            // Kinds in turn, so that each is met at least once.
            const size_t first = nextKind++ % std::size(kDamages);
            const size_t second = rng() % 2 ? first : (first + 1) % std::size(kDamages);
            std::vector<size_t> which = {first};
            if (second != first)
                which.push_back(second);
            for (const size_t d : which) {
                const Damage& damage = kDamages[d];
                set(number, damage.table, damage.column, damage.value, damage.sql);
                damaged[number] << QStringLiteral("登记号【%1】未导出：%2").arg(number, damage.why);
                whys[number] << damage.why;
                const QString table = QString::fromUtf8(damage.table);
                damagedRows[table + number] = conn->query(QStringLiteral("SELECT max(rowid) FROM %1 WHERE \"登记号\" = ?")
                                                              .arg(db::QuoteIdentifier(table)),
                                                          {db::Value(number)})
                                                  .field(0)
                                                  .toInt64();
            }
        }
        ASSERT_GE(nextKind, std::size(kDamages));
        ASSERT_LE(damaged.size(), 20u);
    }
    // Written by raw SQL into the registration's last row of the table, as it stands.
    void set(const QString& number, const char* table, const char* column, const db::Value& v, const char* sql = nullptr)
    {
        const QString t = db::QuoteIdentifier(QString::fromUtf8(table));
        const QString value = sql ? QString::fromUtf8(sql) : QStringLiteral("?");
        const db::Params params = sql ? db::Params{db::Value(number)} : db::Params{v, db::Value(number)};
        conn->execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT max(rowid) FROM %1 WHERE \"登记号\" = ?)")
                          .arg(t, db::QuoteIdentifier(QString::fromUtf8(column)), value),
                      params);
    }
    // The lines of the damaged ones among these numbers, sorted.
    QStringList expectedLines(const QStringList& among) const
    {
        QStringList lines;
        for (const QString& n : among)
            if (auto it = damaged.find(n); it != damaged.end())
                lines << it->second;
        lines.sort();
        return lines;
    }
    // The exchange file imported back by region (every 查明 registration) into a new database: each
    // of `expected` is there exactly as in the registration database unless it is damaged, then it
    // is nowhere; no other registration is there.
    void checkImportedBack(const QString& file, const QStringList& expected, const std::string& way)
    {
        const QString back = emptyCopy(QStringLiteral("back.mdb"));
        auto target = db::Connection::Open(back);
        {
            auto source = db::Connection::Open(file, db::Connection::Mode::ReadOnly);
            ASSERT_NO_THROW(exchange::ImportRegion(*source, *target, exchange::RegionFilter::FromText(QString()), false)) << way;
        }
        for (const QString& n : numbers) {
            const QString where = QStringLiteral("WHERE \"登记号\"='%1'").arg(n);
            const bool sound = expected.contains(n) && !damaged.count(n);
            EXPECT_EQ(DumpAll(*target, where), sound ? DumpAll(*conn, where) : QString()) << way << " " << n.toStdString();
        }
        target.reset();
        QFile::remove(back);
    }

    // A registration database without a registration, of the program folder's template (with the
    // date column added).
    QString emptyCopy(const QString& name) const
    {
        const QString file = path(name);
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(path(QStringLiteral("djk.sys")), file));
        return file;
    }

    db::ConnectionPtr conn;
    QStringList numbers;
    std::map<QString, int> regionOf;
    std::map<QString, QStringList> damaged;
    std::map<QString, QStringList> whys;  // the value rule's reasons of a damaged registration
    std::map<QString, int64_t> damagedRows; // table + number: the damaged row
    QStringList opened;
};

// Every export way, set-wise and row by row: the list names exactly the damaged registrations'
// values, the file holds every other registration whole, and its import takes every one of them.
TEST_F(ExportWholeTest, EveryWayWritesWholeRegistrationsAndNamesTheRest)
{
    QStringList chaming;
    for (const QString& n : numbers)
        if (n.startsWith(u'1'))
            chaming << n;
    QStringList some = chaming;
    std::shuffle(some.begin(), some.end(), std::mt19937(7));
    some = some.mid(0, some.size() * 2 / 3);
    QStringList province11;
    for (const QString& n : chaming)
        if (regionOf[n] / 10000 == 11)
            province11 << n;

    struct Way {
        const char* name;
        QStringList expected;
        std::function<void(db::Connection&, exchange::LeftOutRegistrations&)> fill;
        bool attached;
    };
    const auto byNumber = [&](db::Connection& work, exchange::LeftOutRegistrations& leftOut) {
        const exchange::ChosenNumbers chosen(*conn, some);
        for (const QString& table : exchange::ExportTables())
            exchange::ExportTableByNumbers(*conn, chosen, work, table, leftOut, [](int64_t, int64_t) {});
    };
    const auto ofAll = [&](db::Connection& work, exchange::LeftOutRegistrations& leftOut) {
        for (const QString& table : exchange::ExportTables())
            exchange::ExportTableAll(*conn, work, table, leftOut);
    };
    const auto byRegion = [&](const QString& code) {
        return [&, code](db::Connection& work, exchange::LeftOutRegistrations& leftOut) {
            exchange::ExportRegion(*conn, work, exchange::RegionFilter::FromText(code), false, leftOut);
        };
    };
    const Way ways[] = {
        {"by number, set-wise", some, byNumber, true},
        {"by number, row by row", some, byNumber, false},
        {"of all, set-wise", chaming, ofAll, true},
        {"of all, row by row", chaming, ofAll, false},
        {"by region 11", province11, byRegion(QStringLiteral("11")), false},
        {"of all by region", chaming, byRegion(QString()), false},
    };
    for (const Way& way : ways) {
        const QString file = path(QStringLiteral("out.mdb"));
        exchange::ExportOutcome outcome;
        exchange::WriteExchangeFile(
            file,
            [&](db::Connection& work) {
                exchange::LeftOutRegistrations leftOut(work);
                way.fill(work, leftOut);
                outcome = exchange::OutcomeOf(work, {QStringLiteral("查明")}, leftOut);
            },
            way.attached ? conn.get() : nullptr);
        QStringList lines = outcome.lines;
        lines.sort();
        const QStringList expected = expectedLines(way.expected);
        ASSERT_FALSE(expected.isEmpty()) << way.name;
        EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << way.name;
        int64_t leftOut = 0;
        for (const QString& n : way.expected)
            leftOut += damaged.count(n);
        EXPECT_EQ(outcome.leftOut, leftOut) << way.name;
        EXPECT_EQ(outcome.written, way.expected.size() - leftOut) << way.name;
        checkImportedBack(file, way.expected, way.name);
    }
}

// The XML export reads the same rule: every damaged registration's values, none of a sound one.
TEST_F(ExportWholeTest, TheXmlExportFindsTheSameValues)
{
    for (const QString& n : numbers) {
        QStringList lines;
        for (const QString& why : exchange::RefusedValuesOf(*conn, n, exchange::ExportTables()))
            lines << exchange::msg::ExportLeftOutLine(n, why);
        lines.sort();
        EXPECT_EQ(lines.join(u'\n').toStdString(), expectedLines({n}).join(u'\n').toStdString()) << n.toStdString();
    }
}

// The windows' ends: the list saved and shown, then the counts; a file without a left-out
// registration ends as it always did.
TEST_F(ExportWholeTest, TheEndsSayHowManyWereWrittenAndLeftOut)
{
    const QString report = ui::RefusalReportPath(myvbs::RegistrationDbPath(), QStringLiteral("数据导出未导出登记号"));
    const QString saved = QStringLiteral("\n清单已保存在文件“") + QDir::toNativeSeparators(report) + QStringLiteral("”中。");
    int64_t chaming = 0;
    for (const QString& n : numbers)
        chaming += n.startsWith(u'1');
    const auto leftOut = static_cast<int64_t>(damaged.size());
    {
        ScriptedDialogs dialogs;
        DataExport dlg;
        dlg.Text1->setText(path(QStringLiteral("out.mdb")));
        dlg.Chooser->Command1_Click(2);
        dialogs.expectBox(QStringLiteral("确定要导出数据吗?"), kTitle, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(QStringLiteral("共有%1个登记因数据不合规定未导出。").arg(leftOut) + saved, kTitle,
                       ui::vbOKOnly | ui::vbExclamation)
            .expectBox(QStringLiteral("数据导出完成！共导出%1个登记，%2个登记因数据不合规定未导出，见清单。")
                           .arg(chaming - leftOut)
                           .arg(leftOut),
                       kTitle, ui::vbOKOnly | ui::vbInformation);
        dlg.Command2_Click(0);
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(opened, QStringList{report});
    }
    // A sound registration alone: the end as it always was.
    QString sound;
    for (const QString& n : numbers)
        if (n.startsWith(u'1') && !damaged.count(n))
            sound = n;
    {
        ScriptedDialogs dialogs;
        DataExport dlg;
        dlg.Text1->setText(path(QStringLiteral("one.mdb")));
        const int row = static_cast<int>(dlg.Chooser->model().available().toStringList().indexOf(sound));
        testing_support::SelectRow(dlg.Chooser->List1[0], row);
        dlg.Chooser->Command1_Click(0);
        dialogs.expectBox(QStringLiteral("确定要导出数据吗?"), kTitle, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(QStringLiteral("数据导出完成！"), kTitle, ui::vbOKOnly | ui::vbInformation);
        dlg.Command2_Click(0);
        EXPECT_TRUE(dialogs.allAnswered());
    }
    // The XML export of a damaged registration: its values listed, nothing written.
    const QString bad = damaged.begin()->first;
    {
        ScriptedDialogs dialogs;
        DataXmlExport dlg;
        const int row = static_cast<int>(dlg.chooser()->model().available().toStringList().indexOf(bad));
        testing_support::SelectRow(dlg.chooser()->List1[0], row);
        dlg.chooser()->Command1_Click(0);
        const QString xml = exchange_xml::DefaultXmlExportPath();
        dialogs.expectBox(QStringLiteral("确定要导出数据吗?"), kTitle, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(QStringLiteral("共有1个登记因数据不合规定未导出。") + saved, kTitle,
                       ui::vbOKOnly | ui::vbExclamation)
            .expectBox(QStringLiteral("导出失败！\n登记号【%1】的数据不合规定，未导出，见清单。").arg(bad), kTitle,
                       ui::vbOKOnly | ui::vbInformation);
        dlg.Command2_Click(0);
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_FALSE(QFile::exists(xml));
    }
}

// The XML pair and the append pair: each 查明 registration the XML export's check finds sound is
// written alone and imported into an empty database identical; the damaged database appended into
// an empty copy, set-wise and row by row: a sound registration arrives identical, a damaged one is
// listed with its values' reasons, and arrives either not at all (listed whole) or without exactly
// the rows listed.
TEST_F(ExportWholeTest, TheXmlAndTheAppendPairsMoveWholeRegistrationsOrNameThem)
{
    const QFileInfo lib(QString::fromUtf8(QL_TALLYPORT));
    for (const QString& f : {lib.fileName(), QStringLiteral("key.sys"), QStringLiteral("value.sys")})
        ASSERT_TRUE(QFile::copy(lib.dir().filePath(f), path(f))) << f.toStdString();
    const auto where = [](const QString& n) { return QStringLiteral("WHERE \"登记号\"='%1'").arg(n); };
    {
        const auto target = db::Connection::Open(emptyCopy(QStringLiteral("xml.mdb")));
        int written = 0;
        for (const QString& n : numbers) {
            if (!n.startsWith(u'1') || !exchange::RefusedValuesOf(*conn, n, exchange::ExportTables()).isEmpty())
                continue;
            const QString file = path(QStringLiteral("one.xml"));
            QFile::remove(file);
            QString refusal;
            ASSERT_TRUE(XMLTools::ExportToXml(*conn, file, n, &refusal)) << n.toStdString() << " " << refusal.toStdString();
            ASSERT_TRUE(XMLTools::ImportXml(*target, file).imported()) << n.toStdString();
            ++written;
        }
        for (const QString& n : numbers) {
            const bool sound = n.startsWith(u'1') && !damaged.count(n);
            EXPECT_EQ(DumpAll(*target, where(n)), sound ? DumpAll(*conn, where(n)) : QString()) << "XML " << n.toStdString();
        }
        EXPECT_GT(written, 20);
    }
    QString dumps[2];
    for (const bool setWise : {true, false}) {
        const std::string way = setWise ? "append set-wise" : "append row by row";
        const auto target = db::Connection::Open(emptyCopy(QStringLiteral("append.mdb")));
        std::map<QString, std::vector<import_all::LeftOutRow>> listed;
        int leftOutWhole = 0;
        int appendedInPart = 0;
        import_all::AppendHooks hooks;
        hooks.rowLeftOut = [&](const import_all::LeftOutRow& row) { listed[row.number].push_back(row); };
        if (setWise) {
            EXPECT_GT(import_all::AppendAllTables(*conn, *target, true, hooks).setWiseTables, 0);
        } else {
            db::Transaction tx(*target); // inside a caller's transaction every table goes row by row
            EXPECT_EQ(import_all::AppendAllTables(*conn, *target, true, hooks).setWiseTables, 0);
            tx.commit();
        }
        for (const QString& n : numbers) {
            const std::string what = way + " " + n.toStdString();
            const std::vector<import_all::LeftOutRow>& rows = listed[n];
            if (!damaged.count(n)) {
                EXPECT_TRUE(rows.empty()) << what;
                EXPECT_EQ(DumpAll(*target, where(n)), DumpAll(*conn, where(n))) << what;
                continue;
            }
            ASSERT_FALSE(rows.empty()) << what;
            const bool whole = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.whole; });
            QStringList tablesListed;
            for (const import_all::LeftOutRow& r : rows) {
                EXPECT_TRUE(whys[n].contains(r.why)) << what << " " << r.why.toStdString();
                tablesListed << r.table;
            }
            if (whole) {
                ++leftOutWhole;
                EXPECT_EQ(DumpAll(*target, where(n)), QString()) << what;
                continue;
            }
            ++appendedInPart;
            // Appended in part: exactly without the rows listed, every other row as it was.
            for (const QString& table : kChildTables + kKindTables) {
                const int64_t skip = tablesListed.contains(table) ? damagedRows.at(table + n) : -1;
                EXPECT_EQ(RowsOf(*target, table, n), RowsOf(*conn, table, n, skip)) << what << " " << table.toStdString();
            }
            for (const QString& table : tablesListed)
                EXPECT_TRUE(damagedRows.count(table + n)) << what << " " << table.toStdString();
        }
        // Both outcomes met: a kind-table value leaves a registration out, a child row's value a row.
        EXPECT_GT(leftOutWhole, 0) << way;
        EXPECT_GT(appendedInPart, 0) << way;
        dumps[setWise] = TypedDump(*target, kChildTables + kKindTables);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

} // namespace
