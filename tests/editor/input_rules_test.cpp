/*
 * Checks the input rules by direct calls, without an editor tab. An array name, an index and a
 * text go in, and a verdict, the next box, a message or a list of box writes comes out, mostly
 * compared against tables of cases. The last two tests work on real widgets instead, because the
 * typing limit acts on keystrokes and pasted text.
 */
#include "input_rules.h"

#include <QApplication>
#include "form_widgets.h"
#include "typing_limits.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using editor::BoxWrite;

// Tries each index from 0 to count - 1 and returns the accepted ones in ascending order. Comparing
// the whole list catches a box wrongly accepted as well as one left out.
std::vector<int> NumericBoxes(const char* array, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (editor::IsNumericBox(QString::fromUtf8(array), i))
            out.push_back(i);
    return out;
}

// Both ends are included, so Range(69, 74) gives six indexes. An end below the start gives an
// empty list.
std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

TEST(InputRulesTest, TheBoxesThatTakeNumbersOnly)
{
    EXPECT_EQ(NumericBoxes("Kn1Data", 25), (std::vector<int>{3, 4, 5, 10, 11, 12, 16, 17, 18, 22, 23, 24}));
    std::vector<int> kn2{4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 20, 23, 24, 27, 29, 35, 36, 38, 39, 46, 47, 50, 60, 61, 62};
    // Adds 69 to 74, 77 to 82 and 85 to 90. They go in after 62 because vectors compare in order
    // and NumericBoxes returns ascending indexes.
    for (int from : {69, 77, 85})
        for (int i : Range(from, from + 5))
            kn2.push_back(i);
    EXPECT_EQ(NumericBoxes("Kn2Data", 93), kn2);
    EXPECT_EQ(NumericBoxes("Kn3Data", 39), (std::vector<int>{1, 2, 3, 4, 5, 6, 18, 19, 20, 25, 26, 27, 31, 32, 33}));
    EXPECT_EQ(NumericBoxes("Kn6Data", 9), Range(0, 8));
}

TEST(InputRulesTest, NumericTexts)
{
    // The index matters as much as the text: a lone point passes in Kn2Data 17 and fails in
    // Kn2Data 4, and a box outside the numeric lists accepts any text.
    struct Case {
        const char* array;
        int index;
        const char* text;
        bool accepted;
    } cases[] = {
        {"Kn2Data", 17, "12", true},
        {"Kn2Data", 17, "12a", false},      // the letter after two digits
        {"Kn2Data", 17, ".", true},         // a point being typed
        {"Kn2Data", 17, "12.", true},
        {"Kn2Data", 17, " -1.5e3 ", true},  // blanks, sign, exponent
        {"Kn2Data", 17, "1.2.3", false},
        {"Kn2Data", 17, "1,000", false},
        {"Kn2Data", 4, ".", false},         // the mining-area number takes no half-typed point
        {"Kn2Data", 4, "", true},
        {"Kn2Data", 4, "   ", true},        // blank: not tested
        {"Kn6Data", 3, ".", true},
        {"Kn1Data", 3, "200.", true},       // a number with its point
        {"Kn1Data", 3, ".", false},         // dates take no half-typed point
        {"Kn3Data", 1, "20O5", false},
        {"Kn2Data", 3, "矿区", true},       // a box for any text
        {"Kn1Data", 1, "abc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::NumericTextAccepted(QString::fromUtf8(c.array), c.index, QString::fromUtf8(c.text)), c.accepted)
            << c.array << "(" << c.index << ") \"" << c.text << "\"";
}

TEST(InputRulesTest, AFullBoxHandsTheFocusOn)
{
    // A next of -1 leaves the focus where it is. Kn2Data 6 moves on at 18 characters and not at
    // 13, although Enter accepts 13, since a longer number may still be being typed.
    struct Case {
        const char* array;
        int index;
        const char* text;
        int next;
    } cases[] = {
        {"Kn1Data", 3, "2005", 4},   // year to month
        {"Kn1Data", 3, "205", -1},
        {"Kn1Data", 5, "07", 6},     // the day of 填表日期 to 填报单位
        {"Kn1Data", 12, "07", 13},   // the day of 核实日期 to 初审意见
        {"Kn1Data", 23, "12", 24},
        {"Kn1Data", 24, "07", -1},   // the last day stays
        {"Kn2Data", 6, "123456789012345678", 7},
        {"Kn2Data", 6, "1234567890123", -1},
        {"Kn2Data", 8, "100000", 9},
        {"Kn2Data", 9, "0311", 10},
        {"Kn2Data", 10, "12345678", 11},
        {"Kn2Data", 14, "2010", 15},
        {"Kn2Data", 16, "31", 17},
        {"Kn2Data", 17, "12345678", -1},
        {"Kn2Data", 9, "03111", -1}, // only exactly full
        {"Kn3Data", 31, "2005", 32},
        {"Kn3Data", 33, "01", 34},
        {"Kn3Data", 7, "12", -1},
        {"Kn6Data", 0, "12345", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::FullBoxNext(QString::fromUtf8(c.array), c.index, QString::fromUtf8(c.text)), c.next)
            << c.array << "(" << c.index << ") \"" << c.text << "\"";
}

TEST(InputRulesTest, LengthChecksOnEnter)
{
    // An empty message means the text passes. An empty box passes too, so these checks do not make
    // an entry compulsory. Box 9 has no length check on Enter, although it hands the focus on when
    // full.
    struct Case {
        int index;
        const char* text;
        const char* message;
    } cases[] = {
        {8, "1000", "请填写6位数值型数据！"},
        {8, " 1 ", "请填写6位数值型数据！"},
        {8, "100000", ""},
        {8, "", ""},
        {6, "123456789012", "请填写13位数值型数据！"},
        {6, "1234567890123", ""}, // accepted from 13 characters
        {6, "", ""},
        {9, "1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::EnterLengthMessage(c.index, QString::fromUtf8(c.text)), QString::fromUtf8(c.message))
            << c.index << " \"" << c.text << "\"";
}

TEST(InputRulesTest, ChoosingACodeListEntry)
{
    // Writes are compared in order. A coded entry gives two: "0201. 沉积型" puts the name in box 32
    // and the code in box 33, where it loses its leading zero and becomes "201". Plain entries
    // give one, trimmed for Combo1 2 and Combo5 2 but with its blank kept for Combo5 1.
    struct Case {
        const char* combo;
        int index;
        const char* text;
        std::vector<BoxWrite> writes;
    } cases[] = {
        {"Combo1", 0, "3. 详查", {{"Kn3Data", 10, "3"}, {"Kn3Data", 11, "详查"}}},
        {"Combo1", 0, "", {{"Kn3Data", 10, ""}, {"Kn3Data", 11, ""}}}, // the empty entry empties both
        {"Combo1", 2, " 新发现 ", {{"Kn3Data", 8, "新发现"}}},
        {"Combo1", 3, "12. 预可行性研究", {{"Kn3Data", 34, "12"}, {"Kn3Data", 35, "预可行性研究"}}},
        {"Combo5", 0, "0201. 沉积型", {{"Kn2Data", 32, "沉积型"}, {"Kn2Data", 33, "201"}}},
        {"Combo5", 0, "", {{"Kn2Data", 32, ""}, {"Kn2Data", 33, ""}}},
        {"Combo5", 1, "公路 ", {{"Kn2Data", 25, "公路 "}}}, // the text as it stands
        {"Combo5", 2, " 寒武系 ", {{"Kn2Data", 34, "寒武系"}}},
        {"Combo5", 3, "层状", {{"Kn2Data", 54, "层状"}}},
        {"Combo5", 4, "浮选", {{"Kn2Data", 63, "浮选"}}},
        {"Combo5", 5, "2. 中型", {{"Kn2Data", 51, "2"}, {"Kn2Data", 52, "中型"}}},
    };
    for (const Case& c : cases) {
        const editor::ComboEffect e =
            editor::ComboClickEffect(QString::fromUtf8(c.combo), c.index, QString::fromUtf8(c.text));
        EXPECT_EQ(e.writes, c.writes) << c.combo << "(" << c.index << ") \"" << c.text << "\"";
    }
}

TEST(InputRulesTest, TheUsabilityCodeSwitchesTheReasonBoxes)
{
    // The enabling codes form no range: 10 and 13 switch the boxes on while 12, between them,
    // switches them off. No code at all counts as off.
    struct Case {
        const char* entry;
        bool enabled;
    } cases[] = {{"10. 暂难利用", true}, {"3. 停采", true}, {"13. 其他", true}, {"1. 正在开采", false},
                 {"12. 规划", false},    {"", false}};
    for (const Case& c : cases) {
        const editor::ComboEffect e = editor::ComboClickEffect("Combo1", 1, QString::fromUtf8(c.entry));
        // This has to be an ASSERT, because the next check dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(e.reasonBoxesEnabled.has_value());
        EXPECT_EQ(*e.reasonBoxesEnabled, c.enabled) << c.entry;
        EXPECT_TRUE(e.hideReasonButton);
    }
    // Without a value the effect says nothing about the reason boxes, which differs from false.
    // Combo1 0 therefore gives none even for an entry with code 10.
    EXPECT_FALSE(editor::ComboClickEffect("Combo1", 0, "10. x").reasonBoxesEnabled.has_value());
}

TEST(InputRulesTest, PickListEntries)
{
    // The code is read as a number, so "05" becomes "5". An empty entry gives "0" here, whereas an
    // empty combo entry empties its boxes.
    EXPECT_EQ(editor::PickedReasonCode("05. 资金不足"), QStringLiteral("5"));
    EXPECT_EQ(editor::PickedReasonCode(""), QStringLiteral("0")) << "the empty entry writes 0";
}

TEST(InputRulesTest, EachGroupKeepsItsChoiceInItsHiddenBox)
{
    // The numbers are indexes into Kn2Data. They do not follow the group numbers evenly, as
    // Check18 has 45 and Check19 has 49, so each pair is listed.
    const std::pair<const char*, int> groups[] = {{"Check11", 28}, {"Check12", 30}, {"Check13", 40}, {"Check14", 41},
                                                  {"Check15", 42}, {"Check16", 43}, {"Check17", 44}, {"Check18", 45},
                                                  {"Check19", 49}, {"Check20", 64}, {"Check21", 65}};
    for (const auto& [group, box] : groups)
        EXPECT_EQ(editor::GroupHiddenBox(QString::fromUtf8(group)), box) << group;
}

TEST(InputRulesTest, TypingStopsAtTheLimitButALongerStoredTextStaysWhole)
{
    QLineEdit box;
    editor::LimitTyping(&box, 4);
    QTest::keyClicks(&box, "123456");
    EXPECT_EQ(box.text(), QStringLiteral("1234"));

    // Text set from code must come in whole. QLineEdit's own maxLength would cut it to four
    // characters, so it could not meet this check.
    box.setText(QStringLiteral("0311-12345678")); // a stored value longer than the box
    EXPECT_EQ(box.text(), QStringLiteral("0311-12345678"));
    box.end(false);
    // Of 13 characters 12 remain, still far above the limit of 4. Shortening has to work there,
    // while the "9" would lengthen the text and is refused.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("0311-1234567")) << "shortening it is allowed";
    QTest::keyClicks(&box, "9");
    EXPECT_EQ(box.text(), QStringLiteral("0311-1234567")) << "growing it is not";
}

TEST(InputRulesTest, AMultiLineBoxStopsAtItsLimitAsAOneLineBoxDoes)
{
    // QPlainTextEdit has no maximum length of its own, so typing, pasting and inserting in the
    // middle are each tried.
    QPlainTextEdit box;
    editor::LimitTyping(&box, 4);
    QTest::keyClicks(&box, "123456");
    EXPECT_EQ(box.toPlainText(), QStringLiteral("1234"));

    // Pasted: the part that fits comes in.
    box.clear();
    // Two of the four places are taken, so only "XY" of the pasted "XYZW" fits. The paste is cut
    // to size, not refused as a whole.
    QTest::keyClicks(&box, "ab");
    QApplication::clipboard()->setText(QStringLiteral("XYZW"));
    box.paste();
    EXPECT_EQ(box.toPlainText(), QStringLiteral("abXY"));
    QTest::keyClicks(&box, "q");
    EXPECT_EQ(box.toPlainText(), QStringLiteral("abXY"));

    // Typed in the middle: the text around stays.
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, "78");
    EXPECT_EQ(box.toPlainText(), QStringLiteral("7bXY"));

    editor::SetBoxText(&box, QStringLiteral("一段较长的已存文字")); // a stored value longer than the box
    EXPECT_EQ(box.toPlainText(), QStringLiteral("一段较长的已存文字"));
    // The cursor goes to the end so that Backspace takes the last character. Eight of the nine
    // characters remain, still over the limit, so the "9" must not come in.
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("一段较长的已存文")) << "shortening it is allowed";
    QTest::keyClicks(&box, "9");
    EXPECT_EQ(box.toPlainText(), QStringLiteral("一段较长的已存文")) << "growing it is not";
}

} // namespace
