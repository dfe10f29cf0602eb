// A registration number typed into the focused list while the pages hold changes: the keys come one
// at a time at a clerk's pace, the question about the changes comes once when the clerk stops
// typing, and the registration typed is the one loaded.
#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "program.h"

#include <QComboBox>
#include <functional>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;
using editor_testing::kQuestion;

// The program's clock, moved by the test: the pace of the keys never depends on the machine's.
struct Clock {
    Clock() { program::SetNow(now); }
    ~Clock() { program::SetNow({}); }
    void advance(int ms)
    {
        now = now.addMSecs(ms);
        program::SetNow(now);
    }
    QDateTime now{QDate(2026, 5, 1), QTime(9, 0)};
};

class NavTypeToFindTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // One county with two mining areas whose registrations share their first digits.
        registration("1110101122001", "130102001", "甲矿区");
        registration("1110101202001", "130102001", "甲矿区");
        registration("1110102202001", "130102002", "乙矿区");
        registration("1110102242001", "130102002", "乙矿区");
        registration("1130104202005", "", "", 130104); // another county, no mining area
        open();
        activate();
    }
    void registration(const char* n, const char* areaNumber, const char* areaName, int region = 130102)
    {
        row("登记", n, {{"填表人", QString::fromUtf8(n).right(3) + QString::fromUtf8(n).mid(7, 3)}});
        row("查明", n, {{"矿区编号", areaNumber}, {"矿区名称", areaName}, {"行政区代码", region}});
    }
    // The stored text of the box the test edits, for the registration `n`.
    static QString stored(const QString& n) { return n.right(3) + n.mid(7, 3); }
    const editor::NavTree& shownList() const { return tab->navigation().listTree().tree(); }
    QString cursorText() const
    {
        const QModelIndex current = tab->navigation().TvmDataList->currentIndex();
        return current.isValid() ? current.data().toString() : QString();
    }
    // Each key to whatever holds the focus, handled before the next one comes a clerk's pause later.
    void type(Clock& clock, const QString& keys)
    {
        for (const QChar k : keys) {
            clock.advance(QApplication::keyboardInputInterval() / 3);
            QWidget* target = QApplication::focusWidget();
            ASSERT_EQ(target, tab->navigation().TvmDataList) << "the keys go to the list, at " << QString(k).toStdString();
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(k), Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(NavTypeToFindTest, TheQuestionComesOnceAfterTheTypingAndTheNumberTypedIsLoaded)
{
    const QString start = QStringLiteral("1110101122001");
    const QString typedNumber = QStringLiteral("111010224");
    const QString target = QStringLiteral("1110102242001");
    const struct {
        int answer;
        const char* name;
    } answers[] = {{ui::vbNo, "否"}, {ui::vbYes, "是"}};
    for (int mode = 0; mode < 4; ++mode) {
        for (const auto& a : answers) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << a.name);
            Clock clock;
            main->setButtonEnabled(QStringLiteral("SAVE"), false);
            TabParts(tab).CurrentRegNumber = start;
            pickMode(mode);
            ASSERT_EQ(TabParts(tab).CurrentRegNumber, start);
            ASSERT_EQ(text("Kn1Data_1"), stored(start));
            // The clerk opens the mining areas to see their registrations.
            tab->navigation().TvmDataList->expandAll();
            tab->navigation().FocusList();
            editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
            ASSERT_TRUE(saveEnabled());

            const size_t asked = dialogs->calls().size();
            type(clock, typedNumber);
            EXPECT_EQ(dialogs->calls().size(), asked) << "nothing is asked while the clerk types";
            EXPECT_EQ(cursorText(), target) << "the row found holds the cursor";
            EXPECT_EQ(TabParts(tab).CurrentRegNumber, start);
            EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));

            main->onToolbar = [this](const QString&) { main->setButtonEnabled(QStringLiteral("SAVE"), false); };
            dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                               a.answer);
            clock.advance(QApplication::keyboardInputInterval() + 1); // the clerk stopped typing
            ASSERT_TRUE(QTest::qWaitFor([&] { return TabParts(tab).CurrentRegNumber == target; }, 10000))
                << "the registration typed is loaded";
            EXPECT_EQ(dialogs->calls().size(), asked + 1) << "the question came once";
            EXPECT_TRUE(dialogs->allAnswered());
            EXPECT_EQ(text("Kn1Data_1"), stored(target));
            EXPECT_EQ(shownList().node(shownList().selected()).text(), target);
            EXPECT_EQ(cursorText(), target);
            EXPECT_FALSE(saveEnabled());
            EXPECT_EQ(focusName(), "TvmDataList");
            main->onToolbar = {};
        }
    }
}

// Cancel keeps the registration and its changes, and the cursor goes back to it; the typing that
// follows is a new search, asked about again.
TEST_F(NavTypeToFindTest, CancelKeepsTheChangesAndTheCursorGoesBack)
{
    Clock clock;
    const QString start = QStringLiteral("1110101122001");
    clickListNode(start);
    tab->navigation().FocusList();
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                       ui::vbCancel);
    type(clock, QStringLiteral("1110102"));
    clock.advance(QApplication::keyboardInputInterval() + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->allAnswered(); }, 10000)) << "the question is asked";
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, start);
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
    EXPECT_EQ(cursorText(), start);
    EXPECT_TRUE(saveEnabled());

    // Enter ends a search at once; an arrow key drops the row found and moves on from it.
    dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                       ui::vbNo);
    type(clock, QStringLiteral("1110102"));
    EXPECT_EQ(cursorText(), QStringLiteral("1110102202001"));
    press(Qt::Key_Down);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1110102242001"));
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    clock.advance(QApplication::keyboardInputInterval() + 1);
    dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                       ui::vbNo);
    type(clock, QStringLiteral("11101011"));
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1110102242001"));
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, start);

    // Escape drops the row found: nothing is asked, the cursor goes back.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    clock.advance(QApplication::keyboardInputInterval() + 1);
    const size_t asked = dialogs->calls().size();
    type(clock, QStringLiteral("1110102"));
    EXPECT_EQ(cursorText(), QStringLiteral("1110102202001"));
    press(Qt::Key_Escape);
    EXPECT_EQ(cursorText(), start);
    clock.advance(QApplication::keyboardInputInterval() + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->calls().size(), asked);
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, start);
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
}

// The row already shown: a click, Home on the first row or End on the last one changes nothing, so
// nothing is asked and the changes stay.
TEST_F(NavTypeToFindTest, TheRowShownNeitherAsksNorReloads)
{
    const struct {
        int mode;
        const char* shown;
        std::function<void()> act;
        const char* what;
    } cases[] = {
        {0, "1110101202001", [this] { clickListNode(QStringLiteral("1110101202001")); }, "click"},
        {0, "1110101122001", [this] { press(Qt::Key_Home); }, "Home on the first row"},
        {1, "1110102242001", [this] { press(Qt::Key_End); }, "End on the last row"},
        {2, "1110102202001", [this] { clickListNode(QStringLiteral("1110102202001")); }, "click"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
        TabParts(tab).CurrentRegNumber = QString::fromUtf8(c.shown);
        pickMode(c.mode);
        tab->navigation().TvmDataList->expandAll();
        clickListNode(QString::fromUtf8(c.shown));
        ASSERT_EQ(TabParts(tab).CurrentRegNumber, QString::fromUtf8(c.shown));
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
        ASSERT_TRUE(saveEnabled());
        c.act(); // a question would fail: none is scripted
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
        EXPECT_TRUE(saveEnabled());
        EXPECT_TRUE(TabParts(tab).Kn1Data[1]->isEnabled()) << "the pages stay open";
        EXPECT_EQ(shownList().node(shownList().selected()).text(), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(dialogs->calls().empty());
}

} // namespace

namespace {

// The region tree's search waits the same way: a county typed by name is asked about once.
TEST_F(NavTypeToFindTest, ACountyTypedInTheRegionTreeIsAskedAboutOnce)
{
    Clock clock;
    TabParts(tab).CurrentRegNumber = QStringLiteral("1110101122001");
    pickMode(2);
    editor::NavTreeView* regions = tab->navigation().TvDataList;
    regions->expandAll();
    regions->setFocus(Qt::OtherFocusReason);
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    const size_t asked = dialogs->calls().size();
    for (const QString& k : {QStringLiteral("桥"), QStringLiteral("西")}) {
        clock.advance(QApplication::keyboardInputInterval() / 3);
        ASSERT_EQ(QApplication::focusWidget(), regions);
        QTest::sendKeyEvent(QTest::Click, regions, Qt::Key_unknown, k, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dialogs->calls().size(), asked);
    dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                       ui::vbNo);
    clock.advance(QApplication::keyboardInputInterval() + 1);
    const editor::NavTree& tree = tab->navigation().regionTree().tree();
    EXPECT_EQ(regions->currentIndex().data().toString().toStdString(), "桥西区(130104)") << "the row found has the cursor";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->allAnswered(); }, 10000)) << "the question is asked";
    ASSERT_NE(tree.selected(), 0);
    EXPECT_EQ(tree.node(tree.selected()).text().toStdString(), "桥西区(130104)");
    EXPECT_EQ(dialogs->calls().size(), asked + 1);
    EXPECT_EQ(listTexts(), QStringList{"1130104202005"}) << "its list";
}

} // namespace
