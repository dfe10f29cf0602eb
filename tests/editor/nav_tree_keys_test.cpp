// The navigation tree's key index: unique keys, the matching of registration and region keys, and
// the index through removals, renames and insertions.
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

TEST(NavTreeTest, KeysFindTheirNodesThroughRemovalsAndLaterChanges)
{
    NavTree t;
    for (const char* k : {"k1", "k2", "k3", "k4"})
        t.add(0, k, k, k);
    t.remove(2);
    EXPECT_EQ(t.add(0, "k5", "k5", "k5"), 4);
    const int dots = t.add(0, QString(), "...", "...");
    EXPECT_EQ(t.insertBefore(dots, "k6", "k6", "k6"), 6);
    t.remove(1); // moves the inserted node, shown before "...", down too
    t.setNode(t.find("k4"), "k9", "k9", "k9");
    EXPECT_EQ(t.topLevel(), (std::vector<int>{1, 2, 3, 5, 4}));
    const struct {
        const char* key;
        int node;
    } cases[] = {{"k1", 0}, {"k2", 0}, {"k3", 1}, {"k4", 0}, {"k9", 2}, {"k5", 3}, {"k6", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(t.find(c.key), c.node) << c.key;
    EXPECT_EQ(Inconsistencies(t), QStringList());
    EXPECT_EQ(ErrorNumberOf([&] { t.add(0, "k3", "", ""); }), 35602) << "a key still there stays unique";

    // Keys that arrived in order are indexed at the first look-up, after the removal.
    NavTree sorted;
    for (const char* k : {"k1", "k2", "k3"})
        sorted.addInOrder(0, k, k, k);
    sorted.remove(1);
    EXPECT_EQ(sorted.find("k3"), 2);
    EXPECT_EQ(sorted.find("k1"), 0);
}

// The key index over many nodes: keys held as the text, after a letter, or apart; nodes removed,
// renamed and inserted in turn, until most of its slots were once taken. Every key must find its
// node, and every key gone must find none.
TEST(NavTreeTest, TheKeyIndexFollowsManyRemovalsRenamesAndInsertions)
{
    NavTree t;
    std::map<QString, QString> textOfKey; // key -> the text of its node
    const int areas = 40;
    for (int a = 0; a < areas; ++a) {
        const QString area = QString::number(410102000 + a);
        const int node = t.add(0, u'A' + area, QStringLiteral("矿区%1").arg(a), area);
        textOfKey[u'A' + area] = QStringLiteral("矿区%1").arg(a);
        for (int r = 0; r < 50; ++r) {
            const QString number = QString::number(1410102242000LL + a * 100 + r);
            t.addInOrder(node, u'B', NavTree::KeyFrom::Text, number, number);
            textOfKey[u'B' + number] = number;
        }
    }
    for (int r = 0; r < 500; ++r) {
        const QString number = QString::number(2410102242000LL + r);
        t.add(0, number, number, number);
        textOfKey[number] = number;
    }
    EXPECT_NE(t.find(QStringLiteral("A410102000")), 0) << "the index is built at the first look-up";
    std::vector<QString> gone;
    int step = 0;
    while (t.count() > 300) {
        const int node = 1 + (step * 7919) % t.count();
        ++step;
        const NavTree::Node& n = t.node(node);
        const QString key = n.key();
        if (!t.childrenOf(node).empty())
            continue;
        if (step % 3 == 0) {
            const QString renamed = QStringLiteral("R%1").arg(step);
            t.setNode(node, renamed, renamed + u'!', renamed);
            gone.push_back(key);
            textOfKey.erase(key);
            textOfKey[renamed] = renamed + u'!';
        } else {
            t.remove(node);
            gone.push_back(key);
            textOfKey.erase(key);
        }
        if (step % 5 == 0 && t.count() > 1) {
            const QString inserted = QStringLiteral("I%1").arg(step);
            t.insertBefore(t.topLevel().front(), inserted, inserted, inserted);
            textOfKey[inserted] = inserted;
        }
    }
    for (const auto& [key, text] : textOfKey) {
        const int node = t.find(key);
        ASSERT_NE(node, 0) << key.toStdString();
        EXPECT_EQ(t.node(node).key(), key);
        EXPECT_EQ(t.node(node).text(), text);
    }
    int keyed = 0;
    for (int i = 1; i <= t.count(); ++i)
        keyed += t.node(i).hasKey() ? 1 : 0;
    EXPECT_EQ(keyed, static_cast<int>(textOfKey.size()));
    ASSERT_GT(gone.size(), 1000u);
    for (const QString& key : gone)
        EXPECT_EQ(t.find(key), 0) << key.toStdString();
    EXPECT_EQ(ErrorNumberOf([&] { t.add(0, textOfKey.begin()->first, "", ""); }), 35602);
    EXPECT_EQ(Inconsistencies(t), QStringList());

    // A copy keeps its own index.
    NavTree copy = t;
    t.clear();
    for (const auto& [key, text] : textOfKey)
        EXPECT_NE(copy.find(key), 0) << key.toStdString();
    EXPECT_EQ(t.find(textOfKey.begin()->first), 0);
}

TEST(NavTreeTest, KeysAreFoundAfterEveryNodeWasRemovedAndOthersAdded)
{
    NavTree t;
    t.add(0, "k1", "one", "");
    t.add(0, "k2", "two", "");
    EXPECT_EQ(t.find("k2"), 2);
    t.remove(2);
    t.remove(1);
    EXPECT_EQ(t.find("k1"), 0);
    t.addInOrder(0, "k3", "three", "");
    t.add(0, "k2", "two again", "");
    t.add(0, "k1", "one again", "");
    EXPECT_EQ(t.find("k3"), 1);
    EXPECT_EQ(t.find("k2"), 2);
    EXPECT_EQ(t.find("k1"), 3);
    t.remove(1);
    EXPECT_EQ(t.find("k1"), 2);
    EXPECT_EQ(t.find("k3"), 0);
    EXPECT_EQ(Inconsistencies(t), QStringList());
}

} // namespace
