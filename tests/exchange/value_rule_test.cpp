// One table of values that no screen of the program stores, written into an import file past its
// rules, against every way in: import by number, by region and append (each set-wise and row by
// row), the save, and the export whose file the program reads back. Each value is either stored as
// its column holds it or told, by name and why, and never stored as it stands.
#include "errors.h"
#include "exchange_file.h"
#include "exchange_fixture.h"
#include "import_all.h"
#include "number_import.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "run_transaction.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

namespace {

using namespace exchange_testing;

const QString kBad = QStringLiteral("1110101001001");  // the registration holding the bad value
const QString kGood = QStringLiteral("1110101001002"); // a clean one beside it

struct BadValue {
    const char* table;
    const char* column;
    db::Value value;
    db::Value keptDefault; // what the import by number leaves in the column
    long number;           // of the standard error box
    QString description;
};

const QString kWide = QString(30, u'填');

const BadValue kBadValues[] = {
    {"查明", "行政区代码", db::Value("xyz"), db::Value(), 13,
     QStringLiteral("类型不匹配：“xyz”不能存入表“查明”的字段“行政区代码”。请检查输入的内容。")},
    {"资源储量", "金属量3", db::Value(QStringLiteral("很多")), db::Value(), 13,
     QStringLiteral("类型不匹配：“很多”不能存入表“资源储量”的字段“金属量3”。请检查输入的内容。")},
    {"资源储量", "统计对象", db::Value(int64_t{99999}), db::Value(), 6,
     QStringLiteral("溢出：“99999”不在-32768到32767之间，不能存入表“资源储量”的字段“统计对象”。")},
    {"坐标", "字节", db::Value(int64_t{300}), db::Value(), 6,
     QStringLiteral("溢出：“300”不在0到255之间，不能存入表“坐标”的字段“字节”。")},
    {"质量", "均值标识", db::Value(int64_t{2}), db::Value(int64_t{0}), 6,
     QStringLiteral("溢出：“2”不在0到1之间，不能存入表“质量”的字段“均值标识”。")},
    {"查明", "矿体总数", db::Value(1.5), db::Value(), 13,
     QStringLiteral("类型不匹配：“1.5”不是整数，不能存入表“查明”的字段“矿体总数”。")},
    {"登记", "填表人", db::Value(kWide), db::Value(), 3163,
     QStringLiteral("字段太小：“") + kWide + QStringLiteral("”有30个字符，超过了表“登记”的字段“填表人”的宽度20。")},
    {"坐标", "审定", db::Value("2023-02-30 00:00:00"), db::Value(), 13,
     QStringLiteral("类型不匹配：“2023-02-30 00:00:00”不是日期，不能存入表“坐标”的字段“审定”。")},
    {"坐标", "审定", db::Value("0000-01-01 00:00:00"), db::Value(), 13,
     QStringLiteral("类型不匹配：“0000-01-01 00:00:00”不是日期，不能存入表“坐标”的字段“审定”。")},
    {"资源储量", "金属量3", db::Value(std::numeric_limits<double>::infinity()), db::Value(), 13,
     QStringLiteral("类型不匹配：“inf”不能存入表“资源储量”的字段“金属量3”。请检查输入的内容。")},
};

std::string NameOf(const BadValue& c) { return (QString::fromUtf8(c.table) + u'.' + QString::fromUtf8(c.column)).toStdString(); }

class ValueRuleTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override { ProgramFolderTest::SetUp(); }

    // The registration database with one registration of its own, and the import file with the two
    // registrations, the bad value written into the first one's row as it stands.
    void prepare(const BadValue& c)
    {
        source.reset();
        target.reset();
        MAINBAS::vars.AdoConn.reset();
        openRegistrationDb();
        target = MAINBAS::vars.AdoConn;
        const QString in = copyTemplate(path(QStringLiteral("in.mdb")));
        {
            auto file = db::Connection::Open(in);
            for (db::Connection* conn : {file.get(), target.get()})
                conn->executeScript(QStringLiteral("ALTER TABLE \"坐标\" ADD COLUMN \"字节\" BYTE;"
                                                   "ALTER TABLE \"坐标\" ADD COLUMN \"审定\" DATETIME;"));
            AddRegistration(*target, QStringLiteral("1120101001001"), 120101, QStringLiteral("本库"));
            AddRegistration(*file, kBad, 110101);
            AddRegistration(*file, kGood, 110102);
            const QString table = db::QuoteIdentifier(QString::fromUtf8(c.table));
            file->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1 WHERE \"登记号\" = ?)")
                              .arg(table, db::QuoteIdentifier(QString::fromUtf8(c.column))),
                          {c.value, db::Value(kBad)});
            ASSERT_EQ(file->query(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS ?")
                                      .arg(table, db::QuoteIdentifier(QString::fromUtf8(c.column))),
                                  {c.value})
                          .field(0)
                          .toInt64(),
                      1)
                << "written as it stands";
        }
        source = db::Connection::Open(in, db::Connection::Mode::ReadOnly);
    }
    // The bad row's column in the target, or nothing when the row is not there.
    std::optional<db::Value> stored(const BadValue& c)
    {
        const db::Recordset rs =
            target->query(QStringLiteral("SELECT %2 FROM %1 WHERE \"登记号\" = ? ORDER BY rowid LIMIT 1")
                              .arg(db::QuoteIdentifier(QString::fromUtf8(c.table)), db::QuoteIdentifier(QString::fromUtf8(c.column))),
                          {db::Value(kBad)});
        if (rs.empty())
            return std::nullopt;
        return rs.row(0)[0];
    }
    // How many rows of the target hold the bad value as it stands.
    int64_t holdingTheValue(const BadValue& c)
    {
        return target
            ->query(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS ?")
                        .arg(db::QuoteIdentifier(QString::fromUtf8(c.table)), db::QuoteIdentifier(QString::fromUtf8(c.column))),
                    {c.value})
            .field(0)
            .toInt64();
    }
    int64_t rowsOf(const char* table, const QString& number)
    {
        return testing_support::CountRegistrationRows(*target, table, number);
    }
    int64_t sourceRowsOf(const char* table, const QString& number)
    {
        return testing_support::CountRegistrationRows(*source, table, number);
    }

    db::ConnectionPtr target, source;
};

QString BoxText(const std::exception& e)
{
    const auto* app = dynamic_cast<const platform::AppError*>(&e);
    return app ? platform::StandardErrorText(app->number(), app->source(), app->description()) : QString();
}

QString Expected(const BadValue& c) { return platform::StandardErrorText(c.number, QStringLiteral("Database"), c.description); }

// By number: the box for the value, the row stored with the column's default, the rest as it came.
TEST_F(ValueRuleTest, ImportByNumberTellsTheValueAndKeepsTheRowWithTheDefault)
{
    for (const BadValue& c : kBadValues) {
        prepare(c);
        QStringList boxes;
        exchange::NumberImportHooks hooks;
        hooks.error = [&](const std::exception& e) { boxes << BoxText(e); };
        exchange::RenumberMap map;
        const exchange::NumberCondition every(*source, {}, true, false);
        exchange::ImportTables(*source, every, *target, false, map, hooks);
        EXPECT_EQ(boxes, QStringList{Expected(c)}) << NameOf(c);
        const std::optional<db::Value> v = stored(c);
        ASSERT_TRUE(v) << NameOf(c) << ": the row is kept";
        EXPECT_EQ(*v, c.keptDefault) << NameOf(c);
        EXPECT_EQ(holdingTheValue(c), 0) << NameOf(c);
        for (const char* t : {"登记", "查明", "报告", "质量", "资源储量", "坐标"}) {
            EXPECT_EQ(rowsOf(t, kBad), sourceRowsOf(t, kBad)) << NameOf(c) << " " << t;
            EXPECT_EQ(rowsOf(t, kGood), sourceRowsOf(t, kGood)) << NameOf(c) << " " << t;
        }
    }
}

// By region: the first refused value ends the import, the registration database stays as it was.
TEST_F(ValueRuleTest, ImportByRegionEndsAtTheValueAndChangesNothing)
{
    for (const BadValue& c : kBadValues)
        for (const bool setWise : {true, false}) {
            prepare(c);
            const QString before = DumpAll(*target);
            exchange::RegionImportHooks hooks;
            hooks.setWise = setWise;
            QString box;
            try {
                exchange::ImportRegion(*source, *target, exchange::RegionFilter::FromText(QString()), false, hooks);
            } catch (const std::exception& e) {
                box = BoxText(e);
            }
            EXPECT_EQ(box, Expected(c)) << NameOf(c) << (setWise ? " set-wise" : " row by row");
            EXPECT_EQ(DumpAll(*target), before) << NameOf(c);
        }
}

// Append: the row holding the value is left out and its number listed once; a kind-table row takes
// its registration along. The clean registration comes whole.
TEST_F(ValueRuleTest, AppendLeavesTheRowOutAndListsItsNumber)
{
    for (const BadValue& c : kBadValues)
        for (const bool setWise : {true, false}) {
            prepare(c);
            QStringList refused;
            const import_all::AppendHooks hooks{[&](const QString& n) { refused << n; }, {}, nullptr, {}};
            if (setWise) {
                import_all::AppendAllTables(*source, *target, false, hooks);
            } else {
                db::Transaction tx(*target); // inside a caller's transaction every table goes row by row
                import_all::AppendAllTables(*source, *target, false, hooks);
                tx.commit();
            }
            const std::string what = NameOf(c) + (setWise ? " set-wise" : " row by row");
            EXPECT_EQ(refused, QStringList{kBad}) << what;
            EXPECT_EQ(holdingTheValue(c), 0) << what;
            const bool kindRow = QString::fromUtf8(c.table) == QStringLiteral("查明");
            for (const char* t : {"登记", "查明", "报告", "质量", "资源储量", "坐标"}) {
                const int64_t expected = kindRow ? 0 : sourceRowsOf(t, kBad) - (QString::fromUtf8(t) == QString::fromUtf8(c.table));
                EXPECT_EQ(rowsOf(t, kBad), expected) << what << " " << t;
                EXPECT_EQ(rowsOf(t, kGood), sourceRowsOf(t, kGood)) << what << " " << t;
            }
        }
}

// The export writes no value that its own import refuses, and no registration in part: the
// registration holding the value is left out of every table and named with the value's reason, the
// one beside it is written whole, whether the tables go set-wise or row by row, for every number or
// for chosen ones, with a bar or without.
TEST_F(ValueRuleTest, ExportLeavesTheRegistrationOutWholeAndNamesTheValue)
{
    enum class Way { All, Chosen, ChosenWithBar };
    for (const BadValue& c : kBadValues)
        for (const Way way : {Way::All, Way::Chosen, Way::ChosenWithBar}) {
            prepare(c);
            const QString exported = path(QStringLiteral("out.mdb"));
            QString box;
            QStringList lines;
            exchange::WriteExchangeFile(
                exported,
                [&](db::Connection& work) {
                    exchange::LeftOutRegistrations leftOut(work);
                    const exchange::ChosenNumbers chosen(*source, {kGood, kBad});
                    exchange::Progress bar;
                    if (way == Way::ChosenWithBar)
                        bar = [](int64_t, int64_t) {};
                    for (const QString& table : exchange::ExportTables())
                        try {
                            if (way == Way::All)
                                exchange::ExportTableAll(*source, work, table, leftOut);
                            else
                                exchange::ExportTableByNumbers(*source, chosen, work, table, leftOut, bar);
                        } catch (const std::exception& e) {
                            box += BoxText(e);
                        }
                    lines = leftOut.lines();
                },
                source.get());
            EXPECT_EQ(box, QString()) << NameOf(c);
            auto out = db::Connection::Open(exported, db::Connection::Mode::ReadOnly);
            const QString table = QString::fromUtf8(c.table);
            const QString column = QString::fromUtf8(c.column);
            const auto& columns = out->tableColumns(table);
            const bool inTemplate =
                std::any_of(columns.begin(), columns.end(), [&](const db::Column& k) { return k.name == column; });
            // A column the template lacks is not exported: nothing of it is refused.
            const QStringList expected = inTemplate ? QStringList{QStringLiteral("登记号【%1】未导出：%2").arg(kBad, c.description)}
                                                    : QStringList();
            EXPECT_EQ(lines, expected) << NameOf(c);
            for (const QString& t : exchange::ExportTables()) {
                EXPECT_EQ(testing_support::CountRegistrationRows(*out, t.toUtf8().constData(), kBad),
                          inTemplate ? 0 : sourceRowsOf(t.toUtf8().constData(), kBad))
                    << NameOf(c) << " " << t.toStdString();
                EXPECT_EQ(testing_support::CountRegistrationRows(*out, t.toUtf8().constData(), kGood),
                          sourceRowsOf(t.toUtf8().constData(), kGood))
                    << NameOf(c) << " " << t.toStdString();
            }
        }
}

// The save converts a typed text as a field does and refuses what its column cannot hold, by name.
TEST_F(ValueRuleTest, TheSaveRefusesWhatItsColumnCannotHold)
{
    openRegistrationDb();
    target = MAINBAS::vars.AdoConn;
    target->executeScript(QStringLiteral("ALTER TABLE \"坐标\" ADD COLUMN \"字节\" BYTE;"
                                         "ALTER TABLE \"坐标\" ADD COLUMN \"审定\" DATETIME;"));
    AddRegistration(*target, kBad, 110101);
    const struct {
        const char* table;
        const char* column;
        QString typed;
        db::Value stored; // Null: refused
        QString description;
    } cases[] = {
        {"查明", "行政区代码", QStringLiteral("xyz"), {}, QStringLiteral("类型不匹配：“xyz”不能存入表“查明”的字段“行政区代码”。请检查输入的内容。")},
        {"资源储量", "统计对象", QStringLiteral("99999"), {}, QStringLiteral("溢出：“99999”不在-32768到32767之间，不能存入表“资源储量”的字段“统计对象”。")},
        {"坐标", "字节", QStringLiteral("300"), {}, QStringLiteral("溢出：“300”不在0到255之间，不能存入表“坐标”的字段“字节”。")},
        {"登记", "填表人", kWide, {}, QStringLiteral("字段太小：“") + kWide + QStringLiteral("”有30个字符，超过了表“登记”的字段“填表人”的宽度20。")},
        {"坐标", "审定", QStringLiteral("2023/2/30"), {}, QStringLiteral("类型不匹配：“2023/2/30”不是日期，不能存入表“坐标”的字段“审定”。")},
        // A typed fraction is rounded and any typed number but 0 is a True, as a field converts them.
        {"查明", "矿体总数", QStringLiteral("1.5"), db::Value(int64_t{2}), {}},
        {"质量", "均值标识", QStringLiteral("2"), db::Value(int64_t{1}), {}},
        {"登记", "填表人", QString(20, u'填'), db::Value(QString(20, u'填')), {}},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        target->updateRows(table, {{column, db::Value()}}, QStringLiteral("\"登记号\" = ?"), {db::Value(kBad)});
        QString box;
        try {
            target->updateRows(table, {{column, db::Value(c.typed)}}, QStringLiteral("\"登记号\" = ?"), {db::Value(kBad)});
        } catch (const std::exception& e) {
            EXPECT_TRUE(db::IsRowRefusal(e)) << c.column;
            box = dynamic_cast<const platform::AppError&>(e).description();
        }
        EXPECT_EQ(box, c.description) << c.column;
        const db::Recordset rs = target->query(QStringLiteral("SELECT %2 FROM %1 WHERE \"登记号\" = ?")
                                                   .arg(db::QuoteIdentifier(table), db::QuoteIdentifier(column)),
                                               {db::Value(kBad)});
        ASSERT_FALSE(rs.empty());
        EXPECT_EQ(rs.row(0)[0], c.stored) << c.column;
    }
}

} // namespace
