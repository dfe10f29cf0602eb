#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "program.h"
#include "screen_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;
using editor_testing::kQuestion;

class NavigationPanelTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        registration("1130102242001", "130102001", "甲矿区", 130102);
        registration("1130102242002", "130102001", "甲矿区", 130102);
        registration("1130104202005", "130104001", "乙矿区", 130104);
        registration("1110101232001", "", "", 110101);
        open();
    }
    void registration(const char* n, const char* areaNumber, const char* areaName, int region)
    {
        row("登记", n, {{"填表人", QString::fromUtf8(n).right(3)}});
        row("查明", n, {{"矿区编号", areaNumber}, {"矿区名称", areaName}, {"行政区代码", region}});
    }
    // The registration on the pages, with its number made the current one.
    void show(const char* n)
    {
        clickListNode(QString::fromUtf8(n));
        ASSERT_EQ(TabParts(tab).CurrentRegNumber, QString::fromUtf8(n));
    }
    const editor::NavTree& regions() const { return tab->navigation().regionTree().tree(); }
    QString selectedText(const editor::NavTree& t) const { return t.selected() ? t.node(t.selected()).text() : QString(); }
    bool pagesLocked() const { return !TabParts(tab).Kn1Data[1]->isEnabled(); }
};

TEST_F(NavigationPanelTest, EachModeRebuildsAndReloadsTheCurrentRegistration)
{
    show("1130102242002");
    struct Case {
        int mode;
        bool regionTreeShown;
        QStringList list;
        const char* region;  // selected in the region tree
        const char* count;   // status panel 3
    } cases[] = {
        {0, false, {"1110101232001", "1130102242001", "1130102242002", "1130104202005", "..."}, "", "共有4个项目"},
        {1, false, {"甲矿区", "1130102242001", "1130102242002", "乙矿区", "1130104202005"}, "", "共有3个项目"},
        {2, true, {"1130102242001", "1130102242002"}, "长安区(130102)", "共有2个项目"},
        {3, true, {"甲矿区", "1130102242001", "1130102242002"}, "长安区(130102)", "共有2个项目"},
    };
    for (const Case& c : cases) {
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QString()); // the load must bring it back
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
        pickMode(c.mode);
        EXPECT_EQ(listTexts(), c.list) << c.mode;
        EXPECT_EQ(tab->navigation().TvDataList->isHidden(), !c.regionTreeShown) << c.mode;
        EXPECT_EQ(selectedText(regions()), QString::fromUtf8(c.region)) << c.mode;
        EXPECT_EQ(selectedText(list()), QStringLiteral("1130102242002")) << c.mode;
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("002")) << "reloaded in mode " << c.mode;
        EXPECT_FALSE(pagesLocked()) << c.mode;
        EXPECT_EQ(main->statusText(3), QString::fromUtf8(c.count)) << c.mode;
    }
}

TEST_F(NavigationPanelTest, ARegistrationNoLongerListedStaysOnTheLockedPages)
{
    show("1110101232001");
    pickMode(1); // it has no mining-area number
    EXPECT_EQ(list().selected(), 0);
    EXPECT_TRUE(pagesLocked());
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001")) << "the pages keep their content";
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(main->buttonEnabled(QStringLiteral("DEL")));

    // A text typed into the combo names no mode: the rebuild only locks.
    pickMode(0);
    tab->navigation().cobNavigate->setEditText(QStringLiteral("随便"));
    const QStringList before = listTexts();
    tab->navigation().cobNavigate_Click();
    EXPECT_EQ(listTexts(), before);
    EXPECT_TRUE(pagesLocked());
}

TEST_F(NavigationPanelTest, RegionClicksListACountyAndOnlyLockForTheOthers)
{
    show("1130102242001");
    pickMode(2);
    const int county = regions().find(QStringLiteral("C130104"));
    ASSERT_NE(county, 0);
    clickNode(tab->navigation().TvDataList, county);
    EXPECT_EQ(listTexts(), QStringList{"1130104202005"});
    EXPECT_EQ(regions().selected(), county);
    EXPECT_TRUE(pagesLocked());
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001")) << "a region click loads nothing";
    EXPECT_FALSE(main->buttonEnabled(QStringLiteral("DEL")));

    clickNode(tab->navigation().TvDataList, regions().find(QStringLiteral("A130000")));
    EXPECT_EQ(listTexts(), QStringList{"1130104202005"}) << "a province keeps the list";

    clickListNode("1130104202005");
    EXPECT_FALSE(pagesLocked());
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("005"));

    // After a refresh of the filter the region modes show an empty list until a region is clicked.
    tab->navigation().Data_All_Refresh();
    EXPECT_TRUE(listTexts().isEmpty());
    EXPECT_GT(regions().count(), 0);
}

// The region tree the clerk clicked keeps the focus through the lock and the list it fills, so the
// arrow keys go on in it: each county reached lists its registrations, a city only locks.
TEST_F(NavigationPanelTest, TheArrowKeysGoOnInTheRegionTreeAfterAClick)
{
    show("1130102242001");
    activate();
    const struct {
        int mode;
        QStringList changan; // 长安区(130102)
        QStringList qiaoxi;  // 桥西区(130104)
    } cases[] = {
        {2, {"1130102242001", "1130102242002"}, {"1130104202005"}},
        {3, {"甲矿区", "1130102242001", "1130102242002"}, {"乙矿区", "1130104202005"}},
    };
    for (const auto& c : cases) {
        pickMode(c.mode);
        tab->navigation().TvDataList->expandAll();
        const int changan = regions().find(QStringLiteral("C130102"));
        const int qiaoxi = regions().find(QStringLiteral("C130104"));
        const int city = regions().find(QStringLiteral("B130100"));
        ASSERT_TRUE(changan && qiaoxi && city) << c.mode;
        clickNode(tab->navigation().TvDataList, changan);
        EXPECT_EQ(focusName(), "TvDataList") << c.mode;
        const struct {
            Qt::Key key;
            int selected;
            const QStringList& list;
        } steps[] = {{Qt::Key_Down, qiaoxi, c.qiaoxi}, {Qt::Key_Up, changan, c.changan}, {Qt::Key_Up, city, c.changan}};
        for (const auto& step : steps) {
            press(step.key);
            EXPECT_EQ(focusName(), "TvDataList") << c.mode;
            EXPECT_EQ(regions().selected(), step.selected) << c.mode;
            EXPECT_EQ(listTexts(), step.list) << c.mode;
            EXPECT_TRUE(pagesLocked()) << c.mode;
            EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001")) << "a region reached by a key loads nothing";
        }
    }
}

// The same for the registration list: after a click on a registration or on a mining area, in every
// mode, the arrow keys move on in the list and each node reached is loaded or locks as a click does.
TEST_F(NavigationPanelTest, TheArrowKeysGoOnInTheListAfterAClick)
{
    activate();
    const struct {
        int mode;
        const char* county; // clicked first in the region modes
        const char* clicked;
        std::vector<std::pair<Qt::Key, const char*>> steps; // a key, and the node it reaches
    } cases[] = {
        {0, nullptr, "1110101232001", {{Qt::Key_Down, "1130102242001"}, {Qt::Key_Down, "1130102242002"}}},
        // The rebuild opened 甲矿区 to show the registration it reselected.
        {1, nullptr, "乙矿区", {{Qt::Key_Up, "1130102242002"}, {Qt::Key_Up, "1130102242001"}, {Qt::Key_Up, "甲矿区"},
                                {Qt::Key_Left, "甲矿区"}, {Qt::Key_Down, "乙矿区"}}},
        {2, "C130102", "1130102242001", {{Qt::Key_Down, "1130102242002"}, {Qt::Key_Up, "1130102242001"}}},
        {3, "C130102", "甲矿区", {{Qt::Key_Right, "甲矿区"}, {Qt::Key_Down, "1130102242001"}, {Qt::Key_Down, "1130102242002"},
                                  {Qt::Key_Up, "1130102242001"}, {Qt::Key_Up, "甲矿区"}}},
    };
    for (const auto& c : cases) {
        pickMode(c.mode);
        if (c.county) {
            tab->navigation().TvDataList->expandAll();
            clickNode(tab->navigation().TvDataList, regions().find(QString::fromUtf8(c.county)));
        }
        clickListNode(QString::fromUtf8(c.clicked));
        EXPECT_EQ(focusName(), "TvmDataList") << c.mode;
        for (const auto& [key, reached] : c.steps) {
            press(key);
            const QString node = QString::fromUtf8(reached);
            EXPECT_EQ(focusName(), "TvmDataList") << c.mode << " " << reached;
            EXPECT_EQ(selectedText(list()), node) << c.mode;
            const bool registration = node.size() == 13;
            EXPECT_EQ(pagesLocked(), !registration) << c.mode << " " << reached;
            if (registration) {
                EXPECT_EQ(TabParts(tab).CurrentRegNumber, node) << c.mode;
            }
        }
    }
}

TEST_F(NavigationPanelTest, AMiningAreaNodeLocksThePagesAndLoadsNothing)
{
    show("1130102242001");
    pickMode(1);
    clickListNode("乙矿区");
    EXPECT_TRUE(pagesLocked());
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001"));
    for (const char* key : {"SAVE", "DEL"})
        EXPECT_FALSE(main->buttonEnabled(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(TabParts(tab).Command2->isEnabled());
    EXPECT_FALSE(TabParts(tab).Command3->isEnabled());
}

TEST_F(NavigationPanelTest, UnsavedChangesAreAskedForBeforeTheyAreReplaced)
{
    const QString question = QString::fromUtf8(kQuestion);
    const int style = ui::vbYesNoCancel | ui::vbQuestion;
    const QString title = QStringLiteral("提示");
    show("1130102242001");
    const auto type = [&] {
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
        ASSERT_TRUE(saveEnabled());
    };

    // Cancel: the registration, its typed text and the selection stay.
    type();
    dialogs->expectBox(question, title, style, ui::vbCancel);
    clickListNode("1130102242002");
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
    EXPECT_EQ(selectedText(list()), QStringLiteral("1130102242001"));
    EXPECT_EQ(tab->navigation().TvmDataList->currentIndex(), tab->navigation().listTree().indexOf(list().selected()));
    EXPECT_TRUE(saveEnabled());

    // The same for a rebuild and for a region click.
    dialogs->expectBox(question, title, style, ui::vbCancel);
    pickMode(2);
    EXPECT_EQ(tab->navigation().cobNavigate->currentText(), QStringLiteral("登记号")) << "the combo shows the mode of the trees";
    EXPECT_TRUE(tab->navigation().TvDataList->isHidden());
    EXPECT_FALSE(pagesLocked());

    // Yes with a save that stops at the validation: nothing is replaced.
    main->onToolbar = [](const QString&) {}; // SAVE stays enabled
    dialogs->expectBox(question, title, style, ui::vbYes);
    clickListNode("1130102242002");
    EXPECT_EQ(main->fired_, QStringList{"SAVE"});
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));

    // Yes with a save that goes through: then the clicked registration loads.
    main->onToolbar = [this](const QString&) { main->setButtonEnabled(QStringLiteral("SAVE"), false); };
    dialogs->expectBox(question, title, style, ui::vbYes);
    clickListNode("1130102242002");
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("002"));

    // No: the changes go.
    type();
    dialogs->expectBox(question, title, style, ui::vbNo);
    clickListNode("1130104202005");
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("005"));

    // A click on the registration shown would change nothing: it neither asks nor rereads.
    type();
    clickListNode("1130104202005");
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(dialogs->allAnswered());
}

// Digits typed one at a time into the focused list find a registration by the start of its number
// and load it as an arrow key does: asking first when the pages hold changes. A screen reader sees
// the list's registrations and hears the one reached.
TEST_F(NavigationPanelTest, TypingInTheListLoadsTheRegistrationItFindsAndAsksFirst)
{
    editor_testing::ScreenReader reader;
    QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
    program::SetNow(now);
    const auto pause = [&] {
        now = now.addMSecs(QApplication::keyboardInputInterval() + 1);
        program::SetNow(now);
    };
    const auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_EQ(target, tab->navigation().TvmDataList) << "the keys go to the list";
            QTest::keyClick(target, *k);
            QCoreApplication::processEvents();
        }
    };
    activate();
    show("1110101232001");
    type("1130104");
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130104202005"));
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("005"));
    EXPECT_EQ(selectedText(list()), QStringLiteral("1130104202005"));
    EXPECT_FALSE(pagesLocked());
    EXPECT_FALSE(saveEnabled());

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(tab->navigation().TvmDataList);
    ASSERT_NE(rows, nullptr);
    QStringList heardRows;
    for (int i = 0; i < rows->childCount(); ++i)
        heardRows << rows->child(i)->text(QAccessible::Name);
    EXPECT_EQ(heardRows, (QStringList{"1110101232001", "1130102242001", "1130102242002", "1130104202005", "..."}));
    QString focused;
    for (const auto& h : reader.heard())
        if (h.type == QAccessible::Focus && h.child >= 0)
            focused = h.text;
    EXPECT_EQ(focused, QStringLiteral("1130104202005")) << "the reader heard the registration reached";
    EXPECT_TRUE(rows->focusChild() && rows->focusChild()->state().selected);

    // With changes on the pages, the search asks once the clerk stops typing, before it moves:
    // Cancel keeps everything.
    const QString question = QString::fromUtf8(kQuestion);
    const int style = ui::vbYesNoCancel | ui::vbQuestion;
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    ASSERT_TRUE(saveEnabled());
    pause();
    dialogs->expectBox(question, QStringLiteral("提示"), style, ui::vbCancel);
    type("1"); // after the last registration: "..." does not match, the search wraps to the first
    pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->allAnswered(); }, 10000)) << "the question";
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130104202005"));
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
    EXPECT_EQ(selectedText(list()), QStringLiteral("1130104202005"));
    // No: the changes go and the registration found loads.
    pause();
    dialogs->expectBox(question, QStringLiteral("提示"), style, ui::vbNo);
    type("1");
    pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TabParts(tab).CurrentRegNumber == QStringLiteral("1110101232001"); }, 10000))
        << "the registration found is loaded";
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001"));
    // Text that begins no number moves nothing and asks nothing.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    pause();
    type("5");
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改过"));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(NavigationPanelTest, ARebuildWhileANewRegistrationIsTypedStartsItAgainOnlyWhenAllowed)
{
    clickListNode("...");
    editor::SetBoxText(TabParts(tab).Kn2Data[3], QStringLiteral("新矿区"));
    dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                       ui::vbNo);
    tab->navigation().cobNavigate_Activated();
    EXPECT_EQ(selectedText(list()), QStringLiteral("..."));
    EXPECT_EQ(text("Kn2Data_3"), QString()) << "the new registration starts again";
    EXPECT_FALSE(pagesLocked());
}

// Another window changed the data and refreshes the editor: nothing asks, nothing typed is
// written back, and the list shows what the database now holds.
TEST_F(NavigationPanelTest, ARefreshAfterOtherWindowsChangedDataNeitherAsksNorSaves)
{
    const char* tables[] = {"登记", "查明", "报告", "坐标", "质量", "资源储量"};
    for (int mode : {0, 1}) {
        pickMode(mode);
        show("1130102242002");
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
        ASSERT_TRUE(saveEnabled());

        // The registration shown is deleted elsewhere, another one is added.
        for (const char* t : tables)
            exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"登记号\"='1130102242002'").arg(QString::fromUtf8(t)));
        registration("1130102242009", "130102001", "甲矿区", 130102);
        tab->navigation().cobNavigate_Click(); // any question would fail: none is scripted
        EXPECT_EQ(listNode(QStringLiteral("1130102242002")), 0) << mode;
        EXPECT_NE(listNode(QStringLiteral("1130102242009")), 0) << mode;
        EXPECT_FALSE(saveEnabled()) << mode;
        EXPECT_TRUE(pagesLocked()) << mode;
        for (const char* t : tables)
            EXPECT_EQ(conn->query(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"登记号\"='1130102242002'")
                                      .arg(QString::fromUtf8(t)))
                          .empty(),
                      true)
                << t << " written back in mode " << mode;

        // The registration shown is still there: it is reloaded over the typed text.
        show("1130102242001");
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
        tab->navigation().cobNavigate_Click();
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001")) << mode;
        EXPECT_FALSE(saveEnabled()) << mode;
        EXPECT_EQ(conn->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"='1130102242001'"))
                      .field(0)
                      .toText(),
                  QStringLiteral("001"));

        // The flat list of everything neither asks either.
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
        tab->navigation().Get_Data_All();
        EXPECT_NE(listNode(QStringLiteral("1130102242009")), 0) << mode;
        exec(QStringLiteral("DELETE FROM \"登记\" WHERE \"登记号\"='1130102242009'"));
        exec(QStringLiteral("DELETE FROM \"查明\" WHERE \"登记号\"='1130102242009'"));
        registration("1130102242002", "130102001", "甲矿区", 130102);
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
    }
    EXPECT_TRUE(dialogs->allAnswered());
}

// A window about to change data settles the clerk's edits first.
TEST_F(NavigationPanelTest, SettlingUnsavedEditsSavesDropsOrStopsTheCaller)
{
    const QString question = QString::fromUtf8(kQuestion);
    const int style = ui::vbYesNo | ui::vbQuestion;
    const QString title = QStringLiteral("提示");
    show("1130102242001");

    // Nothing typed: nothing asked.
    EXPECT_TRUE(shell::SettleEditorEdits());

    const struct {
        int answer;
        bool saveGoesThrough;
        bool keepGoing;
        const char* shown;
    } cases[] = {
        {ui::vbNo, true, true, "001"},      // dropped: the stored text is shown again
        {ui::vbYes, false, false, "改过"},  // the save failed: the caller stops, the text stays
        {ui::vbYes, true, true, "改过"},    // saved
    };
    for (const auto& c : cases) {
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
        ASSERT_TRUE(saveEnabled());
        main->onToolbar = [&](const QString&) {
            if (c.saveGoesThrough)
                main->setButtonEnabled(QStringLiteral("SAVE"), false);
        };
        dialogs->expectBox(question, title, style, c.answer);
        EXPECT_EQ(shell::SettleEditorEdits(), c.keepGoing) << c.answer;
        EXPECT_EQ(text("Kn1Data_1"), QString::fromUtf8(c.shown)) << c.answer;
        EXPECT_EQ(saveEnabled(), !c.keepGoing) << c.answer;
        if (!c.keepGoing)
            continue;
        // Settled: the refresh that follows the change asks nothing.
        tab->navigation().cobNavigate_Click();
        EXPECT_EQ(selectedText(list()), QStringLiteral("1130102242001"));
    }
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(NavigationPanelTest, AModeThatFailsToBuildShowsItsErrorOnceAndKeepsTheNewEntry)
{
    tab->navigation().query().QueryCondition.chamingSql = QStringLiteral("and nocolumn=?");
    tab->navigation().query().QueryCondition.chamingParams = {db::Value(1)};
    dialogs->expectErrorBox();
    pickMode(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(listTexts(), QStringList{"..."});
}

TEST_F(NavigationPanelTest, TheQueryButtonListsTheFilteredRegistrationsAndLoadsTheFirst)
{
    show("1130104202005");
    int opened = 0;
    editor::QueryDialog() = [&](editor::QueryState&) {
        ++opened;
        EXPECT_TRUE(tab->navigation().query().QueryCondition.chamingSql.isEmpty()) << "the button empties the filter first";
        tab->navigation().query().QueryCondition.chamingSql = QStringLiteral("and \"矿区名称\" like ?");
        tab->navigation().query().QueryCondition.chamingParams = {db::Value("甲%")};
    };
    tab->navigation().Command6->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(listTexts(), (QStringList{"1130102242001", "1130102242002", "..."}));
    EXPECT_EQ(selectedText(list()), QStringLiteral("1130102242001"));
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("001"));

    // The flat list of everything ignores the filter; the next rebuild applies it again.
    tab->navigation().Get_Data_All();
    EXPECT_EQ(listTexts().size(), 5);
    tab->navigation().cobNavigate_Click();
    EXPECT_EQ(listTexts().size(), 3);

    // With unsaved changes the button asks first; Cancel keeps everything.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
    dialogs->expectBox(QString::fromUtf8(kQuestion), QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion,
                       ui::vbCancel);
    tab->navigation().Command6->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(tab->navigation().query().QueryCondition.chamingSql.isEmpty());
}

TEST_F(NavigationPanelTest, TheDisplayModeSwapOnlyTouchesMiningAreaNodes)
{
    pickMode(1);
    tab->SwapNodeTextAndTag();
    EXPECT_EQ(listTexts().front(), QStringLiteral("130102001"));
    tab->SwapNodeTextAndTag();
    EXPECT_EQ(listTexts().front(), QStringLiteral("甲矿区"));

    pickMode(0);
    const QStringList flat = listTexts();
    tab->SwapNodeTextAndTag();
    EXPECT_EQ(listTexts(), flat);

    myvbs::vars.ViewConfig.NavViewMode = QStringLiteral("0");
    pickMode(1);
    EXPECT_EQ(listTexts().front(), QStringLiteral("130102001")) << "numbers mode builds with the area numbers";
}

TEST_F(NavigationPanelTest, TheCountShownAtEachLoadFollowsEveryChangeOfTheList)
{
    show("1130102242001");
    ASSERT_EQ(main->statusText(3), QStringLiteral("共有4个项目"));
    editor::NavTreeModel& m = tab->navigation().listTree();
    const QString added = QStringLiteral("1130102242009"), typed = QStringLiteral("1130102242010");
    const auto remove = [&](const char* key) { m.remove(m.tree().find(QString::fromUtf8(key))); };
    const struct {
        const char* change;
        std::function<void()> apply;
        const char* count;
    } cases[] = {
        {"a registration added", [&] { m.add(0, added, added, added); }, "共有5个项目"},
        {"the new entry made a registration",
         [&] { m.setNode(editor::FindNewEntryNode(m.tree()), typed, typed, typed); }, "共有6个项目"},
        {"a registration removed", [&] { m.remove(m.tree().find(added)); }, "共有5个项目"},
        {"a rebuild into mining areas", [&] { pickMode(1); }, "共有3个项目"},
        // The area left without registrations is a leaf, which the list counts as it counts any leaf.
        {"an area's only registration removed", [&] { remove("B1130104202005"); }, "共有3个项目"},
        {"one of two removed", [&] { remove("B1130102242002"); }, "共有2个项目"},
    };
    for (const auto& c : cases) {
        c.apply();
        // Loaded again as another window has it loaded: a click on the row shown would change nothing.
        m.select(listNode(QStringLiteral("1130102242001")));
        shell::Editor()->LoadSelected();
        EXPECT_EQ(main->statusText(3).toStdString(), c.count) << c.change;
    }
}

TEST_F(NavigationPanelTest, OtherWindowsLoadTheNodeTheySelected)
{
    tab->navigation().listTree().select(listNode("1130102242002"));
    shell::Editor()->LoadSelected();
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("002"));
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102242002"));
}

} // namespace
