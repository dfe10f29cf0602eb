/*
 * Checks how registration numbers move between an available and a chosen list, and which of the
 * four buttons are enabled after each move. The first tests drive the model alone through scripted
 * events, one variant at a time. Later ones drive the widget with keys, mouse clicks and direct
 * handler calls, and compare its list views with the model behind them. Load and open may come in
 * either order, and several tests depend on which comes first. Duplicates and very long lists are
 * covered as well.
 */
#include "number_chooser.h"

#include "test_support.h"
#include "view_rows.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using exchange::ChooserVariant;
using Model = exchange::RegistrationNumberChooserModel;

// Gives the enabled state as four digits in button order, so "1010" means "→" and "全选" are on
// while "←" and "全不选" are off.
QString flags(const Model& m)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += m.enabled(i) ? u'1' : u'0';
    return s;
}

// Each step: an event and the flags of "→", "←", "全选", "全不选" after it.
struct Step {
    const char* event; // load, open, click0, click1, add, remove, all, none, dbl0
    const char* flags;
    // A null pointer skips the check of the chosen list, while "" demands that it be empty. The
    // two must not be swapped in a table.
    const char* chosen = nullptr; // the chosen list afterwards, joined by ",", when checked
};

// One model lives through all the steps, so each line of a table starts from the state the line
// above it left. Inserting or moving a step changes what the later ones should expect.
void run(ChooserVariant variant, const QStringList& numbers, const std::vector<Step>& steps)
{
    Model m(variant);
    for (const Step& s : steps) {
        const QString e = QString::fromUtf8(s.event);
        // "add" hands over rows 0 and 1. "add2" hands over rows 2 and 0, out of order and
        // overlapping, to show that the order given is kept and a chosen number is skipped. "dbl0"
        // hands over row 1 as the selection.
        const std::vector<int> firstTwo = {0, 1};
        if (e == QLatin1String("load"))
            m.load(numbers);
        else if (e == QLatin1String("open"))
            m.opened();
        else if (e == QLatin1String("click0"))
            m.listClick(0);
        else if (e == QLatin1String("click1"))
            m.listClick(1);
        else if (e == QLatin1String("add"))
            m.command(Model::Add, firstTwo, {});
        else if (e == QLatin1String("add2"))
            m.command(Model::Add, {2, 0}, {});
        else if (e == QLatin1String("remove"))
            m.command(Model::Remove, {}, {0});
        else if (e == QLatin1String("all"))
            m.command(Model::All, {}, {});
        else if (e == QLatin1String("none"))
            m.command(Model::None, {}, {});
        else if (e == QLatin1String("dbl0"))
            m.listDoubleClick(0, {1}, {});
        EXPECT_EQ(flags(m), QString::fromUtf8(s.flags)) << s.event;
        if (s.chosen) {
            EXPECT_EQ(m.chosen().join(u','), QString::fromUtf8(s.chosen)) << s.event;
        }
    }
}

const QStringList kNumbers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

TEST(NumberChooser, ExportVariant)
{
    // Loading enables nothing until the form is opened. "add2" turns "a,b" into "a,b,c", since a
    // is already there. After removing row 0 the list is "b,c", and "全选" then replaces it with the
    // whole list in its own order. The last step shows the same: "b,a" becomes "a,b,c" rather than
    // keeping b first.
    run(ChooserVariant::Export, kNumbers,
        {{"load", "0000"},
         {"open", "0010"},
         {"click0", "1010"},
         {"add", "1010", "a,b"},
         {"add", "1010", "a,b"},
         {"add2", "1010", "a,b,c"},
         {"click1", "0101"},
         {"remove", "0000", "b,c"},
         {"all", "0001", "a,b,c"},
         {"none", "0010", ""},
         {"dbl0", "0010", "b"},
         {"add", "0010", "b,a"},
         {"all", "0001", "a,b,c"}});
    // With no numbers a click on either list enables nothing, so no button can act on an empty
    // list.
    run(ChooserVariant::Export, {}, {{"load", "0000"}, {"open", "0000"}, {"click0", "0000"}, {"click1", "0000"}});
}

TEST(NumberChooser, ImportVariantKeepsWhatWasChosen)
{
    // Here the form is opened before the numbers arrive, and "全选" becomes available at the load.
    // It also keeps what was chosen: "c,a" grows to "c,a,b", where the export variant would have
    // started again from "a,b,c". "全不选" pressed on an already empty list changes neither the list
    // nor the flags.
    run(ChooserVariant::Import, kNumbers,
        {{"open", "0000"},
         {"load", "0010"},
         {"click0", "1010"},
         {"add2", "1010", "c,a"},
         {"click1", "0101"},
         {"all", "0101", "c,a,b"},
         {"none", "0000", ""},
         {"click0", "1010"},
         {"none", "1010", ""}});
    run(ChooserVariant::Import, {}, {{"open", "0000"}, {"load", "0000"}});
}

TEST(NumberChooser, DeletionHasNoDoubleClickAndXmlHoldsOneNumber)
{
    run(ChooserVariant::Delete, kNumbers, {{"load", "0000"}, {"open", "0010"}, {"dbl0", "0010", ""}});
    // "全选" stays off in this variant. Adding rows 0 and 1 takes just the first, giving "a", and a
    // second add leaves it at that. The double-click, which brings b in the export variant, does
    // nothing here.
    run(ChooserVariant::XmlOne, kNumbers,
        {{"load", "0000"},
         {"open", "0000"},
         {"click0", "1000"},
         {"add", "1000", "a"},
         {"add", "1000", "a"},
         {"click1", "0100"},
         {"remove", "0000", ""},
         {"dbl0", "0000", ""}});
}

TEST(NumberChooser, ManyNumbersAreChosenOnce)
{
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("1%1").arg(i, 12, 10, QLatin1Char('0'));
    Model m(ChooserVariant::Import);
    m.load(many);
    // Choosing the odd rows first leaves half the list for "全选" to add. The total must still be
    // 20000, and the first chosen number must be that of row 1, which proves that the earlier
    // choices kept their place.
    std::vector<int> odd;
    for (int i = 1; i < many.size(); i += 2)
        odd.push_back(i);
    m.command(Model::Add, odd, {});
    m.command(Model::All, {}, {});
    EXPECT_EQ(m.chosen().size(), many.size());
    EXPECT_EQ(m.chosen().first(), many.at(1));
    EXPECT_TRUE(m.everyNumberChosen());
}

TEST(NumberChooser, KeyboardMovesActLikeClicks)
{
    QWidget parent;
    exchange::RegistrationNumberChooser chooser(ChooserVariant::Export, &parent, QStringLiteral("可选"), QStringLiteral("已选"));
    chooser.load(kNumbers);
    chooser.opened();
    ASSERT_FALSE(chooser.Command1[0]->isEnabled());
    // No row is current at first, so the first Down lands on row 0 and selects it. No mouse click
    // is involved, so the button can be enabled only by the change in the view's selection.
    QTest::keyClick(chooser.List1[0], Qt::Key_Down);
    EXPECT_TRUE(chooser.Command1[0]->isEnabled()) << "→ after a move in the available list";
    chooser.Command1_Click(0);
    QTest::keyClick(chooser.List1[1], Qt::Key_Down);
    EXPECT_TRUE(chooser.Command1[1]->isEnabled()) << "← after a move in the chosen list";
    EXPECT_FALSE(chooser.Command1[0]->isEnabled());
}

} // namespace

namespace {

// Repeated numbers (a file may hold a number twice) are chosen once, compared as texts, in a list
// in any order; "全选" of the export takes the list as it is.
TEST(NumberChooser, RepeatedNumbersAreChosenOnceWhateverTheListOrder)
{
    const struct Case {
        const char* name;
        ChooserVariant variant;
        QStringList numbers;
        // Rows are positions in the list, not values. In c,b,a,b the rows 1 and 3 are both b, and
        // adding both must give a single b.
        std::vector<int> added; // rows given to "→" (ascending)
        bool all;               // then "全选"
        const char* chosen;
    } cases[] = {
        {"sorted, both copies added", ChooserVariant::Export, {"a", "b", "b", "c"}, {1, 2}, false, "b"},
        {"unsorted, both copies added", ChooserVariant::Export, {"c", "b", "a", "b"}, {1, 3}, false, "b"},
        {"unsorted, added in list order", ChooserVariant::Export, {"c", "b", "a", "b"}, {0, 1, 2, 3}, false, "c,b,a"},
        {"import 全选 adds the others once", ChooserVariant::Import, {"c", "b", "a", "b", "c"}, {3}, true, "b,c,a"},
        {"export 全选 takes the list as it is", ChooserVariant::Export, {"a", "b", "b"}, {1}, true, "a,b,b"},
    };
    for (const Case& c : cases) {
        Model m(c.variant);
        // The import case starts from b (row 3). "全选" then walks c,b,a,b,c and appends c and a,
        // each once, for "b,c,a". The export case instead replaces its b with a,b,b, repeats
        // included.
        m.load(c.numbers);
        m.opened();
        m.command(Model::Add, c.added, {});
        if (c.all)
            m.command(Model::All, {}, {});
        EXPECT_EQ(m.chosen().join(u','), QString::fromUtf8(c.chosen)) << c.name;
    }
    // Taking a repeated number back lets it be chosen again.
    Model m(ChooserVariant::Export);
    // Row 3 and row 1 hold the same text. If removal left b marked as already chosen, the second
    // add would be skipped and the list would end empty.
    m.load(QStringList{"c", "b", "a", "b"});
    m.command(Model::Add, {3}, {});
    m.command(Model::Remove, {}, {0});
    m.command(Model::Add, {1}, {});
    EXPECT_EQ(m.chosen().join(u','), QStringLiteral("b"));
}

// Keys sent one at a time to the focused list, then "→" (or "←" for the chosen list), as a clerk
// moves numbers with the keyboard.
TEST(NumberChooser, KeysSelectAndTheButtonsMoveNumbersBetweenTheLists)
{
    // The numbers differ in their last digit alone, so the cases name them by that digit: "1,3"
    // stands for the first and the third.
    const QStringList numbers = {"1110000000001", "1110000000002", "1110000000003", "1110000000004", "1110000000005"};
    const struct Case {
        const char* name;
        // Keys are pressed in order on a fresh chooser. In the ctrl case Down selects row 0, two
        // Ctrl+Down move the current row to 2 without selecting, and Ctrl+Space adds it to the
        // selection, hence "1,3".
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys; // on the available list
        const char* chosen;                                       // after "→"
    } cases[] = {
        {"one down", {{Qt::Key_Down, Qt::NoModifier}}, "1"},
        {"down twice", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}}, "2"},
        {"shift extends", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, "1,2,3"},
        {"end", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_End, Qt::NoModifier}}, "5"},
        {"ctrl+A selects all", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_A, Qt::ControlModifier}}, "1,2,3,4,5"},
        {"ctrl moves, ctrl+space adds", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::ControlModifier},
                                         {Qt::Key_Down, Qt::ControlModifier}, {Qt::Key_Space, Qt::ControlModifier}}, "1,3"},
        {"enter chooses nothing by itself", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, "1"},
    };
    for (const Case& c : cases) {
        QWidget parent;
        exchange::RegistrationNumberChooser chooser(ChooserVariant::Export, &parent, QStringLiteral("可选"), QStringLiteral("已选"));
        chooser.load(numbers);
        chooser.opened();
        QListView* available = chooser.List1[0];
        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(available, static_cast<Qt::Key>(key), modifiers);
        EXPECT_EQ(chooser.model().chosenCount(), 0) << c.name << ": keys alone choose nothing";
        ASSERT_TRUE(chooser.Command1[0]->isEnabled()) << c.name;
        // A real click goes through the button's signal and its enabled state, whereas calling
        // Command1_Click directly skips both.
        QTest::mouseClick(chooser.Command1[0], Qt::LeftButton);
        QStringList expected;
        for (const QString& last : QString::fromUtf8(c.chosen).split(u','))
            expected << QStringLiteral("111000000000") + last;
        // The view and the model are compared separately, since a list that was not refreshed
        // would still leave the model right.
        EXPECT_EQ(testing_support::RowTexts(chooser.List1[1]), expected) << c.name;
        EXPECT_EQ(chooser.model().chosen(), expected) << c.name;
    }

    // The chosen list: keys select, "←" takes them back, the rest keeps its order.
    QWidget parent;
    exchange::RegistrationNumberChooser chooser(ChooserVariant::Export, &parent, QStringLiteral("可选"), QStringLiteral("已选"));
    chooser.load(numbers);
    chooser.opened();
    QTest::mouseClick(chooser.Command1[2], Qt::LeftButton); // 全选
    EXPECT_EQ(testing_support::RowTexts(chooser.List1[1]), numbers);
    EXPECT_TRUE(chooser.model().everyNumberChosen());
    QListView* chosen = chooser.List1[1];
    QTest::keyClick(chosen, Qt::Key_Down);
    // Down selects row 0 and Shift+Down extends to row 1, so "←" takes back two numbers and the
    // last three stay in order.
    QTest::keyClick(chosen, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(chooser.Command1[1]->isEnabled()) << "← after moving in the chosen list";
    EXPECT_FALSE(chooser.Command1[0]->isEnabled());
    QTest::mouseClick(chooser.Command1[1], Qt::LeftButton);
    EXPECT_EQ(testing_support::RowTexts(chosen), QStringList({numbers[2], numbers[3], numbers[4]}));
    EXPECT_FALSE(chooser.Command1[1]->isEnabled()) << "← after taking numbers back";
    EXPECT_FALSE(chooser.Command1[3]->isEnabled()) << "全不选 after taking numbers back";
    QTest::mouseClick(chooser.Command1[3], Qt::LeftButton); // 全不选: refused while disabled
    EXPECT_EQ(chooser.model().chosenCount(), 3);
    // The direct call gets past the disabled button that stopped the mouse click above, and so
    // empties the list.
    chooser.Command1_Click(3);
    EXPECT_EQ(chosen->model()->rowCount(), 0);
    EXPECT_TRUE(chooser.Command1[2]->isEnabled()) << "全选 after 全不选";
}

// "→" appends to the chosen list without touching what is selected there; a double-click adds
// every selected number, as "→" does.
TEST(NumberChooser, AddKeepsTheChosenListsSelectionAndDoubleClickAddsTheSelection)
{
    QWidget parent;
    exchange::RegistrationNumberChooser chooser(ChooserVariant::Export, &parent, QStringLiteral("可选"), QStringLiteral("已选"));
    chooser.load(QStringList{"a", "b", "c", "d"});
    chooser.opened();
    testing_support::SelectRow(chooser.List1[0], 0);
    chooser.Command1_Click(0);
    testing_support::SelectRow(chooser.List1[1], 0);
    chooser.List1[0]->clearSelection();
    // SelectRow adds to the selection, so rows 1 and 3 are both selected when "→" runs. They are
    // appended after a, which is why row 0 of the chosen list still means the same number and can
    // stay selected.
    testing_support::SelectRow(chooser.List1[0], 1);
    testing_support::SelectRow(chooser.List1[0], 3);
    chooser.Command1_Click(0);
    EXPECT_EQ(testing_support::RowTexts(chooser.List1[1]), QStringList({"a", "b", "d"}));
    EXPECT_TRUE(chooser.List1[1]->selectionModel()->isRowSelected(0, {}));
    chooser.List1[0]->clearSelection();
    testing_support::SelectRow(chooser.List1[0], 3);
    // The list needs a shown window before its rows have real positions; the rectangle of row 2 is
    // taken after that, so the clicks land on c.
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QRect cell = chooser.List1[0]->visualRect(chooser.List1[0]->model()->index(2, 0));
    // Ctrl+click on c keeps d selected; a double-click then adds both, d only once.
    QTest::mouseClick(chooser.List1[0]->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    QTest::mouseDClick(chooser.List1[0]->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    EXPECT_EQ(testing_support::RowTexts(chooser.List1[1]).join(u','), QStringLiteral("a,b,d,c"));
}

// 300,000 numbers: every one listed and chosen, the views holding no row of their own.
TEST(NumberChooser, EveryNumberOfALongListIsListedAndChosen)
{
    exchange::NumberList numbers;
    for (int i = 0; i < 300000; ++i)
        numbers.append(QStringLiteral("1%1").arg(i, 12, 10, QLatin1Char('0')));
    QWidget parent;
    exchange::RegistrationNumberChooser chooser(ChooserVariant::Import, &parent, QStringLiteral("可选"), QStringLiteral("已选"));
    // Opened before loading, the order the import variant is also tested with above.
    chooser.opened();
    // The numbers are moved into the chooser, so the local list must not be read afterwards; the
    // checks below go by the models.
    chooser.load(std::move(numbers));
    EXPECT_EQ(chooser.List1[0]->model()->rowCount(), 300000);
    // The last row is read back as well as counted: 299999 padded to twelve digits after the
    // leading 1. A view that stopped loading partway would fail here.
    EXPECT_EQ(chooser.List1[0]->model()->index(299999, 0).data().toString(), QStringLiteral("1000000299999"));
    chooser.List1[0]->selectAll();
    chooser.Command1_Click(0);
    EXPECT_EQ(chooser.List1[1]->model()->rowCount(), 300000);
    EXPECT_TRUE(chooser.model().everyNumberChosen());
    const QStringList chosen = chooser.model().chosen();
    EXPECT_EQ(chosen.first(), QStringLiteral("1000000000000"));
    EXPECT_EQ(chosen.last(), QStringLiteral("1000000299999"));
}

} // namespace
