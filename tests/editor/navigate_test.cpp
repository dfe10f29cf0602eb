/*
 * Checks the builders that fill the navigation trees from the registration database. The fixture
 * opens its own copy of the template database, a test inserts rows into 查明, 登记 or 资源储量, runs a
 * builder, and compares the resulting tree as lines of text made by Describe or Texts. Expected
 * lists are written in node order, so they check the builders' sorting as well as their contents.
 * Trees are often filled again by a second builder, which also shows that a fill replaces what the
 * tree held. The last test needs no database and checks how a mode string is read.
 */
#include "db.h"
#include "errors.h"
#include "nav_tree.h"
#include "navigate.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using editor::NavTree;

// The nodes of a tree as "key|text|tag|parent key", in index order.
QStringList Describe(const NavTree& t)
{
    QStringList out;
    // Node indices run from 1 to count(). Index 0 is no node, which is why a parent of 0 below
    // gives an empty parent key and a top-level line ends in a bare bar.
    for (int i = 1; i <= t.count(); ++i) {
        const NavTree::Node& n = t.node(i);
        out << n.key() + u'|' + n.text() + u'|' + n.tag() + u'|' + (n.parent ? t.node(n.parent).key() : QString());
    }
    return out;
}

// The texts alone, in index order, for tests where membership and order matter and the keys, tags
// and parents are covered elsewhere.
QStringList Texts(const NavTree& t)
{
    QStringList out;
    for (int i = 1; i <= t.count(); ++i)
        out << t.node(i).text();
    return out;
}

// Gives a test a private database and the helpers that put rows in it. The helpers only insert, so
// calling one twice with the same number stores that number twice, which several tests rely on.
class NavigateTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The copy brings what the tests do not insert themselves: the region names looked up by
        // code and the index that sorts the mining areas. It holds no registrations, as the test
        // of the empty database shows.
        conn_ = db::Connection::Open(copyTemplate(path("djk.mdb")));
    }
    // The area number and name are db::Value rather than strings so that a test can store a null,
    // which the builders may meet as well as an empty string.
    void area(const char* number, const db::Value& areaNumber, const db::Value& areaName, int region)
    {
        conn_->execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\", \"矿区编号\", \"矿区名称\", \"行政区代码\") "
                                      "VALUES (?, ?, ?, ?)"),
                       {db::Value(number), areaNumber, areaName, db::Value(region)});
    }
    // A registration whose values are SQL expressions, for values stored otherwise than as text.
    void areaAsSql(const char* values)
    {
        // The text is spliced into the statement, not bound, so that SQLite evaluates expressions
        // such as CAST. The caller gives all four values in column order and writes the SQL quotes
        // itself.
        conn_->execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\", \"矿区编号\", \"矿区名称\", \"行政区代码\") VALUES (") +
                       QString::fromUtf8(values) + u')');
    }
    // Adds one mineral row for a registration. Two calls with the same arguments give the join two
    // matches for one registration.
    void reserve(const char* number, int mineral)
    {
        conn_->execute(QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\", \"矿产代码\") VALUES (?, ?)"),
                       {db::Value(number), db::Value(mineral)});
    }
    // The registrations of the edge cases: an area with two names (and an older registration of
    // another county that names it first by year), areas without number, a city-level and a
    // province-level code, a code without a cb08 row, and a number stored twice.
    void fill()
    {
        // The same row twice: the lists must show this number once.
        area("1130102242001", "130102001", "甲矿区", 130102);
        area("1130102242001", "130102001", "甲矿区", 130102);
        area("1130102242002", "130102001", "甲矿区（新）", 130102);
        // The number is larger than 1130102242001, but its characters 8 and 9 are 20 against 24,
        // so it sorts first within area 130102001 and gives the area its name.
        area("1130104202005", "130102001", "甲矿区（旧）", 130104);
        // A null area number here and an empty one in the next row: both must stay out of the
        // mining area tree but appear in the flat list.
        area("1130100242001", db::Value(), "无编号", 130100);
        area("1130000242001", "", "空编号", 130000);
        area("1999999242001", "999999001", "无区", 999999);
        area("1110101232001", "110101001", "京矿", 110101);
    }

    // The condition left at its defaults, which filters nothing.
    NAVIGATE::QueryCondition none_;
    db::ConnectionPtr conn_;
};

TEST_F(NavigateTest, AnEmptyDatabaseListsOnlyTheNewEntry)
{
    NavTree list, regions;
    NAVIGATE::FillRegNoList(*conn_, none_, list);
    // The entry for a new registration has an empty key and no parent, with the dots as both text
    // and tag.
    EXPECT_EQ(Describe(list), QStringList{"|...|...|"});
    NAVIGATE::FillAllRegNoList(*conn_, list);
    EXPECT_EQ(Describe(list), QStringList{"|...|...|"});
    NAVIGATE::FillNavRegionTree(*conn_, none_, regions);
    EXPECT_EQ(regions.count(), 0);
    // The list still holds the new entry from the calls above, so a count of zero also shows that
    // this builder clears the tree first and adds no such entry of its own.
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, list);
    EXPECT_EQ(list.count(), 0);
    NAVIGATE::FillMiningAreaTreeOfRegion(*conn_, none_, 130102, false, list);
    EXPECT_EQ(list.count(), 0);
    NAVIGATE::FillRegNoListOfRegion(*conn_, none_, 130102, list);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(NavigateTest, TheFlatListHoldsEveryRegistrationOnceInNumberOrder)
{
    fill();
    // Neither builder may read the other's table: 2130102242001 is only in 登记, so it must be
    // missing from the first list, and the second list must lose the numbers found only in 查明.
    conn_->execute(QStringLiteral("INSERT INTO \"登记\" (\"登记号\") VALUES ('2130102242001'), ('1130102242001')"));
    NavTree list;
    NAVIGATE::FillRegNoList(*conn_, none_, list);
    EXPECT_EQ(Texts(list), (QStringList{"1110101232001", "1130000242001", "1130100242001", "1130102242001",
                                        "1130102242002", "1130104202005", "1999999242001", "..."}));
    // A registration in the flat list has its number as key, text and tag alike.
    EXPECT_EQ(Describe(list).front(), QStringLiteral("1110101232001|1110101232001|1110101232001|"));

    // The list of 登记 takes the numbers that begin with 1.
    NAVIGATE::FillAllRegNoList(*conn_, list);
    EXPECT_EQ(Texts(list), (QStringList{"1130102242001", "..."}));
}

TEST_F(NavigateTest, TheRegionTreeGroupsByNameAndKeysByCode)
{
    fill();
    NavTree regions;
    NAVIGATE::FillNavRegionTree(*conn_, none_, regions);
    // The key is a level letter and the code of that level, so 130102 yields A130000, B130100 and
    // C130102, each under the one before. The letter keeps keys apart when levels share a code, as
    // A130000, B130000 and C130000 do. Several registrations in one county still give one node.
    EXPECT_EQ(Describe(regions), (QStringList{
                                     "A110000|北京市(110000)||",
                                     "B110100|市辖区(110100)||A110000",
                                     "C110101|东城区(110101)||B110100",
                                     "A130000|河北省(130000)||",
                                     // a province-level code is its own city and county
                                     "B130000|河北省(130000)||A130000",
                                     "C130000|河北省(130000)||B130000",
                                     "B130100|石家庄市(130100)||A130000",
                                     // a city-level code: the county repeats the city
                                     "C130100|石家庄市(130100)||B130100",
                                     "C130102|长安区(130102)||B130100",
                                     "C130104|桥西区(130104)||B130100",
                                 }))
        << "999999 has no cb08 row and is left out";
}

TEST_F(NavigateTest, TheMiningAreaTreeNamesEachAreaAfterItsFirstRow)
{
    fill();
    NavTree list;
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, list);
    // With the flag false an area shows its name and keeps its number as the tag. The areas
    // without a region name, such as 无区, are listed here although the region tree leaves them out.
    EXPECT_EQ(Describe(list), (QStringList{
                                  "A110101001|京矿|110101001|",
                                  "B1110101232001|1110101232001|1110101232001|A110101001",
                                  // by year first: the 2020 registration names the area
                                  "A130102001|甲矿区（旧）|130102001|",
                                  "B1130104202005|1130104202005|1130104202005|A130102001",
                                  "B1130102242001|1130102242001|1130102242001|A130102001",
                                  "B1130102242002|1130102242002|1130102242002|A130102001",
                                  "A999999001|无区|999999001|",
                                  "B1999999242001|1999999242001|1999999242001|A999999001",
                              }))
        << "registrations without an area number are not listed";

    // Numbers mode: the area number shows, the name is kept as the tag.
    NAVIGATE::FillMiningAreaTree(*conn_, none_, true, list);
    // The list counts from 0, so this is the third node, after the Beijing area and its
    // registration. Only text and tag change places; the key stays the same, so it does not depend
    // on the mode.
    EXPECT_EQ(Describe(list).at(2), QStringLiteral("A130102001|130102001|甲矿区（旧）|"));
}

TEST_F(NavigateTest, TheMiningAreaOrderIsAreaThenYearThenNumber)
{
    // Area numbers, year digits (characters 8 and 9; the first two of a short number) and the
    // numbers themselves each sort the rows differently.
    const struct {
        const char* number;
        const char* area;
        const char* name;
    } rows[] = {
        {"1130102992001", "100", "乙"}, // year 99
        {"1130109052001", "100", "甲"}, // year 05
        {"1130101052009", "100", "丙"}, // year 05, a smaller number
        {"12345", "100", "丁"},         // year 12
        {"1999999002001", "090", "戊"}, // year 00, the largest number, the smallest area
        {"1000000992001", "110", "己"}, // year 99, the smallest number, the largest area
    };
    for (const auto& r : rows)
        area(r.number, db::Value(r.area), db::Value(r.name), 130102);
    NavTree list;
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, list);
    // Within area 100 the years run 05, 05, 12, 99, and the two rows of year 05 are settled by
    // number: 1130101052009 before 1130109052001. The area is therefore called 丙, after the first
    // row in this order and not the first one inserted.
    EXPECT_EQ(Texts(list), (QStringList{"戊", "1999999002001", "丙", "1130101052009", "1130109052001", "12345",
                                        "1130102992001", "己", "1000000992001"}));

    // The order comes from the template's index, not from a sort: the year expression of the
    // statement and of the index are the same.
    const NAVIGATE::Query q = NAVIGATE::MiningAreaTreeQuery(none_);
    // SQLite answers this with the steps it would take, without running the query itself. The
    // statement is the builder's own, so a change to its year expression that no longer fits the
    // index shows up here.
    db::Statement plan = conn_->prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toText();
    EXPECT_TRUE(steps.join(u'\n').contains(QStringLiteral("ix_查明_矿区年份"))) << steps.join(u'\n').toStdString();
    // SQLite reports a temporary B-tree when it has to sort rows itself, so its absence means that
    // the index already delivers them in order.
    EXPECT_FALSE(steps.join(u'\n').contains(QStringLiteral("TEMP B-TREE"))) << steps.join(u'\n').toStdString();
}

TEST_F(NavigateTest, TheMiningAreaTreeListsANumberStoredTwiceOnceWhereverItComesBack)
{
    const struct {
        const char* number;
        const char* area;
        const char* name;
    } rows[] = {
        {"0123", "100", "甲"},          // not the same number as 123
        {"123", "100", "甲"},
        {"1130102242001", "100", "甲"},
        {"1130102242001", "200", "乙"}, // again, under a later area: its area is listed, it is not
        {"X-1", "200", "乙"},           // not digits
        {"X-1", "300", "丙"},
    };
    for (const auto& r : rows)
        area(r.number, db::Value(r.area), db::Value(r.name), 130102);
    // An area number stored as bytes sorts after every text; its text names an area listed already.
    areaAsSql("'555', CAST('100' AS BLOB), '丁', 130102");
    NavTree list;
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, list);
    // Numbers are told apart as text, so 0123 and 123 are two nodes. A number already listed is
    // skipped under a later area, but that area still gets its node, which leaves A300 without
    // children. 555 comes last yet hangs under A100, whose name stays 甲: a parent must be looked
    // up by key, not taken as the area added last.
    EXPECT_EQ(Describe(list), (QStringList{
                                  "A100|甲|100|",
                                  "B0123|0123|0123|A100",
                                  "B123|123|123|A100",
                                  "B1130102242001|1130102242001|1130102242001|A100",
                                  "A200|乙|200|",
                                  "BX-1|X-1|X-1|A200",
                                  "A300|丙|300|",
                                  "B555|555|555|A100",
                              }));
    EXPECT_EQ(list.find(QStringLiteral("B555")), 8) << "the keys are found after the fill";
}

TEST_F(NavigateTest, AnAreaNumberStoredAfterAByteOrderMarkIsTheAreaItReadsAs)
{
    area("1130102242001", "100", "甲", 130102);
    // To SQLite the two area values are different texts, so the rows reach the builder as two
    // areas. They must meet under one key, and the second name is dropped because the area has
    // been named already.
    areaAsSql("'1130102242002', CAST(X'EFBBBF313030' AS TEXT), '乙', 130102");
    NavTree list;
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, list);
    EXPECT_EQ(Describe(list), (QStringList{"A100|甲|100|", "B1130102242001|1130102242001|1130102242001|A100",
                                           "B1130102242002|1130102242002|1130102242002|A100"}))
        << "both rows under one area: the mark is not read";
}

TEST_F(NavigateTest, AMiningAreaTreeOfManyRowsListsEachAreaAndNumberOnceInOrder)
{
    // Five areas of seventeen numbers each (one of the first area's stored again under the last),
    // then numbers too long for an integer or not ASCII, each stored twice under two areas.
    const auto number = [](int n) { return QStringLiteral("113010224%1").arg(n, 4, 10, QLatin1Char('0')); };
    // Forty digits, far beyond a 64-bit integer. Together with the next number it checks that
    // duplicates are still recognised when a number cannot be handled as an integer.
    const QString longNumber = QStringLiteral("1") + QString(39, u'0');
    const QString wideNumber = QStringLiteral("甲1130102242001");
    const auto add = [&](const QString& n, const QString& area) {
        conn_->execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\", \"矿区编号\", \"矿区名称\", \"行政区代码\") "
                                      "VALUES (?, ?, ?, 130102)"),
                       {db::Value(n), db::Value(area), db::Value(QStringLiteral("矿") + area)});
    };
    QStringList expected;
    for (int a = 1; a <= 5; ++a) {
        const QString area = QStringLiteral("13010200%1").arg(a);
        expected << QStringLiteral("A%1|矿%1|%1|").arg(area);
        // Area 1 takes numbers 1 to 17, area 2 takes 18 to 34, and so on up to 85. The numbers are
        // padded to four digits and share the year digits 24, so their text order is the order of
        // insertion.
        for (int n = a * 17 - 16; n <= a * 17; ++n) {
            add(number(n), area);
            expected << QStringLiteral("B%1|%1|%1|A%2").arg(number(n), area);
        }
    }
    // Number 3 already stands under the first area, so nothing is added to the expected lines for
    // this row.
    add(number(3), QStringLiteral("130102005"));
    for (const QString& area : {QStringLiteral("130102006"), QStringLiteral("130102007")}) {
        add(longNumber, area);
        add(wideNumber, area);
    }
    // The long number comes first because its year digits are 00, while characters 8 and 9 of the
    // wide one are 22. Under 130102007 both numbers are repeats, so only the area itself is
    // expected.
    expected << QStringLiteral("A130102006|矿130102006|130102006|")
             << QStringLiteral("B%1|%1|%1|A130102006").arg(longNumber)
             << QStringLiteral("B%1|%1|%1|A130102006").arg(wideNumber)
             << QStringLiteral("A130102007|矿130102007|130102007|");

    NavTree list;
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, list);
    EXPECT_EQ(Describe(list), expected);
    NAVIGATE::FillMiningAreaTreeOfRegion(*conn_, none_, 130102, false, list);
    // Every row was stored with region 130102, so the tree of that region must equal the tree of
    // the whole table.
    EXPECT_EQ(Describe(list), expected);
    // The area is node 1 and its numbers follow from node 2, which puts number 3 at index 4.
    EXPECT_EQ(list.find(QStringLiteral("B") + number(3)), 4);
}

TEST_F(NavigateTest, WholeTableListsAreTheSameWhereverTheRowIdsLie)
{
    // The first build makes room from the span of the tables' row ids: ids far apart, at both ends of
    // their range or below zero must neither cost the list a row nor make it fail.
    const struct {
        const char* name;
        // The ids must rise from first to third only for the reader; what matters is their spread.
        // In the whole-range case the difference between the largest and smallest id does not fit
        // in int64_t, so a plain subtraction would overflow.
        int64_t first, second, third;
    } cases[] = {
        {"packed", 1, 2, 3},
        {"far apart", 1, int64_t{1} << 40, (int64_t{1} << 40) + 7},
        {"the whole range", std::numeric_limits<int64_t>::min(), 0, std::numeric_limits<int64_t>::max()},
        {"below zero", -9, -5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied because the cases share one connection and reuse ids: 1 occurs
        // in two of them, and leftover rows would also change the lists.
        conn_->execute(QStringLiteral("DELETE FROM \"查明\""));
        conn_->execute(QStringLiteral("DELETE FROM \"登记\""));
        const auto add = [&](int64_t id, const char* number, const char* areaNumber) {
            conn_->execute(QStringLiteral("INSERT INTO \"查明\" (rowid, \"登记号\", \"矿区编号\", \"矿区名称\", \"行政区代码\") "
                                          "VALUES (?, ?, ?, ?, 130102)"),
                           {db::Value(id), db::Value(number), db::Value(areaNumber),
                            db::Value(QStringLiteral("矿") + QString::fromUtf8(areaNumber))});
            conn_->execute(QStringLiteral("INSERT INTO \"登记\" (rowid, \"登记号\") VALUES (?, ?)"),
                           {db::Value(id), db::Value(number)});
        };
        // The lowest id gets the largest number and the last area, so a list that came out in row
        // id order would fail the comparisons below.
        add(c.first, "1130102242003", "200");
        add(c.second, "1130102242001", "100");
        add(c.third, "1130102242002", "100");
        // A list built before with another table behind it: a rebuild, sized from it as well.
        for (const bool rebuild : {false, true}) {
            SCOPED_TRACE(rebuild ? "rebuilt" : "first build");
            // New trees for each pass, so that the first build really starts from an empty tree.
            NavTree flat, all, areas;
            if (rebuild) {
                NAVIGATE::FillRegNoList(*conn_, none_, flat);
                NAVIGATE::FillAllRegNoList(*conn_, all);
                NAVIGATE::FillMiningAreaTree(*conn_, none_, false, areas);
            }
            NAVIGATE::FillRegNoList(*conn_, none_, flat);
            EXPECT_EQ(Texts(flat), (QStringList{"1130102242001", "1130102242002", "1130102242003", "..."}));
            NAVIGATE::FillAllRegNoList(*conn_, all);
            EXPECT_EQ(Texts(all), (QStringList{"1130102242001", "1130102242002", "1130102242003", "..."}));
            NAVIGATE::FillMiningAreaTree(*conn_, none_, false, areas);
            EXPECT_EQ(Describe(areas), (QStringList{"A100|矿100|100|", "B1130102242001|1130102242001|1130102242001|A100",
                                                    "B1130102242002|1130102242002|1130102242002|A100",
                                                    "A200|矿200|200|",
                                                    "B1130102242003|1130102242003|1130102242003|A200"}));
            EXPECT_EQ(areas.find(QStringLiteral("B1130102242003")), 5);
        }
    }
}

TEST_F(NavigateTest, TheListsOfOneRegionHoldExactlyItsCode)
{
    fill();
    NavTree list;
    NAVIGATE::FillRegNoListOfRegion(*conn_, none_, 130102, list);
    EXPECT_EQ(Texts(list), (QStringList{"1130102242001", "1130102242002"})) << "no new entry here";
    // The code is matched whole, not as a prefix: 130102 lies within the city 130100, but its
    // registrations must not appear.
    NAVIGATE::FillRegNoListOfRegion(*conn_, none_, 130100, list);
    EXPECT_EQ(Texts(list), QStringList{"1130100242001"}) << "a city code lists the registrations filed under it";

    NAVIGATE::FillMiningAreaTreeOfRegion(*conn_, none_, 130102, false, list);
    // The area is called 甲矿区 here and not 甲矿区（旧） as in the whole tree, because the row of
    // 1130104202005 belongs to another county. The name comes from the first row within the
    // region.
    EXPECT_EQ(Describe(list), (QStringList{
                                  "A130102001|甲矿区|130102001|",
                                  "B1130102242001|1130102242001|1130102242001|A130102001",
                                  "B1130102242002|1130102242002|1130102242002|A130102001",
                              }));
    NAVIGATE::FillMiningAreaTreeOfRegion(*conn_, none_, 130100, false, list);
    EXPECT_EQ(list.count(), 0) << "its only registration has no area number";
}

TEST_F(NavigateTest, FiltersArriveWithBoundValues)
{
    fill();
    area("1130102242010", "130102002", "O'Brien's", 130102);
    NAVIGATE::QueryCondition q;
    // A filter is a fragment that starts with "and", to be added to conditions the statement
    // already has. Its placeholders take the values of chamingParams in order.
    q.chamingSql = QStringLiteral("and \"矿区名称\" like ?");
    q.chamingParams = {db::Value("%'%")};
    NavTree list, regions;
    NAVIGATE::FillRegNoList(*conn_, q, list);
    EXPECT_EQ(Texts(list), (QStringList{"1130102242010", "..."})) << "a quote in a value is only a value";

    q.chamingParams = {db::Value("%甲矿区%")};
    NAVIGATE::FillRegNoListOfRegion(*conn_, q, 130102, list);
    // The statement has a placeholder of its own for the region. With the two values exchanged,
    // the code would be compared with the name pattern and the list would come out empty.
    EXPECT_EQ(Texts(list), (QStringList{"1130102242001", "1130102242002"})) << "the code is bound before the filter";
    NAVIGATE::FillNavRegionTree(*conn_, q, regions);
    // The pattern matches names in 130102 and 130104 only. Province and city appear as their
    // parents, and the registrations filed directly under 130000 and 130100 no longer add county
    // nodes.
    EXPECT_EQ(Texts(regions), (QStringList{"河北省(130000)", "石家庄市(130100)", "长安区(130102)", "桥西区(130104)"}));
}

TEST_F(NavigateTest, AMineralFilterListsEachRegistrationOnce)
{
    fill();
    reserve("1130102242002", 11001);
    // The second identical row makes the join return the registration twice, and the lists below
    // must still show it once.
    reserve("1130102242002", 11001);
    reserve("1999999242001", 11001);
    reserve("1130104202005", 40001);
    NAVIGATE::QueryCondition q;
    // The columns carry their table names because this filter runs over 资源储量 and 查明 joined
    // together.
    q.reserveSql = QStringLiteral("and \"资源储量\".\"矿产代码\"=? and \"查明\".\"矿区名称\" like ?");
    q.reserveParams = {db::Value(11001), db::Value("%")};
    NavTree list, regions;
    NAVIGATE::FillRegNoList(*conn_, q, list);
    EXPECT_EQ(Texts(list), (QStringList{"1130102242002", "1999999242001", "..."}));
    NAVIGATE::FillMiningAreaTree(*conn_, q, false, list);
    // The filter applies before an area is named: 1130102242002 is the first row left in its area,
    // so its name 甲矿区（新） is used.
    EXPECT_EQ(Texts(list), (QStringList{"甲矿区（新）", "1130102242002", "无区", "1999999242001"}));
    NAVIGATE::FillMiningAreaTreeOfRegion(*conn_, q, 130102, false, list);
    EXPECT_EQ(Texts(list), (QStringList{"甲矿区（新）", "1130102242002"}));
    NAVIGATE::FillRegNoListOfRegion(*conn_, q, 999999, list);
    // The list of a region compares the code alone, so 999999 works here without having a name.
    EXPECT_EQ(Texts(list), QStringList{"1999999242001"});
    // The outer joins give 999999 no names: its row adds nothing.
    NAVIGATE::FillNavRegionTree(*conn_, q, regions);
    EXPECT_EQ(Texts(regions), (QStringList{"河北省(130000)", "石家庄市(130100)", "长安区(130102)"}));
}

TEST_F(NavigateTest, AFailingFilterEndsTheBuilderWithAnError)
{
    NAVIGATE::QueryCondition q;
    // SQLite rejects a statement that names an unknown column, which makes the builder fail before
    // it has read a row.
    q.chamingSql = QStringLiteral("and nocolumn=?");
    q.chamingParams = {db::Value(1)};
    NavTree list;
    EXPECT_THROW(NAVIGATE::FillRegNoList(*conn_, q, list), platform::AppError);
    EXPECT_EQ(Texts(list), QStringList{"..."}) << "emptied, but a new registration can still be started";
}

TEST_F(NavigateTest, AFailingFilterEmptiesListsThatWereFilled)
{
    fill();
    NavTree list, areas;
    NAVIGATE::FillRegNoList(*conn_, none_, list);
    NAVIGATE::FillMiningAreaTree(*conn_, none_, false, areas);
    // Both trees must hold rows at this point, or the checks after the failure would pass without
    // anything having been emptied.
    ASSERT_GT(list.count(), 1);
    ASSERT_GT(areas.count(), 0);

    NAVIGATE::QueryCondition bad;
    bad.chamingSql = QStringLiteral("and nocolumn=?");
    bad.chamingParams = {db::Value(1)};
    EXPECT_THROW(NAVIGATE::FillRegNoList(*conn_, bad, list), platform::AppError);
    EXPECT_EQ(Texts(list), QStringList{"..."});
    EXPECT_THROW(NAVIGATE::FillMiningAreaTree(*conn_, bad, false, areas), platform::AppError);
    // The area tree has no entry for a new registration, so after a failure it is left with no
    // nodes, unlike the flat list.
    EXPECT_EQ(areas.count(), 0);
}

TEST(NavigateModeTest, OnlyZeroShowsAreaNumbers)
{
    EXPECT_TRUE(NAVIGATE::ShowsAreaNumbers("0"));
    // The mode is text, and the empty one counts as not zero. Converting it with toInt() would
    // give 0 and wrongly turn the area numbers on.
    for (const char* mode : {"1", "", "2"})
        EXPECT_FALSE(NAVIGATE::ShowsAreaNumbers(QString::fromUtf8(mode))) << mode;
}

} // namespace
