// The navigation tree as data: its nodes, their rows, removals and the selection.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_lists.h"
#include "nav_tree_view.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <stdexcept>
#include <tuple>

namespace {

using editor::NavTree;
using editor::NavTreeModel;
using namespace nav_tree_lists;

// Every node by index: its parent's text, its text and its row, as "北矿区/1410102242002@0".
QStringList Shape(const NavTree& t)
{
    QStringList out;
    for (int i = 1; i <= t.count(); ++i) {
        const NavTree::Node& n = t.node(i);
        out << (n.parent ? t.node(n.parent).text() : QString()) + u'/' + n.text() + u'@' + QString::number(n.row);
    }
    return out;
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

TEST(NavTreeTest, RemovingALeafMovesTheNodesAfterItDownOne)
{
    const struct {
        const char* removed; // the key; "" for the last node, "..."
        QStringList shape;   // by index, after the removal
    } cases[] = {
        // The first node.
        {"1410102242001", {"/北矿区@0", "北矿区/1410102242002@0", "北矿区/1410102242003@1", "/...@1"}},
        // One in the middle, under a parent.
        {"B1410102242002", {"/1410102242001@0", "/北矿区@1", "北矿区/1410102242003@0", "/...@2"}},
        // Its parent's last child.
        {"B1410102242003", {"/1410102242001@0", "/北矿区@1", "北矿区/1410102242002@0", "/...@2"}},
        // The last node, which has no key.
        {"", {"/1410102242001@0", "/北矿区@1", "北矿区/1410102242002@0", "北矿区/1410102242003@1"}},
    };
    for (const auto& c : cases) {
        NavTree t = MixedList();
        const QString key = QString::fromUtf8(c.removed);
        const int removed = key.isEmpty() ? editor::FindNewEntryNode(t) : t.find(key);
        const int generation = t.generation();
        t.remove(removed);
        EXPECT_EQ(Shape(t), c.shape) << c.removed;
        EXPECT_EQ(Inconsistencies(t), QStringList()) << c.removed;
        EXPECT_EQ(t.generation(), generation + 1) << "node numbers changed: " << c.removed;
        if (key.isEmpty())
            continue;
        EXPECT_EQ(t.find(key), 0) << c.removed;
        EXPECT_EQ(t.add(0, key, "again", ""), 5) << "the key is free again: " << c.removed;
    }
}

TEST(NavTreeTest, TheSelectionFollowsItsNodeOrIsClearedWithIt)
{
    const struct {
        int selected, removed, after;
    } cases[] = {
        {4, 1, 3}, // after the removed node: one index lower
        {1, 4, 1}, // before it: as it was
        {3, 3, 0}, // the removed node itself: nothing is selected
        {0, 1, 0},
    };
    for (const auto& c : cases) {
        NavTree t = MixedList();
        t.select(c.selected);
        t.remove(c.removed);
        EXPECT_EQ(t.selected(), c.after) << c.selected << " with " << c.removed << " removed";
    }
}

// Two mining areas, the first of which gets a registration again after the second was added:
// its children are no longer one run of node numbers.
NavTree InterleavedList()
{
    NavTree t;
    const int a = t.add(0, "A410102001", "北矿区", "410102001");
    t.add(a, "B1410102242001", "1410102242001", "1410102242001");
    t.add(a, "B1410102242002", "1410102242002", "1410102242002");
    const int b = t.add(0, "A410102002", "南矿区", "410102002");
    t.add(b, "B1410102242003", "1410102242003", "1410102242003");
    t.add(a, "B1410102242004", "1410102242004", "1410102242004");
    return t;
}

TEST(NavTreeTest, ChildrenAddedOutOfTurnKeepTheirRowsThroughRemovalsAndInsertions)
{
    const NavTree fresh = InterleavedList();
    EXPECT_EQ(Shape(fresh), (QStringList{"/北矿区@0", "北矿区/1410102242001@0", "北矿区/1410102242002@1", "/南矿区@1",
                                         "南矿区/1410102242003@0", "北矿区/1410102242004@2"}));
    EXPECT_EQ(Inconsistencies(fresh), QStringList());

    const struct {
        const char* removed; // key
        QStringList shape;   // by index, after the removal
    } cases[] = {
        {"B1410102242001", {"/北矿区@0", "北矿区/1410102242002@0", "/南矿区@1", "南矿区/1410102242003@0",
                            "北矿区/1410102242004@1"}},
        {"B1410102242004", {"/北矿区@0", "北矿区/1410102242001@0", "北矿区/1410102242002@1", "/南矿区@1",
                            "南矿区/1410102242003@0"}},
        // Under the second area, whose children follow the removed node's number.
        {"B1410102242003", {"/北矿区@0", "北矿区/1410102242001@0", "北矿区/1410102242002@1", "/南矿区@1",
                            "北矿区/1410102242004@2"}},
    };
    for (const auto& c : cases) {
        NavTree t = InterleavedList();
        t.remove(t.find(QString::fromUtf8(c.removed)));
        EXPECT_EQ(Shape(t), c.shape) << c.removed;
        EXPECT_EQ(Inconsistencies(t), QStringList()) << c.removed;
    }

    // Inserted between two registrations of one area, then the one after it removed.
    NavTree t;
    const int a = t.add(0, "A410102001", "北矿区", "410102001");
    const int first = t.add(a, "B1410102242001", "1410102242001", "1410102242001");
    const int last = t.add(a, "B1410102242003", "1410102242003", "1410102242003");
    t.insertBefore(last, "B1410102242002", "1410102242002", "1410102242002");
    EXPECT_EQ(Shape(t), (QStringList{"/北矿区@0", "北矿区/1410102242001@0", "北矿区/1410102242003@2",
                                     "北矿区/1410102242002@1"}));
    t.remove(last);
    EXPECT_EQ(Shape(t), (QStringList{"/北矿区@0", "北矿区/1410102242001@0", "北矿区/1410102242002@1"}));
    EXPECT_EQ(Inconsistencies(t), QStringList());
    EXPECT_EQ(t.find("B1410102242002"), 3);
    EXPECT_EQ(t.childrenOf(a).front(), first);
}

// A removal renumbers only the nodes after it while every area's registrations follow it; a run
// of children that starts later (a first child added after other nodes) follows the removal of a
// node before it, from a copy of the tree too.
TEST(NavTreeTest, ARunStartingAfterLaterNodesFollowsARemovalBeforeIt)
{
    NavTree late; // an area whose first registration comes after the next area
    late.add(0, "A1", "A1", "");
    late.add(0, "A2", "A2", "");
    late.add(1, "B1", "r1", "");
    late.add(1, "B2", "r2", "");
    NavTree again; // an area emptied, then given a registration again
    again.add(0, "A1", "A1", "");
    again.add(1, "B1", "r1", "");
    again.add(0, "A2", "A2", "");
    again.add(3, "B2", "r2", "");
    again.remove(again.find("B1"));
    again.add(1, "B3", "r3", "");
    const NavTree grouped = GroupedList();
    const struct {
        const NavTree& tree;
        const char* removed;
        QStringList shape;
    } cases[] = {
        {late, "A2", {"/A1@0", "A1/r1@0", "A1/r2@1"}},
        {again, "B2", {"/A1@0", "/A2@1", "A1/r3@0"}},
        {grouped, "B1410102242001", {"/北矿区@0", "/南矿区@1", "南矿区/1410102242002@0", "/...@2"}},
    };
    for (const auto& c : cases) {
        NavTree t = c.tree;
        t.remove(t.find(QString::fromUtf8(c.removed)));
        EXPECT_EQ(Shape(t), c.shape) << c.removed;
        EXPECT_EQ(Inconsistencies(t), QStringList()) << c.removed;
    }
}

TEST(NavTreeTest, OnlyAnExistingLeafIsRemoved)
{
    NavTree t = MixedList();
    t.select(3);
    EXPECT_THROW(t.remove(2), std::logic_error) << "a mining area with its registrations";
    EXPECT_EQ(ErrorNumberOf([&] { t.remove(0); }), 35600);
    EXPECT_EQ(ErrorNumberOf([&] { t.remove(6); }), 35600);
    EXPECT_EQ(Shape(t), Shape(MixedList())) << "a refused removal leaves the tree as it was";
    EXPECT_EQ(t.selected(), 3);
    EXPECT_EQ(t.find("A410102001"), 2);
}

} // namespace
