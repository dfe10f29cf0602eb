// Typing in the navigation tree's view: the keyboard search over the rows shown.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_lists.h"
#include "nav_tree_view.h"
#include "program.h"

#include <QApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <stdexcept>
#include <tuple>

namespace {

using editor::NavTree;
using editor::NavTreeModel;
using namespace nav_tree_lists;

// The clock the keyboard search reads, fixed for a test: keys typed at one time make one text.
struct FixedClock {
    FixedClock() { program::SetNow(now); }
    ~FixedClock() { program::SetNow({}); }
    // A pause longer than the platform's keyboard-search interval.
    void pause()
    {
        now = now.addMSecs(QApplication::keyboardInputInterval() + 1);
        program::SetNow(now);
    }
    QDateTime now{QDate(2026, 5, 1), QTime(9, 0)};
};

// Typed keys, one at a time to the focused list, move to the next shown row whose text begins with
// the text typed so far; a pause starts a new text, searched from the row after the current one.
TEST(NavTreeViewTest, TypedTextMovesToTheNextShownRowThatBeginsWithIt)
{
    const struct {
        const char* name;
        const char* from;
        bool areaOpen;
        std::vector<std::tuple<bool, const char*, const char*>> keys; // a pause before it, its text, the row then selected
    } cases[] = {
        {"the first key skips the current row, the next ones keep it while it matches", "1110101232001", false,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "3", "1130102242001"}}},
        {"a longer text moves on; rows under a closed area are not shown, so not found", "1110101232001", false,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "3", "1130102242001"},
          {false, "0", "1130102242001"}, {false, "1", "1130102242001"}, {false, "0", "1130102242001"},
          {false, "4", "1130104202006"}}},
        {"under an open area they are", "1110101232001", true,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "3", "1130102242001"},
          {false, "0", "1130102242001"}, {false, "1", "1130102242001"}, {false, "0", "1130102242001"},
          {false, "4", "1130104202005"}}},
        {"the search wraps past the last row", "1130104202006", false, {{false, "1", "1110101232001"}}},
        {"a pause starts a new search after the current row", "1110101232001", false,
         {{false, "1", "1130102242001"}, {true, "1", "1130104202006"}, {true, "1", "1110101232001"}}},
        {"a repeated digit is text, not a jump to the next row", "1110101232001", false,
         {{false, "1", "1130102242001"}, {false, "1", "1130102242001"}, {false, "1", "1110101232001"}}},
        {"text that begins no row moves nothing, and what follows it quickly neither", "1130102242001", false,
         {{false, "9", "1130102242001"}, {false, "1", "1130102242001"}, {true, "1", "1130104202006"}}},
        {"the row the focus put the cursor on, none selected, is clicked when it is found", nullptr, false,
         {{false, "1110", "1110101232001"}}},
        {"the new-registration node and a mining area by their texts", "1110101232001", false,
         {{false, ".", "..."}, {true, "甲", "甲矿区"}}},
    };
    for (const auto& c : cases) {
        FixedClock clock;
        OnScreen shown(TypingList(), {200, 300});
        ASSERT_TRUE(shown.exposed);
        NavTreeModel& m = shown.m;
        editor::NavTreeView& view = shown.view;
        QSignalSpy clicked(&view, &editor::NavTreeView::nodeClicked);
        QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
        if (c.areaOpen)
            view.expand(m.indexOf(m.tree().find("A130102001")));
        if (c.from)
            m.select(m.tree().find(QString::fromUtf8(c.from)));
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QString selected = c.from ? QString::fromUtf8(c.from) : QString();
        int moves = 0;
        for (const auto& [pause, key, reached] : c.keys) {
            if (pause)
                clock.pause();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(focused, &view) << c.name;
            QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, QString::fromUtf8(key), Qt::NoModifier);
            const QString now = QString::fromUtf8(reached);
            moves += now != selected ? 1 : 0;
            selected = now;
            ASSERT_NE(m.tree().selected(), 0) << c.name;
            EXPECT_EQ(m.tree().node(m.tree().selected()).text(), now) << c.name << ", key " << key;
            EXPECT_EQ(view.currentIndex(), m.indexOf(m.tree().selected())) << c.name;
        }
        EXPECT_EQ(clicked.size(), moves) << c.name << ": a click for each move, none for a row kept";
    }
}

// A long list is searched in place: a prefix of the last row is found from the first, and text that
// begins no row goes round the whole list once and stops.
TEST(NavTreeViewTest, TypedTextSearchesALongListOnceRound)
{
    FixedClock clock;
    OnScreen shown(Numbers(20000), {200, 300});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
    m.select(1);
    view.setFocus();
    QTest::keyClicks(&view, "19999");
    EXPECT_EQ(m.tree().node(m.tree().selected()).text(), QStringLiteral("19999"));
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(m.indexOf(m.tree().selected())).center()))
        << "the row found is scrolled into view";
    clock.pause();
    QTest::keyClicks(&view, "x");
    EXPECT_EQ(m.tree().node(m.tree().selected()).text(), QStringLiteral("19999"));
}

} // namespace
