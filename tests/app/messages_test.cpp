// The descriptions the clerk reads when work fails, across the subsystems: Chinese first, naming the
// file, table or registration number concerned; an error of the database engine keeps the engine's
// own text on the line after the sentence.
#include "../exchange/exchange_fixture.h"
#include "db.h"
#include "errors.h"
#include "file_size_limit.h"
#include "module1.h"
#include "region_delete.h"
#include "region_exchange.h"
#include "test_support.h"
#include "upgrade_run.h"

#include <QDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using exchange_testing::AddRegistration;

// Covers the basic block of Chinese characters only. Punctuation lies outside it, which is why the
// test below accepts an opening “ separately.
bool IsChinese(QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; }

class FailureMessagesTest : public testing_support::ProgramFolderTest {
protected:
    // The error a piece of work ends with; an empty one when it did not fail.
    static platform::AppError errorOf(const std::function<void()>& work)
    {
        try {
            // Only an AppError is turned into a result; any other exception leaves this function
            // and fails the test.
            work();
        } catch (const platform::AppError& e) {
            return e;
        }
        // Number 0 stands for work that went through, which the test treats as a failure of the
        // case.
        return platform::AppError(0, {}, {});
    }
    // The messages show paths with the platform's separators, so the expected names are written
    // the same way.
    QString native(const QString& file) const { return QDir::toNativeSeparators(path(file)); }
};

TEST_F(FailureMessagesTest, ChineseNamingWhatFailedAndTheEnginesTextAfterIt)
{
    openRegistrationDb();
    db::Connection& conn = *MAINBAS::vars.AdoConn;
    // The import case below needs this number held under 120101, so the refused deletion that runs
    // before it must leave the row in place.
    AddRegistration(conn, QStringLiteral("1120000001001"), 120101);

    const struct Case {
        const char* name;
        std::function<void()> work;
        QStringList named;       // what the first line names
        const char* engineText;  // the engine's own text, starting the second line; none for our own refusals
    } cases[] = {
        {"a region code without region",
         [&] { region_delete::DeleteRegionData(conn, QStringLiteral("123"), false); },
         {QStringLiteral("行政区代码“123”")},
         nullptr},
        {"a number held outside the region",
         [&] {
             const db::ConnectionPtr file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
             AddRegistration(*file, QStringLiteral("1120000001001"), 110106);
             // The filter 11 takes in the file's registration, in 110106, but not the row already
             // held in 120101 under the same number; replacing region 11 would not remove that
             // row, so the import has to refuse.
             exchange::ImportRegion(*file, conn, exchange::RegionFilter::FromText(QStringLiteral("11")), false);
         },
         {QStringLiteral("登记号【1120000001001】"), QStringLiteral("表“"),
          QStringLiteral("请先导入或删除该登记号所在行政区的数据后再导入。")},
         nullptr},
        {"an upgrade source with an extra column",
         [&] {
             const QString source = copyTemplate(path(QStringLiteral("old.mdb")));
             // The connection lasts for this statement only, so it is closed again before the
             // migration reads the file.
             db::Connection::Open(source)->execute(QStringLiteral("ALTER TABLE \"资源储量\" ADD COLUMN \"备注X\" TEXT"));
             const db::ConnectionPtr copy = db::Connection::Open(copyTemplate(path(QStringLiteral("copy.mdb"))));
             db::Transaction tx(*copy);
             const Module1::UpgradeJob job({source, path(QStringLiteral("copy.mdb")), {}, {}});
             Module1::MigrateData(source, *copy, job.RequiredTables);
         },
         {QStringLiteral("表“资源储量”"), QStringLiteral("字段“备注X”")},
         nullptr},
        {"a file that is not a database",
         [&] {
             writeFile(QStringLiteral("text.mdb"), "only some text, no database at all");
             db::Connection::Open(path(QStringLiteral("text.mdb")));
         },
         {QStringLiteral("“") + native(QStringLiteral("text.mdb")) + QStringLiteral("”")},
         nullptr},
        {"a damaged database",
         [&] {
             // The length of 16 keeps the zero that ends SQLite's header. With that header the
             // file passes for a database at first sight and the engine itself rejects the rest,
             // whereas the plain text of the case before is refused in our own words.
             QByteArray bytes("SQLite format 3\0", 16);
             bytes += QByteArray(4096, '\x5a');
             writeFile(QStringLiteral("damaged.mdb"), bytes);
             db::Connection::Open(path(QStringLiteral("damaged.mdb")));
         },
         {QStringLiteral("“") + native(QStringLiteral("damaged.mdb")) + QStringLiteral("”")},
         "file is not a database"},
        {"a read-only database written",
         [&] {
             const QString file = copyTemplate(path(QStringLiteral("ro.mdb")));
             db::Connection::Open(file, db::Connection::Mode::ReadOnly)
                 ->execute(QStringLiteral("DELETE FROM \"登记\""));
         },
         {QStringLiteral("“") + native(QStringLiteral("ro.mdb")) + QStringLiteral("”")},
         "attempt to write a readonly database"},
        {"a full disk",
         [&] {
             const QString file = copyTemplate(path(QStringLiteral("full.mdb")));
             const db::ConnectionPtr c = db::Connection::Open(file);
             // Writes past the limit fail as they would on a full disk.
             testing_support::FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(file).size()) + 10000);
             db::Transaction tx(*c);
             c->execute(QStringLiteral("INSERT INTO \"坐标\" (\"登记号\", \"矿权坐标\") VALUES ('1', ?)"),
                        {db::Value(QString(200000, u'x'))});
             // SQLite may keep the changed pages in memory until now, so the write can fail here
             // as well as in the insert.
             tx.commit();
         },
         {QStringLiteral("磁盘已满"), QStringLiteral("未写入任何数据"), native(QStringLiteral("full.mdb"))},
         "disk I/O error"}, // what the engine says of a write past the limit
        {"a database another desk writes, after the wait",
         [&] {
             const QString file = copyTemplate(path(QStringLiteral("busy.mdb")));
             std::atomic<bool> held{false}, done{false};
             std::thread otherDesk([&] {
                 const db::ConnectionPtr there = db::Connection::Open(file);
                 // Takes the write lock at once; a plain BEGIN would take none before its first
                 // write.
                 there->execute(QStringLiteral("BEGIN IMMEDIATE"));
                 held = true;
                 while (!done)
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 there->execute(QStringLiteral("ROLLBACK"));
             });
             // Without this wait the DELETE could run before the lock is taken and succeed.
             while (!held)
                 std::this_thread::yield();
             try {
                 db::Connection::Open(file)->execute(QStringLiteral("DELETE FROM \"登记\""));
             } catch (...) {
                 // The flag comes before the join, or the other thread would loop forever; the
                 // join comes before the rethrow, as destroying a thread still joinable ends the
                 // program.
                 done = true;
                 otherDesk.join();
                 throw;
             }
             // Reached only when the DELETE went through; the thread is still let go, and the case
             // then fails for want of an error.
             done = true;
             otherDesk.join();
         },
         {QStringLiteral("数据库正被其他用户写入，请稍后再试。")},
         "database is locked"},
    };
    for (const Case& c : cases) {
        const platform::AppError e = errorOf(c.work);
        ASSERT_NE(e.number(), 0) << c.name << ": no error";
        const QString text = e.description();
        const QString first = text.section(u'\n', 0, 0);
        ASSERT_FALSE(text.isEmpty()) << c.name;
        EXPECT_TRUE(IsChinese(text.at(0)) || text.at(0) == u'“') << c.name << ": " << text.toStdString();
        for (const QString& n : c.named)
            EXPECT_TRUE(text.contains(n)) << c.name << ": " << text.toStdString() << " lacks " << n.toStdString();
        if (c.engineText) {
            EXPECT_TRUE(text.section(u'\n', 1).startsWith(QString::fromUtf8(c.engineText)))
                << c.name << ": " << text.toStdString();
            // The engine's words belong on the second line alone, so the clerk's sentence must not
            // repeat them.
            EXPECT_FALSE(first.contains(QString::fromUtf8(c.engineText))) << c.name;
        }
    }
}

} // namespace
