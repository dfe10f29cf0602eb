#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_accessible.h"
#include "nav_tree_view.h"
#include "program.h"
#include "screen_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSignalSpy>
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

// A flat registration, a mining area with two registrations, and the new-registration node.
NavTree MixedList()
{
    NavTree t;
    t.add(0, "1410102242001", "1410102242001", "1410102242001");
    const int a = t.add(0, "A410102001", "北矿区", "410102001");
    t.add(a, "B1410102242002", "1410102242002", "1410102242002");
    t.add(a, "B1410102242003", "1410102242003", "1410102242003");
    t.add(0, QString(), "...", "...");
    return t;
}

// A flat list of `count` nodes "0", "1", ...
NavTree Numbers(int count)
{
    NavTree t;
    for (int i = 0; i < count; ++i)
        t.add(0, QString::number(i), QString::number(i), QString::number(i));
    return t;
}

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

// What does not hold together: a node missing from its parent's children at its row, or a key
// that does not find its node.
QStringList Inconsistencies(const NavTree& t)
{
    QStringList out;
    for (int i = 1; i <= t.count(); ++i) {
        const NavTree::Node& n = t.node(i);
        const auto& siblings = t.childrenOf(n.parent);
        if (n.row >= static_cast<int>(siblings.size()) || siblings[static_cast<size_t>(n.row)] != i)
            out << QStringLiteral("row of %1").arg(i);
        if (!n.key().isEmpty() && t.find(n.key()) != i)
            out << QStringLiteral("key of %1").arg(i);
    }
    return out;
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

TEST(NavTreeTest, ACopyKeepsItsTextsAndKeysWhenTheOriginalChanges)
{
    NavTree original = GroupedList();
    const NavTree copy = original;
    original.setNode(2, "B1410102242009", "1410102242009", "1410102242009");
    original.clear();
    original.add(0, "k1", "another text", "another tag");
    ASSERT_EQ(copy.count(), 5);
    EXPECT_EQ(copy.node(2).text(), QStringLiteral("1410102242001"));
    EXPECT_EQ(copy.node(3).text(), QStringLiteral("南矿区"));
    EXPECT_EQ(copy.node(3).tag(), QStringLiteral("410102002"));
    EXPECT_EQ(copy.find("B1410102242001"), 2);
    EXPECT_EQ(copy.node(4).key(), QStringLiteral("B1410102242002"));
    EXPECT_EQ(Inconsistencies(copy), QStringList());
}

TEST(NavTreeTest, KeysOfTheirOwnKeepEveryTextThroughSwapsCopiesAndChanges)
{
    // A key that is neither the text nor the tag (nor either after one letter) is kept with them;
    // every shape of text and tag beside it, a key longer than 65,535 units among them.
    const QString longKey = QStringLiteral("K") + QString(70000, QChar(u'7'));
    struct Case {
        QString key, text, tag;
    };
    const Case cases[] = {
        {"k1", "南矿区", "410102002"},   {"k2", "1410102242001", "1410102242001"},
        {"k3", "", "410102003"},         {"k4", "北矿区", ""},
        {"k5", "", ""},                  {longKey, "长", "410102004"},
        {"B1410102242002", "1410102242002", "x"}, // derived after its letter, for contrast
        {"", "...", "..."},                       // no key
    };
    NavTree t;
    t.reserve(100000, 100000); // the nodes from large pages
    for (const Case& c : cases)
        t.add(0, c.key, c.text, c.tag);
    // Many more nodes, past the room reserved for nodes and for texts: both move or grow.
    for (int i = 0; i < 120000; ++i)
        t.addInOrder(0, u'B', NavTree::KeyFrom::Text, QStringLiteral("%1").arg(1410102000000LL + i),
                     QStringLiteral("%1").arg(1410102000000LL + i));
    const auto check = [&](const NavTree& tree, bool swapped, const char* when) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const int n = static_cast<int>(i) + 1;
            const Case& c = cases[i];
            EXPECT_EQ(tree.node(n).text(), swapped ? c.tag : c.text) << when << " " << i;
            EXPECT_EQ(tree.node(n).tag(), swapped ? c.text : c.tag) << when << " " << i;
            EXPECT_EQ(tree.node(n).key(), c.key) << when << " " << i;
            EXPECT_EQ(tree.node(n).hasKey(), !c.key.isEmpty()) << when << " " << i;
            if (!c.key.isEmpty()) {
                EXPECT_EQ(tree.find(c.key), n) << when << " " << i;
            }
        }
        EXPECT_EQ(tree.node(tree.count()).text(), QStringLiteral("1410102119999")) << when;
        EXPECT_EQ(tree.find(QStringLiteral("B1410102119999")), tree.count()) << when;
    };
    check(t, false, "as added");
    t.swapTextAndTag();
    check(t, true, "swapped");
    const NavTree copy = t;
    t.swapTextAndTag();
    check(t, false, "swapped back");
    check(copy, true, "the copy");
    // A node changed in place keeps its neighbours' texts, its own new ones and a new key.
    t.setNode(3, QStringLiteral("k3b"), QStringLiteral("东矿区"), QString());
    EXPECT_EQ(t.node(3).text(), QStringLiteral("东矿区"));
    EXPECT_EQ(t.node(3).tag(), QString());
    EXPECT_EQ(t.find(QStringLiteral("k3b")), 3);
    EXPECT_EQ(t.find(QStringLiteral("k3")), 0);
    EXPECT_EQ(t.node(6).key(), longKey);
    EXPECT_EQ(t.node(4).text(), QStringLiteral("北矿区"));
    EXPECT_EQ(Inconsistencies(t), QStringList());
}

TEST(NavTreeTest, TextsGivenAsUtf8ReadAsQStringDecodesThem)
{
    // As SQLite may hold them: ASCII, Chinese, beyond the BMP, a byte-order mark, and bytes that
    // are no UTF-8 (cut short, overlong, a surrogate, beyond U+10FFFF, a stray byte).
    const QByteArray texts[] = {"1410102242001", "甲矿区（新）", "𠀀𠀁", "\xEF\xBB\xBF" "130102001", "12\xE7\x94",
                                "\xC0\xAF" "1", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xFF" "cd", "X-1\xE7\x94\xB2"};
    NavTree t;
    for (const QByteArray& bytes : texts) {
        const QString text = QString::fromUtf8(bytes);
        // An area node (its name the text, its key from the tag), then a number under it.
        const QByteArray tag = "4101" + bytes;
        const int area = t.addInOrder(0, u'A', NavTree::KeyFrom::Tag, QUtf8StringView(bytes), QUtf8StringView(tag));
        ASSERT_NE(area, 0) << bytes.toHex().constData();
        EXPECT_EQ(t.node(area).text(), text) << bytes.toHex().constData();
        EXPECT_EQ(t.node(area).tag(), QString::fromUtf8(tag)) << bytes.toHex().constData();
        EXPECT_EQ(t.node(area).key(), u'A' + QString::fromUtf8(tag)) << bytes.toHex().constData();
        const int number = t.addInOrder(area, u'B', NavTree::KeyFrom::Text, QUtf8StringView(bytes), QUtf8StringView(bytes));
        ASSERT_EQ(number, area + 1);
        EXPECT_EQ(t.node(number).text(), text) << bytes.toHex().constData();
        EXPECT_EQ(t.node(number).tag(), text) << bytes.toHex().constData();
        EXPECT_EQ(t.find(u'B' + text), number) << bytes.toHex().constData();
        EXPECT_EQ(t.addInOrder(area, u'B', NavTree::KeyFrom::Text, QUtf8StringView(bytes), QUtf8StringView(bytes)), 0)
            << "the same key right after adds nothing";
    }
    EXPECT_EQ(t.count(), 2 * static_cast<int>(std::size(texts)));
    EXPECT_EQ(Inconsistencies(t), QStringList());

    // An empty text: no key without a letter, the letter alone with one.
    EXPECT_FALSE(t.node(t.addInOrder(0, 0, NavTree::KeyFrom::Text, QUtf8StringView(""), QUtf8StringView(""))).hasKey());
    EXPECT_EQ(t.node(t.addInOrder(0, u'B', NavTree::KeyFrom::Text, QUtf8StringView(""), QUtf8StringView(""))).key(),
              QStringLiteral("B"));
}

TEST(NavTreeTest, RepeatsGivenBackKeepEveryTextAcrossTheTextBlocks)
{
    // Texts of many lengths, each offered twice, fill several of the tree's text blocks: the room
    // of a repeat is given back, and never a text kept before it.
    NavTree t;
    QStringList expected;
    for (int i = 0; i < 6000; ++i) {
        const QByteArray number = QByteArray::number(1000000 + i) + QByteArray(i % 37, 'x') + (i % 5 == 0 ? "矿" : "");
        for (int again = 0; again < 2; ++again)
            t.addInOrder(0, 0, NavTree::KeyFrom::Text, QUtf8StringView(number), QUtf8StringView(number));
        expected << QString::fromUtf8(number);
    }
    QStringList texts;
    for (int i = 1; i <= t.count(); ++i) {
        texts << t.node(i).text();
        ASSERT_EQ(t.node(i).tag(), t.node(i).text());
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(t.find(expected.at(4321)), 4322);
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

TEST(NavTreeModelTest, ARemovalIsOneRemovedRowAndTheViewKeepsItsNodes)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = MixedList();
    }
    editor::NavTreeView view;
    view.setNavModel(&m);
    QSignalSpy aboutToReset(&m, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy aboutToRemove(&m, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy selected(&m, &NavTreeModel::selectionSet);

    EXPECT_THROW(m.remove(2), std::logic_error);
    EXPECT_EQ(aboutToRemove.size(), 0) << "refused before the view hears of it";

    // Every node after the removed one changes its number: what the view holds follows its node.
    view.expand(m.indexOf(2));
    m.select(4);
    selected.clear();
    const QPersistentModelIndex dots(m.indexOf(5)), gone(m.indexOf(1));
    m.remove(1);
    EXPECT_EQ(aboutToReset.size(), 0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_FALSE(removed.at(0).at(0).value<QModelIndex>().isValid()) << "a top-level row";
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(gone.isValid());
    EXPECT_EQ(m.nodeOf(dots), 4);
    EXPECT_EQ(dots.row(), 1);
    EXPECT_EQ(dots.data().toString(), QStringLiteral("..."));
    EXPECT_TRUE(view.isExpanded(m.indexOf(1))) << "the mining area, now node 1";
    EXPECT_EQ(m.tree().selected(), 3);
    EXPECT_EQ(m.nodeOf(view.currentIndex()), 3) << "the selected registration, now node 3";
    EXPECT_EQ(selected.size(), 0);
    EXPECT_EQ(m.flags(m.indexOf(3)) & Qt::ItemNeverHasChildren, Qt::ItemNeverHasChildren);
    EXPECT_EQ(m.flags(m.indexOf(1)) & Qt::ItemNeverHasChildren, Qt::NoItemFlags);

    // The selected node itself: nothing is selected, in the tree or in the view.
    m.remove(3);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 0);
    EXPECT_EQ(m.tree().selected(), 0);
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_EQ(m.nodeOf(dots), 3);
    EXPECT_EQ(m.rowCount(m.indexOf(1)), 1);
}

// Selecting from code shows the node: at once in a view on screen, and in a hidden view (where
// scrolling would only lay out every row again after a removal) as soon as it is shown.
TEST(NavTreeModelTest, TheSelectedNodeIsScrolledIntoViewOnScreenOrOnceShown)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = Numbers(2000);
    }
    editor::NavTreeView view;
    view.setNavModel(&m);
    view.resize(200, 150);
    const auto onScreen = [&](int node) { return view.viewport()->rect().intersects(view.visualRect(m.indexOf(node))); };

    m.remove(3);
    m.select(1500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(onScreen(1500)) << "selected while hidden, after a removal";
    EXPECT_EQ(m.nodeOf(view.currentIndex()), 1500);

    m.remove(1999);
    m.select(40);
    EXPECT_TRUE(onScreen(40)) << "selected on screen";
    view.hide();
    m.select(1800);
    view.verticalScrollBar()->setValue(0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(onScreen(1800)) << "selected while hidden again";
}

// Three levels as the region tree has them: provinces, cities, counties; a city with no county.
NavTree Regions()
{
    NavTree t;
    for (int p = 0; p < 3; ++p) {
        const QString pk = QStringLiteral("P%1").arg(p);
        const int province = t.add(0, pk, pk, pk);
        for (int c = 0; c < 3; ++c) {
            const QString ck = pk + QStringLiteral("C%1").arg(c);
            const int city = t.add(province, ck, ck, ck);
            for (int k = 0; k < (c == 1 ? 0 : 2); ++k) {
                const QString kk = ck + QStringLiteral("K%1").arg(k);
                t.add(city, kk, kk, kk);
            }
        }
    }
    t.add(0, QString(), "...", "...");
    return t;
}

// The rows as a tree view shows them: depth first, the children of expanded nodes only.
std::vector<int> RowsByWalking(const NavTree& t, const std::set<int>& expanded)
{
    std::vector<int> rows;
    const std::function<void(int)> walk = [&](int parent) {
        for (const int n : t.childrenOf(parent)) {
            rows.push_back(n);
            if (expanded.count(n))
                walk(n);
        }
    };
    walk(0);
    return rows;
}

// A model holding a tree, shown in a view of the given size.
struct OnScreen {
    OnScreen(NavTree tree, QSize size)
    {
        {
            NavTreeModel::Fill fill(m);
            fill.tree() = std::move(tree);
        }
        view.setNavModel(&m);
        view.resize(size);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
    }
    NavTreeModel m;
    editor::NavTreeView view;
    bool exposed = false;
};

// The rows are found from the expanded nodes alone: the same rows, in the same order, as walking
// the tree, whichever nodes are expanded (some of them under a collapsed node, which stay hidden).
TEST(ShownRowsTest, RowsAndNodesMatchAWalkOfTheTree)
{
    const NavTree t = Regions();
    const auto key = [&](const char* k) { return t.find(QString::fromUtf8(k)); };
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"P0"},
        {"P2"},
        {"P0", "P0C0"},
        {"P1C2"},               // under a collapsed province: nothing more shown
        {"P0C1", "P0"},         // a city without counties
        {"P0", "P0C0", "P0C2", "P1", "P1C0", "P2", "P2C2"},
        {"P2C2", "P2", "P0C2"}, // in any order
    };
    for (const auto& names : cases) {
        std::vector<int> expanded;
        for (const char* n : names)
            expanded.push_back(key(n));
        editor::ShownRows shown;
        shown.build(t, expanded);
        const std::vector<int> want = RowsByWalking(t, std::set<int>(expanded.begin(), expanded.end()));
        ASSERT_EQ(shown.count(), static_cast<int>(want.size())) << names.size();
        for (int r = 0; r < shown.count(); ++r) {
            EXPECT_EQ(shown.nodeAt(r), want[static_cast<size_t>(r)]) << "row " << r << " of case " << names.size();
            EXPECT_EQ(shown.rowOf(want[static_cast<size_t>(r)]), r);
        }
        for (int n = 1; n <= t.count(); ++n) {
            if (std::find(want.begin(), want.end(), n) == want.end()) {
                EXPECT_EQ(shown.rowOf(n), -1) << "node " << n << " hidden";
            }
        }
        EXPECT_EQ(shown.nodeAt(-1), 0);
        EXPECT_EQ(shown.nodeAt(shown.count()), 0);
    }
}

// The view places its rows from the tree, through removals, insertions and expanding: every row on
// screen is the node a walk of the tree puts there, where a click and the cursor keys find it.
TEST(NavTreeViewTest, RowsOnScreenFollowRemovalsInsertionsAndExpanding)
{
    OnScreen shown(Regions(), {200, 400});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    std::set<int> open;
    const auto check = [&](const char* step) {
        QApplication::processEvents();
        std::set<int> expanded;
        for (int n = 1; n <= m.tree().count(); ++n)
            if (view.isExpanded(m.indexOf(n)))
                expanded.insert(n);
        const std::vector<int> want = RowsByWalking(m.tree(), expanded);
        const int pageStep = view.verticalScrollBar()->pageStep();
        EXPECT_EQ(view.verticalScrollBar()->maximum(), std::max(0, static_cast<int>(want.size()) - pageStep)) << step;
        for (size_t r = 0; r < want.size(); ++r) {
            const QModelIndex index = m.indexOf(want[r]);
            view.scrollTo(index);
            const QRect rect = view.visualRect(index);
            ASSERT_TRUE(view.viewport()->rect().contains(rect.center())) << step << " row " << r;
            EXPECT_EQ(view.indexAt(rect.center()), index) << step << " row " << r;
            EXPECT_EQ(view.indexAt(QPoint(1, rect.center().y())), index) << step << ": the row's margin";
        }
    };
    check("collapsed");
    view.expand(m.indexOf(m.tree().find("P1")));
    view.expand(m.indexOf(m.tree().find("P1C0")));
    view.expand(m.indexOf(m.tree().find("P2C0"))); // hidden under its province
    check("expanded");
    m.remove(m.tree().find("P0C0K1")); // before the expanded nodes, hidden
    m.remove(m.tree().find("P1C0K0")); // under an expanded city
    check("removed");
    m.add(m.tree().find("P1C0"), "P1C0K9", "P1C0K9", "P1C0K9");
    m.add(0, "Z", "Z", "Z");
    check("inserted");
    view.collapse(m.indexOf(m.tree().find("P1")));
    check("collapsed again");
    view.expandAll();
    check("all expanded");
    // The branch of a hidden node opens when the node is scrolled to.
    view.collapse(m.indexOf(m.tree().find("P2")));
    view.scrollTo(m.indexOf(m.tree().find("P2C0K1")));
    EXPECT_TRUE(view.isExpanded(m.indexOf(m.tree().find("P2"))));
    check("shown by scrolling");
}

// Keys and clicks as the clerk uses them, the rows placed by the view: the arrows move one row
// across levels, Home and End to the ends, Right and Left open and close, the sign opens.
TEST(NavTreeViewTest, KeysAndClicksReachTheRowsShown)
{
    OnScreen shown(Regions(), {200, 120});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    QSignalSpy clicked(&view, &editor::NavTreeView::nodeClicked);
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
    view.setFocus();
    const auto key = [&](const char* k) { return m.tree().find(QString::fromUtf8(k)); };
    m.select(key("P0"));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(view.isExpanded(m.indexOf(key("P0"))));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(m.tree().selected(), key("P0C0"));
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(m.tree().selected(), m.tree().count()) << "the last row, the new-registration node";
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(m.indexOf(m.tree().count())).center()));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(m.tree().selected(), key("P2"));
    QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(m.tree().selected(), key("P0")) << "paged up to the first row";
    QTest::keyClick(&view, Qt::Key_PageDown);
    const int paged = m.tree().selected();
    EXPECT_GT(view.visualRect(m.indexOf(paged)).top(), 0);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_FALSE(view.isExpanded(m.indexOf(key("P0"))));

    // A click on the sign of P1 opens it and selects nothing; a click on its text selects it.
    const QRect p1 = view.visualRect(m.indexOf(key("P1")));
    clicked.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p1.left() - view.indentation() / 2, p1.center().y()));
    EXPECT_TRUE(view.isExpanded(m.indexOf(key("P1"))));
    EXPECT_TRUE(clicked.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, p1.center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), key("P1"));
    EXPECT_EQ(view.currentIndex(), m.indexOf(key("P1")));
    const QRect city = view.visualRect(m.indexOf(key("P1C0")));
    EXPECT_EQ(city.top(), p1.bottom() + 1) << "its first city right below it";
    EXPECT_EQ(city.left(), p1.left() + view.indentation());
}

// Registrations, a mining area with two more under it, one after it, and the new-registration node.
NavTree TypingList()
{
    NavTree t;
    t.add(0, "1110101232001", "1110101232001", "1110101232001");
    t.add(0, "1130102242001", "1130102242001", "1130102242001");
    const int area = t.add(0, "A130102001", "甲矿区", "130102001");
    t.add(area, "B1130102242002", "1130102242002", "1130102242002");
    t.add(area, "B1130104202005", "1130104202005", "1130104202005");
    t.add(0, "1130104202006", "1130104202006", "1130104202006");
    t.add(0, QString(), "...", "...");
    return t;
}

// The clock the keyboard search reads, fixed for a test: keys typed at one time make one text.
struct FixedClock {
    FixedClock() { program::SetNow(now); }
    ~FixedClock() { program::SetNow({}); }
    // A pause longer than the platform's keyboard-search interval.
    void pause()
    {
        now = now.addMSecs(QApplication::keyboardInputInterval() + 1);
        program::SetNow(now);
    }
    QDateTime now{QDate(2026, 5, 1), QTime(9, 0)};
};

// Typed keys, one at a time to the focused list, move to the next shown row whose text begins with
// the text typed so far; a pause starts a new text, searched from the row after the current one.
TEST(NavTreeViewTest, TypedTextMovesToTheNextShownRowThatBeginsWithIt)
{
    const struct {
        const char* name;
        const char* from;
        bool areaOpen;
        std::vector<std::tuple<bool, const char*, const char*>> keys; // a pause before it, its text, the row then selected
    } cases[] = {
        {"the first key skips the current row, the next ones keep it while it matches", "1110101232001", false,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "3", "1130102242001"}}},
        {"a longer text moves on; rows under a closed area are not shown, so not found", "1110101232001", false,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "3", "1130102242001"},
          {false, "0", "1130102242001"}, {false, "1", "1130102242001"}, {false, "0", "1130102242001"},
          {false, "4", "1130104202006"}}},
        {"under an open area they are", "1110101232001", true,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "3", "1130102242001"},
          {false, "0", "1130102242001"}, {false, "1", "1130102242001"}, {false, "0", "1130102242001"},
          {false, "4", "1130104202005"}}},
        {"the search wraps past the last row", "1130104202006", false, {{false, "1", "1110101232001"}}},
        {"a pause starts a new search after the current row", "1110101232001", false,
         {{false, "1", "1130102242001"}, {true, "1", "1130104202006"}, {true, "1", "1110101232001"}}},
        {"a repeated digit is text, not a jump to the next row", "1110101232001", false,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "1", "1110101232001"}}},
        {"text that begins no row moves nothing, and what follows it quickly neither", "1130102242001", false,
         {{false, "9", "1130102242001"}, {false, "1", "1130102242001"}, {true, "1", "1130104202006"}}},
        {"the row the focus put the cursor on, none selected, is clicked when it is found", nullptr, false,
         {{false, "1110", "1110101232001"}}},
        {"the new-registration node and a mining area by their texts", "1110101232001", false,
         {{false, ".", "..."}, {true, "甲", "甲矿区"}}},
    };
    for (const auto& c : cases) {
        FixedClock clock;
        OnScreen shown(TypingList(), {200, 300});
        ASSERT_TRUE(shown.exposed);
        NavTreeModel& m = shown.m;
        editor::NavTreeView& view = shown.view;
        QSignalSpy clicked(&view, &editor::NavTreeView::nodeClicked);
        QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
        if (c.areaOpen)
            view.expand(m.indexOf(m.tree().find("A130102001")));
        if (c.from)
            m.select(m.tree().find(QString::fromUtf8(c.from)));
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QString selected = c.from ? QString::fromUtf8(c.from) : QString();
        int moves = 0;
        for (const auto& [pause, key, reached] : c.keys) {
            if (pause)
                clock.pause();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(focused, &view) << c.name;
            QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, QString::fromUtf8(key), Qt::NoModifier);
            const QString now = QString::fromUtf8(reached);
            moves += now != selected ? 1 : 0;
            selected = now;
            ASSERT_NE(m.tree().selected(), 0) << c.name;
            EXPECT_EQ(m.tree().node(m.tree().selected()).text(), now) << c.name << ", key " << key;
            EXPECT_EQ(view.currentIndex(), m.indexOf(m.tree().selected())) << c.name;
        }
        EXPECT_EQ(clicked.size(), moves) << c.name << ": a click for each move, none for a row kept";
    }
}

// A long list is searched in place: a prefix of the last row is found from the first, and text that
// begins no row goes round the whole list once and stops.
TEST(NavTreeViewTest, TypedTextSearchesALongListOnceRound)
{
    FixedClock clock;
    OnScreen shown(Numbers(20000), {200, 300});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
    m.select(1);
    view.setFocus();
    QTest::keyClicks(&view, "19999");
    EXPECT_EQ(m.tree().node(m.tree().selected()).text(), QStringLiteral("19999"));
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(m.indexOf(m.tree().selected())).center()))
        << "the row found is scrolled into view";
    clock.pause();
    QTest::keyClicks(&view, "x");
    EXPECT_EQ(m.tree().node(m.tree().selected()).text(), QStringLiteral("19999"));
}

// What a screen reader finds in the view: the rows it shows, in order, with their texts and states;
// and what it hears as the clerk moves, opens and closes, and as the list is filled again.
TEST(NavTreeViewTest, AScreenReaderSeesTheRowsShownAndHearsTheMoves)
{
    editor::InstallNavTreeAccessibility(); // as the navigation panel does before its first list
    editor_testing::ScreenReader reader;
    OnScreen shown(TypingList(), {200, 300});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Tree);
    const auto rowTexts = [&] {
        QStringList out;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* row = list->child(i);
            out << (row ? row->text(QAccessible::Name) : QStringLiteral("(none)"));
            if (row) {
                EXPECT_EQ(list->indexOfChild(row), i);
                EXPECT_EQ(row->parent(), list);
                EXPECT_EQ(row->role(), QAccessible::TreeItem);
                EXPECT_EQ(row->tableCellInterface()->rowIndex(), i);
            }
        }
        return out;
    };
    EXPECT_EQ(rowTexts(), (QStringList{"1110101232001", "1130102242001", "甲矿区", "1130104202006", "..."}));
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), 5);
    EXPECT_EQ(list->tableInterface()->columnCount(), 1);
    QAccessibleInterface* area = list->child(2);
    EXPECT_TRUE(area->state().expandable);
    EXPECT_TRUE(area->state().collapsed);
    EXPECT_FALSE(area->state().expanded);
    EXPECT_FALSE(list->child(0)->state().expandable);
    EXPECT_EQ(list->focusChild(), list->child(0)) << "the row the focus brought the cursor to";
    // A row's place on screen finds the row.
    EXPECT_FALSE(list->child(3)->rect().isEmpty());
    EXPECT_EQ(list->childAt(list->child(3)->rect().center().x(), list->child(3)->rect().center().y()), list->child(3));

    // A key moves: the selection and the focus go to the row reached, and the reader hears both.
    m.select(1);
    reader.clear();
    QTest::keyClick(&view, Qt::Key_Down);
    using Heard = editor_testing::ScreenReader::Heard;
    const auto told = [&](QAccessible::Event type) {
        std::vector<Heard> out;
        for (const Heard& h : reader.heard())
            if (h.type == type)
                out.push_back(h);
        return out;
    };
    ASSERT_EQ(told(QAccessible::Selection).size(), 1u);
    EXPECT_EQ(told(QAccessible::Selection)[0].child, 1);
    EXPECT_EQ(told(QAccessible::Selection)[0].text, QStringLiteral("1130102242001"));
    ASSERT_EQ(told(QAccessible::Focus).size(), 1u);
    EXPECT_EQ(told(QAccessible::Focus)[0].child, 1);
    EXPECT_EQ(told(QAccessible::Focus)[0].text, QStringLiteral("1130102242001"));
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_EQ(list->focusChild(), list->child(1));
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{1});

    // Opening the area: its state changes and two rows come in below it, where the reader finds them.
    QTest::keyClick(&view, Qt::Key_Down);
    reader.clear();
    QTest::keyClick(&view, Qt::Key_Right);
    ASSERT_EQ(told(QAccessible::StateChanged).size(), 1u);
    EXPECT_EQ(told(QAccessible::StateChanged)[0].text, QStringLiteral("甲矿区"));
    EXPECT_TRUE(told(QAccessible::StateChanged)[0].state.expanded);
    const auto changes = told(QAccessible::TableModelChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].firstRow, 3);
    EXPECT_EQ(changes[0].lastRow, 4);
    EXPECT_TRUE(list->child(2)->state().expanded);
    EXPECT_EQ(rowTexts(), (QStringList{"1110101232001", "1130102242001", "甲矿区", "1130102242002", "1130104202005",
                                       "1130104202006", "..."}));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(told(QAccessible::Focus).back().text, QStringLiteral("1130102242002"));
    EXPECT_EQ(told(QAccessible::Focus).back().child, 3);

    // Typing finds a row and the reader hears it as for an arrow key.
    reader.clear();
    QTest::keyClick(&view, '.');
    ASSERT_FALSE(told(QAccessible::Focus).empty());
    EXPECT_EQ(told(QAccessible::Focus).back().text, QStringLiteral("..."));
    EXPECT_EQ(told(QAccessible::Focus).back().child, 6);

    // The reader's own actions: a press is the clerk's click, a toggle closes the area.
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first->actionInterface(), nullptr);
    EXPECT_EQ(first->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m.tree().selected(), 1);
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(view.isExpanded(m.indexOf(3)));
    EXPECT_EQ(list->childCount(), 5);

    // A new fill renumbers the nodes: the rows the reader held go, the new ones read the new texts.
    const QAccessible::Id held = QAccessible::uniqueId(list->child(1));
    {
        NavTreeModel::Fill fill(m);
        fill.tree().clear();
        fill.tree().add(0, "1410102242001", "1410102242001", "1410102242001");
    }
    EXPECT_EQ(rowTexts(), QStringList{"1410102242001"});
    EXPECT_EQ(list->child(1), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(held), nullptr) << "a row of the old fill is gone for the reader";
}

// The view paints its rows itself: each row's text where the row is, and the selected row in the
// highlight colour.
TEST(NavTreeViewTest, TheSelectedRowIsPaintedHighlighted)
{
    OnScreen shown(Numbers(500), {200, 150});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    m.remove(2);
    m.select(300);
    QApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    const QRect selected = view.visualRect(m.indexOf(300));
    ASSERT_TRUE(view.viewport()->rect().contains(selected));
    const QColor highlight = view.palette().color(view.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    // The style may shade the highlight a little.
    const auto highlighted = [&](const QPoint& p) {
        const QColor c = shot.pixelColor(p * view.devicePixelRatio());
        return std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                   std::abs(c.blue() - highlight.blue()) < 24;
    };
    EXPECT_TRUE(highlighted(QPoint(selected.right() - 2, selected.center().y()))) << "right of the short text";
    const QRect other = view.visualRect(m.indexOf(299));
    EXPECT_FALSE(highlighted(QPoint(other.right() - 2, other.center().y())));
    // Some ink in the selected row's text.
    bool ink = false;
    for (int x = selected.left(); x < selected.left() + 30 && !ink; ++x)
        for (int y = selected.top(); y <= selected.bottom() && !ink; ++y)
            ink = !highlighted(QPoint(x, y));
    EXPECT_TRUE(ink);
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
    EXPECT_EQ(m.tree().node(1).text(), QStringLiteral("410102001"));
    EXPECT_EQ(m.tree().node(1).tag(), QStringLiteral("北矿区"));
    EXPECT_EQ(m.tree().node(2).text(), QStringLiteral("1410102242001")) << "registrations carry the number twice";
    m.swapTextAndTag();
    EXPECT_EQ(m.tree().node(1).text(), QStringLiteral("北矿区"));
}

// The column is measured once per fill, from the font: wide enough for every node's whole text at
// its depth; a node added or renamed later widens it, a removal leaves it.
TEST(NavTreeModelTest, TheColumnShowsEveryTextWholeAndIsMeasuredPerFill)
{
    NavTreeModel model;
    editor::NavTreeView view;
    view.setNavModel(&model);
    view.resize(60, 200);
    view.show();
    const auto need = [&](int node) {
        const QModelIndex index = model.indexOf(node);
        int level = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++level;
        return view.indentation() * (level + (view.rootIsDecorated() ? 1 : 0)) +
               QFontMetrics(view.font()).horizontalAdvance(model.tree().node(node).text());
    };
    const auto fitsAll = [&] {
        for (int i = 1; i <= model.tree().count(); ++i)
            if (view.columnWidth(0) < need(i))
                return false;
        return true;
    };
    {
        NavTreeModel::Fill fill(model);
        const int area = fill.tree().add(0, "A1", "北矿区", "1");
        fill.tree().add(area, "B1410102242001", "1410102242001", "1410102242001");
        fill.tree().add(0, "1410102242002", "1410102242002", "1410102242002");
        fill.tree().add(0, QString(), "...", "...");
    }
    view.expandAll();
    EXPECT_TRUE(fitsAll());
    const int measured = view.columnWidth(0);
    EXPECT_LT(measured, need(2) + 60) << "about as wide as the widest text, not wider";

    const int wide = model.add(0, "W", "14101022420011410102242001", "x");
    EXPECT_TRUE(fitsAll()) << "an added node widens the column";
    model.remove(wide);
    EXPECT_GE(view.columnWidth(0), measured) << "a removal measures nothing";
    model.setNode(3, "1410102242002", "14101022420021410102242002", "1410102242002");
    EXPECT_TRUE(fitsAll()) << "a renamed node widens the column";

    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    view.setFont(larger);
    EXPECT_TRUE(fitsAll()) << "a new font measures again";

    model.clear();
    {
        NavTreeModel::Fill fill(model);
        fill.tree().add(0, "1", "1", "1");
    }
    EXPECT_TRUE(fitsAll());
    EXPECT_LT(view.columnWidth(0), measured) << "a new fill starts from its own texts";
}

} // namespace
