/*
 * Builds registration databases with bench::GenerateRegistrationDb and checks them by reading them
 * back through SQL. The GeneratorTest cases share one file of kRegistrations registrations,
 * generated once with seed 11, and each case opens its own read-only connection to it, so their
 * order does not matter. The plain Generator cases write their own files in a temporary directory
 * because they vary seed, size, options or template. Rows fetches query results, Dump flattens
 * whole tables into one comparable string, and ParseBoundary walks a boundary text by its own
 * counts so that a test can judge its structure.
 */
#include "db.h"
#include "registration_generator.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Also scales two thresholds below: more than 50 / 3 = 16 distinct counties, and at least 2 * 50 =
// 100 rows in each of the two multi-row tables.
constexpr int kRegistrations = 50;

// A null becomes a null QString, which compares equal to an empty one, so callers that must tell
// the two apart test isNull() themselves.
QString Text(const db::Value& v) { return v.isNull() ? QString() : v.toText(); }

// Collects the rows into a vector of its own, so callers can loop over the result after the
// recordset is gone.
std::vector<std::vector<db::Value>> Rows(const db::Connection& conn, const QString& sql)
{
    const db::Recordset rs = conn.query(sql);
    std::vector<std::vector<db::Value>> rows;
    for (size_t i = 0; i < rs.rowCount(); ++i)
        rows.push_back(rs.row(i));
    return rows;
}

// Every row of the registration tables, in a fixed order, as text: equal for equal databases.
QString Dump(const db::Connection& conn)
{
    // Rowid order makes the comparison sensitive to insertion order as well as content. A row
    // holding "a" and a null becomes "a|<null>|" plus a newline.
    QString all;
    for (const char* table : {"查明", "登记", "报告", "坐标", "质量", "资源储量"})
        for (const auto& row : Rows(conn, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::QuoteIdentifier(QString::fromUtf8(table))))) {
            for (const db::Value& v : row)
                all += (v.isNull() ? QStringLiteral("<null>") : v.toText()) + u'|';
            all += u'\n';
        }
    return all;
}

// Reads a stored boundary string by the counts it announces; empty when they hold.
struct ParsedBoundary {
    // Holds the first fault found. Parsing stops there, so after a fault inside a ring the other
    // fields cover just the rings completed before it.
    QString problem;
    int points = 0;
    int largestRing = 0;
    // One entry per completed ring, in the order of the text.
    std::vector<int> natures;
};

// Expected layout: the ring count, then for each ring its point count n, n triples of number, x
// and y, and four closing items: top, bottom, label and nature. Each item is followed by a comma.
// One ring of 3 points therefore has 1 + 1 + 9 + 4 = 15 items.
ParsedBoundary ParseBoundary(const QString& text)
{
    ParsedBoundary p;
    // An empty text fails here too, so a missing boundary is reported as a problem.
    if (!text.endsWith(u',')) {
        p.problem = QStringLiteral("does not end with a comma");
        return p;
    }
    // The last comma is cut off before splitting; otherwise split would yield one more empty item
    // and the leftover check at the end would count it.
    const QStringList items = text.left(text.size() - 1).split(u',');
    qsizetype at = 0;
    // Past the end it returns an empty string, clears ok and leaves the position alone, so a text
    // that is too short gives a problem and no read out of range.
    const auto take = [&](bool& ok) -> QString {
        ok = at < items.size();
        return ok ? items[at++] : QString();
    };
    bool ok = false;
    // toInt overwrites the ok set by take, but an empty string does not convert, so a missing item
    // still ends as false.
    const int rings = take(ok).toInt(&ok);
    if (!ok || rings < 1) {
        p.problem = QStringLiteral("bad ring count");
        return p;
    }
    for (int r = 0; r < rings; ++r) {
        // A ring needs three corners to enclose an area. An announced count that is too large
        // fails at the first point with missing items.
        const int n = take(ok).toInt(&ok);
        if (!ok || n < 3) {
            p.problem = QStringLiteral("ring %1: bad point count").arg(r + 1);
            return p;
        }
        for (int i = 0; i < n; ++i) {
            bool okNumber = false, okX = false, okY = false;
            // The point number must be an integer, but its value and sequence are not checked.
            take(ok).toInt(&okNumber);
            const double x = take(ok).toDouble(&okX);
            const double y = take(ok).toDouble(&okY);
            // ok reflects only the last take. That is enough, because once one item is missing the
            // ones after it are missing too.
            if (!ok || !okNumber || !okX || !okY) {
                p.problem = QStringLiteral("ring %1, point %2: not a number").arg(r + 1).arg(i + 1);
                return p;
            }
            // The ranges the coordinate grids accept for plane coordinates.
            if (x < 1e6 || x > 1e7 || y < 1e7 || y > 1e8) {
                p.problem = QStringLiteral("ring %1, point %2: outside the plane ranges").arg(r + 1).arg(i + 1);
                return p;
            }
        }
        bool okTop = false, okBottom = false, okNature = false;
        // Top and bottom must be whole numbers: "120" passes, "12.5" does not. Their values are
        // not compared.
        take(ok).toInt(&okTop);
        take(ok).toInt(&okBottom);
        const QString label = take(ok);
        const int nature = take(ok).toInt(&okNature);
        if (!ok || !okTop || !okBottom || label.isEmpty() || !okNature) {
            p.problem = QStringLiteral("ring %1: bad ring end").arg(r + 1);
            return p;
        }
        // Totals are updated after the ring's closing items have been accepted, so a broken ring
        // never counts.
        p.points += n;
        p.largestRing = std::max(p.largestRing, n);
        p.natures.push_back(nature);
    }
    // Catches counts that announce too little: 17 items where the counts cover 15 gives "2 items
    // left over".
    if (at != items.size())
        p.problem = QStringLiteral("%1 items left over").arg(items.size() - at);
    return p;
}

class GeneratorTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first case of the suite, so generation is paid for
    // once. The directory must exist before the path is taken from it.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        path_ = dir_->filePath(QStringLiteral("reg.mdb"));
        bench::GenerateRegistrationDb(testing_support::BuiltTemplatePath(), path_, kRegistrations, 11);
    }
    static void TearDownTestSuite()
    {
        // Destroying the QTemporaryDir also removes the generated file.
        delete dir_;
        dir_ = nullptr;
    }
    // Runs before each case on a fresh fixture object, so no connection is carried over from one
    // case to the next.
    void SetUp() override { conn_ = db::Connection::Open(path_, db::Connection::Mode::ReadOnly); }

    std::vector<QString> numbers() const
    {
        std::vector<QString> n;
        for (const auto& row : Rows(*conn_, QStringLiteral("SELECT \"登记号\" FROM \"查明\" ORDER BY \"登记号\"")))
            n.push_back(Text(row[0]));
        return n;
    }

    // Static because the suite-level setup has no fixture object to store them in.
    static QTemporaryDir* dir_;
    static QString path_;
    db::ConnectionPtr conn_;
};

QTemporaryDir* GeneratorTest::dir_ = nullptr;
QString GeneratorTest::path_;

TEST_F(GeneratorTest, RegistrationNumbersAreUniqueAndNameARealCounty)
{
    // Region codes the template knows, kept as a set for the membership check on each number.
    std::set<int> regions;
    for (const auto& row : Rows(*conn_, QStringLiteral("SELECT \"DM\" FROM \"cb08\"")))
        regions.insert(static_cast<int>(row[0].toInt64()));

    // A made-up number that fits the pattern is 1110105002001: a leading 1, region 110105 at
    // positions 1 to 6, and the digit 2 at position 9, counting from zero.
    const auto rows = Rows(*conn_, QStringLiteral("SELECT \"登记号\", \"行政区代码\" FROM \"查明\""));
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRegistrations));
    std::set<QString> seen;
    std::set<int> counties;
    for (const auto& row : rows) {
        const QString number = Text(row[0]);
        SCOPED_TRACE(number.toStdString());
        EXPECT_TRUE(seen.insert(number).second) << "duplicate";
        // Must stop the test on failure, since at(9) and mid(1, 6) below rely on the length.
        ASSERT_EQ(number.size(), 13);
        EXPECT_TRUE(number.startsWith(u'1'));
        EXPECT_EQ(number.at(9), u'2');
        bool digits = false;
        // Thirteen digits do not fit a 32-bit int.
        const qlonglong value = number.toLongLong(&digits);
        EXPECT_TRUE(digits);
        // The editor's own bounds for a registration number.
        EXPECT_GT(value, 1110000041000LL);
        EXPECT_LT(value, 4659999994999LL);
        const int region = number.mid(1, 6).toInt();
        EXPECT_EQ(region, row[1].toInt64()) << "行政区代码 differs from the number's region";
        EXPECT_TRUE(regions.count(region)) << "region not in cb08";
        // 110105 % 100 is 5 and passes; 110100 gives 0 and fails.
        EXPECT_NE(region % 100, 0) << "a county, not a city or province";
        counties.insert(region);
    }
    EXPECT_GT(counties.size(), static_cast<size_t>(kRegistrations / 3)) << "regions spread over many counties";
}

TEST_F(GeneratorTest, EveryRegistrationHasItsChildRows)
{
    // Both bounds are inclusive and apply to the rows of a single registration.
    const struct {
        const char* table;
        int least;
        int most;
    } cases[] = {
        {"登记", 1, 1}, {"报告", 1, 1}, {"坐标", 1, 1}, {"质量", 1, 60}, {"资源储量", 1, 60},
    };
    const std::vector<QString> regs = numbers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::map<QString, int> counts;
        for (const auto& row : Rows(*conn_, QStringLiteral("SELECT \"登记号\", count(*) FROM %1 GROUP BY \"登记号\"")
                                                .arg(db::QuoteIdentifier(QString::fromUtf8(c.table)))))
            counts[Text(row[0])] = static_cast<int>(row[1].toInt64());
        // Compare the sizes before the loop: counts[r] inserts a zero for a missing number and
        // would hide the difference. Equal sizes together with a count of at least 1 for each
        // known number mean that both sides hold the same registrations.
        EXPECT_EQ(counts.size(), regs.size()) << "rows of unknown registrations, or registrations without rows";
        for (const QString& r : regs) {
            EXPECT_GE(counts[r], c.least) << r.toStdString();
            EXPECT_LE(counts[r], c.most) << r.toStdString();
        }
    }
    // "Several" rows on average, not one each.
    for (const char* table : {"质量", "资源储量"})
        EXPECT_GE(conn_->query(QStringLiteral("SELECT count(*) FROM %1").arg(db::QuoteIdentifier(QString::fromUtf8(table))))
                      .field(0)
                      .toInt64(),
                  2 * kRegistrations)
            << table;
}

TEST_F(GeneratorTest, BoundaryStringsHoldWhatTheirCountsAnnounce)
{
    for (const auto& row : Rows(*conn_, QStringLiteral("SELECT \"登记号\", \"矿权坐标\", \"计算坐标\", \"矿权面积\", \"计算面积\" FROM \"坐标\""))) {
        SCOPED_TRACE(Text(row[0]).toStdString());
        const ParsedBoundary rights = ParseBoundary(Text(row[1]));
        const ParsedBoundary calc = ParseBoundary(Text(row[2]));
        // The message quotes the first 200 characters of the text, enough to find the fault
        // without flooding the log.
        EXPECT_EQ(rights.problem.toStdString(), "") << Text(row[1]).left(200).toStdString();
        EXPECT_EQ(calc.problem.toStdString(), "") << Text(row[2]).left(200).toStdString();
        EXPECT_GE(rights.largestRing, 10) << "tens of corners";
        EXPECT_EQ(rights.natures.front(), 1) << "the first ring is a main area";
        for (int n : rights.natures)
            EXPECT_TRUE(n == 1 || n == -1);
        EXPECT_GT(row[3].toDouble(), 0);
        EXPECT_GT(row[4].toDouble(), 0);
        // Compares areas only: for a mining right of 2.0, a calculated area below 3.0 passes.
        EXPECT_LT(row[4].toDouble(), row[3].toDouble() * 1.5) << "the calculation range lies inside the mining right";
    }
}

TEST_F(GeneratorTest, ExtentsAndCentresLieInChina)
{
    for (const auto& row : Rows(*conn_, QStringLiteral("SELECT \"登记号\", \"东经起\", \"东经止\", \"北纬起\", \"北纬止\", "
                                                     "\"中心点X坐标\", \"中心点Y坐标\" FROM \"查明\""))) {
        SCOPED_TRACE(Text(row[0]).toStdString());
        const double lonFrom = row[1].toDouble(), lonTo = row[2].toDouble(), latFrom = row[3].toDouble(), latTo = row[4].toDouble();
        EXPECT_LT(lonFrom, lonTo);
        EXPECT_LT(latFrom, latTo);
        EXPECT_GE(lonFrom, 73);
        EXPECT_LE(lonTo, 135);
        EXPECT_GE(latFrom, 18);
        EXPECT_LE(latTo, 54);
        EXPECT_LT(lonTo - lonFrom, 0.5) << "one mining right spans a few kilometres";
        // Plane centre: X with 7 integer digits, Y with 8 (zone number in front), as the checker expects.
        EXPECT_EQ(QString::number(static_cast<qint64>(row[5].toDouble())).size(), 7);
        // The cast drops the fraction before the digits are counted: 39456789.4 becomes
        // "39456789", which has 8.
        EXPECT_EQ(QString::number(static_cast<qint64>(row[6].toDouble())).size(), 8);
    }
}

TEST_F(GeneratorTest, ReserveRowsUseCodesOfTheCodeTables)
{
    // The checks below address columns by position: 2 to 4 are the class codes, 5 to 7 the match
    // counts in the code tables, 8 to 10 the categories of those class codes, 11 and 12 the
    // deduction key. Changing the select list means renumbering them.
    const auto rows = Rows(*conn_, QStringLiteral(
        "SELECT r.\"登记号\", r.\"显示序号\", r.\"储量类型\", r.\"基础储量类型\", r.\"资源量类型\", "
        "(SELECT count(*) FROM \"cb06\" m WHERE m.\"矿产代码\"=r.\"矿产代码\" AND m.\"统计对象\"=r.\"统计对象\"), "
        "(SELECT count(*) FROM \"cb02\" t WHERE t.\"矿产代码\"=r.\"矿产代码\" AND t.\"矿石类型\"=r.\"矿石类型\"), "
        "(SELECT count(*) FROM \"cb03\" g WHERE g.\"矿产代码\"=r.\"矿产代码\" AND g.\"矿石品级\"=r.\"矿石品级\"), "
        "(SELECT \"类别\" FROM \"cb13\" WHERE \"DM\"=r.\"储量类型\"), (SELECT \"类别\" FROM \"cb13\" WHERE \"DM\"=r.\"基础储量类型\"), "
        "(SELECT \"类别\" FROM \"cb13\" WHERE \"DM\"=r.\"资源量类型\"), r.\"扣矿区编号\", r.\"扣登记分类编号\" "
        "FROM \"资源储量\" r"));
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE((Text(row[0]) + u' ' + Text(row[1])).toStdString());
        const int line = static_cast<int>(row[1].toInt64() % 100);
        EXPECT_GE(line, 1);
        EXPECT_LE(line, 7);
        EXPECT_GE(row[1].toInt64() / 100, 1);
        // Exactly one match is required: an unknown code pair gives 0 and a pair listed twice in
        // the code table gives 2.
        EXPECT_EQ(row[5].toInt64(), 1) << "mineral and statistic object in cb06";
        EXPECT_EQ(row[6].toInt64(), 1) << "ore type in cb02";
        EXPECT_EQ(row[7].toInt64(), 1) << "ore grade in cb03";
        EXPECT_FALSE(row[2].isNull() && row[3].isNull() && row[4].isNull()) << "a line with no class code";
        // Each class code in the part of the line that holds its kind.
        const struct {
            // code and kind are column positions in the row; expected is the category that cb13
            // must give for that code.
            int code;
            int kind;
            const char* expected;
        } parts[] = {{2, 8, "储量"}, {3, 9, "基础储量"}, {4, 10, "资源量"}};
        for (const auto& p : parts) {
            const db::Value& code = row[static_cast<size_t>(p.code)];
            // An unused class column is skipped. A code that cb13 lacks has a null category, reads
            // as empty text and so fails the comparison.
            if (!code.isNull()) {
                EXPECT_EQ(Text(row[static_cast<size_t>(p.kind)]).toStdString(), p.expected) << Text(code).toStdString();
            }
        }
        // A deduction key is whole or absent.
        EXPECT_EQ(row[11].isNull(), row[12].isNull());
        if (!row[11].isNull()) {
            EXPECT_EQ(Text(row[11]).size(), 9);
            EXPECT_EQ(Text(row[12]), QStringLiteral("1000"));
        }
    }
}

TEST_F(GeneratorTest, QualityRowsUseCodesOfTheCodeTables)
{
    // The type and grade columns of this table are compared as text, since they can also hold
    // descriptions; hence the casts on the code table side.
    const auto rows = Rows(*conn_, QStringLiteral(
        "SELECT q.\"登记号\", q.\"显示序号\", q.\"均值标识\", "
        "(SELECT count(*) FROM \"cb02\" t WHERE t.\"矿产代码\"=q.\"矿产代码\" AND CAST(t.\"矿石类型\" AS TEXT)=q.\"矿石类型\"), "
        "(SELECT count(*) FROM \"cb03\" g WHERE g.\"矿产代码\"=q.\"矿产代码\" AND CAST(g.\"矿石品级\" AS TEXT)=q.\"矿石品级\"), "
        "q.\"组分名\", (SELECT count(*) FROM \"cb04\" c WHERE c.\"矿产代码\"=q.\"矿产代码\" AND c.\"品质\"=q.\"组分名\") "
        "FROM \"质量\" q"));
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        SCOPED_TRACE((Text(row[0]) + u' ' + Text(row[1])).toStdString());
        const int line = static_cast<int>(row[1].toInt64() % 100);
        EXPECT_GE(line, 1);
        EXPECT_LE(line, 10);
        if (row[2].toInt64() == 0) { // an average record holds descriptions instead of codes
            EXPECT_EQ(row[3].toInt64(), 1) << "ore type text is a cb02 code";
            EXPECT_EQ(row[4].toInt64(), 1) << "ore grade text is a cb03 code";
        }
        if (!row[5].isNull()) {
            // At least one match, not exactly one as for type and grade: a component may be listed
            // more than once for a mineral.
            EXPECT_GE(row[6].toInt64(), 1) << "component " << Text(row[5]).toStdString() << " in cb04";
        }
    }
}

TEST_F(GeneratorTest, SeveralRegistrationsShareAMiningArea)
{
    // Registrations without a mining area are filtered out, because GROUP BY would gather the
    // nulls into one group that looks like a shared area.
    const auto rows = Rows(*conn_, QStringLiteral("SELECT \"矿区编号\", count(*), count(DISTINCT \"行政区代码\") FROM \"查明\" "
                                                  "WHERE \"矿区编号\" IS NOT NULL GROUP BY \"矿区编号\""));
    int shared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(Text(row[0]).toStdString());
        EXPECT_EQ(Text(row[0]).size(), 9);
        EXPECT_EQ(row[2].toInt64(), 1) << "one mining area lies in one county";
        // Counts areas, not registrations: areas with 1, 3 and 2 registrations add 2 to the tally.
        if (row[1].toInt64() > 1)
            ++shared;
    }
    EXPECT_GE(shared, 3);
}

TEST(Generator, SameSeedSameRowsOtherSeedOtherRows)
{
    QTemporaryDir dir;
    const auto make = [&](const char* name, uint32_t seed) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        bench::GenerateRegistrationDb(testing_support::BuiltTemplatePath(), path, 20, seed);
        return Dump(*db::Connection::Open(path, db::Connection::Mode::ReadOnly));
    };
    // Two files with the same seed must match in content whatever their names; the third file
    // proves that the seed has an effect at all.
    const QString a = make("a.mdb", 5);
    EXPECT_EQ(a, make("b.mdb", 5));
    EXPECT_NE(a, make("c.mdb", 6));
}

TEST(Generator, OptionsAddTheirRowsAndLeaveTheRestAsTheDefaultWritesIt)
{
    QTemporaryDir dir;
    // The options are filled by position: the first flag adds rows with empty type or grade codes,
    // the second adds rows to the tables summed in otherKinds. Size and seed stay fixed at 60 and
    // 5, so differences come from the options.
    const auto make = [&](const char* name, bench::GeneratorOptions o) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        bench::GenerateRegistrationDb(testing_support::BuiltTemplatePath(), path, 60, 5, o);
        return db::Connection::Open(path, db::Connection::Mode::ReadOnly);
    };
    const auto plain = make("plain.mdb", {});
    const auto count = [](db::Connection& c, const char* sql) { return c.query(QString::fromUtf8(sql)).field(0).toInt64(); };
    // The codes are numeric in this table, so null and 0 both count as empty.
    const char* emptyReserve = "SELECT count(*) FROM 资源储量 WHERE COALESCE(矿石类型, 0) = 0 OR COALESCE(矿石品级, 0) = 0";
    // Here the codes are text, so blanks and "0" count as empty too. Average records are left out
    // because they hold descriptions.
    const char* emptyQuality = "SELECT count(*) FROM 质量 WHERE 均值标识 = 0 AND (trim(COALESCE(矿石类型, '')) IN ('', '0') OR "
                               "trim(COALESCE(矿石品级, '')) IN ('', '0'))";
    const char* otherKinds = "SELECT (SELECT count(*) FROM 占用) + (SELECT count(*) FROM 停办) + (SELECT count(*) FROM 压覆)";
    EXPECT_EQ(count(*plain, emptyReserve), 0);
    EXPECT_EQ(count(*plain, otherKinds), 0);

    const auto empty = make("empty.mdb", {true, false});
    EXPECT_GT(count(*empty, emptyReserve), 0);
    EXPECT_GT(count(*empty, emptyQuality), 0);
    const auto kinds = make("kinds.mdb", {false, true});
    EXPECT_GT(count(*kinds, otherKinds), 0);
    // The difference is the number of surplus rows: numbers A, A, B give 3 - 2 = 1.
    EXPECT_EQ(count(*kinds, "SELECT count(*) - count(DISTINCT 登记号) FROM 登记"), 0);
    EXPECT_EQ(count(*kinds, "SELECT count(*) FROM 占用 z WHERE NOT EXISTS (SELECT 1 FROM 登记 d WHERE d.登记号 = z.登记号)"), 0);
    // The 查明 registrations and their reserves are those of the default output.
    for (const char* table : {"查明", "质量", "资源储量", "坐标"}) {
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromUtf8(table));
        // Compares values in rowid order, so an option that shifted the sequence of generated
        // values in these tables would fail here, even with equal row counts.
        EXPECT_TRUE(Rows(*kinds, sql) == Rows(*plain, sql)) << table;
    }
}

TEST(Generator, ReplacesAnExistingFileAndZeroGivesTheEmptyTemplate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reg.mdb"));
    {
        // The inner scope closes the file, so its bytes are on disk and the handle is released
        // before the generator replaces it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    const bench::GeneratedCounts n = bench::GenerateRegistrationDb(testing_support::BuiltTemplatePath(), path, 0, 1);
    EXPECT_EQ(n.registrations, 0);
    const auto conn = db::Connection::Open(path, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(conn->query(QStringLiteral("SELECT count(*) FROM \"查明\"")).field(0).toInt64(), 0);
    // The code table rows come from the template and must survive when no registrations are asked
    // for.
    EXPECT_GT(conn->query(QStringLiteral("SELECT count(*) FROM \"cb08\"")).field(0).toInt64(), 2800);
}

TEST(Generator, RefusesAMissingTemplate)
{
    QTemporaryDir dir;
    EXPECT_THROW(bench::GenerateRegistrationDb(dir.filePath(QStringLiteral("none.sys")), dir.filePath(QStringLiteral("out.mdb")), 5, 1),
                 std::exception);
    // A failed run must not leave an output file that could be taken for a finished database.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.mdb"))));
}

} // namespace
