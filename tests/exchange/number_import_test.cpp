// The import by registration number without its dialog: the connections it is handed are the only
// ones it reads and writes. The program's shared connection points at a third database throughout,
// holding the file's numbers, so a look-up that strayed to it would renumber what is free in the
// target.
#include "errors.h"
#include "exchange_fixture.h"
#include "number_import.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace exchange_testing;
using testing_support::CountRegistrationRows;

const QString kBackup = QStringLiteral("DATABASE_BAKUP.MDB");

// Gives each test an empty-handed start: two separate databases copied from the template, a shared
// connection aimed at a third, an empty map and hooks that are not set. An import must therefore
// work without hooks.
class NumberImportTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        target = db::Connection::Open(copyTemplate(path(QStringLiteral("target.mdb"))));
        file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("elsewhere.mdb"))));
    }
    // Registrations stored in the other database only.
    void fillElsewhere(const QStringList& numbers)
    {
        for (const QString& n : numbers)
            AddRegistration(*MAINBAS::vars.AdoConn, n, 110101, QStringLiteral("elsewhere"));
    }
    // Runs an import from file into target. The condition is built on the file's connection,
    // because that is where the rows are selected, and it must stay alive until ImportTables
    // returns. The map receives the stored number for each number of the file.
    void run(const QStringList& chosen, bool everyListed, bool allKinds, bool allNumbers)
    {
        const exchange::NumberCondition condition(*file, chosen, everyListed, allKinds);
        exchange::ImportTables(*file, condition, *target, allNumbers, map, hooks);
    }
    // Reads back the text that AddRegistration was given, which tells whose rows sit under a
    // number. It is empty when the number has no coordinate row.
    QString fillerOf(const QString& number) const
    {
        const db::Recordset rs =
            target->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\" WHERE \"登记号\"=? ORDER BY rowid"), {number});
        return rs.empty() ? QString() : rs.row(0)[0].toText();
    }

    db::ConnectionPtr target, file;
    exchange::RenumberMap map;
    exchange::NumberImportHooks hooks;
};

TEST_F(NumberImportTest, TheChosenRegistrationsArriveWithTheirRowsAlone)
{
    const QStringList numbers = {"1110000001001", "1120000001001", "1130000001001", "2110000001001", "3110000001001"};
    for (const QString& n : numbers)
        AddRegistration(*file, n, 110101);
    fillElsewhere(numbers);
    const QString ones = QStringLiteral("WHERE substr(\"登记号\",1,1)='1'");
    const struct Case {
        // An empty chosen list goes together with everyListed, which stands for the whole list.
        // Without allKinds that whole list is the three numbers starting with 1; the 2 and 3 ones
        // come in just with allKinds.
        const char* name;
        QStringList chosen;
        bool everyListed, allKinds, allNumbers;
        QStringList imported;
    } cases[] = {
        {"some of the 查明 numbers", {"1130000001001", "1110000001001"}, false, false, false,
         {"1130000001001", "1110000001001"}},
        {"every 查明 number", {}, true, false, false, {"1110000001001", "1120000001001", "1130000001001"}},
        {"some numbers of every kind", {"3110000001001", "1120000001001"}, false, true, true,
         {"3110000001001", "1120000001001"}},
        {"every number of every kind", {}, true, true, true, numbers},
    };
    int fresh = 0;
    for (const Case& c : cases) {
        // A new target for each case, since numbers stored by the case before would be taken and
        // the next import would renumber them.
        target = db::Connection::Open(copyTemplate(path(QStringLiteral("target%1.mdb").arg(++fresh))));
        run(c.chosen, c.everyListed, c.allKinds, c.allNumbers);
        const QString where = QStringLiteral("WHERE \"登记号\" IN ('%1')").arg(c.imported.join(QStringLiteral("','")));
        // The whole target is compared with the file cut down to the expected numbers, so a stray
        // row of another registration fails as surely as a lost one.
        EXPECT_EQ(DumpAll(*target), DumpAll(*file, where)) << c.name;
        // The map is shared by all the cases, so these sizes hold only if each import starts it
        // afresh: the third case expects 2 entries after the second left 3.
        EXPECT_EQ(map.size(), c.imported.size()) << c.name;
        for (const QString& n : c.imported)
            EXPECT_TRUE(map.find(n) && *map.find(n) == n) << c.name << ": " << n.toStdString() << " keeps its number";
    }
}

TEST_F(NumberImportTest, ANumberTakenInTheTargetMovesToItsNextFreeSerial)
{
    // The search goes on from the highest serial in use and does not fill gaps. With 001 and 005
    // stored, the file's 005 becomes 006, and its 001 then becomes 007, not 002, because the
    // number just imported counts too. Under 1130000001 the serial 999 is taken, so nothing
    // follows it, although lower serials are free.
    AddRegistration(*target, QStringLiteral("1110000001001"), 110101, QStringLiteral("old1"));
    AddRegistration(*target, QStringLiteral("1110000001005"), 110101, QStringLiteral("old5"));
    AddRegistration(*target, QStringLiteral("1130000001999"), 110101, QStringLiteral("full"));
    AddRegistration(*file, QStringLiteral("1110000001005"), 110101, QStringLiteral("f5"));
    AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("f1"));
    AddRegistration(*file, QStringLiteral("1120000001001"), 120101, QStringLiteral("free"));
    AddRegistration(*file, QStringLiteral("1130000001999"), 110101, QStringLiteral("nofree"));
    // These two would push 1120000001001 on to 003 if the look-up went to the shared connection.
    // In the target it is free, so it has to keep its number.
    fillElsewhere({"1120000001001", "1120000001002"});
    QStringList noSerial;
    // A number without a free serial is reported here and left out while the others are still
    // imported. It does not count as an error, so the error hook must stay silent.
    hooks.noSerial = [&](const QString& number) { noSerial << number; };
    int errors = 0;
    hooks.error = [&](const std::exception&) { ++errors; };
    run({}, true, false, false);

    const struct {
        const char* fileNumber;
        const char* stored; // nullptr: left out
        const char* filler;
    } cases[] = {
        {"1110000001005", "1110000001006", "f5"},
        {"1110000001001", "1110000001007", "f1"},
        {"1120000001001", "1120000001001", "free"},
        {"1130000001999", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const QString number = QString::fromUtf8(c.fileNumber);
        if (!c.stored) {
            // A number left out has no entry in the map at all, so a caller must check find for
            // null before using the result.
            EXPECT_EQ(map.find(number), nullptr) << c.fileNumber;
            continue;
        }
        const QString stored = QString::fromUtf8(c.stored);
        ASSERT_NE(map.find(number), nullptr) << c.fileNumber;
        EXPECT_EQ(*map.find(number), stored) << c.fileNumber;
        EXPECT_EQ(fillerOf(stored), QString::fromUtf8(c.filler)) << c.fileNumber;
        // The dependent rows must follow the new number in every table. AddRegistration gives one
        // row in each of these and two in 质量, so a row left under the old number or copied twice
        // shows in the counts.
        for (const char* table : {"登记", "查明", "报告", "资源储量", "坐标"})
            EXPECT_EQ(CountRegistrationRows(*target, table, stored), 1) << c.fileNumber << " " << table;
        EXPECT_EQ(CountRegistrationRows(*target, "质量", stored), 2) << c.fileNumber;
    }
    EXPECT_EQ(noSerial, QStringList{QStringLiteral("1130000001999")});
    EXPECT_EQ(fillerOf(QStringLiteral("1130000001999")), QStringLiteral("full")) << "the stored one stays alone";
    EXPECT_EQ(CountRegistrationRows(*target, "坐标", QStringLiteral("1130000001999")), 1);
    EXPECT_EQ(fillerOf(QStringLiteral("1110000001001")), QStringLiteral("old1"));
    EXPECT_EQ(fillerOf(QStringLiteral("1110000001005")), QStringLiteral("old5"));
    EXPECT_EQ(errors, 0);
}

TEST_F(NumberImportTest, AFailureMidwayLeavesTheTargetAndTheBackupAsTheyWere)
{
    AddRegistration(*target, QStringLiteral("1110000001001"), 110101, QStringLiteral("before"));
    AddRegistration(*file, QStringLiteral("1120000001001"), 110101);
    // A target that cannot take rows of one table at all: the import stops after the first tables.
    target->executeScript(QStringLiteral("DROP TABLE \"资源储量\"; CREATE VIEW \"资源储量\" AS SELECT * FROM \"坐标\";"));
    // Taken after the table was swapped for a view, so both dumps read the same structure. SQLite
    // lets a plain view be read but not written, which makes the import fail at that table while
    // the dump still works.
    const QString before = testing_support::DumpRegistrationTables(*target);
    exchange::BackupRegistrationDb(*target);
    EXPECT_THROW(run({}, true, false, false), std::exception);
    // Rows written to the earlier tables before the failure must be gone again, so the import has
    // to succeed or fail as a whole.
    EXPECT_EQ(testing_support::DumpRegistrationTables(*target), before);
    EXPECT_EQ(testing_support::DumpRegistrationTables(*db::Connection::Open(path(kBackup))), before)
        << "the backup holds the target, not the program's other database";
    EXPECT_FALSE(QFile::exists(exchange::TemporaryBeside(path(kBackup))));
}

TEST_F(NumberImportTest, ABackupThatCannotBeWrittenKeepsThePreviousOne)
{
    AddRegistration(*target, QStringLiteral("1110000001001"), 110101);
    exchange::BackupRegistrationDb(*target);
    const QByteArray previous = readFile(kBackup);
    ASSERT_FALSE(previous.isEmpty());
    // The second registration makes the target differ from the first backup. Without it a
    // rewritten backup could look the same as an untouched one.
    AddRegistration(*target, QStringLiteral("1110000001002"), 110101);
    // The part file cannot be made: a folder with something in it stands in its place.
    const QString part = exchange::TemporaryBeside(path(kBackup));
    // The folder is given content because an empty one could be removed as easily as a leftover
    // file, and the backup might then succeed.
    ASSERT_TRUE(QDir().mkpath(part + QStringLiteral("/inside")));
    EXPECT_THROW(exchange::BackupRegistrationDb(*target), platform::AppError);
    EXPECT_EQ(readFile(kBackup), previous);

    // The backup's place taken by a folder: the rename fails, told as the backup that cannot be written.
    QDir(part).removeRecursively();
    // With the part's place cleared, writing it can succeed and the failure moves on to the final
    // rename. The folder at the backup's name has content too, so the rename cannot simply replace
    // it.
    QFile::remove(path(kBackup));
    ASSERT_TRUE(QDir().mkpath(path(kBackup + QStringLiteral("/inside"))));
    // Caught by hand rather than with EXPECT_THROW because the number and the text are checked as
    // well; the text must name the final backup file, not the part file.
    try {
        exchange::BackupRegistrationDb(*target);
        ADD_FAILURE() << "no failure reported";
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), QStringLiteral("备份文件“%1”无法写入，未导入任何数据。请检查磁盘空间和写入权限。")
                                       .arg(QDir::toNativeSeparators(path(kBackup))));
    }
    // The part was fully written before the rename failed, so it has to be removed on that path
    // too, or it would stay beside the backup.
    EXPECT_FALSE(QFile::exists(part));
}

} // namespace
