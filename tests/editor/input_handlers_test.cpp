/*
 * Drives an opened editor tab with key presses, clicks and focus changes, then reads back the box
 * texts, the focus, the save state and the message boxes. The fixture stores one registration and
 * selects it, so a test begins with nothing to save. A message is announced to the dialogs object
 * before the event that raises it, and allAnswered() afterwards shows that it came. Boxes are
 * reached through TabParts(tab) by array and index, and a test brings up the tab page holding its
 * boxes before it moves the focus there.
 */
#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "program.h"
#include "region_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

const char* kNumeric = "请填写数值型数据！";

class InputHandlersTest : public EditorTest {
protected:
    // The rows have to be stored before the tab opens and its list node is clicked. The closing
    // assertion fixes the starting point: a later saveEnabled() that is true proves a change only
    // because it was false here.
    void SetUp() override
    {
        EditorTest::SetUp();
        row("登记", "1130102242001");
        row("查明", "1130102242001", {{"探矿权人", "某矿业公司"}});
        open();
        activate();
        clickListNode("1130102242001");
        ASSERT_FALSE(saveEnabled());
    }
    // Call this before the event that raises the message. A box with several buttons is announced
    // through expectBox directly, because it also needs the answer to give.
    void expectInfo(const char* message)
    {
        dialogs->expectBox(QString::fromUtf8(message), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // The assertion catches a box that cannot take the focus, such as one on a hidden page. A
    // failed ASSERT leaves this helper only, so the calling test still runs on.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focused(), w);
    }
};

TEST_F(InputHandlersTest, ANonNumericTextIsReportedAtEachKeystroke)
{
    QWidget* investment = TabParts(tab).Kn2Data[17];
    focus(investment);
    // One message is announced for three keys: "1" and "12" are numbers, and the letter makes
    // "12a" the first text to be refused.
    expectInfo(kNumeric);
    QTest::keyClicks(investment, "12a");
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(text("Kn2Data_17"), QStringLiteral("12a")) << "the text stays as typed";
    EXPECT_TRUE(saveEnabled());
    QTest::keyClick(investment, Qt::Key_Backspace); // "12": no message

    // A lone point is being typed in 勘查投资 and in the coordinates page, not in 矿区编号.
    editor::SetBoxText(investment, QString());
    // The first two points are typed with no message announced. The announcement comes just before
    // the third, so it belongs to Kn2Data[4] alone.
    QTest::keyClicks(investment, ".");
    QTest::keyClicks(TabParts(tab).Kn6Data[0], ".");
    expectInfo(kNumeric);
    QTest::keyClicks(TabParts(tab).Kn2Data[4], ".");
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(InputHandlersTest, AFullBoxHandsTheFocusOn)
{
    TabParts(tab).Tab1->setCurrentIndex(0);
    focus(TabParts(tab).Kn1Data[3]);
    // The keys go to a named widget and not to whatever has the focus, so each focus check stands
    // apart from where the next keys are sent.
    QTest::keyClicks(TabParts(tab).Kn1Data[3], "2005");
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[4]) << "the fourth digit of the year";
    QTest::keyClicks(TabParts(tab).Kn1Data[4], "03");
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[5]);
    QTest::keyClicks(TabParts(tab).Kn1Data[5], "01");
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[6]) << "after the day: 填报单位";

    TabParts(tab).Tab1->setCurrentIndex(3);
    focus(TabParts(tab).Kn1Data[24]);
    QTest::keyClicks(TabParts(tab).Kn1Data[24], "07");
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[24]) << "the last day stays";

    // A year refused as a number keeps the focus.
    TabParts(tab).Tab1->setCurrentIndex(0);
    focus(TabParts(tab).Kn1Data[3]);
    // The box still holds "2005" from above. Emptied, it takes "200a", which has the four
    // characters of a full year, so it is the failed number check that holds the focus back.
    editor::SetBoxText(TabParts(tab).Kn1Data[3], QString());
    expectInfo(kNumeric);
    QTest::keyClicks(TabParts(tab).Kn1Data[3], "200a");
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[3]);
}

TEST_F(InputHandlersTest, ArrowsAndEnterMoveAlongTheEntryOrder)
{
    TabParts(tab).Tab1->setCurrentIndex(0);
    focus(TabParts(tab).Kn2Data[3]);
    // Down and Return both step forward, here 3 to 4 and 4 to 5, and Up steps back from 5 to 4.
    QTest::keyClick(TabParts(tab).Kn2Data[3], Qt::Key_Down);
    EXPECT_EQ(focused(), TabParts(tab).Kn2Data[4]);
    QTest::keyClick(TabParts(tab).Kn2Data[4], Qt::Key_Return);
    EXPECT_EQ(focused(), TabParts(tab).Kn2Data[5]);
    QTest::keyClick(TabParts(tab).Kn2Data[5], Qt::Key_Up);
    EXPECT_EQ(focused(), TabParts(tab).Kn2Data[4]);
    focus(TabParts(tab).Kn1Data[6]);
    QTest::keyClick(TabParts(tab).Kn1Data[6], Qt::Key_Down);
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[0]) << "the number box comes last on the cover";

    // On the first page the order passes from the boxes to the combos and skips what is hidden.
    TabParts(tab).Tab1->setCurrentIndex(1);
    focus(TabParts(tab).Kn3Data[6]);
    // The order runs Kn3Data[6], Combo1[2], Kn3Data[7], so it follows neither the array nor the
    // index alone. Up from the combo must lead back to the box it was entered from.
    QTest::keyClick(TabParts(tab).Kn3Data[6], Qt::Key_Return);
    EXPECT_EQ(focused(), TabParts(tab).Combo1[2]);
    QTest::keyClick(TabParts(tab).Combo1[2], Qt::Key_Return);
    EXPECT_EQ(focused(), TabParts(tab).Kn3Data[7]);
    focus(TabParts(tab).Combo1[2]);
    QTest::keyClick(TabParts(tab).Combo1[2], Qt::Key_Up);
    EXPECT_EQ(focused(), TabParts(tab).Kn3Data[6]);

    // Esc changes nothing; Enter in a multi-line box breaks the line.
    const QString before = text("Kn3Data_6");
    QTest::keyClick(TabParts(tab).Kn3Data[6], Qt::Key_Escape);
    EXPECT_EQ(text("Kn3Data_6"), before);
    // The cast confirms that this box is a multi-line one, where Return belongs to the text and
    // must not move the focus as it does in the boxes above.
    auto* address = qobject_cast<QPlainTextEdit*>(TabParts(tab).Kn2Data[7]);
    ASSERT_NE(address, nullptr);
    focus(address);
    QTest::keyClicks(address, "a");
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClicks(address, "b");
    EXPECT_EQ(address->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(focused(), address);
}

TEST_F(InputHandlersTest, EnterChecksThePostalCodeAndTheLicenceNumber)
{
    TabParts(tab).Tab1->setCurrentIndex(1);
    struct Case {
        int box;
        const char* typed;
        const char* message; // empty: the focus moves on
    } cases[] = {
        {8, "1000", "请填写6位数值型数据！"},
        {8, "", ""},
        {6, "123456789012", "请填写13位数值型数据！"},
        {6, "1234567890123", ""},
    };
    for (const Case& c : cases) {
        // The text is set from code so that Return is the only key sent, and a message can only be
        // the length check's answer to it.
        QWidget* box = TabParts(tab).Kn2Data[static_cast<size_t>(c.box)];
        editor::SetBoxText(box, QString::fromUtf8(c.typed));
        focus(box);
        if (*c.message)
            expectInfo(c.message);
        QTest::keyClick(box, Qt::Key_Return);
        // Both sides are true when the entry is refused and false when it passes: "1000" keeps the
        // focus in box 8, while the empty text lets it go on.
        EXPECT_EQ(focused() == box, *c.message != 0) << c.box << " " << c.typed;
        EXPECT_TRUE(dialogs->allAnswered());
    }
    // Enter held down does not bring the message straight back once it is closed.
    QWidget* postal = TabParts(tab).Kn2Data[8];
    editor::SetBoxText(postal, QStringLiteral("1000"));
    focus(postal);
    expectInfo("请填写6位数值型数据！");
    // The key is pressed without a release, as when it is held down. The event built next carries
    // true as its auto-repeat flag. Only one message is announced for the two presses, and the
    // focus must still be in the box at the end.
    QTest::keyPress(postal, Qt::Key_Return);
    EXPECT_TRUE(dialogs->allAnswered());
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(postal, &repeat);
    QTest::keyRelease(postal, Qt::Key_Return);
    EXPECT_EQ(focused(), postal);
}

TEST_F(InputHandlersTest, ChoosingCodeListEntriesFillsTheBoxesBehind)
{
    // Setting the index from code does not make Qt emit activated, which stands for a user's
    // choice, so it is emitted by hand. The prefix includes the point and the blank, so that "1. "
    // does not match "10. ". A missing entry fails the test.
    const auto choose = [](QComboBox* combo, const QString& startsWith) {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(startsWith)) {
                combo->setCurrentIndex(i);
                Q_EMIT combo->activated(i);
                return;
            }
        FAIL() << startsWith.toStdString();
    };
    choose(TabParts(tab).Combo1[1], QStringLiteral("1. "));
    EXPECT_EQ(text("Kn3Data_12"), QStringLiteral("1"));
    EXPECT_EQ(text("Kn3Data_13"), QStringLiteral("正在开采"));
    EXPECT_TRUE(saveEnabled());
    // The text goes in while code 1 has the box disabled. Code 10 enables the reason boxes again,
    // and the "5" must have outlived both switches.
    editor::SetBoxText(TabParts(tab).Kn3Data[14], QStringLiteral("5"));
    EXPECT_FALSE(TabParts(tab).Kn3Data[14]->isEnabled()) << "usability 1 takes no reasons";
    choose(TabParts(tab).Combo1[1], QStringLiteral("10. "));
    EXPECT_TRUE(TabParts(tab).Kn3Data[16]->isEnabled());
    EXPECT_EQ(text("Kn3Data_14"), QStringLiteral("5")) << "their texts stay";

    // The entry is split at its point: the name goes to box 32 and the code to box 33.
    choose(TabParts(tab).Combo5[0], QStringLiteral("201. "));
    EXPECT_EQ(text("Kn2Data_32"), QStringLiteral("伟晶岩型"));
    EXPECT_EQ(text("Kn2Data_33"), QStringLiteral("201"));
    // No activated signal is emitted here, so emptying the two boxes has to follow from the index
    // change itself.
    TabParts(tab).Combo5[0]->setCurrentIndex(0); // the empty entry, from code
    EXPECT_EQ(text("Kn2Data_32"), QString());
    EXPECT_EQ(text("Kn2Data_33"), QString());
}

TEST_F(InputHandlersTest, ThePickListsWriteIntoTheBoxTheyServe)
{
    TabParts(tab).Tab1->setCurrentIndex(1);
    // Focus alone brings up the button. Its tag holds the index of the box being served, which
    // ties the shared Command4 and List1 to one of several boxes.
    focus(TabParts(tab).Kn3Data[15]);
    EXPECT_TRUE(TabParts(tab).Command4->isVisible());
    EXPECT_EQ(TabParts(tab).Command4->property("tag").toString(), QStringLiteral("15"));
    EXPECT_EQ(TabParts(tab).Command4->geometry().right(), TabParts(tab).Kn3Data[15]->geometry().right());
    TabParts(tab).Command4->click();
    ASSERT_TRUE(TabParts(tab).List1->isVisible());
    EXPECT_EQ(focused(), TabParts(tab).List1);
    // Making an item current does not emit itemClicked, so the click is signalled by hand after
    // the selection.
    const auto pick = [](QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        list->setCurrentItem(item);
        Q_EMIT list->itemClicked(item);
    };
    pick(TabParts(tab).List1, 3); // "3. 开采技术条件复杂"
    EXPECT_EQ(text("Kn3Data_15"), QStringLiteral("3"));
    EXPECT_FALSE(TabParts(tab).List1->isVisible());
    EXPECT_FALSE(TabParts(tab).Command4->isVisible());
    // The pick hid the button together with the list, so focusing another reason box has to show
    // it again before it can be clicked.
    focus(TabParts(tab).Kn3Data[14]);
    TabParts(tab).Command4->click();
    pick(TabParts(tab).List1, 0);
    EXPECT_EQ(text("Kn3Data_14"), QStringLiteral("0")) << "the empty entry writes 0";

    TabParts(tab).Tab1->setCurrentIndex(2);
    focus(TabParts(tab).Kn2Data[1]);
    EXPECT_TRUE(TabParts(tab).Command5->isVisible());
    EXPECT_EQ(TabParts(tab).Command5->toolTip(), QStringLiteral("品位单位3"));
    // Command5 and List2 work in the same way for these boxes, but the entry's whole text is
    // written instead of a leading code.
    TabParts(tab).Command5->click();
    EXPECT_EQ(TabParts(tab).List2->x(), TabParts(tab).Kn2Data[1]->x());
    pick(TabParts(tab).List2, 0);
    EXPECT_EQ(text("Kn2Data_1"), TabParts(tab).List2->item(0)->text());
    EXPECT_FALSE(TabParts(tab).List2->isVisible());

    // Leaving the list hides it with its button.
    focus(TabParts(tab).Kn2Data[92]);
    TabParts(tab).Command5->click();
    focus(TabParts(tab).Kn2Data[66]);
    EXPECT_FALSE(TabParts(tab).List2->isVisible());
    EXPECT_FALSE(TabParts(tab).Command5->isVisible());
}

TEST_F(InputHandlersTest, AGroupKeepsOneChoiceInItsHiddenBox)
{
    // Ticking a third box unticks the first, yet a second click on the ticked one clears it too. A
    // group can therefore be empty, which an exclusive button group would not allow by clicking.
    const auto& group = TabParts(tab).CheckGroups.at("Check19");
    group[0]->click();
    EXPECT_EQ(text("Kn2Data_49"), QStringLiteral("露天开采"));
    EXPECT_TRUE(saveEnabled());
    group[2]->click();
    EXPECT_FALSE(group[0]->isChecked());
    EXPECT_EQ(text("Kn2Data_49"), QStringLiteral("露天～地下开采"));
    group[2]->click();
    EXPECT_EQ(text("Kn2Data_49"), QString()) << "unticking leaves the box empty";
    TabParts(tab).CheckGroups.at("Check13")[0]->click();
    EXPECT_EQ(text("Kn2Data_40"), QStringLiteral("简单构造"));
    TabParts(tab).CheckGroups.at("Check18")[0]->click();
    EXPECT_EQ(text("Kn2Data_45"), QStringLiteral("简单"));
}

TEST_F(InputHandlersTest, TheRegionCodeProposesANumberForANewRegistration)
{
    // The clock is fixed because the proposed number carries the year. For 2026 the stored serials
    // 001 and 007 count, giving 008, while 009 belongs to 25 and is passed over.
    program::SetNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    for (const char* n : {"1130102262001", "1130102262007", "1130102252009"})
        row("登记", QString::fromUtf8(n));
    clickListNode("...");
    myvbs::vars.SysConfig.ProvinceCode = 130000;
    TabParts(tab).Command7->click(); // the region picker drops down
    QWidget* picker = TabParts(tab).TreeView2;
    ASSERT_TRUE(picker && picker->isVisible());
    // Five digits must propose nothing. The sixth completes the code 130102, fills the number box
    // and closes the picker.
    QTest::keyClicks(TabParts(tab).Kn2Data[5], "13010");
    EXPECT_EQ(text("Kn1Data_0"), QString());
    QTest::keyClicks(TabParts(tab).Kn2Data[5], "2");
    EXPECT_EQ(text("Kn1Data_0"), QStringLiteral("1130102262008")) << "one above the highest serial of the year";
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102262008"));
    EXPECT_TRUE(TabParts(tab).KeyFieldsChanged);
    EXPECT_FALSE(picker->isVisible());

    // With a number in its box nothing is proposed.
    QTest::keyClick(TabParts(tab).Kn2Data[5], Qt::Key_Backspace);
    QTest::keyClicks(TabParts(tab).Kn2Data[5], "4");
    EXPECT_EQ(text("Kn1Data_0"), QStringLiteral("1130102262008"));
}

TEST_F(InputHandlersTest, ANumberTakenByAnotherRegistrationIsReported)
{
    row("登记", QStringLiteral("1130102242009"));
    TabParts(tab).Tab1->setCurrentIndex(0);
    struct Case {
        const char* typed;
        bool taken;
    } cases[] = {
        {"1130102242001", false}, // the registration's own number
        {"1130102242009", true},  // another registration's
        {"1130102242010", false}, // nobody's
    };
    for (const Case& c : cases) {
        // Twelve characters are set from code and the thirteenth is typed, so the complete number
        // first appears through a keystroke: "113010224200" and then "9".
        editor::SetBoxText(TabParts(tab).Kn1Data[0], QString::fromUtf8(c.typed).left(12));
        // Cleared after the text is set from code, so that the value read below comes from the
        // typed digit. A taken number must leave it false.
        TabParts(tab).KeyFieldsChanged = false;
        if (c.taken)
            expectInfo("【登记号】重复，请重新填写！");
        // The box shows a value set from code from its start: the clerk goes to its end to type on.
        qobject_cast<QLineEdit*>(TabParts(tab).Kn1Data[0])->end(false);
        QTest::keyClicks(TabParts(tab).Kn1Data[0], QString::fromUtf8(c.typed).mid(12));
        EXPECT_EQ(TabParts(tab).KeyFieldsChanged, !c.taken) << c.typed;
        EXPECT_TRUE(dialogs->allAnswered()) << c.typed;
    }

    // For a new registration every stored number is taken.
    dialogs->expectBox(QString::fromUtf8(editor_testing::kQuestion), QStringLiteral("提示"),
                       ui::vbYesNoCancel | ui::vbQuestion, ui::vbNo);
    clickListNode("...");
    expectInfo("【登记号】重复，请重新填写！");
    QTest::keyClicks(TabParts(tab).Kn1Data[0], "1130102242001");
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(InputHandlersTest, WhileLoadingNothingIsMarkedChangedButTheExplorerIsCopied)
{
    // With the flag set, "abc" in the numeric box 17 brings no message and saving stays off,
    // though Kn2Data[2] is still copied to Kn3Data[38]. Once it is cleared, the same SetBoxText
    // call marks the change.
    TabParts(tab).FieldsLoading = true;
    editor::SetBoxText(TabParts(tab).Kn2Data[2], QStringLiteral("新的人"));
    editor::SetBoxText(TabParts(tab).Kn2Data[17], QStringLiteral("abc")); // not even checked
    EXPECT_EQ(text("Kn3Data_38"), QStringLiteral("新的人"));
    EXPECT_FALSE(saveEnabled());
    TabParts(tab).FieldsLoading = false;
    editor::SetBoxText(TabParts(tab).Kn2Data[4], QStringLiteral("130102001"));
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(TabParts(tab).KeyFieldsChanged);
}

} // namespace
