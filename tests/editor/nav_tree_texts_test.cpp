// The navigation tree's texts: kept in blocks, copied, swapped with the tags and given as UTF-8.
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

} // namespace
