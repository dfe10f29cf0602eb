// The registration list as a screen reader follows it: while the keyboard stays in the list, each
// move loads a registration into the pages (their coordinate grids and reserves table with the real
// services), and the last focus the reader hears is the list's row of the registration loaded.
#include "coords_services.h"
#include "new_tab_test_access.h"
#include "editor_fixture.h"
#include "program.h"
#include "reserve_grids.h"
#include "screen_reader.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;
using editor_testing::ScreenReader;

// Fixture with four registrations in number order, opened and active before a test body runs, so a
// test can go straight to keys and focus.
class NavReaderFocusTest : public EditorTest {
protected:
    // The services and the rows have to be in place before open(), and the window is activated
    // last because Qt gives keyboard focus to a widget of the active window.
    void SetUp() override
    {
        EditorTest::SetUp();
        myvbs::vars.MapOptions.Fill = true;
        myvbs::vars.MapOptions.ShowAll = true;
        coords::RegisterServices();
        reserves::RegisterServices();
        for (const char* n : {"1110101122001", "1110101202001", "1110102202001", "1110102242001"})
            registration(n);
        open();
        activate();
    }
    // Writes one row under the same number into five tables, so whichever registration a move
    // reaches has data to load.
    void registration(const char* n)
    {
        // Four numbered corners of a square with 10,000 between neighbours: 3850000 to 3860000 one
        // way, 38500000 to 38510000 the other. Both coordinate columns get this text.
        const QString corners = QStringLiteral("1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,"
                                               "38510000.00,4,3860000.00,38500000.00,960,700,K1,1,");
        row("登记", n, {{"填表人", QString::fromUtf8(n).right(3)}});
        row("查明", n, {{"矿区编号", "130102001"}, {"矿区名称", "甲矿区"}, {"行政区代码", 130102}});
        row("报告", n);
        row("坐标", n, {{"矿权坐标", corners}, {"计算坐标", corners}});
        row("资源储量", n, {{"显示序号", 1}});
    }
    // The last focus the reader heard: its object and the name of what it is about.
    static std::pair<const QObject*, QString> lastFocus(const ScreenReader& reader)
    {
        // Stays null if no focus was heard, which then fails the comparison with the list instead
        // of passing unnoticed.
        std::pair<const QObject*, QString> last{nullptr, QString()};
        for (const auto& h : reader.heard())
            if (h.type == QAccessible::Focus)
                last = {h.object, h.text};
        return last;
    }
    // Sends the text one character at a time to whatever has the focus at that moment, so a focus
    // lost halfway is caught at the next key. A failed check ends this helper, not the test that
    // called it.
    void type(const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_EQ(target, tab->navigation().TvmDataList) << "the keys go to the list";
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(QChar(*k)), Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(NavReaderFocusTest, EachMoveEndsOnTheListRowOfTheRegistrationLoaded)
{
    // The clock stands still unless a step moves it, so the keys of one typed number share the
    // same instant.
    program::SetNow(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    ScreenReader reader;
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* reached;
        bool leaves = false; // the clerk takes the focus elsewhere and comes back
    };
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        TabParts(tab).CurrentRegNumber = QStringLiteral("1110101122001");
        pickMode(mode);
        clickListNode(QStringLiteral("1110101122001"));
        ASSERT_EQ(focusName(), "TvmDataList");
        // End reaches the "..." row in mode 0, but the fourth registration in mode 2.
        const char* last = mode == 0 ? "..." : "1110102242001";
        // The order matters, as a step starts from the row the one before it reached: Down twice
        // goes from the first to the third registration, and Up returns to the second.
        const Step steps[] = {
            {"Down", [this] { press(Qt::Key_Down); }, "1110101202001"},
            {"Down", [this] { press(Qt::Key_Down); }, "1110102202001"},
            {"Up", [this] { press(Qt::Key_Up); }, "1110101202001"},
            {"End", [this] { press(Qt::Key_End); }, last},
            {"Home", [this] { press(Qt::Key_Home); }, "1110101122001"},
            {"typed", [this] { type("1110102"); }, "1110102202001"},
            {"changed, then typed", [this] {
                 editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
                 // Registered before the keys are sent, because the question can come up while
                 // they are being handled.
                 dialogs->expectBox(QString::fromUtf8(editor_testing::kQuestion), QStringLiteral("提示"),
                                    ui::vbYesNoCancel | ui::vbQuestion, ui::vbNo);
                 // Puts ten seconds between this typing and that of the step before.
                 program::SetNow(program::Now().addSecs(10));
                 type("1110101");
                 program::SetNow(program::Now().addSecs(10));
                 ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->allAnswered(); }, 10000)) << "the question";
             },
             "1110101122001"},
            // As a question's box gives the focus back when it closes.
            {"back from a box", [this] {
                 TabParts(tab).Kn1Data[1]->setFocus(Qt::OtherFocusReason);
                 QCoreApplication::processEvents();
                 tab->navigation().FocusList();
                 QCoreApplication::processEvents();
             },
             "1110101122001", true},
        };
        for (const Step& s : steps) {
            // Drops what earlier steps told, so an old focus event can't satisfy this step.
            reader.clear();
            s.act();
            const QString reached = QString::fromUtf8(s.reached);
            EXPECT_EQ(focusName(), "TvmDataList") << s.what;
            // Registration numbers have 13 characters; "..." has 3, so that row is not compared
            // with the current number.
            if (reached.size() == 13) {
                EXPECT_EQ(TabParts(tab).CurrentRegNumber, reached) << s.what;
            }
            const auto [object, text] = lastFocus(reader);
            EXPECT_EQ(object, tab->navigation().TvmDataList) << s.what << ": the reader's focus left the list";
            EXPECT_EQ(text, reached) << s.what;
            // The last focus alone would hide a detour through a page's box and back, so every
            // focus event of the step is checked, except where the step leaves on purpose.
            for (const auto& h : reader.heard()) {
                if (h.type == QAccessible::Focus && !s.leaves) {
                    EXPECT_EQ(h.object, tab->navigation().TvmDataList)
                        << s.what << ": focus told for " << (h.object ? h.object->objectName().toStdString() : "")
                        << " '" << h.text.toStdString() << "'";
                }
            }
        }
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
    }
    // The time was set program-wide, so the fixed value is replaced with an empty one at the end.
    program::SetNow({});
}

} // namespace
