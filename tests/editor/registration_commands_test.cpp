/*
 * Drives the check, save and delete commands of the registration editor through an open tab and a
 * test database, then compares boxes, list, toolbar state and stored rows with what is expected.
 * Most tests take the same path: show a stored number, change boxes, script the message boxes to
 * come, run the check and then the save, and read the outcomes and the tables. The check alone is
 * not enough, because rows can change between it and the save, so several tests change them in
 * between and expect the save itself to notice. Dumps taken before and after a command show that a
 * refused or failed one wrote nothing.
 */
#include "editor_fixture.h"
#include "new_tab_test_access.h"
#include "program.h"
#include "registration_commands.h"
#include "test_support.h"

#include <QPushButton>
#include <QTabBar>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

// Digits 2 to 7 of a number are the region code: 130102 for kA and kB, 130104 for kOther. SetUp
// stores kA and kOther; kB stays free, so that kA can be renumbered to it.
const QString kA = QStringLiteral("1130102242001");
const QString kB = QStringLiteral("1130102242002");
const QString kOther = QStringLiteral("1130104202005");
const QString kPrompt = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;

// Each test starts with two stored registrations, kA and kOther, with one row each in 登记, 查明, 报告
// and 坐标. 质量 and 资源储量 get no rows here; tests that need them add their own.
class RegistrationCommandsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The rows go in before open(), so both numbers are there when the editor first reads its
        // list.
        for (const QString& n : {kA, kOther}) {
            row("登记", n, {{"填表人", n.right(3)}, {"填表日期", "2005年3月"}});
            // Cut from kA, the area number is 130102 and 001, giving 130102001, and the name is
            // 矿区001. The last three digits differ between the two numbers, so each registration
            // gets a mining area of its own.
            row("查明", n, {{"矿区名称", QStringLiteral("矿区") + n.right(3)}, {"矿区编号", n.mid(1, 6) + n.right(3)},
                           {"行政区代码", 130102}, {"电话号码", "0311-1234567"}});
            row("报告", n, {{"报告名称", "勘探报告"}});
            row("坐标", n, {{"矿权坐标", "旧串"}});
        }
        open();
        activate();
    }
    void show(const QString& n)
    {
        // SAVE has to be off after the click, so that a later saveEnabled() can be put down to the
        // test's own edit. A failed ASSERT in this helper leaves only the helper; the calling test
        // runs on.
        clickListNode(n);
        ASSERT_EQ(TabParts(tab).CurrentRegNumber, n);
        ASSERT_FALSE(saveEnabled());
    }
    // A text put into a box without its change handling, as if it had been loaded.
    void put(QWidget* box, const QString& text)
    {
        // The flag is on for this one text only, so that later SetBoxText calls in the same test
        // count as edits again.
        TabParts(tab).FieldsLoading = true;
        editor::SetBoxText(box, text);
        TabParts(tab).FieldsLoading = false;
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    QString selectedText() const { return list().selected() ? list().node(list().selected()).text() : QString(); }
    QString value(const char* table, const char* column, const QString& n)
    {
        // Names cannot be bound as parameters, so table and column are put into the text as quoted
        // identifiers and only the number is bound. No row, a null and an empty text give three
        // different results: a test that expects QString() therefore proves a stored empty text
        // and not a missing row.
        const db::Recordset rs =
            conn->query(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"登记号\"=?").arg(QString::fromUtf8(column), QString::fromUtf8(table)),
                        {db::Value(n)});
        return rs.empty() ? QStringLiteral("<no row>") : rs.field(0).isNull() ? QStringLiteral("<null>") : rs.field(0).toText();
    }
    int64_t count(const char* table, const QString& n) { return testing_support::CountRegistrationRows(*conn, table, n); }
    QString dump() { return testing_support::DumpRegistrationTables(*conn); }
    bool saveFailed = false;      // the last check or save did not go through
    shell::SaveOutcome lastSave; // what the last save reported
    shell::SaveCheck lastCheck; // what the last check reported
    bool validate()
    {
        lastCheck = KCUTIL::ValidateRegistrationForm(*tab, MAINBAS::SharedConnection());
        saveFailed = !lastCheck.passed;
        return lastCheck.passed;
    }
    shell::SaveOutcome save()
    {
        lastSave = KCUTIL::SaveRegistration(*tab, MAINBAS::SharedConnection());
        saveFailed = !lastSave.saved;
        return lastSave;
    }
    // SAVE as the main window runs it, without the navigation rebuild that may follow.
    bool validateAndSave()
    {
        if (!validate())
            return false;
        save();
        // True says only that the check passed and the save was run. A save that was refused or
        // failed also gets here, so tests read saveFailed or lastSave for its result.
        return true;
    }
};

// ---- The check before a save

TEST_F(RegistrationCommandsTest, TheNumberIsCheckedFirstAndItsBoxGetsTheFocus)
{
    show(kA);
    const QString digits = QStringLiteral("【登记号】请填写13位代码！");
    // The rows follow the order of the rules: thirteen digits, a leading 1, the range, and last
    // the lookup for a number in use. 4659999994998 lies inside the range named in the message and
    // is still refused, for its leading 4. 1110000041000 is the lower limit itself and is refused,
    // while the next number up passes.
    const struct {
        const char* number;
        QString message; // empty: the number passes
    } cases[] = {
        {"113010224200", digits},
        {"11301022420a1", digits},
        {"11301022410001", digits}, // the serial 1000 makes 14 digits
        {"2130102242001", QStringLiteral("登记号第一位应该为1！")},
        {"4659999994998", QStringLiteral("登记号第一位应该为1！")},
        {"1110000041000", QStringLiteral("登记号超过范围（应在1110000041000～4659999994999之间）！")},
        {"1130104202005", QStringLiteral("登记号在数据库中已经存在，请重新输入！")}, // another registration's
        {"1130102242001", QString()},                                              // its own
        {"1110000041001", QString()},                                              // free, just above the limit
    };
    for (const auto& c : cases) {
        put(TabParts(tab).Kn1Data[0], QString::fromUtf8(c.number));
        // The page and the focus are first moved away to the coordinates page. Ending on page 0
        // with the focus in the number box can then only be the work of the check.
        TabParts(tab).Tab1->setCurrentIndex(3);
        TabParts(tab).Kn6Data[0]->setFocus();
        if (!c.message.isEmpty())
            dialogs->expectBox(c.message, kPrompt, kInfo);
        EXPECT_EQ(validate(), c.message.isEmpty()) << c.number;
        EXPECT_EQ(saveFailed, !c.message.isEmpty()) << c.number;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), 0) << c.number;
            EXPECT_TRUE(TabParts(tab).KNPIC[0]->isVisible()) << c.number;
            EXPECT_EQ(focused(), TabParts(tab).Kn1Data[0]) << c.number;
            EXPECT_EQ(lastCheck.page, 0) << c.number;
            EXPECT_EQ(lastCheck.control, TabParts(tab).Kn1Data[0]) << c.number;
        }
        EXPECT_TRUE(dialogs->allAnswered()) << c.number;
    }

    // A new entry may not take a stored number, not even the one shown before.
    clickListNode("...");
    // kA passed as the registration's own number while it was shown. The new entry has no number
    // of its own, so that exception no longer applies and the stored rows count.
    put(TabParts(tab).Kn1Data[0], kA);
    dialogs->expectBox(QStringLiteral("登记号在数据库中已经存在，请重新输入！"), kPrompt, kInfo);
    EXPECT_FALSE(validate());
}

TEST_F(RegistrationCommandsTest, ABadDateShowsItsPageWithTheFocusOnTheFaultyPart)
{
    show(kA);
    // The year field is the index of the year box, with month and day at the next two indexes. The
    // first part that cannot stand is the faulty one: 205 is too short for a year, 13 and 0 are no
    // months, and 30 does not fit month 2. A day given without a month is blamed on the day box,
    // not on the empty month box.
    const struct {
        const char* array;
        int year;
        const char *y, *m, *d;
        const char* column;
        int tabIndex;   // 0 cover, 1 first page, 3 coordinates page
        int faulty;     // the box that gets the focus: 0 year, 1 month, 2 day
    } cases[] = {
        {"Kn1Data", 3, "205", "", "", "填表日期", 0, 0},
        {"Kn1Data", 10, "2005", "13", "1", "核实日期", 3, 1},
        {"Kn1Data", 22, "2005", "", "3", "审定日期", 3, 2},
        {"Kn2Data", 14, "2005", "2", "30", "有效期止", 1, 2},
        {"Kn3Data", 31, "2005", "0", "", "可行性完成日期", 1, 1},
    };
    for (const auto& c : cases) {
        const QString array = QString::fromUtf8(c.array);
        // Boxes are found by object name: Kn1Data with year index 10 and offset 1 gives
        // Kn1Data_11, the month box of 核实日期.
        const auto box = [&](int offset) { return tab->findChild<QWidget*>(array + u'_' + QString::number(c.year + offset)); };
        put(box(0), QString::fromUtf8(c.y));
        put(box(1), QString::fromUtf8(c.m));
        put(box(2), QString::fromUtf8(c.d));
        // None of the dates is expected on page 2, so the page must change in each round for the
        // test to pass.
        TabParts(tab).Tab1->setCurrentIndex(2);
        dialogs->expectBox(QStringLiteral("【%1】应填写日期型数值！").arg(QString::fromUtf8(c.column)), kPrompt, kInfo);
        EXPECT_FALSE(validate()) << c.column;
        EXPECT_TRUE(saveFailed);
        EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), c.tabIndex) << c.column;
        EXPECT_EQ(focused(), box(c.faulty)) << c.column;
        EXPECT_EQ(lastCheck.page, c.tabIndex) << c.column;
        EXPECT_EQ(lastCheck.control, box(c.faulty)) << c.column;
        EXPECT_TRUE(dialogs->allAnswered()) << c.column;
        // The three boxes are emptied again, or this faulty date would still stand in the form and
        // could be reported in place of the next case's.
        for (int i = 0; i < 3; ++i)
            put(box(i), QString());
    }

    // Two bad dates: the first in the form's order is reported (核实日期 before 有效期止).
    put(TabParts(tab).Kn2Data[14], QStringLiteral("99"));
    // 有效期止 was filled in first, so the expected message shows that the order of the form decides
    // and not the order of entry.
    put(TabParts(tab).Kn1Data[10], QStringLiteral("99"));
    dialogs->expectBox(QStringLiteral("【核实日期】应填写日期型数值！"), kPrompt, kInfo);
    EXPECT_FALSE(validate());
}

TEST_F(RegistrationCommandsTest, TheGridsAreCheckedLastAndInTheirOrder)
{
    show(kA);
    QStringList checked;
    std::array<bool, 2> passes{};
    // The stub stands in for the grid check, logs each call as grid/mode and answers from passes.
    // It holds passes and checked by reference, so every case can set new answers without
    // installing it again. When grid 0 refuses, the log must end at 0/0: grid 1 is not asked.
    editor::Services().ValidateCoordGrid = [&](editor::PagesView&, int grid, int mode) {
        checked << QStringLiteral("%1/%2").arg(grid).arg(mode);
        return passes[static_cast<size_t>(grid)];
    };
    const struct {
        bool first, second, result;
        QStringList checked;
    } cases[] = {
        {false, true, false, {"0/0"}},
        {true, false, false, {"0/0", "1/0"}},
        {true, true, true, {"0/0", "1/0"}},
    };
    for (const auto& c : cases) {
        checked.clear();
        passes = {c.first, c.second};
        TabParts(tab).Tab1->setCurrentIndex(2);
        EXPECT_EQ(validate(), c.result);
        EXPECT_EQ(saveFailed, !c.result);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(TabParts(tab).Tab1->currentIndex(), 2) << "a grid's problem leaves the page alone";
        // A grid's refusal names no place to go to, with page -1 and a null control, where a bad
        // number gives page 0 and its box.
        if (!c.result) {
            EXPECT_EQ(lastCheck.page, -1);
            EXPECT_EQ(lastCheck.control, nullptr);
        }
    }

    // A bad number stops before the grids.
    checked.clear();
    put(TabParts(tab).Kn1Data[0], QStringLiteral("2"));
    dialogs->expectBox(QStringLiteral("【登记号】请填写13位代码！"), kPrompt, kInfo);
    EXPECT_FALSE(validate());
    EXPECT_TRUE(checked.isEmpty());
}

// ---- Saving

TEST_F(RegistrationCommandsTest, ANewRegistrationGetsItsRowsAndANodeBeforeTheNewEntry)
{
    // The clock is fixed because the number of a new registration depends on the year: region
    // 130102 entered in 2026 is expected to give 1130102262001, with 26 right after the region
    // code.
    program::SetNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    // Only grid 0 fills the extent, in the order west, east, south, north, so 东经起 must become
    // 114.25 and 北纬止 38.25. Grid 1 returns an empty text, which has to arrive in 计算坐标 as an empty
    // text.
    editor::Services().GridToCoordString = [](editor::PagesView&, int grid, myvbs::CoordExtent& extent) {
        if (grid == 0)
            extent = {114.25, 114.5, 38.0, 38.25};
        return grid == 0 ? QStringLiteral("1,4,...,") : QString();
    };
    clickListNode("...");
    // reserveTables grows when the pages are loaded, so its size before and after the save tells
    // whether a load took place.
    const int loads = static_cast<int>(reserveTables.size());
    // Key events go through the region box's own handling, which builds the number in Kn1Data_0;
    // the number itself is not typed.
    QTest::keyClicks(TabParts(tab).Kn2Data[5], "130102");
    const QString n = QStringLiteral("1130102262001");
    ASSERT_EQ(text("Kn1Data_0"), n);
    editor::SetBoxText(TabParts(tab).Kn2Data[3], QStringLiteral("新矿区"));
    editor::SetBoxText(TabParts(tab).Kn1Data[3], QStringLiteral("2026"));
    editor::SetBoxText(TabParts(tab).Kn1Data[4], QStringLiteral("5"));
    editor::SetBoxText(TabParts(tab).Kn3Data[0], QStringLiteral("新报告"));
    editor::SetBoxText(TabParts(tab).Kn6Data[6], QStringLiteral("12"));
    ASSERT_TRUE(saveEnabled());

    ASSERT_TRUE(validateAndSave());
    for (const char* table : {"登记", "查明", "报告", "坐标"})
        EXPECT_EQ(count(table, n), 1) << table;
    // Year 2026 and month 5 are joined without a leading zero, and the empty day adds nothing.
    EXPECT_EQ(value("登记", "填表日期", n), QStringLiteral("2026年5月"));
    EXPECT_EQ(value("查明", "矿区名称", n), QStringLiteral("新矿区"));
    EXPECT_EQ(value("查明", "行政区代码", n), QStringLiteral("130102"));
    EXPECT_EQ(value("查明", "电话号码", n), QStringLiteral("-")) << "both phone boxes empty";
    EXPECT_EQ(value("查明", "东经起", n), QStringLiteral("114.25"));
    EXPECT_EQ(value("查明", "北纬止", n), QStringLiteral("38.25"));
    EXPECT_EQ(value("报告", "报告名称", n), QStringLiteral("新报告"));
    EXPECT_EQ(value("坐标", "钻孔", n), QStringLiteral("12"));
    EXPECT_EQ(value("坐标", "矿权坐标", n), QStringLiteral("1,4,...,"));
    EXPECT_EQ(value("坐标", "计算坐标", n), QString());

    EXPECT_TRUE(lastSave.NewRegistrationAdded);
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, n);
    EXPECT_EQ(listTexts(), (QStringList{kA, kOther, n, "..."}));
    EXPECT_EQ(selectedText(), n);
    EXPECT_EQ(list().node(list().selected()).key(), n);
    EXPECT_EQ(static_cast<int>(reserveTables.size()), loads) << "the pages are not reloaded";
    EXPECT_EQ(text("Kn2Data_3"), QStringLiteral("新矿区"));
    EXPECT_FALSE(saveEnabled());
    // The menu item goes with the SAVE button: both are off after a completed save, and both are
    // still on after the failed save tested further down.
    EXPECT_FALSE(main->menuEnabled(QStringLiteral("MENU_DJ"), 2));
    EXPECT_TRUE(TabParts(tab).Command2->isEnabled());
    EXPECT_TRUE(TabParts(tab).Command3->isEnabled());

    // The number changed, so the main window rebuilds the list: the new registration is found again.
    ASSERT_TRUE(lastSave.KeyFieldsChanged);
    // validateAndSave leaves out the list rebuild that follows a changed key, so the test starts
    // it by hand.
    tab->navigation().cobNavigate_Click();
    EXPECT_EQ(selectedText(), n);
    EXPECT_EQ(reserveTables.back(), n);

    // Saved again under the same number: the rows are found, nothing is added.
    editor::SetBoxText(TabParts(tab).Kn2Data[3], QStringLiteral("改名矿区"));
    // The number is stored by now, but it is also the tab's current number, so the check lets it
    // pass as the registration's own.
    ASSERT_TRUE(validateAndSave());
    EXPECT_FALSE(lastSave.NewRegistrationAdded);
    EXPECT_FALSE(lastSave.KeyFieldsChanged) << "the key change was reported by the save before";
    EXPECT_EQ(count("查明", n), 1);
    EXPECT_EQ(value("查明", "矿区名称", n), QStringLiteral("改名矿区"));
}

TEST_F(RegistrationCommandsTest, ARenumberedRegistrationTakesAllItsRowsAlong)
{
    // Two lines in each of these tables show that a renumbering moves all rows of a number and not
    // just the first it finds.
    for (const char* table : {"质量", "资源储量"})
        for (int line : {101, 102})
            row(table, kA, {{"显示序号", line}});
    exec(QStringLiteral("DELETE FROM \"坐标\" WHERE \"登记号\"=?"), {db::Value(kA)}); // a stored registration without 坐标
    struct Case {
        int mode;
        QString from, to;
        QString key; // of the renamed node
    } cases[] = {
        {0, kA, kB, kB},
        {1, kB, kA, QStringLiteral("B") + kA}, // under its mining area the key carries a letter
    };
    // The second round takes up what the first one stored: kA becomes kB in list mode 0, then kB
    // becomes kA again in mode 1. In the first round kA has no 坐标 row, so the count of 1 under kB
    // shows that the save adds the missing one.
    for (const Case& c : cases) {
        pickMode(c.mode);
        show(c.from);
        editor::SetBoxText(TabParts(tab).Kn1Data[0], c.to);
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
        const int loads = static_cast<int>(reserveTables.size());
        ASSERT_TRUE(validateAndSave()) << c.mode;
        for (const char* table : {"登记", "查明", "报告", "坐标"}) {
            EXPECT_EQ(count(table, c.from), 0) << table;
            EXPECT_EQ(count(table, c.to), 1) << table;
        }
        for (const char* table : {"质量", "资源储量"}) {
            EXPECT_EQ(count(table, c.from), 0) << table;
            EXPECT_EQ(count(table, c.to), 2) << table;
        }
        EXPECT_FALSE(lastSave.NewRegistrationAdded) << "a registration without 坐标 is still a stored one";
        EXPECT_EQ(selectedText(), c.to);
        EXPECT_EQ(list().node(list().selected()).key(), c.key);
        // A renumbering costs exactly one load of the pages, where a new registration or a save
        // under the same number costs none.
        EXPECT_EQ(static_cast<int>(reserveTables.size()), loads + 1) << "the pages are reloaded";
        EXPECT_EQ(reserveTables.back(), c.to);
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改"));
        EXPECT_EQ(TabParts(tab).CurrentRegNumber, c.to);
        EXPECT_FALSE(saveEnabled());
        EXPECT_EQ(value("登记", "填表人", kOther), QStringLiteral("005")) << "the other registration is untouched";
    }
}

// A save under the same number reads only the boxes back: they show what a full load shows (a
// number in its stored form), and the grids, the reserves table and the lists are not loaded again.
TEST_F(RegistrationCommandsTest, ASaveUnderTheSameNumberShowsTheStoredTextsWithoutALoad)
{
    show(kA);
    // The box is looked up and not named by index: a box's tooltip holds its column name, and the
    // first one whose 坐标 column has a numeric type is taken. If there were none, the pointer would
    // stay null, hence the ASSERT before its use.
    QWidget* numberBox = nullptr;
    for (const db::Column& c : conn->tableColumns(QStringLiteral("坐标")))
        for (QWidget* box : TabParts(tab).Kn6Data)
            if (!numberBox && box->toolTip() == c.name && db::IsNumericType(c.type))
                numberBox = box;
    ASSERT_NE(numberBox, nullptr);
    // Collects the texts of the four box arrays in a fixed order, so that two states of the pages
    // can be compared as one list.
    const auto boxes = [&] {
        QStringList texts;
        for (const auto* array : {&TabParts(tab).Kn1Data, &TabParts(tab).Kn2Data, &TabParts(tab).Kn3Data, &TabParts(tab).Kn6Data})
            for (const QWidget* box : *array)
                texts << editor::BoxText(box);
        return texts;
    };
    // A number column does not keep the zeros of 012.50. Seeing 12.5 in the box afterwards proves
    // that it was read back from the row and not left as typed.
    editor::SetBoxText(numberBox, QStringLiteral("012.50"));
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
    const qsizetype loads = reserveTables.size(), gridLoads = grids.size();
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(editor::BoxText(numberBox), QStringLiteral("12.5"));
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改"));
    EXPECT_EQ(reserveTables.size(), loads) << "the reserves table is not loaded again";
    EXPECT_EQ(grids.size(), gridLoads) << "nor are the grids";
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, kA);
    EXPECT_EQ(selectedText(), kA);
    const QStringList shown = boxes();

    // Going to the other number and back forces a full load of kA, to set against the texts that
    // the save put into the boxes.
    clickListNode(kOther);
    clickListNode(kA);
    EXPECT_EQ(boxes(), shown) << "a full load shows the same";
    // Saved again untouched, nothing changes.
    const QString before = dump();
    // The text is the one already stored, so this save has nothing new to write and the two dumps
    // must match.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(dump(), before);
}

TEST_F(RegistrationCommandsTest, UntouchedDatesAndPhonesComeBackAsTheyWereStored)
{
    // Joined from the boxes, 2005 would turn into 2005年 and 87654321 into -87654321, as the edits
    // further down show. The save therefore has to give back the stored text for as long as the
    // boxes still hold what was loaded.
    exec(QStringLiteral("UPDATE \"登记\" SET \"填表日期\"='2005', \"审定日期\"='2006年07月' WHERE \"登记号\"=?"), {db::Value(kA)});
    exec(QStringLiteral("UPDATE \"查明\" SET \"电话号码\"='87654321' WHERE \"登记号\"=?"), {db::Value(kA)});
    exec(QStringLiteral("UPDATE \"查明\" SET \"电话号码\"='-5550000' WHERE \"登记号\"=?"), {db::Value(kOther)});
    show(kA);
    ASSERT_EQ(text("Kn1Data_3"), QStringLiteral("2005")) << "a text of another form stands whole in the year box";
    ASSERT_EQ(text("Kn2Data_10"), QStringLiteral("87654321"));
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(value("登记", "填表日期", kA), QStringLiteral("2005"));
    EXPECT_EQ(value("登记", "审定日期", kA), QStringLiteral("2006年07月"));
    EXPECT_EQ(value("查明", "电话号码", kA), QStringLiteral("87654321"));

    // Edited, they are joined as the boxes show them.
    editor::SetBoxText(TabParts(tab).Kn1Data[3], QStringLiteral("2007"));
    // Box 10 holds the part after the dash. With the first part empty, 1234 is stored as -1234.
    editor::SetBoxText(TabParts(tab).Kn2Data[10], QStringLiteral("1234"));
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(value("登记", "填表日期", kA), QStringLiteral("2007年"));
    EXPECT_EQ(value("查明", "电话号码", kA), QStringLiteral("-1234"));

    // A number stored with an empty first part keeps its "-".
    show(kOther);
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(value("查明", "电话号码", kOther), QStringLiteral("-5550000"));
}

// Dates stored in another form than the boxes make: untouched, they neither stop the save nor change.
TEST_F(RegistrationCommandsTest, DatesStoredInAnotherFormSaveUnchangedUntilEdited)
{
    for (const char* stored : {"2005.3", "20050301", "2005-03-01 00:00:00"}) {
        // 登记 and 报告 get the same text, so one save tests the dates of two tables.
        exec(QStringLiteral("UPDATE \"登记\" SET \"填表日期\"=? WHERE \"登记号\"=?"), {db::Value(QString::fromUtf8(stored)), db::Value(kA)});
        exec(QStringLiteral("UPDATE \"报告\" SET \"报告提交日期\"=? WHERE \"登记号\"=?"), {db::Value(QString::fromUtf8(stored)), db::Value(kA)});
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
        // Read again as another window has it read: a click on the row shown would change nothing.
        tab->navigation().listTree().select(listNode(kA));
        // The updates went straight to the tables, past the editor. Without this load the boxes
        // would still hold the earlier texts, and the save would be tested against the wrong
        // starting point.
        shell::Editor()->LoadSelected();
        ASSERT_EQ(TabParts(tab).CurrentRegNumber, kA);
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
        ASSERT_TRUE(validateAndSave()) << stored;
        EXPECT_FALSE(saveFailed) << stored;
        EXPECT_EQ(value("登记", "填表日期", kA), QString::fromUtf8(stored));
        EXPECT_EQ(value("报告", "报告提交日期", kA), QString::fromUtf8(stored));
    }
    // Typed by the clerk, a date is checked again.
    editor::SetBoxText(TabParts(tab).Kn1Data[4], QStringLiteral("13"));
    // Changing the month box alone is enough: the date no longer counts as untouched, and the
    // whole of it is checked.
    dialogs->expectBox(QStringLiteral("【填表日期】应填写日期型数值！"), kPrompt, kInfo);
    EXPECT_FALSE(validate());
    EXPECT_TRUE(dialogs->allAnswered());
}

// The rows the registration was loaded from are gone at another desk: its 登记 row or the row of its
// own kind table, 查明 or another.
TEST_F(RegistrationCommandsTest, ASaveOfARegistrationDeletedAtAnotherDeskWritesNothing)
{
    const std::vector<const char*> all = {"登记", "查明", "报告", "质量", "资源储量", "坐标"};
    const char* kDelete = "DELETE FROM \"%1\" WHERE \"登记号\"=?";
    // The rows live on under 1130102242099, but the number that was loaded is gone from the
    // tables. For the save this has to count the same as a deletion.
    const char* kRenumber = "UPDATE \"%1\" SET \"登记号\"='1130102242099' WHERE \"登记号\"=?";
    // Each case has its own number, as the rows removed in one round could not serve the next. The
    // first two clear the number from all six tables; the other three take away a single row, from
    // the kind table or from 登记, and leave the other one in place.
    const struct {
        const char* number;
        const char* kind;
        const char* change;
        std::vector<const char*> tables;
    } cases[] = {
        {"1130102242011", "查明", kDelete, all},
        {"1130102242012", "查明", kRenumber, all},
        {"1130102242013", "查明", kDelete, {"查明"}}, // its 登记 row alone is left
        {"1130102242014", "占用", kDelete, {"占用"}},
        {"1130102242015", "占用", kDelete, {"登记"}},
    };
    for (const auto& c : cases) {
        row("登记", QString::fromUtf8(c.number), {{"填表人", "甲"}});
        // These two rows are all that is stored for a number. The statements that a case runs on
        // the remaining tables match nothing there.
        row(c.kind, QString::fromUtf8(c.number), {{"行政区代码", 130102}});
    }
    // The rows were added behind the open editor's back, so the list is rebuilt before show() can
    // click on them.
    tab->navigation().Get_Data_All(); // lists 登记: registrations of every kind
    for (const auto& c : cases) {
        const QString n = QString::fromUtf8(c.number);
        show(n);
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
        auto otherDesk = db::Connection::Open(conn->path());
        for (const char* t : c.tables)
            otherDesk->execute(QString::fromUtf8(c.change).arg(QString::fromUtf8(t)), {db::Value(n)});
        // Taken after the other desk's change and before the save, so a difference can only come
        // from the save.
        const QString before = dump();
        dialogs->expectBox(QStringLiteral("该登记已在数据库中被删除或更改了登记号（可能在另一台电脑上），本次未保存。"), kPrompt,
                           ui::vbOKOnly | ui::vbExclamation);
        // The check lets the form through in each of these cases; it is the save that finds the
        // rows gone and refuses.
        ASSERT_TRUE(validateAndSave()) << c.number;
        EXPECT_TRUE(saveFailed) << c.number;
        EXPECT_TRUE(saveEnabled()) << c.number;
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改")) << "what was typed stays";
        EXPECT_EQ(dump().toStdString(), before.toStdString()) << c.number;
        EXPECT_TRUE(dialogs->allAnswered()) << c.number;
        // The round ends with an unsaved edit and SAVE on, while the next show() expects SAVE off
        // and scripts no question. Forgetting the registration gives the next round a fresh start.
        tab->ForgetRegistration();
    }
}

// ---- Another desk changed the registration after it was loaded here

const QString kChanged = QStringLiteral("该登记已被其他用户修改。是：用本机内容覆盖；否：放弃本机修改并重新读取；取消：返回继续编辑。");
const int kYesNoCancel = ui::vbYesNoCancel | ui::vbQuestion;

// Answers as scripted, and first checks that the file is free to write: no box is shown while this
// desk holds the write transaction, or every other desk would wait on the clerk.
class FreeFileDialogs : public testing_support::ScriptedDialogs {
public:
    explicit FreeFileDialogs(QString path) : path_(std::move(path)) {}
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        // The probe is a connection of its own, since the one holding the transaction could not
        // notice its own lock. With a busy timeout of 0 it fails at once where it would otherwise
        // wait. BEGIN IMMEDIATE asks for the write lock and throws if another connection has it;
        // ROLLBACK gives it back before the scripted answer lets the command go on.
        auto probe = db::Connection::Open(path_);
        probe->query(QStringLiteral("PRAGMA busy_timeout=0"));
        EXPECT_NO_THROW({
            probe->execute(QStringLiteral("BEGIN IMMEDIATE"));
            probe->execute(QStringLiteral("ROLLBACK"));
        }) << "a box while the write transaction is held: " << prompt.toStdString();
        return ScriptedDialogs::msgBox(prompt, style, title);
    }

private:
    QString path_;
};

TEST_F(RegistrationCommandsTest, AChangeAtAnotherDeskInAnyOfTheSixTablesIsNeverWrittenOverUnasked)
{
    // The old object is destroyed before the new one is built; a bare assignment would do it in
    // the opposite order.
    dialogs.reset();
    dialogs = std::make_unique<FreeFileDialogs>(conn->path());
    row("质量", kA, {{"矿产代码", 11002}, {"显示序号", 101}});
    row("资源储量", kA, {{"矿产代码", 11002}, {"显示序号", 101}});
    // The first four cases change a value, the next two only the number of rows. The last one
    // leaves each value as it was: the row is copied, the copy gets a higher rowid, and the row
    // with the lowest rowid is deleted. Comparing texts or counting rows would miss that case, so
    // the save has to notice that the row itself is another one.
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"登记 changed", "UPDATE \"登记\" SET \"填表人\"='乙' WHERE \"登记号\"=?"},
        {"查明 changed", "UPDATE \"查明\" SET \"矿区名称\"='乙' WHERE \"登记号\"=?"},
        {"报告 changed", "UPDATE \"报告\" SET \"报告名称\"='乙' WHERE \"登记号\"=?"},
        {"坐标 changed", "UPDATE \"坐标\" SET \"矿权坐标\"='乙' WHERE \"登记号\"=?"},
        {"a 质量 row added", "INSERT INTO \"质量\" (\"登记号\", \"矿产代码\") VALUES (?, 11003)"},
        {"the 资源储量 rows deleted", "DELETE FROM \"资源储量\" WHERE \"登记号\"=?"},
        // An import by region replaces the rows, though with the same values.
        {"报告 replaced by an equal row",
         "INSERT INTO \"报告\" SELECT * FROM \"报告\" WHERE \"登记号\"=?1; DELETE FROM \"报告\" WHERE rowid=(SELECT min(rowid) "
         "FROM \"报告\" WHERE \"登记号\"=?1)"},
    };
    for (const auto& c : cases) {
        show(kA);
        editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
        {
            auto otherDesk = db::Connection::Open(conn->path());
            db::Transaction tx(*otherDesk);
            // The text is split so that execute gets one statement at a time, each with the number
            // bound. The transaction around them makes the copy and the deletion arrive as one
            // change.
            for (const QString& sql : QString::fromUtf8(c.sql).split(QStringLiteral("; ")))
                otherDesk->execute(sql, {db::Value(kA)});
            tx.commit();
        }
        const QString before = dump();
        dialogs->expectBox(kChanged, kPrompt, kYesNoCancel, ui::vbCancel);
        ASSERT_TRUE(validateAndSave()) << c.name;
        EXPECT_TRUE(dialogs->allAnswered()) << c.name;
        EXPECT_EQ(dump().toStdString(), before.toStdString()) << c.name;
        EXPECT_TRUE(saveFailed) << c.name;
        EXPECT_TRUE(saveEnabled()) << c.name;
        EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改")) << c.name << ": what was typed stays";
        tab->ForgetRegistration();
    }
}

TEST_F(RegistrationCommandsTest, EachAnswerToTheQuestionDoesWhatItSays)
{
    dialogs.reset();
    dialogs = std::make_unique<FreeFileDialogs>(conn->path());
    // The other desk changes 报告名称, a field this desk does not edit in the test. Its stored value
    // afterwards tells whose version of the registration won.
    const auto otherDeskChanges = [&](const QString& name) {
        auto otherDesk = db::Connection::Open(conn->path());
        otherDesk->execute(QStringLiteral("UPDATE \"报告\" SET \"报告名称\"=? WHERE \"登记号\"=?"), {db::Value(name), db::Value(kA)});
    };

    // No: the edits go, the pages show the stored registration, nothing is written.
    show(kA);
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("本机"));
    otherDeskChanges(QStringLiteral("他处一"));
    QString before = dump();
    dialogs->expectBox(kChanged, kPrompt, kYesNoCancel, ui::vbNo);
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    EXPECT_FALSE(saveFailed) << "nothing is left to save";
    EXPECT_FALSE(saveEnabled());
    // The typed 本机 must be gone from the box; comparing with the table and not with a fixed text
    // ties the page to the stored row.
    EXPECT_EQ(text("Kn1Data_1"), value("登记", "填表人", kA));
    EXPECT_EQ(text("Kn3Data_0"), QStringLiteral("他处一"));
    EXPECT_TRUE(dialogs->allAnswered());

    // Yes: the pages as they are go in, over the other desk's change.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("本机"));
    otherDeskChanges(QStringLiteral("他处二"));
    dialogs->expectBox(kChanged, kPrompt, kYesNoCancel, ui::vbYes);
    ASSERT_TRUE(validateAndSave());
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_FALSE(saveFailed);
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(value("登记", "填表人", kA), QStringLiteral("本机"));
    // The other desk had stored 他处二 in the meantime. Finding 他处一 again shows that Yes writes the
    // pages whole and not just the field that was edited.
    EXPECT_EQ(value("报告", "报告名称", kA), QStringLiteral("他处一")) << "the pages' 报告 as read after No";

    // The rows are now as this desk wrote them: the next save asks nothing.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("再改"));
    // The save before has to become the new state to compare with. Otherwise this one would take
    // its own desk's rows for a change made elsewhere and ask again.
    ASSERT_TRUE(validateAndSave());
    EXPECT_FALSE(saveFailed);
    EXPECT_EQ(value("登记", "填表人", kA), QStringLiteral("再改"));

    // Cancel: nothing written, the pages keep what was typed, and the question comes again.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("第三次"));
    otherDeskChanges(QStringLiteral("他处三"));
    before = dump();
    dialogs->expectBox(kChanged, kPrompt, kYesNoCancel, ui::vbCancel);
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    EXPECT_TRUE(saveFailed);
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("第三次"));
    // Cancel must not count as having seen the change. If it renewed the state to compare with,
    // this second save would find no difference and write over 他处三 without asking.
    dialogs->expectBox(kChanged, kPrompt, kYesNoCancel, ui::vbYes);
    ASSERT_TRUE(validateAndSave());
    EXPECT_EQ(value("登记", "填表人", kA), QStringLiteral("第三次"));
    EXPECT_TRUE(dialogs->allAnswered());
}

// A registration of another kind has no 查明 row to lose: it saves (and gets one, as any save writes it).
TEST_F(RegistrationCommandsTest, ARegistrationOfAnotherKindSavesThoughItHasNoIdentifiedRow)
{
    const QString n = QStringLiteral("1130102242016");
    row("登记", n, {{"填表人", "甲"}});
    row("停办", n, {{"行政区代码", 130102}});
    // Both rows were inserted directly, so the list has to be read again before the number can be
    // clicked.
    tab->navigation().Get_Data_All();
    show(n);
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
    // No box is scripted. A save that took the absent 查明 row for a deletion at another desk would
    // refuse here, so the kind of the registration has to be looked at first.
    ASSERT_TRUE(validateAndSave());
    EXPECT_FALSE(saveFailed);
    EXPECT_EQ(value("登记", "填表人", n), QStringLiteral("改"));
    EXPECT_EQ(count("停办", n), 1);
    // Saved again after the reload: now the 查明 row it was given tells.
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("再改"));
    ASSERT_TRUE(validateAndSave());
    EXPECT_FALSE(saveFailed);
    EXPECT_EQ(value("登记", "填表人", n), QStringLiteral("再改"));
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(RegistrationCommandsTest, ASaveThatFailsMidwayLeavesTheFileAsItWas)
{
    show(kA);
    const QString before = dump();
    // The save also renumbers kA to kB, so that a failure midway must take back both the new
    // number and the new text.
    editor::SetBoxText(TabParts(tab).Kn1Data[0], kB);
    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
    // 勘查投资 is a number column: the 查明 step fails after 登记 was written.
    dialogs->expectBox(QStringLiteral("请填写数值型数据！"), kPrompt, kInfo);
    // The box complains when 12a is put in but keeps it, and the check passes all the same. The
    // text therefore gets as far as the number column, where the save fails.
    editor::SetBoxText(TabParts(tab).Kn2Data[17], QStringLiteral("12a"));
    dialogs->expectErrorBox();
    ASSERT_TRUE(validateAndSave());
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(main->menuEnabled(QStringLiteral("MENU_DJ"), 2));
    EXPECT_TRUE(saveFailed);
    EXPECT_EQ(selectedText(), kA) << "the list is not touched";
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, kA);
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("改")) << "the pages keep what was typed";

    // Closing then asks, the save fails again and the editor stays open.
    main->onToolbar = [this](const QString&) { validateAndSave(); };
    // Yes runs the toolbar handler set above, whose save fails on the same 12a. That is why a
    // second error box is scripted and close() has to return false.
    dialogs->expectBox(QString::fromUtf8(editor_testing::kQuestion), kPrompt, ui::vbYesNo | ui::vbQuestion, ui::vbYes);
    dialogs->expectErrorBox();
    EXPECT_FALSE(tab->parentWidget()->close());
    EXPECT_EQ(NewTab::instance(), tab);
    EXPECT_EQ(dump().toStdString(), before.toStdString());
}

TEST_F(RegistrationCommandsTest, ASaveNeverWritesOverAnotherRegistration)
{
    program::SetNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    clickListNode("...");
    QTest::keyClicks(TabParts(tab).Kn2Data[5], "130102");
    const QString n = text("Kn1Data_0");
    // The number is still free at this point and the check passes. Its rows are inserted right
    // afterwards and save() is called alone, so only a lookup made by the save itself can stop it;
    // another validate() would find the number first.
    ASSERT_TRUE(validate());
    // Between the check and the save another registration arrives under the number (an import).
    row("登记", n, {{"填表人", "导入"}});
    row("查明", n, {{"矿区名称", "导入的矿区"}});
    const QString before = dump();
    dialogs->expectBox(QStringLiteral("登记号在数据库中已经存在，请重新输入！"), kPrompt, kInfo);
    save();
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(saveFailed);
    EXPECT_EQ(focused(), TabParts(tab).Kn1Data[0]);
    EXPECT_EQ(selectedText(), QStringLiteral("..."));
}

TEST_F(RegistrationCommandsTest, AnEmptyNumberStopsTheSave)
{
    clickListNode("...");
    editor::SetBoxText(TabParts(tab).Kn2Data[3], QStringLiteral("无号矿区"));
    const QString before = dump();
    dialogs->expectBox(QStringLiteral("关键字【登记号】无数据！请设置行政区代码！"), QStringLiteral("错误"),
                       ui::vbOKOnly | ui::vbCritical);
    // The save is run without the check, so that its own test for a missing number is reached.
    save();
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    EXPECT_TRUE(saveEnabled());
}

// ---- The connection a command is handed

// Each command works on the database it is handed, not on the one the program has open: a second
// database that holds only kA, with the same rows, takes what the command does, the open one keeps
// what it holds.
TEST_F(RegistrationCommandsTest, EachCommandWorksOnTheConnectionItIsHanded)
{
    // Both databases start from a template, and the copies below take over whole rows with SELECT
    // *, which needs the same columns in both.
    const db::ConnectionPtr other = db::Connection::Open(copyTemplate(path("other.mdb")));
    const auto copyOfA = [&](const char* table) {
        const QString t = db::QuoteIdentifier(QString::fromUtf8(table));
        // With the open database attached as shared, one INSERT copies between the two files; main
        // is the database being handed over. The lambda runs once for each table, so the name
        // shared is given free again at the end.
        other->execute(QStringLiteral("ATTACH DATABASE ? AS shared"), {db::Value(conn->path())});
        other->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM shared.%1 WHERE \"登记号\"=?").arg(t), {db::Value(kA)});
        other->execute(QStringLiteral("DETACH DATABASE shared"));
    };
    for (const char* table : {"登记", "查明", "报告", "坐标"})
        copyOfA(table);
    const auto otherCount = [&](const char* table, const QString& n) { return testing_support::CountRegistrationRows(*other, table, n); };

    const struct {
        const char* name;
        std::function<void()> run;
        std::function<void()> check;
    } cases[] = {
        {"check: kOther is taken in the open database only",
         [&] {
             clickListNode("...");
             // On the new entry kOther is nobody's own number. The open database holds it and the
             // second does not, so a passed check shows which of the two was asked.
             put(TabParts(tab).Kn1Data[0], kOther);
             EXPECT_TRUE(KCUTIL::ValidateRegistrationForm(*tab, *other).passed);
         },
         [] {}},
        {"save: the typed 填表人 lands in the database handed",
         [&] {
             show(kA);
             editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改"));
             EXPECT_TRUE(KCUTIL::SaveRegistration(*tab, *other).saved);
         },
         [&] {
             const db::Recordset rs = other->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\" WHERE \"登记号\"=?"), {db::Value(kA)});
             ASSERT_FALSE(rs.empty());
             EXPECT_EQ(rs.field(0).toText(), QStringLiteral("改"));
             // 001 is what SetUp stored, the last three digits of kA. The typed text must not have
             // reached this database.
             EXPECT_EQ(value("登记", "填表人", kA), QStringLiteral("001"));
         }},
        {"delete: kA goes from the database handed",
         [&] {
             show(kA);
             dialogs->expectBox(QStringLiteral("确定要删除该查明储量数据吗？\r登记号：") + kA, kPrompt,
                                ui::vbOKCancel | ui::vbQuestion, ui::vbOK);
             EXPECT_TRUE(KCUTIL::DeleteRegistration(*tab, *other));
         },
         [&] {
             EXPECT_EQ(otherCount("登记", kA), 0);
             EXPECT_EQ(count("登记", kA), 1);
         }},
    };
    // The cases share the second database and depend on their order: the save needs kA to be
    // there, and the delete, which takes it away, comes last.
    for (const auto& c : cases) {
        const QString before = dump();
        c.run();
        c.check();
        EXPECT_EQ(dump().toStdString(), before.toStdString()) << c.name << ": the open database is untouched";
        EXPECT_TRUE(dialogs->allAnswered()) << c.name;
    }
}

TEST_F(RegistrationCommandsTest, WithoutAnOpenDatabaseEachCommandAsksFirstAndTellsWhatItLeftUndone)
{
    const QString unusable = QStringLiteral("Error # 3709 was generated by Database\r"
                                            "连接无法用于执行此操作：登记数据库未打开或已关闭。请先在参数设置中指定登记数据库。");
    const struct {
        const char* name;
        std::function<void()> prepare; // with the database still open
        QString question;              // asked before the database is reached; empty: no question
        const char* note;              // the command's own note after the connection error
        std::function<void()> run;     // through the editor's port, as the toolbar does
    } cases[] = {
        {"delete", [&] { show(kA); }, QStringLiteral("确定要删除该查明储量数据吗？\r登记号：") + kA,
         "（该登记未能删除，库内数据保持原样。）", [&] { tab->DeleteRegistration(); }},
        {"check", [&] { clickListNode("..."); put(TabParts(tab).Kn1Data[0], kOther); }, {},
         "（登记书未能保存，库内数据保持原样。）", [&] { EXPECT_FALSE(tab->ValidateRegistrationForm().passed); }},
        {"save", [&] { show(kA); editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改")); }, {},
         "（登记书未能保存，库内数据保持原样。）", [&] { EXPECT_FALSE(tab->SaveRegistration().saved); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QString before = dump();
        // The extra pointer keeps the connection alive while the program is without one. It is put
        // back straight after the command, because the next prepare() has to read the database
        // again.
        const db::ConnectionPtr held = MAINBAS::vars.AdoConn;
        MAINBAS::vars.AdoConn.reset();
        // The boxes are scripted in the order they must appear. Delete asks its question first and
        // reports the connection only after OK; check and save have no question and go straight to
        // the error. Calling KCUTIL directly with MAINBAS::SharedConnection() could not show this,
        // since the argument is evaluated before the command begins.
        if (!c.question.isEmpty())
            dialogs->expectBox(c.question, kPrompt, ui::vbOKCancel | ui::vbQuestion, ui::vbOK);
        dialogs->expectBox(unusable + QString::fromUtf8(c.note), QStringLiteral("Error"), ui::vbOKOnly);
        c.run();
        MAINBAS::vars.AdoConn = held;
        EXPECT_TRUE(dialogs->allAnswered());
        EXPECT_EQ(dump().toStdString(), before.toStdString());
    }
}

// ---- Deleting

TEST_F(RegistrationCommandsTest, DeleteAsksAndThenRemovesTheRegistrationEverywhere)
{
    // One row in each of these two tables, so that all six tables have something to lose.
    for (const char* table : {"质量", "资源储量"})
        row(table, kA, {{"显示序号", 101}});
    show(kA);
    const QString question = QStringLiteral("确定要删除该查明储量数据吗？\r登记号：") + kA;
    const int style = ui::vbOKCancel | ui::vbQuestion;

    // The first delete is answered with Cancel and must change neither the tables nor the list.
    const QString before = dump();
    dialogs->expectBox(question, kPrompt, style, ui::vbCancel);
    KCUTIL::DeleteRegistration(*tab, MAINBAS::SharedConnection());
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    EXPECT_EQ(listTexts(), (QStringList{kA, kOther, "..."}));

    editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改")); // no question about it after the delete
    dialogs->expectBox(question, kPrompt, style, ui::vbOK);
    KCUTIL::DeleteRegistration(*tab, MAINBAS::SharedConnection());
    EXPECT_TRUE(dialogs->allAnswered());
    for (const char* table : {"登记", "查明", "报告", "质量", "资源储量", "坐标"})
        EXPECT_EQ(count(table, kA), 0) << table;
    EXPECT_EQ(count("登记", kOther), 1);
    EXPECT_EQ(listTexts(), (QStringList{kOther, "..."}));
    EXPECT_EQ(selectedText(), kOther) << "the first node is selected";
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, kOther) << "and loaded";
    EXPECT_EQ(text("Kn1Data_1"), QStringLiteral("005"));
    EXPECT_FALSE(saveEnabled());

    // With only the new entry left, the delete starts a new registration.
    dialogs->expectBox(QStringLiteral("确定要删除该查明储量数据吗？\r登记号：") + kOther, kPrompt, style, ui::vbOK);
    // No click is needed before this delete: the one before has already selected and loaded
    // kOther.
    KCUTIL::DeleteRegistration(*tab, MAINBAS::SharedConnection());
    EXPECT_EQ(listTexts(), QStringList{"..."});
    EXPECT_EQ(selectedText(), QStringLiteral("..."));
    // An empty current number is the mark of a new entry, and the pages must be open for typing.
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QString());
    EXPECT_EQ(text("Kn1Data_1"), QString());
    EXPECT_TRUE(TabParts(tab).Kn1Data[1]->isEnabled());
}

TEST_F(RegistrationCommandsTest, DeleteActsOnlyOnARegistrationNode)
{
    const QString before = dump();
    clickListNode("...");
    KCUTIL::DeleteRegistration(*tab, MAINBAS::SharedConnection()); // no question: nothing to delete
    pickMode(1);
    // In this mode a mining area is a node of its own, named as SetUp stored it. It is selected
    // but is no registration, so no question is scripted for it either.
    clickListNode(QStringLiteral("矿区001"));
    KCUTIL::DeleteRegistration(*tab, MAINBAS::SharedConnection());
    EXPECT_EQ(dump().toStdString(), before.toStdString());

    // Under its mining area a registration is deleted like any other.
    show(kOther);
    dialogs->expectBox(QStringLiteral("确定要删除该查明储量数据吗？\r登记号：") + kOther, kPrompt,
                       ui::vbOKCancel | ui::vbQuestion, ui::vbOK);
    KCUTIL::DeleteRegistration(*tab, MAINBAS::SharedConnection());
    EXPECT_EQ(count("登记", kOther), 0);
    // Only the registration's own node goes. 矿区005 stays in the list, now with nothing below it.
    EXPECT_EQ(listTexts(), (QStringList{QStringLiteral("矿区001"), kA, QStringLiteral("矿区005")}));
    EXPECT_EQ(selectedText(), QStringLiteral("矿区001")) << "the first node, a mining area, locks the pages";
    EXPECT_FALSE(TabParts(tab).Kn1Data[1]->isEnabled());
}

} // namespace
