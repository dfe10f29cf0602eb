/*
 * Checks how a registration is stored, rewritten, renumbered and deleted across its tables, with a
 * fresh copy of the template for each database test. The texts of the form's boxes are turned into
 * column texts and a phone text, and SaveRegistrationRows writes the columns under the number
 * given. An empty stored number means a new entry; otherwise the rows under the stored number are
 * the ones rewritten or moved. A save that cannot be done throws and must leave the tables as they
 * were, which the tests show by comparing dumps or row counts. The last test saves from two
 * threads into one file.
 */
#include "db.h"
#include "errors.h"
#include "registration_store.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>

namespace {

using editor::RegistrationWrite;

class RegistrationStoreTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        conn_ = db::Connection::Open(copyTemplate(path("djk.mdb")));
    }
    // Fills columns of 登记, 查明, 报告 and 坐标 but nothing of 质量 and 资源储量, whose rows the tests insert
    // themselves. The empty 总厚度 is stored as Null, and the phone boxes left unset are stored as
    // "-".
    RegistrationWrite registration(const QString& stored, const QString& number)
    {
        RegistrationWrite w;
        w.storedNumber = stored;
        w.number = number;
        w.registration = {{QStringLiteral("填表人"), QStringLiteral("张三")},
                          {QStringLiteral("填表日期"), QStringLiteral("2005年3月")}};
        w.area = {{QStringLiteral("矿区名称"), QStringLiteral("东山矿区")}, {QStringLiteral("总厚度"), QString()},
                  {QStringLiteral("矿体总数"), QStringLiteral("12")}};
        w.report = {{QStringLiteral("报告名称"), QStringLiteral("勘探报告")}};
        w.coordinates = {{QStringLiteral("钻孔"), QStringLiteral("5")}};
        w.rightsString = QStringLiteral("1,4,1,1,1,...");
        w.calcString = QString();
        w.rightsExtent = {113.1, 113.2, 34.5, 34.6};
        return w;
    }
    int64_t count(const char* table, const QString& number)
    {
        return testing_support::CountRegistrationRows(*conn_, table, number);
    }
    QString dump() { return testing_support::DumpRegistrationTables(*conn_); }
    db::ConnectionPtr conn_;
};

// The SQL texts in the test of a registration gone meanwhile spell out kA's digits, so a change
// here has to be made there too.
const QString kA = QStringLiteral("1410102262001");
const QString kB = QStringLiteral("1410102262002");

// Neighbouring boxes of one column become one entry, so five boxes give three. An empty part is
// dropped together with its unit: 2005, empty and 7 become 2005年7日, with no 月.
TEST(ColumnTexts, DateBoxesAreJoinedAndOtherBoxesKeepTheirColumn)
{
    const QStringList columns = {QStringLiteral("登记号"), QStringLiteral("填表日期"), QStringLiteral("填表日期"),
                                 QStringLiteral("填表日期"), QStringLiteral("填报单位")};
    const QStringList texts = {kA, QStringLiteral("2005"), QString(), QStringLiteral("7"), QStringLiteral("某单位")};
    const editor::ColumnTexts out = editor::ColumnTextsOfBoxes(columns, texts);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], std::make_pair(QStringLiteral("填表日期"), QStringLiteral("2005年7日")));
    EXPECT_EQ(out[2].second, QStringLiteral("某单位"));
}

// With a callback given, its text is stored in place of the joined boxes. Joining would have put 年
// after 2005 and so changed a text whose boxes nobody edited.
TEST(ColumnTexts, ADateColumnTakesTheTextItIsGiven)
{
    const QStringList columns = {QStringLiteral("填表人"), QStringLiteral("填表日期"), QStringLiteral("填表日期"),
                                 QStringLiteral("填表日期")};
    const QStringList texts = {QStringLiteral("张三"), QStringLiteral("2005"), QString(), QString()};
    QList<int> asked;
    const editor::ColumnTexts out = editor::ColumnTextsOfBoxes(columns, texts, [&](int year) {
        asked << year;
        return QStringLiteral("2005"); // a stored text of another form, its boxes untouched
    });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], std::make_pair(QStringLiteral("填表日期"), QStringLiteral("2005")));
    EXPECT_EQ(asked, QList<int>{1}) << "asked once, with the index of the year box";
}

// The stored text is split at its first "-", or taken whole as the second box when it has none,
// and is kept while the boxes still show those parts. So 0311-123-45 matches 0311 and 123-45.
// Other boxes are joined as first, "-", second, even with one side empty. An empty stored text is
// not kept: two empty boxes give "-".
TEST(PhoneText, AnUntouchedNumberComesBackAsItWasStored)
{
    const struct {
        const char *stored, *first, *second, *saved;
    } cases[] = {
        {"87654321", "", "87654321", "87654321"},   // no "-": loaded whole into the second box
        {"-87654321", "", "87654321", "-87654321"}, // the same boxes from the form the save writes
        {"0311-1234567", "0311", "1234567", "0311-1234567"},
        {"0311-123-45", "0311", "123-45", "0311-123-45"},
        {"87654321", "", "1234", "-1234"},          // edited: joined
        {"87654321", "010", "87654321", "010-87654321"},
        {"", "", "", "-"},                          // both boxes empty
        {"", "010", "", "010-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor::PhoneTextToStore(QString::fromUtf8(c.stored), QString::fromUtf8(c.first), QString::fromUtf8(c.second))
                      .toStdString(),
                  c.saved)
            << c.stored << " / " << c.first << " / " << c.second;
}

TEST_F(RegistrationStoreTest, TheStoredPhoneIsKeptWhileItsBoxesShowIt)
{
    editor::SaveRegistrationRows(*conn_, registration(QString(), kA));
    // This number has no "-", so a save that simply joined the boxes would turn it into -87654321
    // and the checks below would see it.
    conn_->execute(QStringLiteral("UPDATE \"查明\" SET \"电话号码\"='87654321'"));
    auto w = registration(kA, kA);
    w.phoneSecond = QStringLiteral("87654321");
    editor::SaveRegistrationRows(*conn_, w);
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"电话号码\" FROM \"查明\"")).field(0).toText(), QStringLiteral("87654321"));
    w.storedNumber = kA;
    w.number = kB; // renumbered: the stored row is still the one compared
    // The comparison has to use the row stored under kA; a lookup under kB would find nothing to
    // compare, and the joined -87654321 would be stored.
    editor::SaveRegistrationRows(*conn_, w);
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"电话号码\" FROM \"查明\"")).field(0).toText(), QStringLiteral("87654321"));
}

TEST_F(RegistrationStoreTest, NewRegistrationAddsOneRowToEachTable)
{
    EXPECT_TRUE(editor::SaveRegistrationRows(*conn_, registration(QString(), kA)));
    for (const char* table : {"登记", "查明", "报告", "坐标"})
        EXPECT_EQ(count(table, kA), 1) << table;
    const db::Recordset area = conn_->query(QStringLiteral("SELECT * FROM \"查明\""));
    EXPECT_EQ(area.field(QStringLiteral("电话号码")).toText(), QStringLiteral("-")) << "both phone boxes empty";
    EXPECT_TRUE(area.field(QStringLiteral("总厚度")).isNull()) << "an empty number box stores Null";
    EXPECT_EQ(area.field(QStringLiteral("矿体总数")).toInt64(), 12);
    EXPECT_DOUBLE_EQ(area.field(QStringLiteral("北纬止")).toDouble(), 34.6);
    const db::Recordset coords = conn_->query(QStringLiteral("SELECT * FROM \"坐标\""));
    EXPECT_EQ(coords.field(QStringLiteral("矿权坐标")).toText(), QStringLiteral("1,4,1,1,1,..."));
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"填表日期\" FROM \"登记\"")).field(0).toText(), QStringLiteral("2005年3月"));
}

TEST_F(RegistrationStoreTest, RenumberingMovesTheRowsOfAllSixTables)
{
    editor::SaveRegistrationRows(*conn_, registration(QString(), kA));
    // The save adds no rows to these two tables, so one is put in by hand for the renumbering to
    // carry along.
    for (const char* table : {"质量", "资源储量"})
        conn_->execute(QStringLiteral("INSERT INTO \"%1\" (\"登记号\",\"显示序号\") VALUES (?,101)").arg(QString::fromUtf8(table)),
                       {db::Value(kA)});
    // With its row gone, 坐标 needs an insert where the other tables have a row to move; the count
    // of 1 under kB shows that the save copes with both.
    conn_->execute(QStringLiteral("DELETE FROM \"坐标\""));
    EXPECT_FALSE(editor::SaveRegistrationRows(*conn_, registration(kA, kB))) << "a stored registration is not new";
    for (const char* table : {"登记", "查明", "报告", "坐标", "质量", "资源储量"}) {
        EXPECT_EQ(count(table, kA), 0) << table;
        EXPECT_EQ(count(table, kB), 1) << table;
    }
}

TEST_F(RegistrationStoreTest, NeverWritesOverAnotherRegistration)
{
    editor::SaveRegistrationRows(*conn_, registration(QString(), kA));
    auto other = registration(QString(), kB);
    // A name of its own for kB makes an overwrite visible, since registration() gives both numbers
    // the same one.
    other.area = {{QStringLiteral("矿区名称"), QStringLiteral("别的矿区")}};
    editor::SaveRegistrationRows(*conn_, other);
    EXPECT_THROW(editor::SaveRegistrationRows(*conn_, registration(kA, kB)), editor::NumberTaken);
    EXPECT_THROW(editor::SaveRegistrationRows(*conn_, registration(QString(), kB)), editor::NumberTaken)
        << "a new entry under a stored number";
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"矿区名称\" FROM \"查明\" WHERE \"登记号\"=?"), {db::Value(kB)}).field(0).toText(),
              QStringLiteral("别的矿区"));
    EXPECT_EQ(count("登记", kA), 1);
}

// Deleted or renumbered at another desk after it was loaded here: the save writes nothing. What tells
// is the registration's 登记 row and the row of its own kind table, whichever kind that is.
TEST_F(RegistrationStoreTest, ARegistrationGoneMeanwhileIsNotBroughtBack)
{
    const char* const kAll[] = {"登记", "查明", "报告", "质量", "资源储量", "坐标", "占用"};
    const struct {
        const char* kind;      // the kind table it was loaded from; "" none (a 登记 row alone)
        const char* change;    // at the other desk, on each of `tables`
        std::vector<const char*> tables;
        bool gone;
    } cases[] = {
        {"查明", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {std::begin(kAll), std::end(kAll)}, true},
        {"查明", "UPDATE \"%1\" SET \"登记号\"='1410102262009' WHERE \"登记号\"='1410102262001'",
         {std::begin(kAll), std::end(kAll)}, true},
        {"查明", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {"查明"}, true},
        {"查明", "UPDATE \"%1\" SET \"登记号\"='1410102262009' WHERE \"登记号\"='1410102262001'", {"查明"}, true},
        {"查明", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {"登记"}, true},
        {"查明", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {"报告", "坐标"}, false},
        {"占用", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {"占用"}, true},
        {"占用", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {"登记"}, true},
        {"占用", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {}, false}, // no 查明 row ever
        {"", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {"登记"}, true},
        {"", "DELETE FROM \"%1\" WHERE \"登记号\"='1410102262001'", {}, false},
    };
    // The number the UPDATE cases move rows to; it has to match the digits in their SQL.
    const QString kC = QStringLiteral("1410102262009");
    for (const auto& c : cases) {
        const QString kind = QString::fromUtf8(c.kind);
        const std::string what = std::string(c.kind) + " / " + c.change + " / " + std::to_string(c.tables.size());
        // Clears what the case before left: rows under kB from a save that went through, or under
        // kC from an UPDATE case.
        for (const QString& n : {kA, kB, kC})
            editor::DeleteRegistrationRows(*conn_, n);
        conn_->execute(QStringLiteral("DELETE FROM \"占用\""));
        // Stored as loaded: 登记 and the kind row, as the form writes them.
        editor::SaveRegistrationRows(*conn_, registration(QString(), kA));
        // registration() has area columns, so the save makes a 查明 row; for another kind it is
        // taken out again.
        if (kind != QStringLiteral("查明"))
            conn_->execute(QStringLiteral("DELETE FROM \"查明\""));
        if (kind == QStringLiteral("占用"))
            conn_->execute(QStringLiteral("INSERT INTO \"占用\" (\"登记号\") VALUES (?)"), {db::Value(kA)});
        ASSERT_EQ(editor::KindTableOf(*conn_, kA), kind) << what;

        // A second connection to the same file plays the other desk, so its change reaches the
        // file from outside conn_.
        auto otherDesk = db::Connection::Open(conn_->path());
        for (const char* t : c.tables)
            otherDesk->execute(QString::fromUtf8(c.change).arg(QString::fromUtf8(t)));
        // Taken after the other desk's change, so equality means the refused save itself wrote
        // nothing.
        const QString before = dump();
        // A save in place and a renumbering are both tried. Where the registration is gone the
        // first attempt writes nothing, so the second meets the same state.
        for (const QString& number : {kA, kB}) {
            auto w = registration(kA, number);
            w.kindTable = kind;
            if (c.gone) {
                EXPECT_THROW(editor::SaveRegistrationRows(*conn_, w), editor::RegistrationGone) << what;
                EXPECT_EQ(dump().toStdString(), before.toStdString()) << what;
            } else {
                EXPECT_NO_THROW(editor::SaveRegistrationRows(*conn_, w)) << what; // then renumbered to kB
            }
        }
    }
}

TEST_F(RegistrationStoreTest, AFailureMidwayLeavesTheFileUnchanged)
{
    editor::SaveRegistrationRows(*conn_, registration(QString(), kA));
    const QString before = dump();
    // Saving under a new number makes a half-done save show up as rows already moved to kB.
    auto w = registration(kA, kB);
    w.report = {{QStringLiteral("没有这一列"), QStringLiteral("x")}}; // fails after 登记 and 查明 are written
    EXPECT_THROW(editor::SaveRegistrationRows(*conn_, w), platform::AppError);
    // Starts again from good values; otherwise the unknown 报告 column could end this save too and
    // 钻孔 would go untested.
    w = registration(kA, kA);
    w.coordinates = {{QStringLiteral("钻孔"), QStringLiteral("五个")}}; // not a number: refused by the column
    EXPECT_THROW(editor::SaveRegistrationRows(*conn_, w), platform::AppError);
    EXPECT_EQ(dump().toStdString(), before.toStdString());
}

TEST_F(RegistrationStoreTest, DeleteRemovesEveryRowOfTheNumberOnly)
{
    editor::SaveRegistrationRows(*conn_, registration(QString(), kA));
    editor::SaveRegistrationRows(*conn_, registration(QString(), kB));
    // A row in a table the save does not fill, to show that the delete reaches it too.
    conn_->execute(QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\") VALUES (?)"), {db::Value(kA)});
    editor::DeleteRegistrationRows(*conn_, kA);
    for (const char* table : {"登记", "查明", "报告", "质量", "资源储量", "坐标"})
        EXPECT_EQ(count(table, kA), 0) << table;
    EXPECT_EQ(count("登记", kB), 1);
}

} // namespace

namespace {

// Two desks saving large registrations into one file at once: each save waits for the other's, none
// fails. They save in rounds, both starting each round together, so that every round one save meets
// the other's in progress. Two free-running loops would not test that: the desk that gets the file
// first mostly keeps it for its whole run, since the other's retries find it free only by chance in
// the instant between two of its saves, and on a loaded machine that run outlasts the longest wait a
// save allows, so the other desk failed.
TEST_F(RegistrationStoreTest, TwoDesksSavingAtOnceNeverFail)
{
    const QString file = conn_->path();
    conn_.reset();
    const QString corners = QStringLiteral("1,4,1,1,1,").repeated(20000); // about 200 KB
    // The last round writes 199 into 填表人, which the final check spells out; the two have to change
    // together.
    constexpr int kRounds = 200;
    // Both threads must arrive in every round. One that left its loop early would keep the other
    // waiting for ever, so a failed save is recorded and the loop goes on.
    std::barrier round(2);
    std::atomic<int> saving{0};
    std::atomic<int> metInProgress{0}; // saves begun while the other desk's was under way
    std::mutex failuresMutex;
    QStringList failures;
    const auto desk = [&](db::Connection& conn, const QString& number) {
        // Empty until a save succeeds, so the first one is a new entry and the later ones rewrite
        // it; after a failure the next round tries with the same stored number.
        QString stored;
        for (int i = 0; i < kRounds; ++i) {
            RegistrationWrite w;
            w.storedNumber = stored;
            w.number = number;
            w.registration = {{QStringLiteral("填表人"), QString::number(i)}};
            w.rightsString = corners;
            round.arrive_and_wait();
            // fetch_add returns the value before the addition: the first desk in gets 0, and the
            // second gets 1 if the first is still saving, which counts as a meeting.
            if (saving.fetch_add(1) > 0)
                ++metInProgress;
            try {
                editor::SaveRegistrationRows(conn, w);
                stored = number;
            } catch (const std::exception& e) {
                // Both threads append to the same list. An exception let out of the thread
                // function would end the whole program.
                const std::lock_guard<std::mutex> lock(failuresMutex);
                failures << number + QStringLiteral(" round ") + QString::number(i) + QStringLiteral(": ") +
                                QString::fromUtf8(e.what());
            }
            // Runs after a failed save too; otherwise the counter would stay above 0 and later
            // rounds would seem to be meetings.
            --saving;
        }
    };
    // Opened before the rounds: an open that fails is no save that failed.
    const auto deskA = db::Connection::Open(file);
    const auto deskB = db::Connection::Open(file);
    // std::thread copies its arguments, hence std::ref; deskA and deskB hold the connections until
    // after both joins.
    std::thread a(desk, std::ref(*deskA), kA), b(desk, std::ref(*deskB), kB);
    a.join();
    b.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // Without any overlap an empty failure list would say nothing about one save waiting for
    // another.
    EXPECT_GT(metInProgress.load(), 0) << "the desks never saved at the same time";
    auto conn = db::Connection::Open(file);
    for (const QString& n : {kA, kB})
        EXPECT_EQ(conn->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"=?"), {db::Value(n)})
                      .field(0)
                      .toText(),
                  QStringLiteral("199"));
}

} // namespace
