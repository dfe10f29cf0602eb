#include "errors.h"
#include "nav_tree.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using editor::NavTree;
using editor::NavTreeModel;

// A small grouped list: two mining areas with registrations, and the new-registration node.
NavTree GroupedList()
{
    NavTree t;
    const int a = t.add(0, "A410102001", "北矿区", "410102001");
    t.add(a, "B1410102242001", "1410102242001", "1410102242001");
    const int b = t.add(0, "A410102002", "南矿区", "410102002");
    t.add(b, "B1410102242002", "1410102242002", "1410102242002");
    t.add(0, QString(), "...", "...");
    return t;
}

long ErrorNumberOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::AppError& e) {
        return e.number();
    }
    return 0;
}

TEST(NavTreeTest, NodesAreNumberedInTheOrderAddedAcrossLevels)
{
    const NavTree t = GroupedList();
    ASSERT_EQ(t.count(), 5);
    EXPECT_EQ(t.node(2).parent, 1);
    EXPECT_EQ(t.node(3).row, 1) << "the second area is the second top-level node";
    EXPECT_EQ(t.topLevel(), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(t.hasChildren(1));
    EXPECT_FALSE(t.hasChildren(5));
    EXPECT_EQ(ErrorNumberOf([&] { t.node(6); }), 35600);
    EXPECT_EQ(ErrorNumberOf([&] { t.node(0); }), 35600);
}

TEST(NavTreeTest, KeysAreUniqueButManyNodesMayHaveNone)
{
    NavTree t = GroupedList();
    EXPECT_EQ(ErrorNumberOf([&] { t.add(0, "A410102001", "again", ""); }), 35602);
    EXPECT_EQ(t.count(), 5) << "a refused node leaves the tree as it was";
    EXPECT_EQ(t.addIfNew(0, "A410102001", "again", ""), 0);
    EXPECT_NE(t.add(0, QString(), "...", "..."), 0) << "nodes without a key never clash";
    EXPECT_EQ(t.find(QString()), 0);
    EXPECT_EQ(t.find("B1410102242002"), 4);

    // Keys that arrive in order: a repeat right after is dropped, and look-ups still find them.
    NavTree flat;
    for (const char* n : {"1410102242001", "1410102242001", "1410102242003"})
        flat.addInOrder(0, n, n, n);
    EXPECT_EQ(flat.count(), 2);
    EXPECT_EQ(flat.find("1410102242003"), 2);
    EXPECT_EQ(ErrorNumberOf([&] { flat.add(0, "1410102242001", "", ""); }), 35602)
        << "a key added in order is taken for the unique test too";
}

TEST(NavTreeTest, RenamingAndInsertingKeepKeysAndRowsRight)
{
    NavTree t;
    t.add(0, "1410102242001", "1410102242001", "1410102242001");
    const int dots = t.add(0, QString(), "...", "...");
    const int added = t.insertBefore(dots, "1410102242009", "1410102242009", "1410102242009");
    EXPECT_EQ(added, 3) << "an inserted node takes the next index";
    EXPECT_EQ(t.topLevel(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(t.node(2).row, 2);
    EXPECT_EQ(t.node(3).row, 1);

    t.setNode(1, "1410102242005", "1410102242005", "1410102242005");
    EXPECT_EQ(t.find("1410102242001"), 0);
    EXPECT_EQ(t.find("1410102242005"), 1);
    EXPECT_EQ(ErrorNumberOf([&] { t.setNode(1, "1410102242009", "", ""); }), 35602);
}

TEST(NavTreeTest, RegistrationNodesMatchByTheLastThirteenCharactersOfTheirKey)
{
    const NavTree grouped = GroupedList();
    struct Case {
        const char* number;
        int node;
    } cases[] = {
        {"1410102242002", 4}, // under an area: key "B" and the number
        {"410102001", 0},     // an area key is no registration
        {"", 5},              // the empty number is the new entry
        {"1410102242099", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::FindRegistrationNode(grouped, QString::fromUtf8(c.number)), c.node) << c.number;
    EXPECT_EQ(editor::FindNewEntryNode(grouped), 5);

    NavTree flat;
    flat.add(0, "1410102242001", "1410102242001", "1410102242001");
    EXPECT_EQ(editor::FindRegistrationNode(flat, "1410102242001"), 1);
    EXPECT_EQ(editor::FindNewEntryNode(flat), 0);
}

TEST(NavTreeTest, RegionNodesMatchByTheirLastSixDigitsFirstByIndex)
{
    NavTree t;
    const int p = t.add(0, "A130000", "河北省(130000)", "");
    const int c = t.add(p, "B130100", "石家庄市(130100)", "");
    t.add(c, "C130102", "长安区(130102)", "");
    t.add(c, "C130100", "石家庄市(130100)", ""); // a registration filed under the city itself
    EXPECT_EQ(editor::FindRegionNode(t, 130102), 3);
    EXPECT_EQ(editor::FindRegionNode(t, 130100), 2) << "the city node comes before the county node of its code";
    EXPECT_EQ(editor::FindRegionNode(t, 130000), 1);
    EXPECT_EQ(editor::FindRegionNode(t, 0), 0);
}

TEST(NavTreeModelTest, SelectingFromCodeIsToldToTheViewAndNothingElse)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = GroupedList();
    }
    QSignalSpy selected(&m, &NavTreeModel::selectionSet);
    m.select(4);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 4);
    EXPECT_EQ(m.tree().selected(), 4);

    // The model's structure follows the tree.
    EXPECT_EQ(m.rowCount(), 3);
    const QModelIndex area = m.index(1, 0);
    EXPECT_EQ(m.nodeOf(area), 3);
    EXPECT_EQ(m.rowCount(area), 1);
    const QModelIndex reg = m.index(0, 0, area);
    EXPECT_EQ(m.nodeOf(reg), 4);
    EXPECT_EQ(m.parent(reg), area);
    EXPECT_EQ(m.data(reg).toString(), QStringLiteral("1410102242002"));
    EXPECT_EQ(m.data(area, NavTreeModel::TagRole).toString(), QStringLiteral("410102002"));
    EXPECT_EQ(m.indexOf(4), reg);

    // A rebuild clears the selection.
    m.clear();
    EXPECT_EQ(m.tree().selected(), 0);
    EXPECT_EQ(selected.last().at(0).toInt(), 0);
}

TEST(NavTreeModelTest, SwappingTextAndTagTwiceRestoresTheTexts)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = GroupedList();
    }
    m.swapTextAndTag();
    EXPECT_EQ(m.tree().node(1).text, QStringLiteral("410102001"));
    EXPECT_EQ(m.tree().node(1).tag, QStringLiteral("北矿区"));
    EXPECT_EQ(m.tree().node(2).text, QStringLiteral("1410102242001")) << "registrations carry the number twice";
    m.swapTextAndTag();
    EXPECT_EQ(m.tree().node(1).text, QStringLiteral("北矿区"));
}

} // namespace
