/*
 * Runs the region node builders against a copied template database and compares the key, text and
 * parent of the nodes they return. A key is a level letter and a code: A13 for a province, B1301
 * for a city, C130102 for a county, while placeholders take C and a running number. SetUp has to
 * open the connection first, as the builders read through it.
 */
#include "db.h"
#include "region_tree.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

class RegionTreeTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        conn_ = db::Connection::Open(copyTemplate(path("djk.mdb")));
    }
    db::ConnectionPtr conn_;
};

TEST_F(RegionTreeTest, ProvinceWithItsCitiesAndPlaceholders)
{
    const auto nodes = editor::ProvinceRegionNodes(*conn_, 130000);
    ASSERT_GE(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].key, QStringLiteral("A13"));
    EXPECT_EQ(nodes[0].text, QStringLiteral("河北省"));
    EXPECT_TRUE(nodes[0].parent.isEmpty());
    EXPECT_EQ(nodes[1].key, QStringLiteral("B1301"));
    EXPECT_EQ(nodes[1].text, QStringLiteral("石家庄市"));
    EXPECT_EQ(nodes[1].parent, QStringLiteral("A13"));
    EXPECT_EQ(nodes[2].key, QStringLiteral("C0"));
    EXPECT_EQ(nodes[2].text, QStringLiteral("NULL"));
    EXPECT_EQ(nodes[2].parent, QStringLiteral("B1301"));
    EXPECT_EQ(nodes[4].key, QStringLiteral("C1")) << "placeholders are numbered in reading order";
    // The empty start value sorts before any key, so the first city passes; all later ones must
    // strictly increase, which also rules out duplicates.
    QString previous;
    for (const auto& n : nodes)
        if (n.key.startsWith(u'B')) {
            EXPECT_LT(previous, n.key) << "cities in code order";
            previous = n.key;
        }
    EXPECT_TRUE(editor::ProvinceRegionNodes(*conn_, 0).empty());
}

TEST_F(RegionTreeTest, CountiesOfACityAndTheCodeALeafWrites)
{
    const auto counties = editor::CountyRegionNodes(*conn_, QStringLiteral("1301"));
    ASSERT_FALSE(counties.empty());
    EXPECT_EQ(counties[0].key, QStringLiteral("C130102"));
    EXPECT_EQ(counties[0].parent, QStringLiteral("B1301"));
    for (const auto& c : counties)
        EXPECT_FALSE(c.key.endsWith(QLatin1String("00"))) << c.key.toStdString();

    // 东莞市 has no counties in the code table: the city itself is the choice.
    EXPECT_TRUE(editor::CountyRegionNodes(*conn_, QStringLiteral("4419")).empty());
    // A county key gives its six digits, a city key is filled up with 00, and spaces around the
    // key are ignored.
    const struct {
        const char* key;
        const char* code;
    } cases[] = {{"C130102", "130102"}, {"B4419", "441900"}, {" C410102 ", "410102"}};
    for (const auto& c : cases)
        EXPECT_EQ(editor::RegionCodeOfNode(QString::fromUtf8(c.key)).toStdString(), c.code) << c.key;
}

} // namespace
