/*
 * Checks how stored registration text becomes box text and how a click in the navigation tree
 * fills the pages. The rule tests call the split, round and join functions directly, without a
 * database. The RegistrationLoadTest cases insert rows, open the tab, click a node and then read
 * back boxes, check boxes, grids, buttons and the status bar. A load that fails in part still has
 * to show what it could read, but it reports once in an error box and leaves the pages locked. An
 * expected box must be scripted before the click that raises it.
 */
#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "registration_load.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

// The split is at the first dash, and the dash itself goes into neither box. Text without a dash
// counts as the local number, so 87654321 leaves the first box empty instead of landing in it.
TEST(RegistrationLoadRulesTest, PhoneSplit)
{
    struct Case {
        const char* stored;
        const char* first;
        const char* second;
    } cases[] = {
        {"0311-87654321", "0311", "87654321"},
        {"-87654321", "", "87654321"},
        {"0311-8765-4321", "0311", "8765-4321"}, // later dashes stay in the second box
        {"87654321", "", "87654321"},           // without a dash nothing is lost
        {"", "", ""},
        {"-", "", ""},
    };
    for (const Case& c : cases) {
        const editor::PhoneParts p = editor::SplitPhone(QString::fromUtf8(c.stored));
        EXPECT_EQ(p.first, QString::fromUtf8(c.first)) << c.stored;
        EXPECT_EQ(p.second, QString::fromUtf8(c.second)) << c.stored;
    }
}

// Grades are rounded to four decimals and lose trailing zeros, so 3.00 becomes 3. In 2.00005 the
// kept digit 0 is even and the half drops, giving 2; in 2.00015 the kept 1 is odd and goes up to
// 2.0002. 2.000050001 lies beyond the half and rounds up. Text that is no number, such as abc, and
// empty text pass through unchanged.
TEST(RegistrationLoadRulesTest, GradeRounding)
{
    struct Case {
        const char* text;
        const char* rounded;
    } cases[] = {
        {"12.345678", "12.3457"}, {"0.5", "0.5"},         {"3.00", "3"},         {"", ""},
        {"2.00005", "2"},         {"2.00015", "2.0002"},  {"2.000050001", "2.0001"}, // halves go to the even digit
        {"9.99995", "10"},        {"-1.23456", "-1.2346"}, {"1.5E-5", "0"},       {"abc", "abc"},
        {"12.3", "12.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::RoundGradeText(QString::fromUtf8(c.text)), QString::fromUtf8(c.rounded)) << c.text;
}

// Splitting alone would lose the stored form: 2005 and 2005年 both show as 2005 with empty month
// and day. DateTextToStore therefore takes the stored text as well and returns it unchanged while
// the boxes still show what it splits into.
TEST(RegistrationLoadRulesTest, DateTextsSplitAndComeBackUnchanged)
{
    struct Case {
        const char* stored;
        editor::DateParts shown;
    } cases[] = {
        {"2005年3月", {"2005", "3", ""}},
        {"2005年3月1日", {"2005", "3", "1"}},
        {"2005年", {"2005", "", ""}},
        {"2005/3/1", {"2005/3/1", "", ""}}, // another form stands whole in the year box
        {"2005", {"2005", "", ""}},
        {"3月1日", {"3月1日", "", ""}},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(editor::SplitStoredDate(stored), c.shown) << c.stored;
        EXPECT_EQ(editor::DateTextToStore(stored, c.shown), stored) << "untouched: " << c.stored;
    }
    // The boxes no longer match the split of the stored text, so the parts are joined with their
    // units. Empty parts add nothing: 2006 and 5 without a day give 2006年5月.
    EXPECT_EQ(editor::DateTextToStore("2005", {"2006", "", ""}), QStringLiteral("2006年")) << "typed over: joined";
    EXPECT_EQ(editor::DateTextToStore("", {"2006", "5", ""}), QStringLiteral("2006年5月"));
    EXPECT_EQ(editor::RecordCountText(12), QStringLiteral("共有12个项目"));
}

class RegistrationLoadTest : public EditorTest {
protected:
    // Writes one row under the same number into each of the four tables a load reads. The values
    // include the awkward kinds: a Null grade, a Null boundary, an empty explorer in 报告 beside a
    // filled one in 查明, and one date in a form that cannot be split. Tests call this before open()
    // and alter the tables afterwards if they need damage.
    void fullRegistration(const QString& n)
    {
        row("登记", n,
            {{"填表人", "张三"}, {"填表日期", "2005年3月"}, {"核实日期", "2006/1/2"}, {"审定意见", "同意"}});
        row("查明", n,
            {{"探矿权人", "某矿业公司"},
             {"矿区名称", "甲矿区"},
             {"行政区代码", 130102},
             {"电话号码", "0311-87654321"},
             {"入选品位1", 12.345678},
             {"精矿品位1", 3.0},
             {"尾矿品位1", db::Value()},
             {"有效期止", "2010年12月31日"},
             {"矿床类型代码", 201},
             {"交通类别", "公路"},
             {"构造复杂程度", "简单"},       // a caption
             {"煤层稳定程度", "较稳定煤层"}, // a stored text
             {"开采方式", "露天～地下开采"}});
        row("报告", n,
            {{"报告名称", "勘探报告"},
             {"探矿权人", ""},
             {"勘查阶段码", 3},
             {"可利用情况码", 1},
             {"未用原因1码", "5"},
             {"评审日期", "2006年12月1日"}});
        row("坐标", n, {{"矿权坐标", db::Value()}, {"计算坐标", "1,4,"}, {"钻孔", 5}});
    }
};

// The second registration has a row in 登记 only; it is there so that the count in the status bar is
// 2 and differs from the one registration that is loaded.
TEST_F(RegistrationLoadTest, AClickOnARegistrationFillsEveryPage)
{
    fullRegistration("1130102242001");
    row("登记", "1130102242002");
    open();
    clickListNode("1130102242001");

    // Pairs a box with the text it must show. Codes fill two boxes: 勘查阶段码 3 puts 3 into Kn3Data_10
    // and 详查 into Kn3Data_11. A split date fills three: 2006年12月1日 gives 2006, 12 and 1 in
    // Kn3Data_18 to 20.
    struct Expect {
        const char* box;
        const char* text;
    } expected[] = {
        {"Kn1Data_0", "1130102242001"},
        {"Kn1Data_1", "张三"},
        {"Kn1Data_3", "2005"}, {"Kn1Data_4", "3"}, {"Kn1Data_5", ""},     // 2005年3月
        {"Kn1Data_10", "2006/1/2"}, {"Kn1Data_11", ""},                    // a date of another form, whole
        {"Kn1Data_19", "同意"},
        {"Kn2Data_2", "某矿业公司"},
        {"Kn2Data_5", "130102"},
        {"Kn2Data_9", "0311"}, {"Kn2Data_10", "87654321"},
        {"Kn2Data_14", "2010"}, {"Kn2Data_15", "12"}, {"Kn2Data_16", "31"},
        {"Kn2Data_69", "12.3457"}, {"Kn2Data_70", "3"}, {"Kn2Data_71", ""},
        {"Kn2Data_32", "伟晶岩型"}, {"Kn2Data_33", "201"},                // from the deposit-type combo
        {"Kn2Data_25", "公路"},
        {"Kn2Data_40", "简单构造"},                                        // caption found, stored text kept
        {"Kn2Data_41", "较稳定煤层"},
        {"Kn2Data_49", "露天～地下开采"},
        {"Kn3Data_0", "勘探报告"},
        {"Kn3Data_38", ""},                                                // 报告 has its own, empty, explorer
        {"Kn3Data_10", "3"}, {"Kn3Data_11", "详查"},
        {"Kn3Data_12", "1"}, {"Kn3Data_13", "正在开采"},
        {"Kn3Data_14", "5"},
        {"Kn3Data_18", "2006"}, {"Kn3Data_19", "12"}, {"Kn3Data_20", "1"},
        {"Kn6Data_6", "5"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(text(e.box), QString::fromUtf8(e.text)) << e.box;

    // The check boxes follow the loaded text: 简单 checks the first of Check13 and 较稳定煤层 the second
    // of Check14.
    EXPECT_TRUE(TabParts(tab).CheckGroups.at("Check13")[0]->isChecked());
    EXPECT_TRUE(TabParts(tab).CheckGroups.at("Check14")[1]->isChecked());
    EXPECT_FALSE(TabParts(tab).CheckGroups.at("Check11")[0]->isChecked());
    // 可利用情况码 1 disables the reason box, yet the stored reason code 5 must survive the load, or a
    // later save could drop it from the table.
    EXPECT_FALSE(TabParts(tab).Kn3Data[15]->isEnabled()) << "usability 1 takes no reasons";
    EXPECT_EQ(text("Kn3Data_14"), QStringLiteral("5")) << "the reason stays";
    EXPECT_EQ(reserveTables, QStringList{"1130102242001"});
    // Only the last two entries count here, so grid calls recorded before this load do not matter.
    // Entry 0 belongs to 矿权坐标, which is Null, and entry 1 to 计算坐标.
    EXPECT_EQ(grids.mid(grids.size() - 2), (QStringList{"0=", "1=ring:1,4,"})) << "a Null boundary leaves its grid empty";
    EXPECT_EQ(paints.last(), 3);

    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1130102242001"));
    EXPECT_EQ(main->statusText(3), QStringLiteral("共有2个项目"));
    EXPECT_TRUE(TabParts(tab).Command2->isEnabled());
    EXPECT_TRUE(TabParts(tab).Kn1Data[0]->isEnabled()) << "the pages are unlocked";
    // Filling the boxes must not pass for typing. FieldsLoading has to be off again at the end,
    // with neither the save button nor KeyFieldsChanged set by the load itself.
    EXPECT_FALSE(saveEnabled()) << "loading changes nothing";
    EXPECT_FALSE(TabParts(tab).KeyFieldsChanged);
    EXPECT_TRUE(main->buttonEnabled(QStringLiteral("DEL")));
    EXPECT_FALSE(TabParts(tab).FieldsLoading);
    EXPECT_EQ(list().selected(), listNode("1130102242001"));
    // Box 10 holds the whole 2006/1/2 and must not come back with 年 added, while boxes 3 to 5 join
    // to the stored 2005年3月.
    EXPECT_EQ(tab->DateTextToSave("Kn1Data", 10), QStringLiteral("2006/1/2")) << "an untouched odd date is kept";
    EXPECT_EQ(tab->DateTextToSave("Kn1Data", 3), QStringLiteral("2005年3月"));
}

// Each round stores a row in 登记 and 坐标 and adds 查明 and 报告 as the case says. The explorer box of
// the report page has two sources: the load first copies the explorer of 查明, then 报告 overrides it
// when it has a row.
TEST_F(RegistrationLoadTest, TablesWithoutRowsLeaveTheirBoxesEmpty)
{
    struct Case {
        bool area, report;
        const char* explorerCopy; // Kn3Data(38)
    } cases[] = {
        {false, false, ""},
        {true, false, "某矿业公司"}, // without 报告 the copy of the cover's explorer stays
        {true, true, "报告里的人"},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM \"登记\"");
        exec("DELETE FROM \"查明\"");
        exec("DELETE FROM \"报告\"");
        exec("DELETE FROM \"坐标\"");
        row("登记", "1130102242001", {{"填表人", "张三"}});
        row("坐标", "1130102242001", {{"钻孔", 7}});
        if (c.area)
            row("查明", "1130102242001", {{"探矿权人", "某矿业公司"}, {"构造复杂程度", "复杂构造"}});
        if (c.report)
            row("报告", "1130102242001", {{"探矿权人", "报告里的人"}});
        // The tab is opened in the first round only. Later rounds change the tables under an open
        // tab, so Get_Data_All has to rebuild the navigation before the click.
        if (!tab)
            open();
        tab->navigation().Get_Data_All();
        clickListNode("1130102242001");
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("张三"));
        EXPECT_EQ(text("Kn6Data_6"), QStringLiteral("7"));
        EXPECT_EQ(text("Kn3Data_38"), QString::fromUtf8(c.explorerCopy)) << c.area << c.report;
        // 复杂构造 is stored only together with the 查明 row, so the third box of Check13 must be
        // checked exactly when that row exists.
        EXPECT_EQ(TabParts(tab).CheckGroups.at("Check13")[2]->isChecked(), c.area);
        for (QComboBox* combo : TabParts(tab).Combo5)
            EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(reserveTables.last(), QStringLiteral("1130102242001")) << "the reserves table loads all the same";
    }
}

// A row in 登记 is the condition for the whole load. 查明, 报告 and 坐标 still hold their rows here, but
// none of them may fill a page without it.
TEST_F(RegistrationLoadTest, WithoutARegistrationRowThePagesStayEmpty)
{
    fullRegistration("1130102242001");
    exec("DELETE FROM \"登记\"");
    open();
    // The number is no longer in 登记, so a list taken from 查明 is needed to have a node to click.
    pickMode(0); // lists the numbers of 查明
    clickListNode("1130102242001");
    EXPECT_EQ(text("Kn2Data_2"), QString());
    EXPECT_EQ(text("Kn1Data_0"), QString());
    EXPECT_FALSE(TabParts(tab).FieldsLoading);
    EXPECT_FALSE(saveEnabled());
    // Change tracking must work again although the load found nothing, so a text set now has to
    // enable saving.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("李四"));
    EXPECT_TRUE(saveEnabled()) << "typing afterwards marks the registration changed";
}

TEST_F(RegistrationLoadTest, TheNewEntryEmptiesThePagesAndShowsTheCover)
{
    fullRegistration("1130102242001");
    open();
    clickListNode("1130102242001");
    // Leaves the cover first, so that the return to page 0 below is the work of the click.
    TabParts(tab).Tab1->setCurrentIndex(2);
    clickListNode("...");
    EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), 0);
    EXPECT_EQ(TabParts(tab).CurrentPage, 0);
    EXPECT_EQ(text("Kn2Data_2"), QString());
    EXPECT_EQ(text("Kn3Data_38"), QString());
    EXPECT_FALSE(TabParts(tab).CheckGroups.at("Check13")[0]->isChecked());
    EXPECT_EQ(TabParts(tab).Combo1[0]->currentIndex(), -1);
    EXPECT_TRUE(TabParts(tab).CurrentRegNumber.isEmpty());
    EXPECT_FALSE(TabParts(tab).Command2->isEnabled());
    EXPECT_FALSE(TabParts(tab).Command3->isEnabled());
    EXPECT_FALSE(main->buttonEnabled(QStringLiteral("DEL")));
    EXPECT_TRUE(main->buttonEnabled(QStringLiteral("PRINT"))) << "PRINT stays as it was";
    EXPECT_TRUE(TabParts(tab).Kn1Data[0]->isEnabled());
    // The registration loaded before had usability 1, which disables reason boxes. An emptied
    // combo is no choice, so it must not leave them disabled.
    EXPECT_TRUE(TabParts(tab).Kn3Data[14]->isEnabled()) << "emptying the usability combo chooses nothing";
    EXPECT_EQ(grids.mid(grids.size() - 2), (QStringList{"0=", "1="}));
    // The count covers stored registrations; the node for the new entry is not one of them.
    EXPECT_EQ(main->statusText(3), QStringLiteral("共有1个项目"));
}

// Renaming 报告 makes its query fail while the other tables stay readable. One failed table must not
// stop the rest: 查明 and the drill count 5 from 坐标 still appear, but the pages stay locked so that
// the gaps cannot be saved.
TEST_F(RegistrationLoadTest, ATableThatCannotBeReadLeavesThePagesLocked)
{
    fullRegistration("1130102242001");
    exec("ALTER TABLE \"报告\" RENAME TO \"报告旧\"");
    open();
    dialogs->expectBoxStarting(QStringLiteral("Error # "), QStringLiteral("Error"), ui::vbOKOnly);
    clickListNode("1130102242001");
    // An ASSERT, because back() on an empty list of calls is undefined.
    ASSERT_FALSE(dialogs->calls().empty());
    EXPECT_TRUE(dialogs->calls().back().prompt.contains(QStringLiteral("页面已锁定")))
        << dialogs->calls().back().prompt.toStdString();
    EXPECT_EQ(text("Kn2Data_2"), QStringLiteral("某矿业公司")) << "what could be read is shown";
    EXPECT_EQ(text("Kn6Data_6"), QStringLiteral("5"));
    EXPECT_FALSE(TabParts(tab).Kn1Data[0]->isEnabled());
    EXPECT_FALSE(TabParts(tab).Combo1[0]->isEnabled());
    EXPECT_FALSE(TabParts(tab).Command2->isEnabled());
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(TabParts(tab).FieldsLoading);
}

// A stored boundary the reader cannot take whole must not be shown as an empty or cut grid, which
// the next save would store over the string: the load counts as incomplete.
TEST_F(RegistrationLoadTest, AStoredBoundaryTheReaderRejectsLocksThePages)
{
    // Replaces the reader with one that answers by keyword. For cut it returns nothing although
    // text was stored; for huge the first line says 40000 while a single point line follows; other
    // text gives a matching count of 1.
    editor::Services().CoordStringToRingText = [](const QString& stored) {
        if (stored == QLatin1String("cut"))
            return QString();
        if (stored == QLatin1String("huge"))
            return QStringLiteral("40000\n1,1,1\n");
        return QStringLiteral("1\n1,1,1\n");
    };
    // The last two cases must not lock: a boundary read whole, and one that was never stored. They
    // come after the locked ones, so they also show that a good load unlocks the pages again.
    const struct {
        const char* rights;
        const char* calc;
        bool locked;
    } cases[] = {
        {"cut", "", true}, {"", "cut", true}, {"huge", "", true}, {"fine", "fine", false}, {"", "", false},
    };
    fullRegistration("1130102242001");
    open();
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE \"坐标\" SET \"矿权坐标\"=?, \"计算坐标\"=?"),
             {db::Value(QString::fromUtf8(c.rights)), db::Value(QString::fromUtf8(c.calc))});
        if (c.locked)
            dialogs->expectBoxStarting(QStringLiteral("Error # "), QStringLiteral("Error"), ui::vbOKOnly);
        // Calls the click handler directly after selecting, so the same registration loads again
        // in every round, whether or not the selection changed.
        tab->navigation().listTree().select(listNode(QStringLiteral("1130102242001")));
        tab->navigation().TvmDataList_NodeClick();
        EXPECT_EQ(TabParts(tab).Kn1Data[1]->isEnabled(), !c.locked) << c.rights << "/" << c.calc;
        EXPECT_TRUE(dialogs->allAnswered()) << c.rights << "/" << c.calc;
        if (c.locked) {
            EXPECT_TRUE(dialogs->calls().back().prompt.contains(QStringLiteral("页面已锁定")));
            // The message has to name the column that failed. In the locked cases just one column
            // is bad, so a non-empty rights text means 矿权坐标 and an empty one 计算坐标.
            EXPECT_TRUE(dialogs->calls().back().prompt.contains(c.rights[0] ? QStringLiteral("矿权坐标")
                                                                            : QStringLiteral("计算坐标")));
            EXPECT_FALSE(saveEnabled());
        }
    }
    // Blanks alone hold no boundary, so an empty ring text for them is no loss.
    EXPECT_TRUE(editor::LostBoundaryProblem(QStringLiteral("矿权坐标"), QStringLiteral("  "), QString()).isEmpty());
}

// A damaged table lacking the form's columns: one box per load names them, not one per box.
TEST_F(RegistrationLoadTest, ATableLackingColumnsGivesOneBoxNamingThem)
{
    fullRegistration("1130102242001");
    conn->executeScript(QStringLiteral("DROP TABLE \"查明\"; CREATE TABLE \"查明\" (\"登记号\" TEXT(13));"));
    exec(QStringLiteral("INSERT INTO \"查明\" (\"登记号\") VALUES ('1130102242001')"));
    open();
    // Loads twice, because the missing columns must be gathered anew for each load: the second one
    // reports again, and again with a single box.
    for (int load = 0; load < 2; ++load) {
        const size_t before = dialogs->calls().size();
        dialogs->expectBoxStarting(QStringLiteral("Error # "), QStringLiteral("Error"), ui::vbOKOnly);
        tab->navigation().listTree().select(listNode(QStringLiteral("1130102242001")));
        tab->navigation().TvmDataList_NodeClick();
        ASSERT_EQ(dialogs->calls().size(), before + 1) << "one box for the load " << load;
        const QString prompt = dialogs->calls().back().prompt;
        for (const char* column : {"矿区名称", "探矿权人", "电话号码", "开采方式"})
            EXPECT_TRUE(prompt.contains(QString::fromUtf8(column))) << column;
        EXPECT_TRUE(prompt.contains(QStringLiteral("页面已锁定")));
        EXPECT_FALSE(TabParts(tab).Kn1Data[1]->isEnabled());
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("张三")) << "the other tables load";
    }
}

// Qt line edits cut assigned text to their maxLength, so a limit meant for typing could shorten a
// stored name of 60 characters. There is no 报告 row, so the copy on the report page must be whole
// too.
TEST_F(RegistrationLoadTest, AStoredTextLongerThanItsBoxIsNotCut)
{
    const QString longName = QString(60, QChar(u'矿'));
    row("登记", "1130102242001");
    row("查明", "1130102242001", {{"探矿权人", longName}, {"邮政编码", "050000"}});
    open();
    clickListNode("1130102242001");
    EXPECT_EQ(text("Kn2Data_2"), longName);
    EXPECT_EQ(text("Kn3Data_38"), longName);
}

// With no registration database open (the shared connection gone), a load or a rebuild of the
// navigation tells so in the standard error box instead of reading through nothing; the pages stay
// locked and empty.
TEST_F(RegistrationLoadTest, WithoutADatabaseOpenALoadTellsSoAndLocksThePages)
{
    fullRegistration("1130102242001");
    row("登记", "1130102242002");
    open();
    clickListNode("1130102242001");
    // The first load must really have filled this box; otherwise finding it empty later would
    // prove nothing.
    ASSERT_EQ(text("Kn2Data_2"), QStringLiteral("某矿业公司"));
    const QString unusable = QStringLiteral("Error # 3709 was generated by Database\r"
                                                   "连接无法用于执行此操作：登记数据库未打开或已关闭。请先在参数设置中指定登记数据库。");

    MAINBAS::vars.AdoConn.reset();
    // Only the start of the text is matched, since the load adds the notice about locked pages
    // after it.
    dialogs->expectBoxStarting(unusable, QStringLiteral("Error"), ui::vbOKOnly);
    clickListNode("1130102242002");
    ASSERT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(dialogs->calls().back().prompt.contains(QStringLiteral("页面已锁定")));
    EXPECT_EQ(text("Kn2Data_2"), QString()) << "nothing of the registration shown before";
    EXPECT_FALSE(TabParts(tab).Kn1Data[0]->isEnabled());
    EXPECT_FALSE(saveEnabled());

    // The rebuild that other windows call, in a mode that places the region of the registration.
    tab->navigation().cobNavigate->setEditText(NAVIGATE::ModeText(2));
    dialogs->expectBoxStarting(unusable, QStringLiteral("Error"), ui::vbOKOnly);
    tab->navigation().cobNavigate_Click();
    EXPECT_TRUE(dialogs->allAnswered());
    // The fixture's own conn kept the database open while the shared pointer was empty; it is put
    // back here for whatever runs after the test.
    MAINBAS::vars.AdoConn = conn;
}

} // namespace
