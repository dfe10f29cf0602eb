/*
 * Exercises the connection layer against real SQLite files in a temporary folder: opening,
 * conversion to column types, transactions, kept statements, attaching and backup. A fixture makes
 * a new file with one table of eight differently declared columns, and the tests write through one
 * connection and read back through it or through a second one on the same file. Scope carries much
 * of the meaning: transactions, read transactions and connections end with their block, and the
 * checks after it look at what was left behind. Where the layer's own interface does not show a
 * state, the tests ask the SQLite handle for its autocommit flag, its statements or its memory
 * use.
 */
#include "db.h"
#include "db_read.h"
#include "errors.h"
#include "test_support.h"
#include "ui_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// GoogleTest builds a new fixture object for each test, so no rows, files or kept statements carry
// over from one test to the next.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // missing folder or a null conn_.
        ASSERT_TRUE(dir_.isValid());
        conn_ = db::Connection::Create(file("t.db"));
        conn_->executeScript(QStringLiteral(
            "CREATE TABLE t (name TEXT(10), memo LONGTEXT, qty DOUBLE, n LONG, s SHORT, b BYTE, flag BIT, d DATETIME)"));
    }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Returns void because ASSERT_TRUE can only be used in such a function. The QFile closes as
    // the function returns, so the bytes are on the file before a test opens it.
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Turns the outcome of an open into a number: 0 when it worked, otherwise the number of the
    // AppError. The connection is a temporary that is dropped at the end of its statement, so a
    // successful open leaves no second connection behind.
    long openError(const QString& path, db::Connection::Mode mode = db::Connection::Mode::ReadWrite) const
    {
        try {
            db::Connection::Open(path, mode);
        } catch (const platform::AppError& e) {
            return e.number();
        }
        return 0;
    }

    // Declared before conn_ and therefore destroyed after it: the connection lets go of the file
    // before the folder is removed.
    QTemporaryDir dir_;
    db::ConnectionPtr conn_;
};

TEST_F(DbTest, OpeningNeverCreatesAndRefusesWhatIsNoDatabase)
{
    // The existence check has to follow the attempt, because it looks for a file the failed open
    // might have left.
    EXPECT_NE(openError(file("missing.mdb")), 0);
    EXPECT_FALSE(QFileInfo::exists(file("missing.mdb")));

    writeBytes("text.mdb", "this is not a database at all, only some text");
    // SQLite itself takes a file of no bytes for a new, empty database, so this refusal has to
    // come from the layer.
    writeBytes("empty.mdb", "");
    QByteArray jet(64, '\0');
    // Replaces 15 bytes by 15, which keeps the length at 64 and puts the signature at offset 4.
    // This test sets no loader, so such a file is refused in both modes.
    jet.replace(4, 15, "Standard Jet DB");
    writeBytes("jet.mdb", jet);
    for (const char* name : {"text.mdb", "empty.mdb", "jet.mdb"}) {
        EXPECT_NE(openError(file(name)), 0) << name;
        EXPECT_NE(openError(file(name), db::Connection::Mode::ReadOnly), 0) << name;
    }
    EXPECT_NE(openError(dir_.path()), 0) << "a folder";
    // The counter-check: a good file opens through the same helper, even while conn_ holds it
    // open.
    EXPECT_EQ(openError(file("t.db")), 0);
}

TEST_F(DbTest, AccessFilesGoToTheLoaderOnlyForReading)
{
    QByteArray jet(64, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    writeBytes("jet.mdb", jet);
    int calls = 0;
    // The loader is shared by all connections and captures a local variable by reference, so it
    // has to be taken out again before the test returns.
    db::SetAccessLoader([&](const QString& path) {
        ++calls;
        return db::Connection::OpenMemory(path);
    });
    // The loader answers with a database in memory that was given the path, and path() still names
    // the file that was asked for.
    EXPECT_EQ(db::Connection::Open(file("jet.mdb"), db::Connection::Mode::ReadOnly)->path(), file("jet.mdb"));
    // The default mode is read-write. It must fail without asking the loader, which is why calls
    // is still 1 below.
    EXPECT_NE(openError(file("jet.mdb")), 0);
    EXPECT_EQ(calls, 1);
    db::SetAccessLoader({});
}

TEST_F(DbTest, DeclaredTypesGiveTypeCodes)
{
    // The length in brackets and the case of the letters do not matter, and a column declared
    // without a type counts as text.
    const struct {
        const char* declared;
        db::TypeCode code;
    } cases[] = {
        {"TEXT(13)", db::adVarWChar}, {"VARCHAR(50)", db::adVarWChar}, {"MEMO", db::adLongVarWChar},
        {"LONGTEXT", db::adLongVarWChar}, {"DOUBLE", db::adDouble}, {"SINGLE", db::adSingle},
        {"LONG", db::adInteger}, {"SHORT", db::adSmallInt}, {"BYTE", db::adUnsignedTinyInt},
        {"BIT", db::adBoolean}, {"DATETIME", db::adDate}, {"CURRENCY", db::adCurrency},
        {"DECIMAL(18,4)", db::adNumeric}, {"", db::adVarWChar}, {"long", db::adInteger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::TypeCodeOfDeclared(QString::fromUtf8(c.declared)), c.code) << c.declared;

    // The table is empty, so count(*) yields one row in which the six plain columns are Null:
    // their codes can only come from the declarations. The last two have no declaration and get
    // theirs from the result, 0 giving adInteger and 1.5 giving adDouble.
    const db::Recordset rs = conn_->query(QStringLiteral("SELECT name, memo, qty, n, flag, d, count(*) AS c, 1.5 AS r FROM t"));
    const std::vector<db::TypeCode> expected = {db::adVarWChar, db::adLongVarWChar, db::adDouble, db::adInteger,
                                                db::adBoolean,  db::adDate,         db::adInteger, db::adDouble};
    // Fatal on purpose: the loop below indexes columns() by the expected size.
    ASSERT_EQ(rs.columns().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rs.columns()[i].type, expected[i]) << rs.columns()[i].name.toStdString();
}

TEST_F(DbTest, NullStaysApartFromTheEmptyTextAndMemoKeepsItsDigits)
{
    // A default-constructed QString is null to Qt, yet it has to arrive as the empty text; only
    // db::Value() without an argument is a database Null. SQLite gives a type name containing TEXT
    // text affinity, so "007" is not turned into the number 7.
    conn_->insertRow(QStringLiteral("t"), {{QStringLiteral("name"), db::Value(QString())}, {QStringLiteral("memo"), db::Value("007")}});
    conn_->insertRow(QStringLiteral("t"), {{QStringLiteral("name"), db::Value()}});
    db::Recordset rs = conn_->query(QStringLiteral("SELECT name, memo FROM t ORDER BY rowid"));
    ASSERT_EQ(rs.rowCount(), 2u);
    // The upper-case name shows that fields are found regardless of case.
    EXPECT_FALSE(rs.field(QStringLiteral("NAME")).isNull());
    EXPECT_EQ(rs.field(QStringLiteral("name")).toText(), QString());
    EXPECT_EQ(rs.field(QStringLiteral("memo")).toText(), QStringLiteral("007"));
    rs.moveNext();
    // The second row was inserted with Null for name and without naming memo at all; both read as
    // Null.
    EXPECT_TRUE(rs.field(QStringLiteral("name")).isNull());
    EXPECT_TRUE(rs.field(QStringLiteral("memo")).isNull());
}

TEST_F(DbTest, ValuesAreConvertedToTheColumnTypeOnWrite)
{
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. A BIT column holds 0 or 1,
    // so -1 is stored as 1, and a date is padded and given a midnight time.
    const struct {
        const char* column;
        db::Value in;
        db::Value stored;
    } cases[] = {
        {"qty", db::Value("12.5"), db::Value(12.5)},
        {"qty", db::Value(" 3 "), db::Value(3.0)},
        {"n", db::Value("2.5"), db::Value(int64_t{2})},
        {"n", db::Value(3.5), db::Value(int64_t{4})},
        {"s", db::Value("-7"), db::Value(int64_t{-7})},
        {"flag", db::Value("True"), db::Value(int64_t{1})},
        {"flag", db::Value(-1), db::Value(int64_t{1})},
        {"flag", db::Value(false), db::Value(int64_t{0})},
        {"d", db::Value("2024/1/2"), db::Value("2024-01-02 00:00:00")},
        {"name", db::Value(1.25), db::Value("1.25")},
    };
    for (const auto& c : cases) {
        const QString col = QString::fromUtf8(c.column);
        EXPECT_EQ(conn_->convertForColumn(QStringLiteral("t"), col, c.in), c.stored) << c.column << " " << c.in.toText().toStdString();
    }
    // A value that does not fit is refused, not cut or wrapped: 300 is above the 255 of an
    // unsigned byte, 40000 above the 32767 of a 16-bit integer, and 30 February does not exist.
    // The empty text is no number either; it becomes neither 0 nor Null.
    const struct {
        const char* column;
        db::Value in;
    } refused[] = {
        {"qty", db::Value("12a")}, {"qty", db::Value("")}, {"n", db::Value("abc")}, {"b", db::Value(300)},
        {"s", db::Value(40000)}, {"flag", db::Value("maybe")}, {"d", db::Value("2023/2/30")}, {"nosuch", db::Value(1)},
    };
    for (const auto& c : refused)
        EXPECT_THROW(conn_->convertForColumn(QStringLiteral("t"), QString::fromUtf8(c.column), c.in), platform::AppError)
            << c.column << " " << c.in.toText().toStdString();
}

TEST_F(DbTest, BoundValuesAreNeverReadAsSql)
{
    // Pasted between quotes, this text would close the literal and the bracket and run the DROP.
    // Bound, it is stored and found again character for character.
    const QString evil = QStringLiteral("x'); DROP TABLE t; --");
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {db::Value(evil)});
    EXPECT_TRUE(conn_->hasTable(QStringLiteral("t")));
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT name FROM t WHERE name=?"), {db::Value(evil)}).rowCount(), 1u);
}

TEST_F(DbTest, TransactionsRollBackUnlessCommittedAndNest)
{
    {
        db::Transaction outer(*conn_);
        conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
        {
            // Left without a commit, the inner transaction takes back only its own row: 'b' goes,
            // while 'a' stays for the outer one to commit.
            db::Transaction inner(*conn_);
            conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('b')"));
        }
        outer.commit();
    }
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT name FROM t")).rowCount(), 1u);
    try {
        db::Transaction tx(*conn_);
        conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('c')"));
        // There is no such table, so this throws past the commit. Unwinding destroys tx, which
        // takes 'c' back, and the count stays at the one row from above.
        conn_->execute(QStringLiteral("INSERT INTO nosuch VALUES (1)"));
        tx.commit();
    } catch (const platform::AppError&) {
    }
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT name FROM t")).rowCount(), 1u);
}

// Two desks on one file: a transaction that reads before it writes waits for the other desk's
// write to end instead of failing at its first write.
TEST_F(DbTest, ATransactionWaitsForAnotherConnectionsWrite)
{
    conn_.reset();
    auto here = db::Connection::Open(file("t.db"));
    // Set only once the other desk holds the write lock and has an uncommitted row, so the
    // transaction below is sure to start after that lock was taken.
    std::atomic<bool> locked{false};
    std::thread otherDesk([&] {
        // Opened inside the thread that uses it, and closed when the thread's function ends.
        auto there = db::Connection::Open(file("t.db"));
        there->execute(QStringLiteral("BEGIN IMMEDIATE"));
        there->execute(QStringLiteral("INSERT INTO t (name) VALUES ('there')"));
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        there->execute(QStringLiteral("COMMIT"));
    });
    while (!locked)
        std::this_thread::yield();
    // An AppError must not leave the test here: destroying a std::thread that has not been joined
    // terminates the program.
    try {
        db::Transaction tx(*here);
        // The count becomes part of the new name, which records what this read saw: "here1" if the
        // other desk's row was already committed, "here0" if the read came before it.
        const auto before = here->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toText();
        here->execute(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {db::Value(QStringLiteral("here") + before)});
        tx.commit();
    } catch (const platform::AppError& e) {
        ADD_FAILURE() << e.what();
    }
    otherDesk.join();
    const db::Recordset rs = here->query(QStringLiteral("SELECT name FROM t ORDER BY rowid"));
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.row(0).at(0).toText(), QStringLiteral("there"));
    EXPECT_EQ(rs.row(1).at(0).toText(), QStringLiteral("here1")) << "it read after the other desk's commit";
}

TEST_F(DbTest, ARollbackAfterAFailedStatementLeavesNoTransactionOpen)
{
    {
        db::Transaction tx(*conn_);
        // Never committed, so the end of the block has to take this row back.
        conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
    }
    // A second outermost transaction starts: the first one was ended.
    db::Transaction tx(*conn_);
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('b')"));
    tx.commit();
    // Only 'b' is left. Had the first transaction stayed open, 'a' would be counted too and the
    // result would be 2.
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT name FROM t")).rowCount(), 1u);
}

// A crash in the middle of a write leaves a journal that only a connection that may write can roll
// back; a read-only open recovers the file first and reads it as it was before that write.
TEST_F(DbTest, AFileLeftByAnInterruptedWriteOpensReadOnlyAsItWasBefore)
{
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('kept')"));
    // The write to be interrupted renames the committed row and adds 300 rows of 600 characters,
    // about 180,000 in all, so that it changes many pages. Recovery has to undo both parts.
    testing_support::LeaveHotJournal(
        file("t.db"), file("crashed.db"),
        QStringLiteral("UPDATE t SET name='half'; INSERT INTO t (memo) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                       "SELECT i+1 FROM c WHERE i<300) SELECT hex(randomblob(300)) FROM c;"));
    // Without a journal that holds something there would be nothing to recover, and the checks
    // below would prove nothing.
    ASSERT_GT(QFileInfo(file("crashed.db-journal")).size(), 0);
    // The first round meets the journal; the second opens the file the first one has already
    // recovered.
    for (int round = 0; round < 2; ++round) {
        const auto ro = db::Connection::Open(file("crashed.db"), db::Connection::Mode::ReadOnly);
        // Recovery needs to write, but the connection handed out must still be a read-only one.
        EXPECT_TRUE(ro->readOnly());
        const db::Recordset rs = ro->query(QStringLiteral("SELECT name FROM t"));
        ASSERT_EQ(rs.rowCount(), 1u) << round;
        EXPECT_EQ(rs.field(0).toText(), QStringLiteral("kept")) << round;
    }
}

TEST_F(DbTest, AttachRefusesMissingFilesAndBackupCopiesAnOpenDatabase)
{
    // A plain ATTACH can create a missing file, so the refusal is checked together with the
    // absence of the file.
    EXPECT_THROW(conn_->attach(file("none.db"), QStringLiteral("src")), platform::AppError);
    EXPECT_FALSE(QFileInfo::exists(file("none.db")));

    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('kept')"));
    // Taken while conn_ stays open, and read back below through a connection of its own.
    conn_->backupTo(file("copy.db"));
    auto copy = db::Connection::Open(file("copy.db"), db::Connection::Mode::ReadOnly);
    EXPECT_EQ(copy->query(QStringLiteral("SELECT name FROM t")).field(0).toText(), QStringLiteral("kept"));
    EXPECT_THROW(copy->execute(QStringLiteral("DELETE FROM t")), platform::AppError) << "read-only";

    conn_->attach(file("copy.db"), QStringLiteral("src"));
    // The prefix picks the table of the attached copy. It still has its one row because the DELETE
    // above was refused.
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT count(*) FROM src.t")).field(0).toInt64(), 1);
    conn_->detach(QStringLiteral("src"));
}

TEST_F(DbTest, RecordsetFieldsAndPreparedStatements)
{
    // One statement is run three times with new values; run() returns the number of rows changed,
    // here 1.
    db::Statement insert = conn_->prepare(QStringLiteral("INSERT INTO t (name, qty) VALUES (?, ?)"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(insert.run({db::Value(QStringLiteral("r%1").arg(i)), db::Value(i * 1.5)}), 1);
    db::Recordset rs = conn_->query(QStringLiteral("SELECT name, qty FROM t ORDER BY qty DESC"));
    EXPECT_EQ(rs.rowCount(), 3u);
    // The quantities are 0, 1.5 and 3, so r2 comes first in descending order. A recordset stands
    // on its first row as soon as the query returns.
    EXPECT_EQ(rs.field(QStringLiteral("name")).toText(), QStringLiteral("r2"));
    EXPECT_THROW(rs.field(QStringLiteral("nosuch")), platform::AppError);
    // Three moves over three rows lead past the last one; reading a field there throws instead of
    // repeating the last row.
    rs.moveNext();
    rs.moveNext();
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.field(0), platform::AppError);

    db::Statement cursor = conn_->prepare(QStringLiteral("SELECT name FROM t ORDER BY name"));
    QStringList names;
    // Unlike a recordset, a cursor stands before its first row, so next() has to succeed before
    // value() may be called.
    while (cursor.next())
        names << cursor.value(0).toText();
    EXPECT_EQ(names, (QStringList{"r0", "r1", "r2"}));
}

// Walks SQLite's own list of the statements prepared on this connection and not yet finalised. A
// null second argument asks for the first of them, and st for the one after it. Kept statements
// and those handed out are counted alike.
int StatementsOn(db::Connection& conn)
{
    int n = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(conn.raw().getHandle(), nullptr); st;
         st = sqlite3_next_stmt(conn.raw().getHandle(), st))
        ++n;
    return n;
}

// The statements of query() and execute() are kept by their text: the second call prepares
// nothing, holds no lock afterwards, and a change of the schema (here or by another desk) is seen.
TEST_F(DbTest, KeptStatementsAreReusedAndFollowSchemaChanges)
{
    const QString select = QStringLiteral("SELECT * FROM t WHERE name=?");
    const QString insert = QStringLiteral("INSERT INTO t (name, qty) VALUES (?, ?)");
    conn_->execute(insert, {db::Value(QStringLiteral("a")), db::Value(1.5)});
    conn_->execute(insert, {db::Value(QStringLiteral("b")), db::Value()});
    ASSERT_EQ(conn_->query(select, {db::Value(QStringLiteral("a"))}).rowCount(), 1u);
    // Counted after select and insert have both run once, so that any further statement in the
    // loop would show as a rise.
    const int kept = StatementsOn(*conn_);
    for (const char* name : {"b", "a", "none"})
        conn_->query(select, {db::Value(QString::fromUtf8(name))});
    EXPECT_EQ(StatementsOn(*conn_), kept) << "reused, not prepared again";
    // Bindings are cleared between calls: a call with fewer parameters does not see the last ones.
    EXPECT_TRUE(conn_->query(QStringLiteral("SELECT * FROM t WHERE name=?")).empty());
    // A parameter without a value reads as Null. This is also why the query above finds no row:
    // name=Null is never true.
    EXPECT_TRUE(conn_->query(QStringLiteral("SELECT ?1 IS NULL")).field(0).toInt64() == 1);

    // Nothing is left stepping: another connection writes freely.
    auto other = db::Connection::Open(file("t.db"));
    // This row is looked up again further down, after the other connection has changed the schema.
    other->execute(QStringLiteral("INSERT INTO t (name) VALUES ('c')"));

    conn_->execute(QStringLiteral("ALTER TABLE t ADD COLUMN extra LONG"));
    conn_->execute(QStringLiteral("UPDATE t SET extra=7 WHERE name='a'"));
    // The same text was first prepared before the column existed. SQLite prepares an outdated
    // statement again when it is stepped, so a column list taken before that step would lack
    // extra.
    db::Recordset rs = conn_->query(select, {db::Value(QStringLiteral("a"))});
    ASSERT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(rs.field(QStringLiteral("extra")).toInt64(), 7) << "the new column is there";
    EXPECT_EQ(rs.fieldType(QStringLiteral("extra")), db::adInteger);

    // Another desk's change of the schema.
    other->execute(QStringLiteral("ALTER TABLE t ADD COLUMN later TEXT(5)"));
    rs = conn_->query(select, {db::Value(QStringLiteral("c"))});
    ASSERT_EQ(rs.rowCount(), 1u);
    EXPECT_TRUE(rs.hasField(QStringLiteral("later")));

    // A table gone fails the kept statement as a new one would; made again, it works again.
    conn_->execute(QStringLiteral("DROP TABLE t"));
    EXPECT_THROW(conn_->query(select, {db::Value(QStringLiteral("a"))}), platform::AppError);
    EXPECT_THROW(conn_->execute(insert, {db::Value(QStringLiteral("a")), db::Value(1.0)}), platform::AppError);
    conn_->execute(QStringLiteral("CREATE TABLE t (name TEXT(10), qty DOUBLE)"));
    conn_->execute(insert, {db::Value(QStringLiteral("new")), db::Value(2.0)});
    rs = conn_->query(select, {db::Value(QStringLiteral("new"))});
    ASSERT_EQ(rs.rowCount(), 1u);
    // The old table had grown to ten columns, eight from SetUp and two added here. Two shows that
    // the list belongs to the new table.
    EXPECT_EQ(rs.columns().size(), 2u);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("qty")).toDouble(), 2.0);
}

// A statement that returns rows is still refused by execute(), and a query run again from inside
// its own call (a function of the statement queries the same text) gets a statement of its own.
TEST_F(DbTest, KeptStatementsRefuseRowsInExecuteAndNestSafely)
{
    EXPECT_THROW(conn_->execute(QStringLiteral("SELECT 1")), platform::AppError);
    // The callback has to be a plain C function pointer, so the lambda captures nothing and gets
    // the connection through the user data. SQLite only borrows that pointer.
    sqlite3_create_function(
        conn_->raw().getHandle(), "nested", 1, SQLITE_UTF8, conn_.get(),
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            auto* c = static_cast<db::Connection*>(sqlite3_user_data(ctx));
            const int64_t depth = sqlite3_value_int64(argv[0]);
            int64_t sum = depth;
            // Each level queries the next lower one while its own statement is still being
            // stepped: nested(3) is 3 + 2 + 1 + 0 = 6, and depth 0 ends the recursion. Binding the
            // kept statement again for an inner call would disturb the outer one, which has the
            // same text.
            if (depth > 0)
                sum += c->query(QStringLiteral("SELECT nested(?)"), {db::Value(depth - 1)}).field(0).toInt64();
            sqlite3_result_int64(ctx, sum);
        },
        nullptr, nullptr);
    const int before = StatementsOn(*conn_);
    // The second round shows that the statement kept from the first is usable again after the
    // nested calls.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(conn_->query(QStringLiteral("SELECT nested(?)"), {db::Value(int64_t{3})}).field(0).toInt64(), 6) << round;
    EXPECT_EQ(StatementsOn(*conn_), before + 1) << "the inner ones were finalised";
}

// After the connection closes nothing of it is left: the kept statements are finalised with it,
// so SQLite frees all the memory it took (a sanitizer run sees no leak either).
TEST_F(DbTest, KeptStatementsAreFinalisedWithTheConnection)
{
    // Closes the fixture's connection first, because the memory figure covers all of SQLite in the
    // process and not one connection.
    conn_.reset();
    const sqlite3_int64 before = sqlite3_memory_used();
    {
        auto conn = db::Connection::Open(file("t.db"));
        // The number is pasted into the text instead of bound, which makes 300 different texts.
        for (int i = 0; i < 300; ++i) // more texts than are kept: the idle ones are dropped
            conn->query(QStringLiteral("SELECT name FROM t WHERE n=%1").arg(i));
        conn->execute(QStringLiteral("INSERT INTO t (name) VALUES (?)"), {db::Value(QStringLiteral("a"))});
        // Declared after conn and so destroyed before it: the read transaction ends while its
        // connection still exists.
        db::ReadTransaction read(*conn);
        EXPECT_EQ(conn->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(), 1);
        // At least 302 different texts have run by now, so the bound holds only if idle statements
        // were finalised along the way.
        EXPECT_LE(StatementsOn(*conn), 210);
    }
    EXPECT_EQ(sqlite3_memory_used(), before);
    // The file is free again: a write from another connection goes through at once.
    auto again = db::Connection::Open(file("t.db"));
    again->execute(QStringLiteral("DELETE FROM t"));
}

// Reads inside one read transaction see one state of the file; the transaction ends with it and a
// read transaction inside another transaction leaves that one open.
TEST_F(DbTest, AReadTransactionEndsWithItsScope)
{
    {
        db::ReadTransaction read(*conn_);
        conn_->query(QStringLiteral("SELECT count(*) FROM t"));
        // SQLite's autocommit flag is 0 while a transaction is open and non-zero otherwise.
        EXPECT_EQ(sqlite3_get_autocommit(conn_->raw().getHandle()), 0);
    }
    EXPECT_NE(sqlite3_get_autocommit(conn_->raw().getHandle()), 0);
    {
        // A box waits on the clerk: the reader ends first, so that another desk can write meanwhile.
        db::ReadTransaction read(*conn_);
        conn_->query(QStringLiteral("SELECT count(*) FROM t"));
        ui::MsgBox(QStringLiteral("waiting"));
        // The box has ended the transaction although read is still in scope, so its destructor
        // later finds nothing left to end.
        EXPECT_NE(sqlite3_get_autocommit(conn_->raw().getHandle()), 0);
        auto other = db::Connection::Open(file("t.db"));
        other->execute(QStringLiteral("INSERT INTO t (name) VALUES ('other')"));
        // The first count was 0. Seeing the other desk's row shows that this query no longer reads
        // the earlier state of the file.
        EXPECT_EQ(conn_->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(), 1);
    }
    // Removes the other desk's row, so that the counts below are of 'a' alone.
    conn_->execute(QStringLiteral("DELETE FROM t"));
    db::Transaction tx(*conn_);
    conn_->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
    {
        db::ReadTransaction read(*conn_);
        // A read inside the write transaction sees that transaction's own uncommitted row.
        EXPECT_EQ(conn_->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(), 1);
    }
    EXPECT_EQ(sqlite3_get_autocommit(conn_->raw().getHandle()), 0) << "the write transaction goes on";
    tx.commit();
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT count(*) FROM t")).field(0).toInt64(), 1);
}

} // namespace
