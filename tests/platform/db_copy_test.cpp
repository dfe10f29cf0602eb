/*
 * Exercises copying rows between SQLite databases and replacing a file through a part file beside
 * it. The first tests fill a source table, run `CopyRows` into a target whose columns differ in
 * type and set, and read the target back by rowid; hooks passed to the copy rename, skip, alter or
 * refuse rows on the way. The later tests drive `ReplaceThroughPart` and `BackupInPlace` into
 * success, failure, a stop and a full disk, then look at the old target and the part file. The
 * backup tests that use a run share its state through the `run` functions, so each run has to be
 * ended before another begins.
 */
#include "db_copy.h"
#include "errors.h"
#include "file_size_limit.h"
#include "run_pulse.h"
#include "source_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>

namespace {

// Both tables are called `t`, but they differ on purpose: `NO` and `no` differ in case, `n` goes
// from DOUBLE to LONG and `flag` from TEXT to BIT, `extra` has no target and `keep` has no source.
// One plain row thus meets name matching, conversion and defaults at once.
class DbCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        src_ = db::Connection::Create(dir_.filePath("src.db"));
        dst_ = db::Connection::Create(dir_.filePath("dst.db"));
        src_->executeScript(QStringLiteral(
            "CREATE TABLE t (NO TEXT(13), Memo LONGTEXT, qty DOUBLE, n DOUBLE, flag TEXT(5), extra TEXT(5));"));
        dst_->executeScript(QStringLiteral(
            "CREATE TABLE t (no TEXT(13), memo LONGTEXT, qty DOUBLE, n LONG, flag BIT DEFAULT 0, keep TEXT(5) DEFAULT 'x');"));
    }
    void addSource(const db::Params& row)
    {
        src_->execute(QStringLiteral("INSERT INTO t VALUES (?,?,?,?,?,?)"), row);
    }
    // Ordered by rowid, so rows are copied in the order the test added them; the tests rely on
    // this when they expect a certain `position` or a certain row to be reached before a refusal.
    db::CopySource all() const { return {*src_, QStringLiteral("SELECT * FROM t ORDER BY rowid"), {}}; }
    db::Recordset target() const { return dst_->query(QStringLiteral("SELECT * FROM t ORDER BY rowid")); }

    // Declared before the connections, so it is destroyed after them: the fixture lets go of both
    // databases before the folder holding their files is removed.
    QTemporaryDir dir_;
    db::ConnectionPtr src_, dst_;
};

TEST_F(DbCopyTest, ValuesPassThroughAsStored)
{
    const double exact = 0.1 + 0.2; // not representable in a short decimal text
    addSource({"1", QString(), exact, 2.0, "1", "e"});
    // 3.6 goes into the LONG column `n` and is expected back as 4: across different declared types
    // a fraction is rounded, not refused.
    addSource({"2", QString::fromUtf8("a\r\nb"), db::Value(), 3.6, "0", "e"});
    addSource({db::Value(), db::Value(), 1e300, db::Value(), db::Value(), "e"});
    const auto r = db::CopyRows(all(), *dst_, QStringLiteral("t"), db::ColumnMatch::ByName);
    EXPECT_EQ(r.stored, 3);
    auto rs = target();
    ASSERT_EQ(rs.rowCount(), 3u);
    EXPECT_EQ(rs.row(0)[1], db::Value(QString())) << "empty text stays empty text";
    EXPECT_EQ(rs.row(0)[2].toDouble(), exact);
    EXPECT_EQ(rs.row(1)[1], db::Value(QString::fromUtf8("a\r\nb")));
    EXPECT_TRUE(rs.row(1)[2].isNull());
    EXPECT_TRUE(rs.row(2)[0].isNull()) << "Null stays Null";
    EXPECT_EQ(rs.row(2)[2].toDouble(), 1e300);
    // Different declared types convert as writing a row does; a column without source keeps its default.
    EXPECT_EQ(rs.row(1)[3], db::Value(int64_t(4)));
    EXPECT_EQ(rs.row(0)[4], db::Value(int64_t(1)));
    EXPECT_EQ(rs.row(0)[5], db::Value("x"));
}

TEST_F(DbCopyTest, ByPositionRefusesColumnsInAnotherOrder)
{
    // In `u` the second column is `qty` while the source's second is `Memo`, so the names disagree
    // at that position. In `w` they differ only in case, which counts as the same name.
    dst_->executeScript(QStringLiteral("CREATE TABLE u (NO TEXT(13), qty DOUBLE); CREATE TABLE w (no TEXT(13), Memo LONGTEXT);"));
    addSource({"1", "m", 1.0, 1.0, "1", "e"});
    EXPECT_THROW(db::CopyRows(all(), *dst_, QStringLiteral("u"), db::ColumnMatch::ByPosition), platform::AppError);
    // The refusal comes before any row is stored, so a mismatch leaves the target empty rather
    // than half filled.
    EXPECT_EQ(dst_->query(QStringLiteral("SELECT count(*) FROM u")).field(0).toInt64(), 0);
    EXPECT_THROW(db::CopyRows({*src_, QStringLiteral("SELECT NO FROM t"), {}}, *dst_, QStringLiteral("w"),
                              db::ColumnMatch::ByPosition),
                 platform::AppError)
        << "fewer columns";
    // The source has six columns and `w` two: surplus columns at the end of the source are
    // allowed, whereas a source with too few is refused above.
    EXPECT_EQ(db::CopyRows(all(), *dst_, QStringLiteral("w"), db::ColumnMatch::ByPosition).stored, 1);
}

// Row 1 is stored as R1, row 2 has a flag that cannot be converted, and row 3 is skipped by the
// row hook. Only the answer to row 2's refusal changes between cases: KeepDefault stores R2 with
// the flag's default 0, SkipRow drops R2, and Stop throws. R1 is still there after the throw, so a
// caller wanting all or nothing must see to that itself.
TEST_F(DbCopyTest, HooksSkipRenumberAndDecideRefusals)
{
    addSource({"1", "a", 1.0, 1.0, "1", "e"});
    addSource({"2", "b", 2.0, 2.0, "abc", "e"}); // "abc" cannot be a BIT
    addSource({"3", "c", 3.0, 3.0, "0", "e"});
    struct Case {
        db::Refusal onRefusal;
        QStringList expected; // no, flag of the stored rows
        bool throws;
    } cases[] = {
        {db::Refusal::KeepDefault, {"R1:1", "R2:0"}, false},
        {db::Refusal::SkipRow, {"R1:1"}, false},
        {db::Refusal::Stop, {"R1:1"}, true},
    };
    for (const auto& c : cases) {
        dst_->execute(QStringLiteral("DELETE FROM t"));
        int progressCalls = 0;
        int64_t lastTotal = 0;
        db::CopyHooks hooks;
        hooks.row = [](db::CopyRow& row) {
            // The source column is named `NO`; looking it up as `no` shows that the lookup by name
            // ignores case.
            if (row.source(QStringLiteral("no")).toText() == QLatin1String("3"))
                return db::RowVerdict::Skip;
            row.set(0, QStringLiteral("R") + row.source(0).toText());
            return db::RowVerdict::Copy;
        };
        hooks.refused = [&](const db::CopyRow&, const db::PlannedColumn* col, const std::exception&) {
            // The column is given because one value failed to convert. When the engine refuses the
            // whole row, as in InspectedValuesAndRefusedRows, it is null, so a hook must test it
            // before use.
            EXPECT_NE(col, nullptr);
            return c.onRefusal;
        };
        hooks.progress = [&](int64_t, int64_t total) {
            ++progressCalls;
            lastTotal = total;
        };
        bool threw = false;
        try {
            db::CopyRows(all(), *dst_, QStringLiteral("t"), db::ColumnMatch::ByName, hooks);
        } catch (const platform::AppError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        QStringList got;
        auto rs = target();
        for (size_t i = 0; i < rs.rowCount(); ++i)
            got << rs.row(i)[0].toText() + u':' + rs.row(i)[4].toText();
        EXPECT_EQ(got, c.expected) << int(c.onRefusal);
        // A stopped copy never gets to row 3, so the counts hold only for the other cases. There
        // the skipped rows count as progress too: three calls for three source rows, whatever was
        // stored.
        if (!c.throws) {
            EXPECT_EQ(progressCalls, 3);
            EXPECT_EQ(lastTotal, 3);
        }
    }
}

TEST_F(DbCopyTest, AKnownTotalIsReportedWithoutCountingTheSourceAgain)
{
    addSource({"1", "a", 1.0, 1.0, "1", "e"});
    addSource({"2", "b", 2.0, 2.0, "0", "e"});
    db::CopyHooks hooks;
    std::vector<std::pair<int64_t, int64_t>> calls;
    hooks.progress = [&](int64_t done, int64_t total) { calls.emplace_back(done, total); };
    hooks.total = 5; // not what count(*) gives: the report shows no count ran
    EXPECT_EQ(db::CopyRows(all(), *dst_, QStringLiteral("t"), db::ColumnMatch::ByName, hooks).stored, 2);
    EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{1, 5}, {2, 5}}));
}

TEST_F(DbCopyTest, InspectedValuesAndRefusedRows)
{
    // RAISE(ABORT) undoes just the failing INSERT, so the row stored before it stays and the copy
    // can go on with the next.
    dst_->executeScript(QStringLiteral(
        "CREATE TRIGGER no_two BEFORE INSERT ON t WHEN NEW.no = '2' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    addSource({"1", "a", 1.0, 1.0, "1", "e"});
    addSource({"2", "b", 2.0, 2.0, "1", "e"});
    addSource({"3", "c", 3.0, 3.0, "1", "e"});
    db::CopyHooks hooks;
    // Called for a column marked `inspect`, here only `memo`. Were it called for `no` as well, "2"
    // would become "2!" and the trigger would not fire.
    hooks.value = [](const db::CopyRow& row, const db::PlannedColumn&, const db::Value& v) -> std::optional<db::Value> {
        // `position` counts source rows from 1, refused ones included: the third row is still 3
        // although the second was not stored. `memo` has no declared default, so keeping the
        // default leaves Null.
        if (row.position == 3)
            return std::nullopt; // keeps the default
        return db::Value(v.toText() + QStringLiteral("!"));
    };
    int refusedRows = 0;
    hooks.refused = [&](const db::CopyRow& row, const db::PlannedColumn* col, const std::exception&) {
        EXPECT_EQ(col, nullptr);
        EXPECT_EQ(row.position, 2);
        ++refusedRows;
        return db::Refusal::SkipRow;
    };
    // The last argument adjusts the plan before rows are copied; this is where a column is marked
    // for the value hook.
    const auto r = db::CopyRows(all(), *dst_, QStringLiteral("t"), db::ColumnMatch::ByName, hooks,
                                [](db::CopyPlan& plan) { plan.columns[plan.columnIndex(QStringLiteral("MEMO"))].inspect = true; });
    EXPECT_EQ(refusedRows, 1);
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(r.skipped, 1);
    auto rs = target();
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.row(0)[1], db::Value("a!"));
    EXPECT_TRUE(rs.row(1)[1].isNull());
}

// The result is 1 when the file opens and has the table, 0 when it opens without the table, and -1
// when it is missing or no database. A connection comes with 0 as well as 1, so a non-null `conn`
// does not mean that the table exists.
TEST_F(DbCopyTest, SourceFilesOpenReadOnlyAndAreTested)
{
    QFile junk(dir_.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    struct Case {
        QString path;
        QString table;
        int result;
    } cases[] = {
        {dir_.filePath("src.db"), QStringLiteral("t"), 1},
        {dir_.filePath("src.db"), QStringLiteral("查明"), 0},
        {dir_.filePath("junk.mdb"), QStringLiteral("t"), -1},
        {dir_.filePath("missing.mdb"), QStringLiteral("t"), -1},
    };
    for (const auto& c : cases) {
        const db::SourceFile f = db::OpenSourceFile(c.path, c.table);
        EXPECT_EQ(f.result, c.result) << c.path.toStdString();
        EXPECT_EQ(f.conn != nullptr, c.result >= 0);
        if (f.conn) {
            EXPECT_TRUE(f.conn->readOnly());
        }
    }
}

} // namespace

namespace {

// Adds nothing to its base; it names the suite and is in turn the base of BackupInARunTest.
class ReplaceThroughPartTest : public testing_support::ProgramFolderTest {};

// A whole file replaced by way of its part file: only a complete part replaces the target, and no
// part file is left behind, whatever fails.
TEST_F(ReplaceThroughPartTest, OnlyACompleteFileReplacesTheTarget)
{
    enum class Fault { None, WriteThrows, TargetIsAFolder, StalePart };
    const struct {
        const char* name;
        Fault fault;
        bool replaced;
    } cases[] = {
        {"written and renamed", Fault::None, true},
        {"a stale part of an earlier run is cleared first", Fault::StalePart, true},
        {"the write fails", Fault::WriteThrows, false},
        {"the rename fails", Fault::TargetIsAFolder, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file name of its own, so what one case leaves in the folder cannot
        // affect the next.
        const QString name = QStringLiteral("备份%1.MDB").arg(++n);
        const QString target = path(name);
        // For 备份1.MDB the part is .备份1.MDB.part in the same folder, so the final rename does not
        // have to cross file systems.
        const QString part = db::TemporaryBeside(target);
        EXPECT_EQ(part, path(QStringLiteral(".") + name + QStringLiteral(".part"))) << c.name;
        // A file cannot be renamed over a folder, so the write succeeds and only the last step
        // fails.
        if (c.fault == Fault::TargetIsAFolder)
            ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
        else
            writeFile(name, "old");
        if (c.fault == Fault::StalePart)
            writeFile(QStringLiteral(".") + name + QStringLiteral(".part"), "stale and longer than the new file");
        // Opens for appending on purpose: if a stale part were not cleared first, "new" would land
        // behind the old bytes and the content check below would fail.
        const auto write = [&](const QString& into) {
            QFile f(into);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("new");
            f.close();
            // Thrown after the bytes are written and the file closed, so a part that looks
            // finished exists. It must still be dropped, because the writer did not return
            // normally.
            if (c.fault == Fault::WriteThrows)
                throw std::runtime_error("disk full");
        };
        // The two failures arrive differently: a failed rename becomes an AppError with number 75
        // and the caller's message, while the writer's own exception passes through to the caller.
        try {
            db::ReplaceThroughPart(target, write, QStringLiteral("cannot replace"));
            EXPECT_TRUE(c.replaced) << c.name << ": no failure reported";
        } catch (const platform::AppError& e) {
            EXPECT_EQ(c.fault, Fault::TargetIsAFolder) << c.name;
            EXPECT_EQ(e.number(), 75) << c.name;
            EXPECT_EQ(e.description(), QStringLiteral("cannot replace")) << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.fault, Fault::WriteThrows) << c.name << ": " << e.what();
        }
        if (c.fault != Fault::TargetIsAFolder) {
            EXPECT_EQ(readFile(name), c.replaced ? QByteArray("new") : QByteArray("old")) << c.name;
        }
        EXPECT_FALSE(QFile::exists(part)) << c.name;
    }
}

// No run has been begun here, so the backup must also work, and report its pieces, outside one.
// The older target is plain text, not a database, which shows that it is replaced as a file and
// not opened and written into.
TEST_F(ReplaceThroughPartTest, BackupInPlaceCopiesAnOpenDatabase)
{
    const db::ConnectionPtr live = db::Connection::Create(path(QStringLiteral("live.db")));
    live->executeScript(QStringLiteral("CREATE TABLE t (no TEXT(13)); INSERT INTO t VALUES ('1'), ('2');"));
    const QString target = path(QStringLiteral("copy.db"));
    writeFile(QStringLiteral("copy.db"), "an older copy");
    int steps = 0;
    db::BackupInPlace(*live, target, QStringLiteral("cannot replace"), [&](int, int) { ++steps; });
    EXPECT_GT(steps, 0);
    EXPECT_EQ(db::Connection::Open(target)->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(), 2);
    EXPECT_FALSE(QFile::exists(db::TemporaryBeside(target)));
}

// The backup inside a long run: in pieces, each a progress step of the run, so the window paints
// and the stop is taken between them. A stop in any piece, the last one too, leaves the older copy
// as it was and no part file; a full disk is told as a full disk of the part file.
class BackupInARunTest : public ReplaceThroughPartTest {
protected:
    void SetUp() override
    {
        ReplaceThroughPartTest::SetUp();
        live_ = db::Connection::Create(path(QStringLiteral("live.db")));
        // About 3,000 pages of 4 KB: several pieces.
        live_->executeScript(QStringLiteral("CREATE TABLE t (b BLOB); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                            "SELECT x + 1 FROM c WHERE x < 3000) INSERT INTO t SELECT randomblob(3900) FROM c;"));
        writeFile(QStringLiteral("copy.db"), "an older copy");
    }
    // EachPieceIsAStepOfTheRun leaves its run open, and a failed assertion can leave any test
    // early, so the run is ended here. It is harmless after a test that has already ended its own.
    void TearDown() override
    {
        run::End();
        ReplaceThroughPartTest::TearDown();
    }
    QString target() const { return path(QStringLiteral("copy.db")); }
    // The backup; `onPiece` gets the pages done and their total after each piece.
    void backup(const std::function<void(int done, int total)>& onPiece = [](int, int) {})
    {
        db::BackupInPlace(*live_, target(), QStringLiteral("cannot replace"), onPiece);
    }

    db::ConnectionPtr live_;
};

TEST_F(BackupInARunTest, EachPieceIsAStepOfTheRun)
{
    ASSERT_TRUE(run::Begin([] {}));
    std::vector<int> done;
    int total = 0;
    backup([&](int d, int t) {
        done.push_back(d);
        total = t;
    });
    ASSERT_GE(done.size(), 3u);
    // One run step for each call of `onPiece`: a piece reported without a step, or a step without
    // a report, would break the equality.
    EXPECT_EQ(run::Steps(), static_cast<int>(done.size()));
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), total);
    EXPECT_EQ(db::Connection::Open(target())->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(), 3000);
    EXPECT_FALSE(QFile::exists(db::TemporaryBeside(target())));
}

TEST_F(BackupInARunTest, AStopInAnyPieceLeavesTheOlderCopyAndNoPartFile)
{
    // With `last` false the stop is asked for at the first piece. With `last` true it is asked for
    // only when done equals total: all pages are in the part file by then, yet the stop must still
    // be noticed before the rename.
    for (const bool last : {false, true}) {
        ASSERT_TRUE(run::Begin([] {}));
        EXPECT_THROW(backup([&](int done, int total) {
                         if (!last || done == total)
                             run::RequestStop();
                     }),
                     run::Stopped)
            << last;
        run::End();
        EXPECT_EQ(readFile(QStringLiteral("copy.db")), QByteArray("an older copy")) << last;
        EXPECT_FALSE(QFile::exists(db::TemporaryBeside(target()))) << last;
        // SQLite keeps its rollback journal beside the database under this name; an interrupted
        // backup must take it away along with the part file.
        EXPECT_FALSE(QFile::exists(db::TemporaryBeside(target()) + QStringLiteral("-journal"))) << last;
    }
}

// Runs outside a run and inside one, since the same error text is expected either way.
TEST_F(BackupInARunTest, AFullDiskIsToldAsAFullDiskOfThePartFile)
{
    for (const bool inRun : {false, true}) {
        if (inRun) {
            ASSERT_TRUE(run::Begin([] {}));
        }
        try {
            // 2 MB is far below the roughly 12 MB of the live database (3000 blobs of 3900 bytes),
            // so writing fails partway through the pages. The limit object is destroyed on leaving
            // the try block, before the handler runs.
            const testing_support::FileSizeLimit limit(2 * 1024 * 1024);
            backup();
            ADD_FAILURE() << "no failure reported";
        } catch (const platform::AppError& e) {
            // The message names the part file, not the target, because that is the file being
            // written; it is not the "cannot replace" text, which belongs to a failed rename. Only
            // the start is compared, so the rest of the text may vary.
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("磁盘已满，数据库文件“%1”无法写入").arg(QDir::toNativeSeparators(db::TemporaryBeside(target())))))
                << e.description().toStdString();
        }
        // Called in the first turn too, where no run was begun, so ending must be allowed without
        // a run.
        run::End();
        EXPECT_EQ(readFile(QStringLiteral("copy.db")), QByteArray("an older copy")) << inRun;
        EXPECT_FALSE(QFile::exists(db::TemporaryBeside(target()))) << inRun;
    }
}

} // namespace
