#include "compact_texts.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Texts given back exactly as appended, whatever their length and wherever the blocks of 1 MB
// end: empty texts (first, last, at a block's start), multi-byte characters, a text that does not
// fit the rest of a block, and one longer than a block.
TEST(CompactTexts, GivesBackEveryTextAsAppendedAcrossBlocks)
{
    const QString longer = QString(600000, QChar(u'登')); // 1.8 MB in UTF-8
    const struct {
        const char* name;
        QStringList texts;
    } cases[] = {
        {"none", {}},
        {"empty texts", {QString(), QStringLiteral("1"), QString()}},
        {"multi-byte", {QStringLiteral("矿区1"), QStringLiteral("1410102242001")}},
        {"one longer than a block between short ones", {QStringLiteral("a"), longer, QStringLiteral("b"), QString()}},
        {"a block filled by numbers, an empty text after it", [] {
             QStringList many;
             for (int i = 0; i < 200000; ++i)
                 many << QStringLiteral("%1").arg(1110101000000LL + i);
             many << QString() << QStringLiteral("最后");
             return many;
         }()},
    };
    for (const auto& c : cases) {
        platform::CompactTexts list;
        for (const QString& t : c.texts)
            list.append(t);
        list.squeeze();
        ASSERT_EQ(list.size(), c.texts.size()) << c.name;
        EXPECT_EQ(list.isEmpty(), c.texts.isEmpty()) << c.name;
        for (int i = 0; i < list.size(); ++i)
            ASSERT_EQ(list.at(i), c.texts.at(i)) << c.name << " at " << i;
        list.clear();
        EXPECT_TRUE(list.isEmpty()) << c.name;
    }
}

} // namespace
