/*
 * Pins down how a typed region code becomes a filter, which rows that filter selects and which
 * tree the codes in a database give. Each text goes through RegionFilter::FromText, and its
 * condition is then run against a real registration database, so the wording and its effect are
 * checked together. The tree is turned into lines of text so that keys, parents, names and order
 * can be compared at once. Both tests fill the database themselves, as the fixture leaves it
 * without registrations.
 */
#include "exchange_fixture.h"
#include "region_filter.h"

#include <gtest/gtest.h>

namespace {

using exchange::RegionFilter;
using Kind = RegionFilter::Kind;
using namespace exchange_testing;

class RegionFilterTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
    }
    QStringList chamingIn(const QString& text)
    {
        // Condition and parameters must come from the same filter, since the one holds the places
        // for the other. The fixed order lets the result be compared with a plain list.
        const RegionFilter f = RegionFilter::FromText(text);
        QStringList out;
        const auto rs = conn->query(QStringLiteral("SELECT \"登记号\" FROM \"登记\" WHERE ") + f.childCondition(QStringLiteral("查明")) +
                                        QStringLiteral(" ORDER BY \"登记号\""),
                                    f.params());
        for (size_t i = 0; i < rs.rowCount(); ++i)
            out << rs.row(i)[0].toText();
        return out;
    }
    QStringList keys(bool allKinds)
    {
        QStringList out;
        // A node becomes key>parentKey=text; a province has no parent and reads "A11>=" followed
        // by its name.
        for (const auto& n : exchange::RegionTree(*conn, allKinds))
            out << n.key + u'>' + n.parentKey + u'=' + n.text;
        return out;
    }
    db::ConnectionPtr conn;
};

TEST_F(RegionFilterTest, NormalisedTextAndTheRowsItSelects)
{
    AddRegistration(*conn, QStringLiteral("1110000001001"), 110101);
    AddRegistration(*conn, QStringLiteral("1110000001002"), 110102);
    AddRegistration(*conn, QStringLiteral("1110000001003"), 110201);
    AddRegistration(*conn, QStringLiteral("1120000001001"), 120101);
    // Filed under the city's own code: the prefix 1101 finds it, the full code 110101 does not.
    AddRegistration(*conn, QStringLiteral("1110000001004"), 110100);
    // The same number twice in the kind table must not double its children.
    conn->insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), QStringLiteral("1110000001001")},
                                             {QStringLiteral("行政区代码"), 110101}});
    const QStringList all = {"1110000001001", "1110000001002", "1110000001003", "1110000001004", "1120000001001"};
    // Four closing zeros leave the first two digits, so 110000 and 11010000 both give 11, while
    // 110100 gives 1101. "1100" stays as it is and finds nothing, because no code begins that way.
    // NoCondition and NotANumber select every row just as an empty text does, so a caller has to
    // look at kind() before it uses the condition.
    struct Case {
        const char* text;
        Kind kind;
        const char* normalised;
        QStringList rows;
    } cases[] = {
        {"110000", Kind::Prefix, "11", {"1110000001001", "1110000001002", "1110000001003", "1110000001004"}},
        {"110100", Kind::Prefix, "1101", {"1110000001001", "1110000001002", "1110000001004"}},
        {"110101", Kind::Code, "110101", {"1110000001001"}},
        {" 1101 ", Kind::Prefix, "1101", {"1110000001001", "1110000001002", "1110000001004"}},
        {"1100", Kind::Prefix, "1100", {}},
        {"11", Kind::Prefix, "11", {"1110000001001", "1110000001002", "1110000001003", "1110000001004"}},
        {"11010000", Kind::Prefix, "11", {"1110000001001", "1110000001002", "1110000001003", "1110000001004"}},
        {"1101011", Kind::NoCondition, "1101011", all},
        {"123", Kind::NoCondition, "123", all},
        {"", Kind::None, "", all},
        {"11A101", Kind::NotANumber, "11A101", all},
        // Blanks alone are trimmed: a tab or an ideographic space stays and the code names no region.
        {"\t11", Kind::NoCondition, "\t11", all},
        {"11\t", Kind::NoCondition, "11\t", all},
        {"\t1", Kind::NotANumber, "\t1", all},
        {"\u300011", Kind::NoCondition, "\u300011", all},
        {"1101.0", Kind::NotANumber, "1101.0", all},
        {"ab", Kind::NotANumber, "ab", all},
    };
    for (const auto& c : cases) {
        const RegionFilter f = RegionFilter::FromText(QString::fromUtf8(c.text));
        EXPECT_EQ(f.kind(), c.kind) << c.text;
        EXPECT_EQ(f.normalised(), QString::fromUtf8(c.normalised)) << c.text;
        EXPECT_EQ(chamingIn(QString::fromUtf8(c.text)), c.rows) << c.text;
    }
}

TEST_F(RegionFilterTest, TreeOfTheCodesPresent)
{
    EXPECT_TRUE(exchange::RegionTree(*conn, true).empty()) << "an empty database";
    AddRegistration(*conn, QStringLiteral("1110000001001"), 110101);
    AddRegistration(*conn, QStringLiteral("1110000001002"), 110102);
    AddRegistration(*conn, QStringLiteral("1110000001003"), 110201);
    AddRegistration(*conn, QStringLiteral("1110000001004"), 110100);
    AddRegistration(*conn, QStringLiteral("4110000001001"), 110102); // also in 压覆: one node
    AddRegistration(*conn, QStringLiteral("4990000001001"), 990101); // only in 压覆, and no cb08 row
    // The expected names are read from cb08 instead of being written out. The assertion below
    // keeps an empty name from making the comparison meaningless.
    const QString bj = conn->query(QStringLiteral("SELECT \"MC\" FROM \"cb08\" WHERE \"DM\"=110000")).field(0).toText();
    const QString c0 = conn->query(QStringLiteral("SELECT \"MC\" FROM \"cb08\" WHERE \"DM\"=110101")).field(0).toText();
    ASSERT_FALSE(bj.isEmpty());
    const QStringList chaming = keys(false);
    // Seven nodes: province 11, the cities 1101 and 1102, and the counties 110100, 110101, 110102
    // and 110201. Each parent comes before its children, and one city's counties are complete
    // before the next city starts. The size is asserted because the lines below index into the
    // list.
    ASSERT_EQ(chaming.size(), 7);
    EXPECT_EQ(chaming[0], QStringLiteral("A11>=") + bj);
    EXPECT_TRUE(chaming[1].startsWith(QStringLiteral("B1101>A11=")));
    EXPECT_TRUE(chaming[2].startsWith(QStringLiteral("C110100>B1101=")));
    EXPECT_EQ(chaming[3], QStringLiteral("C110101>B1101=") + c0);
    EXPECT_TRUE(chaming[4].startsWith(QStringLiteral("C110102>B1101=")));
    EXPECT_TRUE(chaming[5].startsWith(QStringLiteral("B1102>A11=")));
    EXPECT_TRUE(chaming[6].startsWith(QStringLiteral("C110201>B1102=")));
    const QStringList every = keys(true);
    // 压覆 adds only the three nodes of 99, as 110102 is already there. Without a name the text is
    // the code filled up with zeros to six digits, so B9901 reads 990100.
    ASSERT_EQ(every.size(), 10);
    EXPECT_EQ(every.mid(7), QStringList({"A99>=990000", "B9901>A99=990100", "C990101>B9901=990101"}));
    EXPECT_TRUE(exchange::RegionTree(*conn, false).front().expanded);
    EXPECT_EQ(exchange::RegionCodeOfKey(QStringLiteral("A11")), QStringLiteral("11"));
}

} // namespace
