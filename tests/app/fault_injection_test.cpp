// Every bulk write and the save under a full disk (PRAGMA max_page_count at several sizes) and under an
// interrupt of the engine: each ends all or nothing, and a fault is never told as refused rows.
#include "../exchange/exchange_fixture.h"
#include "db.h"
#include "import_all.h"
#include "number_import.h"
#include "ore_cleanup.h"
#include "region_code_change.h"
#include "region_delete.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "registration_delete.h"
#include "registration_store.h"
#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>
#include <SQLiteCpp/Database.h>
#include <optional>
#include <sqlite3.h>

namespace {

using exchange_testing::AddRegistration;
using exchange_testing::DumpAll;

enum class Path { AppendSetWise, AppendRowByRow, NumberImport, RegionImport, RegionDelete, NumberDelete, Cleanup,
                  RegionCodeChange, Save };

const char* Name(Path p)
{
    static const char* const names[] = {"AppendSetWise", "AppendRowByRow", "NumberImport", "RegionImport", "RegionDelete",
                                        "NumberDelete",  "Cleanup",        "RegionCodeChange", "Save"};
    return names[static_cast<int>(p)];
}

// A fault: the file may grow by `pages` pages only, or the engine interrupts the statement running
// after `steps` machine steps (once; the rollback runs).
struct Fault {
    int pages = -1;
    int steps = 0;
};

struct Case {
    Path path;
    Fault fault;
};

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    const Fault& f = info.param.fault;
    return std::string(Name(info.param.path)) +
           (f.pages >= 0 ? "_Grow" + std::to_string(f.pages) + "Pages" : "_InterruptAfter" + std::to_string(f.steps));
}

constexpr int kSourceRegistrations = 120;

QString SourceNumber(int i) { return QStringLiteral("11101%1").arg(i, 8, 10, QLatin1Char('0')); }
QString TargetNumber(int i) { return QStringLiteral("11102%1").arg(i, 8, 10, QLatin1Char('0')); }

int InterruptOnce(void* counter)
{
    int& left = *static_cast<int*>(counter);
    if (left <= 0)
        return 0;
    return --left == 0 ? 1 : 0;
}

// A registration whose rows take `size` characters of text: its filler fills 填表人 (20 characters at
// most) and the rest goes to the boundary string, which has no width.
void AddLargeRegistration(db::Connection& conn, const QString& number, int region, char16_t filler, int size)
{
    AddRegistration(conn, number, region, QString(20, filler));
    conn.execute(QStringLiteral("UPDATE \"坐标\" SET \"矿权坐标\" = ? WHERE \"登记号\" = ?"),
                 {db::Value(QString(size - 20, filler)), db::Value(number)});
}

class FaultInjectionTest : public testing_support::ProgramFolderTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        source_ = copyTemplate(path(QStringLiteral("source.mdb")));
        {
            const auto conn = db::Connection::Open(source_);
            db::Transaction tx(*conn);
            for (int i = 0; i < kSourceRegistrations; ++i)
                AddLargeRegistration(*conn, SourceNumber(i), 110101, u'源', 400);
            tx.commit();
        }
    }

    // A registration database with registrations of two regions, whose 质量 and 资源储量 rows lack
    // the ore type the clean-up fills.
    QString makeTarget(const QString& name)
    {
        const QString file = copyTemplate(path(name));
        const auto conn = db::Connection::Open(file);
        db::Transaction tx(*conn);
        for (int i = 0; i < 40; ++i)
            AddLargeRegistration(*conn, TargetNumber(i), i % 2 ? 110101 : 120101, u'目', 200);
        // A mineral whose default ore type the clean-up gives the rows that lack one.
        conn->execute(QStringLiteral("UPDATE \"质量\" SET \"矿产代码\" = 11002"));
        conn->execute(QStringLiteral("UPDATE \"资源储量\" SET \"矿产代码\" = 11002"));
        tx.commit();
        return file;
    }

    // Runs the path on the connection; refusals it tells are gathered.
    void run(Path p, db::Connection& target)
    {
        const auto source = db::Connection::Open(source_, db::Connection::Mode::ReadOnly);
        switch (p) {
        case Path::AppendSetWise:
        case Path::AppendRowByRow: {
            import_all::AppendHooks hooks;
            hooks.refused = [this](const QString& number) { refusals_ << number; };
            if (p == Path::AppendSetWise) {
                const import_all::AppendResult r = import_all::AppendAllTables(*source, target, true, hooks);
                EXPECT_GT(r.setWiseTables, 0);
                return;
            }
            // Inside the caller's transaction every table goes row by row.
            db::Transaction outer(target);
            import_all::AppendAllTables(*source, target, true, hooks);
            outer.commit();
            return;
        }
        case Path::NumberImport: {
            exchange::NumberCondition condition(*source, {}, true, true);
            exchange::RenumberMap map;
            exchange::NumberImportHooks hooks;
            hooks.error = [this](const std::exception& e) { refusals_ << QString::fromUtf8(e.what()); };
            hooks.noSerial = [this](const QString& number) { refusals_ << number; };
            exchange::ImportTables(*source, condition, target, true, map, hooks);
            return;
        }
        case Path::RegionImport:
            exchange::ImportRegion(*source, target, exchange::RegionFilter::FromText(QStringLiteral("110101")), true);
            return;
        case Path::RegionDelete:
            region_delete::DeleteRegionData(target, QStringLiteral("110101"), true);
            return;
        case Path::NumberDelete: {
            QStringList numbers;
            for (int i = 0; i < 40; i += 3)
                numbers << TargetNumber(i);
            data_delete::DeleteRegistrations(target, numbers);
            return;
        }
        case Path::Cleanup:
            clear_lx_pj::RunCleanup(target, [] {});
            return;
        case Path::RegionCodeChange:
            data_modification::ReplaceRegionCode(target, QStringLiteral("110102"), QStringLiteral("110101"),
                                                 data_modification::Scope::AllKinds);
            return;
        case Path::Save: {
            editor::RegistrationWrite w;
            w.number = QStringLiteral("1110299999001");
            w.registration = {{QStringLiteral("填表人"), QString(20, u'存')}};
            w.area = {{QStringLiteral("矿区名称"), QString(100, u'矿')}};
            w.report = {{QStringLiteral("报告名称"), QString(100, u'报')}};
            w.rightsString = QString(20000, u'1');
            w.calcString = QString(20000, u'2');
            editor::SaveRegistrationRows(target, w);
            return;
        }
        }
    }

    QString source_;
    QStringList refusals_;
};

TEST_P(FaultInjectionTest, AllOrNothingAndNoRefusalTold)
{
    const Case c = GetParam();
    // What the path writes without a fault.
    const QString whole = makeTarget(QStringLiteral("whole.mdb"));
    {
        const auto conn = db::Connection::Open(whole);
        run(c.path, *conn);
    }
    refusals_.clear();
    QString expected;
    {
        const auto conn = db::Connection::Open(whole);
        expected = DumpAll(*conn);
    }

    const QString file = makeTarget(QStringLiteral("djk.mdb"));
    QString before;
    {
        const auto conn = db::Connection::Open(file);
        before = DumpAll(*conn);
    }
    ASSERT_NE(before, expected) << "the path changes nothing";

    const auto target = db::Connection::Open(file);
    int stepsLeft = c.fault.steps;
    if (c.fault.pages >= 0) {
        const int64_t pages = target->query(QStringLiteral("PRAGMA page_count")).field(0).toInt64();
        target->query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + c.fault.pages));
    } else {
        sqlite3_progress_handler(target->raw().getHandle(), 100, InterruptOnce, &stepsLeft);
    }
    std::optional<platform::AppError> failure;
    try {
        run(c.path, *target);
    } catch (const platform::AppError& e) {
        failure = e;
    }
    sqlite3_progress_handler(target->raw().getHandle(), 0, nullptr, nullptr);

    // The earliest faults always strike: an interrupt within the first few hundred steps, and a file
    // that cannot grow at all under a path that adds rows.
    const bool grows = c.path == Path::AppendSetWise || c.path == Path::AppendRowByRow ||
                       c.path == Path::NumberImport || c.path == Path::RegionImport || c.path == Path::Save;
    if (c.fault.steps == 5 || (c.fault.pages == 0 && grows)) {
        EXPECT_TRUE(failure.has_value()) << "the fault did not strike";
    }
    EXPECT_TRUE(refusals_.isEmpty()) << refusals_.join(u'\n').toStdString();
    EXPECT_FALSE(target->inTransaction());
    // The connection works again once the run is over.
    EXPECT_NO_THROW(target->query(QStringLiteral("SELECT count(*) FROM \"登记\"")));
    const auto check = db::Connection::Open(file, db::Connection::Mode::ReadOnly);
    const QString after = DumpAll(*check);
    if (failure) {
        EXPECT_EQ(after, before) << failure->description().toStdString();
        if (c.fault.pages >= 0) {
            EXPECT_TRUE(failure->description().startsWith(QStringLiteral("磁盘已满，数据库文件“%1”").arg(QDir::toNativeSeparators(file))))
                << failure->description().toStdString();
        } else {
            EXPECT_EQ(failure->number() & 0xff, SQLITE_INTERRUPT) << failure->description().toStdString();
        }
    } else {
        EXPECT_EQ(after, expected);
    }
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Path p : {Path::AppendSetWise, Path::AppendRowByRow, Path::NumberImport, Path::RegionImport,
                   Path::RegionDelete, Path::NumberDelete, Path::Cleanup, Path::RegionCodeChange, Path::Save}) {
        for (int pages : {0, 3, 12, 40})
            cases.push_back({p, Fault{pages, 0}});
        for (int steps : {5, 60, 400})
            cases.push_back({p, Fault{-1, steps}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryBulkPathAndSave, FaultInjectionTest, testing::ValuesIn(Cases()), CaseName);

} // namespace
