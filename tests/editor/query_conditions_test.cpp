/*
 * Builds query conditions from the seven boxes a clerk fills and checks them by running them
 * against a real database copy. The text goes from Boxes through BuildQueryCondition into a
 * QueryCondition, which the NAVIGATE fill functions turn into trees whose texts are compared with
 * the expected ones. The fixture inserts a few registrations, chosen so that a wrong match, a
 * missing escape or a doubled row changes some expected list. When a check fails, the result still
 * carries the conditions built up to that point, and these are run as well. The last test needs
 * none of those rows and reads the picker's nodes for categories, minerals and statistic objects.
 */
#include "db.h"
#include "mineral_tree.h"
#include "nav_tree.h"
#include "navigate.h"
#include "query_conditions.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using editor::NavTree;
using editor::QueryInputs;

// The texts of a tree in index order.
QStringList Texts(const NavTree& t)
{
    QStringList out;
    // Nodes count from 1 to count() inclusive, so an empty tree gives an empty list. The result is
    // flat: a child that hangs under the wrong parent but keeps its index would not show up here.
    for (int i = 1; i <= t.count(); ++i)
        out << t.node(i).text();
    return out;
}

// The seven boxes by name, as the clerk fills them.
struct Boxes {
    // Each box starts empty, so a case names only what it fills. Designated initialisers must
    // follow the order of declaration, so moving a field here can stop the cases below from
    // compiling.
    const char* number = "";
    const char* year = "";
    const char* mineral = "";
    const char* holder = "";
    const char* areaName = "";
    const char* areaNumber = "";
    const char* region = "";

    QueryInputs inputs() const
    {
        QueryInputs in;
        // The literals hold Chinese text, so they are decoded as UTF-8. The index constants tie
        // each field to its box, and AFailedCheckStopsWithTheConditionsBuiltBeforeIt compares
        // failedBox with the same constants.
        in[editor::kRegNumberBox] = QString::fromUtf8(number);
        in[editor::kYearBox] = QString::fromUtf8(year);
        in[editor::kMineralBox] = QString::fromUtf8(mineral);
        in[editor::kHolderBox] = QString::fromUtf8(holder);
        in[editor::kAreaNameBox] = QString::fromUtf8(areaName);
        in[editor::kAreaNumberBox] = QString::fromUtf8(areaNumber);
        in[editor::kRegionBox] = QString::fromUtf8(region);
        return in;
    }
};

// Gives each test its own database file with five registrations and five reserve rows. Adding a
// row here changes the expected lists of several tests, kAll first of all.
class QueryConditionsTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        conn_ = db::Connection::Open(copyTemplate(path("djk.mdb")));
        // Numbers made in 2008 and 2024 (characters 8 and 9); holders and names with the characters
        // a like-match treats specially; regions in two cities of one province and in another province.
        chaming("1130102082001", "河北O'Brien矿业", "甲矿区", "130102001", 130102);
        chaming("1130102242002", "河北地勘局", "甲矿区二", "130102001", 130102);
        // This holder and the next form a pair: an unescaped "100%" would also match "1000铁业". In
        // the same way "丙_矿区" and "丙x矿区" below tell a literal underscore from a wildcard.
        chaming("1130104082003", "100%铁业", "乙矿区", "130104001", 130104);
        chaming("1131002242001", "1000铁业", "丙_矿区", "131002001", 131002);
        chaming("1110101082001", "甲\\乙矿业", "丙x矿区", "", 110101);
        // The same mineral is entered twice on purpose. A plain join with the reserves would list
        // 1130102082001 twice, while the expected list for 11001 has it once.
        reserve("1130102082001", 11001);
        reserve("1130102082001", 11001);
        reserve("1130102082001", 12001);
        reserve("1130104082003", 11001);
        reserve("1110101082001", 13001);
    }
    // Writes the 查明 row only. A registration without a matching reserve() call can be found by the
    // other boxes but not by a mineral.
    void chaming(const char* number, const char* holder, const char* name, const char* area, int region)
    {
        conn_->insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), number},
                                                {QStringLiteral("探矿权人"), holder},
                                                {QStringLiteral("矿区名称"), name},
                                                {QStringLiteral("矿区编号"), area},
                                                {QStringLiteral("行政区代码"), region}});
    }
    void reserve(const char* number, int mineral)
    {
        conn_->insertRow(QStringLiteral("资源储量"),
                         {{QStringLiteral("登记号"), number}, {QStringLiteral("矿产代码"), mineral}});
    }
    // The registrations the flat navigation lists under the conditions, without the new entry.
    QStringList listed(const NAVIGATE::QueryCondition& q)
    {
        NavTree list;
        NAVIGATE::FillRegNoList(*conn_, q, list);
        QStringList out = Texts(list);
        // The new entry must close the list even when nothing matches, and removing it lets the
        // expected lists hold registrations alone. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(out.takeLast(), QStringLiteral("..."));
        return out;
    }

    db::ConnectionPtr conn_;
};

// Sorted by number, not by insertion: 1110101082001 goes in last in SetUp but comes first here.
// The lists are compared in order, so the navigation's sorting is checked as well.
const QStringList kAll{"1110101082001", "1130102082001", "1130102242002", "1130104082003", "1131002242001"};

TEST_F(QueryConditionsTest, EachInputNarrowsTheListAsTheClerkMeansIt)
{
    // Text that matches nothing, such as the mineral 煤 or the region 0102, is still accepted and
    // gives an empty list. Compare this with the malformed years and region codes of the next
    // test, which are refused.
    struct Case {
        const char* what;
        Boxes boxes;
        QStringList expected;
    } cases[] = {
        {"nothing asked", {}, kAll},
        {"year 2008", {.year = "2008"}, {"1110101082001", "1130102082001", "1130104082003"}},
        {"the year is trimmed", {.year = " 2024 "}, {"1130102242002", "1131002242001"}},
        {"part of a number", {.number = "082001"}, {"1110101082001", "1130102082001"}},
        {"a quote in the holder is a character", {.holder = "O'Brien"}, {"1130102082001"}},
        {"a typed % is a character", {.holder = "100%"}, {"1130104082003"}},
        {"a typed _ is a character", {.areaName = "丙_"}, {"1131002242001"}},
        {"a typed backslash is a character", {.holder = "\\"}, {"1110101082001"}},
        {"holder contained anywhere", {.holder = "铁业"}, {"1130104082003", "1131002242001"}},
        {"area name contained", {.areaName = "甲矿区"}, {"1130102082001", "1130102242002"}},
        {"area number contained", {.areaNumber = "1301"}, {"1130102082001", "1130102242002", "1130104082003"}},
        {"province prefix of the region code", {.region = "13"},
         {"1130102082001", "1130102242002", "1130104082003", "1131002242001"}},
        {"city prefix of the region code", {.region = "1301"}, {"1130102082001", "1130102242002", "1130104082003"}},
        {"a whole region code", {.region = " 130102"}, {"1130102082001", "1130102242002"}},
        {"the region code is a prefix, not a part", {.region = "0102"}, {}},
        {"mineral: each registration once", {.mineral = "11001"}, {"1130102082001", "1130104082003"}},
        {"mineral and year", {.year = "2008", .mineral = "13001"}, {"1110101082001"}},
        {"a mineral code that is not a number", {.mineral = "煤"}, {}},
        {"year and region together", {.year = "2024", .region = "13"}, {"1130102242002", "1131002242001"}},
    };
    for (const Case& c : cases) {
        const editor::QueryBuild b = editor::BuildQueryCondition(c.boxes.inputs());
        EXPECT_TRUE(b.accepted()) << c.what;
        EXPECT_EQ(listed(b.condition), c.expected) << c.what;
    }
}

TEST_F(QueryConditionsTest, AFailedCheckStopsWithTheConditionsBuiltBeforeIt)
{
    struct Case {
        const char* what;
        Boxes boxes;
        int box;
        const char* message;
        // What the unfinished condition still finds, which shows the order of the checks. In the
        // last case 2008 leaves three registrations, "08" occurs in all three numbers, and 河北
        // leaves 1130102082001 before the region "x" stops the build.
        QStringList listedSoFar;
    } cases[] = {
        {"two-digit year", {.year = "08"}, editor::kYearBox, "请填写4位数值！", kAll},
        {"year not a number", {.year = "20a8"}, editor::kYearBox, "请填写4位数值！", kAll},
        {"the year is checked first: nothing of the region is built",
         {.year = "08", .region = "1301"}, editor::kYearBox, "请填写4位数值！", kAll},
        {"registration number not a number", {.number = "113a"}, editor::kRegNumberBox, "请填写数字！", kAll},
        {"region code after a valid year keeps the year", {.year = "2008", .region = "13a"}, editor::kRegionBox,
         "请填写数值型代码！", {"1110101082001", "1130102082001", "1130104082003"}},
        {"region code after year, number and holder",
         {.number = "08", .year = "2008", .holder = "河北", .region = "x"}, editor::kRegionBox, "请填写数值型代码！",
         {"1130102082001"}},
    };
    for (const Case& c : cases) {
        const editor::QueryBuild b = editor::BuildQueryCondition(c.boxes.inputs());
        EXPECT_EQ(b.failedBox, c.box) << c.what;
        EXPECT_EQ(b.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_FALSE(b.condition.usesReserves()) << c.what << ": the mineral comes last";
        EXPECT_EQ(listed(b.condition), c.listedSoFar) << c.what;
    }
}

TEST_F(QueryConditionsTest, AMineralLeadsTheReserveConditionsAndLeavesThePlainOnesAlone)
{
    // 1130102082001 has the holder and coal; nobody else has the holder.
    chaming("1130102082009", "河北O'Brien矿业", "丁矿区", "130102009", 130102);
    // The registration added above shares the holder but has no reserve row, so the mineral alone
    // separates the two.
    const editor::QueryBuild b =
        editor::BuildQueryCondition(Boxes{.mineral = "11001", .holder = "O'Brien"}.inputs());
    ASSERT_TRUE(b.accepted());
    EXPECT_EQ(listed(b.condition), QStringList{"1130102082001"});

    // The conditions on 查明 alone still carry the holder, and only it.
    NAVIGATE::QueryCondition plain = b.condition;
    // The mineral lives in its own pair of fields, apart from the conditions on 查明. Text and
    // parameters are cleared together, because a parameter without its SQL would no longer fit the
    // query. The holder then finds both registrations again.
    plain.reserveSql.clear();
    plain.reserveParams.clear();
    EXPECT_EQ(listed(plain), (QStringList{"1130102082001", "1130102082009"}));

    // Without a mineral no reserve join is asked for.
    EXPECT_FALSE(editor::BuildQueryCondition(Boxes{.holder = "O'Brien"}.inputs()).condition.usesReserves());
    EXPECT_TRUE(editor::BuildQueryCondition(Boxes{}.inputs()).condition.chamingSql.isEmpty());
}

TEST_F(QueryConditionsTest, EveryNavigationModeHonoursTheConditions)
{
    struct Case {
        const char* what;
        Boxes boxes;
        QStringList regNoList;
        // Registrations without an area number are absent from this tree: 1110101082001 is in the
        // flat list for 2008 but not here.
        QStringList areaTree;
        // A region with a hit brings its city and province along, each once. The code 130102 thus
        // adds 130000 and 130100 above it.
        QStringList regionTree;
        // The county narrows the result on top of the conditions. The area name 丙 matches nothing
        // in 130102, so both lists are empty, and this list ends without the "..." entry even when
        // it has hits.
        QStringList regionList;  // of 130102
        QStringList regionAreas; // of 130102
    } cases[] = {
        {"year",
         {.year = "2008"},
         {"1110101082001", "1130102082001", "1130104082003", "..."},
         {"甲矿区", "1130102082001", "乙矿区", "1130104082003"},
         {"北京市(110000)", "市辖区(110100)", "东城区(110101)", "河北省(130000)", "石家庄市(130100)",
          "长安区(130102)", "桥西区(130104)"},
         {"1130102082001"},
         {"甲矿区", "1130102082001"}},
        {"mineral with a region prefix",
         {.mineral = "11001", .region = "13"},
         {"1130102082001", "1130104082003", "..."},
         {"甲矿区", "1130102082001", "乙矿区", "1130104082003"},
         {"河北省(130000)", "石家庄市(130100)", "长安区(130102)", "桥西区(130104)"},
         {"1130102082001"},
         {"甲矿区", "1130102082001"}},
        {"area name",
         {.areaName = "丙"},
         {"1110101082001", "1131002242001", "..."},
         {"丙_矿区", "1131002242001"},
         {"北京市(110000)", "市辖区(110100)", "东城区(110101)", "河北省(130000)", "廊坊市(131000)",
          "安次区(131002)"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        const editor::QueryBuild b = editor::BuildQueryCondition(c.boxes.inputs());
        ASSERT_TRUE(b.accepted()) << c.what;
        // The variable list is filled four times in a row without being cleared here. Each fill
        // function must replace the old content, or the nodes of the previous mode would appear in
        // the next comparison.
        NavTree list, regions;
        NAVIGATE::FillRegNoList(*conn_, b.condition, list);
        EXPECT_EQ(Texts(list), c.regNoList) << c.what;
        NAVIGATE::FillMiningAreaTree(*conn_, b.condition, false, list);
        EXPECT_EQ(Texts(list), c.areaTree) << c.what;
        NAVIGATE::FillNavRegionTree(*conn_, b.condition, regions);
        EXPECT_EQ(Texts(regions), c.regionTree) << c.what;
        NAVIGATE::FillRegNoListOfRegion(*conn_, b.condition, 130102, list);
        EXPECT_EQ(Texts(list), c.regionList) << c.what;
        NAVIGATE::FillMiningAreaTreeOfRegion(*conn_, b.condition, 130102, false, list);
        EXPECT_EQ(Texts(list), c.regionAreas) << c.what;
    }
}

TEST_F(QueryConditionsTest, TheMineralPickerListsCategoriesMineralsAndStatisticObjects)
{
    const auto categories = editor::MineralCategoryNodes(*conn_);
    // Stops the test before the indexes 0 to 2 below could read past the end.
    ASSERT_GE(categories.size(), 3u);
    EXPECT_EQ(categories[0].key + u'|' + categories[0].text, QStringLiteral("A|矿产类别"));
    EXPECT_EQ(categories[1].key + u'|' + categories[1].text + u'|' + categories[1].parent,
              QStringLiteral("B10001|能源矿产|A"));
    // A category that has not been opened holds one child with the text NULL. Its key is C with a
    // running number, not a mineral code.
    EXPECT_EQ(categories[2].key + u'|' + categories[2].text + u'|' + categories[2].parent,
              QStringLiteral("C0|NULL|B10001"));
    EXPECT_EQ(categories.back().key, QStringLiteral("C6")) << "seven categories, placeholders counted from 0";

    // Each mineral once; one counted by several objects gets its own placeholder.
    QStringList minerals;
    for (const auto& n : editor::CategoryMineralNodes(*conn_, QStringLiteral("B10001")))
        minerals << n.key + u'|' + n.text + u'|' + n.parent;
    // 油页岩 is followed by its placeholder D11003, whose key is the mineral's code behind a D. The
    // real objects below append one more digit, as in D110031, so the keys do not collide.
    EXPECT_EQ(minerals, (QStringList{"C11001|煤|B10001", "C11002|石煤|B10001", "C11003|油页岩|B10001",
                                     "D11003|JSDX|C11003", "C11004|铀矿|B10001"}));

    const struct {
        const char* mineral;
        QStringList objects;
    } cases[] = {
        {"C11003", {"D110031|矿石  万吨", "D110032|页岩油  万吨"}},
        {"C14001", {"D140011|岩金  千克/千吨", "D140012|砂金  千克/千立方米", "D140013|伴生金  千克"}},
    };
    for (const auto& c : cases) {
        QStringList objects;
        // The text joins the object's name and its unit with two spaces, and the comparison
        // includes them.
        for (const auto& n : editor::StatObjectNodes(*conn_, QString::fromUtf8(c.mineral)))
            objects << n.key + u'|' + n.text;
        EXPECT_EQ(objects, c.objects) << c.mineral;
    }

    // A mineral writes its own code, a statistic object its mineral's.
    EXPECT_EQ(editor::MineralCodeOfNode(QStringLiteral("C11001"), QStringLiteral("B10001")), QStringLiteral("11001"));
    // The expected 14001 is the parent's key C14001 without its letter. The node's own key would
    // give 140012, which is why the parent has to be passed along.
    EXPECT_EQ(editor::MineralCodeOfNode(QStringLiteral("D140012"), QStringLiteral("C14001")), QStringLiteral("14001"));
}

} // namespace
