// The editor typed into at a clerk's pace: every key goes to the focused widget, one at a time, with
// the events in between processed, and message boxes take the focus as real ones do.
#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "watched_dialogs.h"

#include <QLineEdit>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

class ClerkTypingTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (const char* n : {"1130102242001", "1130102242002"}) {
            row("登记", n);
            row("查明", n, {{"探矿权人", "某矿业公司"}});
        }
        open();
        activate();
        clickListNode("1130102242001");
        ASSERT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102242001"));
    }
    // Keys as the keyboard sends them: to whatever holds the focus, each one handled before the next.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr) << "no widget takes the key " << QString(c).toStdString();
            QTest::keyClick(target, c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    void boxesTakeTheFocus(testing_support::WatchedDialogs& boxes) { testing_support::BoxesTakeTheFocus(boxes, main.get()); }
    QLineEdit* box(std::vector<QWidget*>& array, int index) { return qobject_cast<QLineEdit*>(array[static_cast<size_t>(index)]); }
    void clickTab(int index)
    {
        QTest::mouseClick(TabParts(tab).Tab1, Qt::LeftButton, Qt::NoModifier, TabParts(tab).Tab1->tabRect(index).center());
        QCoreApplication::processEvents();
    }
};

TEST_F(ClerkTypingTest, AMessageBoxLeavesTheCursorWhereTheClerkWasTyping)
{
    QLineEdit* investment = box(TabParts(tab).Kn2Data, 17); // 勘查投资
    TabParts(tab).Tab1->setCurrentIndex(1);
    investment->setFocus(Qt::OtherFocusReason);
    testing_support::WatchedDialogs boxes;
    boxesTakeTheFocus(boxes);
    boxes.expectBox(QStringLiteral("请填写数值型数据！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    type(QStringLiteral("45b"));
    ASSERT_TRUE(boxes.allAnswered());
    EXPECT_EQ(QApplication::focusWidget(), investment);
    EXPECT_EQ(investment->cursorPosition(), 3);
    press(Qt::Key_Backspace);
    type(QStringLiteral("3"));
    EXPECT_EQ(investment->text(), QStringLiteral("453"));
    // Leaving for another box of the form still shows the value from its start.
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), investment);
    EXPECT_EQ(investment->cursorPosition(), 0);
}

TEST_F(ClerkTypingTest, KeysTypedAfterAPageTabIsClickedGoIntoThatPagesFirstBox)
{
    const QString mode = tab->navigation().cobNavigate->currentText();
    const struct {
        int page;
        const char* firstBox;
        const char* typed;
        const char* after;
    } cases[] = {{1, "Kn2Data_6", "37", "37"},     // 许可证号
                 {3, "Kn6Data_0", "2.5", "2.5"},   // 矿权面积
                 {0, "Kn2Data_2", "新", "新某矿业公司"}}; // 探矿权人, typed where the value starts
    for (const auto& c : cases) {
        clickTab(c.page);
        ASSERT_EQ(TabParts(tab).Tab1->currentIndex(), c.page);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.firstBox);
        const QString typed = QString::fromUtf8(c.typed);
        if (typed.front().unicode() < 0x80) {
            type(typed);
        } else {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        }
        EXPECT_EQ(text(c.firstBox).toStdString(), c.after);
    }
    EXPECT_EQ(tab->navigation().cobNavigate->currentText(), mode);
    EXPECT_TRUE(saveEnabled());
}

TEST_F(ClerkTypingTest, ALockedPageLeavesTheKeysWithTheTabStrip)
{
    tab->ForgetRegistration(); // nothing loaded: the pages are locked
    clickTab(2);
    EXPECT_EQ(QApplication::focusWidget(), TabParts(tab).Tab1);
    press(Qt::Key_Right);
    EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), 3) << "the arrows turn the pages";
}

// Wherever a row is clicked, its margin included, the registration shown is the one selected.
TEST_F(ClerkTypingTest, AClickInARowsLeftMarginLoadsThatRegistration)
{
    editor::NavTreeView* view = tab->navigation().TvmDataList;
    const int node = listNode(QStringLiteral("1130102242002"));
    const QModelIndex index = view->navModel()->indexOf(node);
    const QRect rect = view->visualRect(index);
    ASSERT_GT(rect.left(), 0) << "the rows have a margin left of their text";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() / 2, rect.center().y()));
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102242002"));
    EXPECT_EQ(list().selected(), node);
    EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{index});

    // The other buttons neither load nor select.
    const QModelIndex first = view->navModel()->indexOf(listNode(QStringLiteral("1130102242001")));
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, view->visualRect(first).center());
        EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102242002"));
        EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{index});
    }
}

TEST_F(ClerkTypingTest, TheCountFollowsARebuildThatLoadsNothing)
{
    ASSERT_EQ(main->statusText(3), QStringLiteral("共有2个项目"));
    for (const char* n : {"1130102242003", "1130102242004", "1130102242005"}) {
        row("登记", n);
        row("查明", n);
    }
    tab->navigation().Get_Data_All(); // as after an append import: a new list, nothing loaded
    EXPECT_EQ(main->statusText(3), QStringLiteral("共有5个项目"));
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102242001"));
}

// 总厚度 takes four characters: the fifth and later ones are refused, each with a beep.
TEST_F(ClerkTypingTest, ACharacterBeyondTheBoxsWidthIsRefusedWithABeep)
{
    const testing_support::CountedBeeps beeps;
    QLineEdit* thickness = box(TabParts(tab).Kn2Data, 36);
    TabParts(tab).Tab1->setCurrentIndex(1);
    thickness->setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("11001.1"));
    EXPECT_EQ(thickness->text(), QStringLiteral("1100"));
    EXPECT_EQ(beeps.count, 3);
    press(Qt::Key_Backspace);
    type(QStringLiteral("5"));
    EXPECT_EQ(thickness->text(), QStringLiteral("1105"));
    EXPECT_EQ(beeps.count, 3) << "a character that fits is no refusal";
    // A longer stored value loaded into the box is not typing.
    editor::SetBoxText(thickness, QStringLiteral("123456"));
    EXPECT_EQ(thickness->text(), QStringLiteral("123456"));
    EXPECT_EQ(beeps.count, 3);
}

} // namespace
