/*
 * Checks how codes from the registration database become names, units, captions and list items,
 * and how those items reach combo boxes and lists. Each test works on a fresh copy of the
 * template, opened as the shared connection, and adds rows where the template lacks a case. The
 * lookups are handed that connection, while the fillers take none and append the same texts to a
 * widget without selecting anything. Missing rows give empty texts or a default, but a failing
 * query or a lost connection throws to the caller.
 */
#include "code_fillers.h"
#include "code_lookups.h"
#include "db.h"
#include "errors.h"
#include "program_state.h"
#include "test_support.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The registration database made from the template, on the shared connection, with a few code rows
// the template does not hold.
class CodeLookupsTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // Rows added by a test go into this copy, so the template stays unchanged for the next
        // one.
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("djk.mdb"))));
    }

    void run(const QString& sql, const db::Params& params = {}) { MAINBAS::vars.AdoConn->execute(sql, params); }

    // Values are bound as parameters, which keeps Null, db::Value(), distinct from an empty text,
    // db::Value(""). The caption tests need both.
    void addCalcObject(int mineral, int object, const db::Value& name, const db::Value& metal, const db::Value& ore,
                       const db::Value& flag)
    {
        run(QStringLiteral("INSERT INTO cb06 (矿产代码,统计对象,计算对象名称,金属量单位,矿石量单位,计算单位标识) VALUES (?,?,?,?,?,?)"),
            {db::Value(mineral), db::Value(object), name, metal, ore, flag});
    }

    // The full code is normally the table number times 1000 plus the entry, as in 98, 10 and
    // 98010. Nothing here enforces that, which lets a test store one full code under two tables.
    void addCode(int tableNo, int entry, int code, const db::Value& name)
    {
        run(QStringLiteral("INSERT INTO cb01 (表号,表内码,代码,名称) VALUES (?,?,?,?)"),
            {db::Value(tableNo), db::Value(entry), db::Value(code), name});
    }

    testing_support::ScriptedDialogs dialogs_; // any message box fails the test
};

// Grades of 11001 up to 13 get the 58 suffix and those from 14 to 30 the 86 one. The suffix
// separates grades that share a name, such as 13 and 30. It needs an open editor, this mineral and
// an existing row, so grade 99 stays empty and does not become a bare suffix.
TEST_F(CodeLookupsTest, CoalGradesCarryTheirBrandListWhileAReserveEditorIsOpen)
{
    const struct {
        bool editorOpen;
        int mineral;
        int grade;
        const char* name;
    } cases[] = {
        {true, 11001, 1, "无烟煤(58牌号)"},
        {true, 11001, 13, "未分牌号(58牌号)"},
        {true, 11001, 14, "无烟煤(86牌号)"},
        {true, 11001, 30, "未分牌号(86牌号)"},
        {false, 11001, 13, "未分牌号"},
        {false, 11001, 14, "无烟煤"},
        {true, 12001, 1, "富矿"}, // other minerals never
        {true, 12001, 500, "未分品级"},
        {true, 11001, 99, ""}, // no row, no suffix
        {false, 99999, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KCUTIL::GetOreGradeName(MAINBAS::SharedConnection(), c.mineral, c.grade, c.editorOpen), QString::fromUtf8(c.name))
            << c.mineral << "/" << c.grade << (c.editorOpen ? " editor open" : "");
    }
}

// A code that is not found yields an empty text, not an error. Ore types are looked up together
// with their mineral, so 10002 has a name under 11001 and none under 12001. When both units exist
// they are joined with a slash, metal first.
TEST_F(CodeLookupsTest, NamesAndUnitsOfCodes)
{
    EXPECT_EQ(KCUTIL::GetMineralName(MAINBAS::SharedConnection(), 11001), QStringLiteral("煤"));
    EXPECT_EQ(KCUTIL::GetMineralName(MAINBAS::SharedConnection(), 14001), QStringLiteral("金矿")) << "several statistic objects";
    EXPECT_EQ(KCUTIL::GetMineralName(MAINBAS::SharedConnection(), 99999), QString());
    EXPECT_EQ(KCUTIL::GetOreTypeName(MAINBAS::SharedConnection(), 11001, 10002), QStringLiteral("洗精煤"));
    EXPECT_EQ(KCUTIL::GetOreTypeName(MAINBAS::SharedConnection(), 12001, 10002), QString()) << "another mineral's type";
    EXPECT_EQ(KCUTIL::GetCodeName(MAINBAS::SharedConnection(), 13001), QStringLiteral("大型"));
    EXPECT_EQ(KCUTIL::GetCodeName(MAINBAS::SharedConnection(), 1), QString()) << "an entry code is not a full code";

    const struct {
        int mineral;
        const char* units;
    } units[] = {
        {11001, "万吨"},      // ore alone
        {11003, "万吨"},      // the first statistic object's: 矿石, not 页岩油
        {11004, "吨/千吨"},   // both
        {14001, "千克/千吨"},
        {99999, ""},
    };
    for (const auto& u : units)
        EXPECT_EQ(KCUTIL::GetMineralUnitText(MAINBAS::SharedConnection(), u.mineral), QString::fromUtf8(u.units)) << u.mineral;
}

TEST_F(CodeLookupsTest, FirstRowIsTheTablesOwnOrder)
{
    // The same full code under two vocabularies, the later vocabulary stored first.
    addCode(78, 1, 77001, db::Value("先存的"));
    // Sorting by table number would put this row first and return its name instead.
    addCode(77, 1, 77001, db::Value("后存的"));
    EXPECT_EQ(KCUTIL::GetCodeName(MAINBAS::SharedConnection(), 77001), QStringLiteral("先存的"));

    // A mineral whose statistic objects were stored out of their numbering.
    addCalcObject(90010, 2, db::Value("后"), db::Value(), db::Value("千吨"), db::Value(0));
    // Sorting by object number would pick this row and give 吨/千吨; the row stored first has just
    // the ore unit.
    addCalcObject(90010, 1, db::Value("先"), db::Value("吨"), db::Value("千吨"), db::Value(1));
    EXPECT_EQ(KCUTIL::GetMineralUnitText(MAINBAS::SharedConnection(), 90010), QStringLiteral("千吨"));
}

// The caption follows the flag, the label the units present. 90003 has flag 0 and both units, so
// its caption shows 千吨 alone while its label shows 吨/千吨. One unit follows the name after two
// blanks, and outer blanks are trimmed, so a missing name or unit leaves no gap. Two units are
// stacked in the caption and slashed in the label. With no name, 90002 keeps the label's leading
// line break but loses the caption's. UsesMetalUnit is false for flag 0 or Null, true otherwise,
// even without a row.
TEST_F(CodeLookupsTest, CaptionsAndLabelsOfStatisticObjects)
{
    addCalcObject(90001, 0, db::Value("矿石"), db::Value(), db::Value(""), db::Value(0));     // flag 0, no ore unit
    addCalcObject(90002, 1, db::Value(""), db::Value("吨"), db::Value("千吨"), db::Value(1)); // no name, both units
    addCalcObject(90003, 0, db::Value("X"), db::Value("吨"), db::Value("千吨"), db::Value()); // Null flag reads as 0
    addCalcObject(90004, 0, db::Value(" 名 "), db::Value(), db::Value(), db::Value(1));     // flag set, no unit
    addCalcObject(90005, 0, db::Value(), db::Value(), db::Value("千吨"), db::Value(2));      // any non-zero flag

    const struct {
        int mineral;
        int object;
        const char* caption;
        const char* label;
        bool metalUnit;
    } cases[] = {
        {11001, 0, "煤  万吨", "煤  万吨", false},
        {11004, 0, "铀\n吨\n──\n千吨", "铀\n吨/千吨", true},
        {11003, 2, "页岩油  万吨", "页岩油  万吨", true}, // flag set, metal unit alone
        {11003, 1, "矿石  万吨", "矿石  万吨", false},
        {14001, 3, "伴生金  千克", "伴生金  千克", true},
        {90001, 0, "矿石", "矿石", false},
        {90002, 1, "吨\n──\n千吨", "\n吨/千吨", true},
        {90003, 0, "X  千吨", "X\n吨/千吨", false},
        {90004, 0, "名", "名", true},
        {90005, 0, "千吨", "千吨", true},
        {99999, 0, "", "", true}, // absent: empty texts, counted in metal
        {11001, 1, "", "", true},
    };
    for (const auto& c : cases) {
        const auto obj = static_cast<int16_t>(c.object);
        EXPECT_EQ(KCUTIL::GetCalcObjectCaption(MAINBAS::SharedConnection(), c.mineral, obj), QString::fromUtf8(c.caption)) << c.mineral << "/" << c.object;
        EXPECT_EQ(KCUTIL::GetCalcObjectLabel(MAINBAS::SharedConnection(), c.mineral, obj), QString::fromUtf8(c.label)) << c.mineral << "/" << c.object;
        EXPECT_EQ(KCUTIL::UsesMetalUnit(MAINBAS::SharedConnection(), c.mineral, obj), c.metalUnit) << c.mineral << "/" << c.object;
    }
}

// Several means at least two rows for the mineral: one row and no row both answer false.
TEST_F(CodeLookupsTest, SeveralStatisticObjects)
{
    const struct {
        int mineral;
        bool several;
    } cases[] = {{11003, true}, {14001, true}, {11001, false}, {99999, false}};
    for (const auto& c : cases)
        EXPECT_EQ(KCUTIL::HasSeveralCalcObjects(MAINBAS::SharedConnection(), c.mineral), c.several) << c.mineral;
}

// The lists begin with an empty item, so position 0 means no choice. The number shown is the
// entry, not the full code, and the title row with entry 0 is left out.
TEST_F(CodeLookupsTest, CodeListItemTexts)
{
    const QStringList sizes = {QString(), QStringLiteral("1. 大型"), QStringLiteral("2. 中型"), QStringLiteral("3. 小型"),
                               QStringLiteral("4. 矿点")};
    EXPECT_EQ(KCUTIL::CodeListItems(MAINBAS::SharedConnection(), 13, QStringLiteral("cb01")), sizes);
    EXPECT_EQ(KCUTIL::CodeNameItems(MAINBAS::SharedConnection(), 13, QStringLiteral("cb01")),
              (QStringList{QString(), QStringLiteral("大型"), QStringLiteral("中型"), QStringLiteral("小型"), QStringLiteral("矿点")}));

    // Entries come in their code order, numerically; a Null name leaves the code, the point and the blank.
    addCode(98, 0, 98000, db::Value("标题"));
    // Stored as 10, 9, 2 and expected as 2, 9, 10. Storage order would keep 10 first, and so would
    // text order.
    addCode(98, 10, 98010, db::Value("十"));
    addCode(98, 9, 98009, db::Value());
    addCode(98, 2, 98002, db::Value("二"));
    EXPECT_EQ(KCUTIL::CodeListItems(MAINBAS::SharedConnection(), 98, QStringLiteral("cb01")),
              (QStringList{QString(), QStringLiteral("2. 二"), QStringLiteral("9. "), QStringLiteral("10. 十")}));
    // The Null name keeps its place as an empty item, so positions still match those of
    // CodeListItems.
    EXPECT_EQ(KCUTIL::CodeNameItems(MAINBAS::SharedConnection(), 98, QStringLiteral("cb01")),
              (QStringList{QString(), QStringLiteral("二"), QString(), QStringLiteral("十")}));

    // A vocabulary with nothing but its title row lists the empty item alone.
    addCode(99, 0, 99000, db::Value("标题"));
    EXPECT_EQ(KCUTIL::CodeListItems(MAINBAS::SharedConnection(), 99, QStringLiteral("cb01")), QStringList{QString()});
    EXPECT_EQ(KCUTIL::CodeNameItems(MAINBAS::SharedConnection(), 99, QStringLiteral("cb01")), QStringList{QString()});
}

TEST_F(CodeLookupsTest, WholeTableItemTexts)
{
    const QStringList deposits = KCUTIL::CodeAndNameItems(MAINBAS::SharedConnection(), QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("cb05"));
    // The count includes the leading empty item, so there are 14 deposit types. The assertion is
    // fatal because the elements are indexed next.
    ASSERT_EQ(deposits.size(), 15);
    EXPECT_EQ(deposits[0], QString());
    EXPECT_EQ(deposits[1], QStringLiteral("101. 岩浆型"));
    EXPECT_EQ(deposits[2], QStringLiteral("201. 伟晶岩型"));

    // As text, 99 would sort behind 101 and 201; as a number it comes directly after the empty
    // item.
    run(QStringLiteral("INSERT INTO cb05 (代码,名称) VALUES (99,'小号')"));
    EXPECT_EQ(KCUTIL::CodeAndNameItems(MAINBAS::SharedConnection(), QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("cb05"))[1],
              QStringLiteral("99. 小号"))
        << "codes ordered as numbers";

    const QStringList horizons = KCUTIL::ColumnItems(MAINBAS::SharedConnection(), QStringLiteral("DM"), QStringLiteral("cb09"));
    ASSERT_EQ(horizons.size(), 17);
    EXPECT_EQ(horizons[0], QString());
    // The empty item is left out of the comparison, which expects the plain QString order of the
    // column's values.
    QStringList sorted = horizons.mid(1);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(horizons.mid(1), sorted);
}

// Qt makes the first item added to an empty combo box current and signals the change. The fillers
// must suppress both, or filling a form would look like a choice made by the user.
TEST_F(CodeLookupsTest, FillersAppendWithoutSelecting)
{
    QComboBox combo;
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    KCUTIL::FillComboWithCodes(13, &combo, QStringLiteral("cb01"));
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(1), QStringLiteral("1. 大型"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changed.count(), 0);

    // Not cleared first: a second fill appends, and an existing choice stays chosen.
    combo.setCurrentIndex(2);
    // Drops the signal caused by setCurrentIndex above, so the count covers the second fill alone.
    changed.clear();
    KCUTIL::FillComboWithCodeNames(13, &combo, QStringLiteral("cb01"));
    // Five items from each fill. The second list brings its own empty item, which lands at index
    // 5.
    ASSERT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.itemText(5), QString());
    EXPECT_EQ(combo.itemText(6), QStringLiteral("大型"));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changed.count(), 0);

    QComboBox deposits;
    KCUTIL::FillComboCodeAndName(QStringLiteral("代码"), QStringLiteral("名称"), &deposits, QStringLiteral("cb05"));
    EXPECT_EQ(deposits.itemText(1), QStringLiteral("101. 岩浆型"));
    EXPECT_EQ(deposits.currentIndex(), -1);

    QComboBox horizons;
    // An editable box also has a text field, which must stay empty along with the index.
    horizons.setEditable(true);
    KCUTIL::FillComboFromColumn(QStringLiteral("DM"), &horizons, QStringLiteral("cb09"));
    EXPECT_EQ(horizons.count(), 17);
    EXPECT_EQ(horizons.currentIndex(), -1);
    EXPECT_EQ(horizons.currentText(), QString());

    QListWidget list;
    KCUTIL::FillListWithCodes(11, &list, QStringLiteral("cb01"));
    ASSERT_EQ(list.count(), 11);
    EXPECT_EQ(list.item(0)->text(), QString());
    EXPECT_EQ(list.item(10)->text(), QStringLiteral("10. 其他原因"));
    // The list widget must likewise end up with neither a current row nor a selected one.
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());
}

// Fillers and lookups let the error pass and show no message box, which dialogs_ would report as a
// failure.
TEST_F(CodeLookupsTest, FailuresGoToTheCaller)
{
    QComboBox combo;
    EXPECT_THROW(KCUTIL::FillComboFromColumn(QStringLiteral("DM"), &combo, QStringLiteral("无此表")), platform::AppError);
    // The query fails before anything is appended, so not even the empty item is left behind.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_THROW(KCUTIL::CodeAndNameItems(MAINBAS::SharedConnection(), QStringLiteral("代码"), QStringLiteral("无此列"), QStringLiteral("cb05")),
                 platform::AppError);

    // With a working connection an unknown mineral gives an empty name and UsesMetalUnit gives
    // true. A lost connection must throw, so that it is not mistaken for a missing row.
    MAINBAS::vars.AdoConn.reset();
    EXPECT_THROW(KCUTIL::GetMineralName(MAINBAS::SharedConnection(), 11001), platform::AppError);
    EXPECT_THROW(KCUTIL::UsesMetalUnit(MAINBAS::SharedConnection(), 11001, 0), platform::AppError);
}

} // namespace
