// The navigation tree's view: its rows on screen, its keys and clicks, and its painting.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_lists.h"
#include "nav_tree_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QImage>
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

// The view places its rows from the tree, through removals, insertions and expanding: every row on
// screen is the node a walk of the tree puts there, where a click and the cursor keys find it.
TEST(NavTreeViewTest, RowsOnScreenFollowRemovalsInsertionsAndExpanding)
{
    OnScreen shown(Regions(), {200, 400});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    std::set<int> open;
    const auto check = [&](const char* step) {
        QApplication::processEvents();
        std::set<int> expanded;
        for (int n = 1; n <= m.tree().count(); ++n)
            if (view.isExpanded(m.indexOf(n)))
                expanded.insert(n);
        const std::vector<int> want = RowsByWalking(m.tree(), expanded);
        const int pageStep = view.verticalScrollBar()->pageStep();
        EXPECT_EQ(view.verticalScrollBar()->maximum(), std::max(0, static_cast<int>(want.size()) - pageStep)) << step;
        for (size_t r = 0; r < want.size(); ++r) {
            const QModelIndex index = m.indexOf(want[r]);
            view.scrollTo(index);
            const QRect rect = view.visualRect(index);
            ASSERT_TRUE(view.viewport()->rect().contains(rect.center())) << step << " row " << r;
            EXPECT_EQ(view.indexAt(rect.center()), index) << step << " row " << r;
            EXPECT_EQ(view.indexAt(QPoint(1, rect.center().y())), index) << step << ": the row's margin";
        }
    };
    check("collapsed");
    view.expand(m.indexOf(m.tree().find("P1")));
    view.expand(m.indexOf(m.tree().find("P1C0")));
    view.expand(m.indexOf(m.tree().find("P2C0"))); // hidden under its province
    check("expanded");
    m.remove(m.tree().find("P0C0K1")); // before the expanded nodes, hidden
    m.remove(m.tree().find("P1C0K0")); // under an expanded city
    check("removed");
    m.add(m.tree().find("P1C0"), "P1C0K9", "P1C0K9", "P1C0K9");
    m.add(0, "Z", "Z", "Z");
    check("inserted");
    view.collapse(m.indexOf(m.tree().find("P1")));
    check("collapsed again");
    view.expandAll();
    check("all expanded");
    // The branch of a hidden node opens when the node is scrolled to.
    view.collapse(m.indexOf(m.tree().find("P2")));
    view.scrollTo(m.indexOf(m.tree().find("P2C0K1")));
    EXPECT_TRUE(view.isExpanded(m.indexOf(m.tree().find("P2"))));
    check("shown by scrolling");
}

// Keys and clicks as the clerk uses them, the rows placed by the view: the arrows move one row
// across levels, Home and End to the ends, Right and Left open and close, the sign opens.
TEST(NavTreeViewTest, KeysAndClicksReachTheRowsShown)
{
    OnScreen shown(Regions(), {200, 120});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    QSignalSpy clicked(&view, &editor::NavTreeView::nodeClicked);
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
    view.setFocus();
    const auto key = [&](const char* k) { return m.tree().find(QString::fromUtf8(k)); };
    m.select(key("P0"));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(view.isExpanded(m.indexOf(key("P0"))));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(m.tree().selected(), key("P0C0"));
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(m.tree().selected(), m.tree().count()) << "the last row, the new-registration node";
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(m.indexOf(m.tree().count())).center()));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(m.tree().selected(), key("P2"));
    QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(m.tree().selected(), key("P0")) << "paged up to the first row";
    QTest::keyClick(&view, Qt::Key_PageDown);
    const int paged = m.tree().selected();
    EXPECT_GT(view.visualRect(m.indexOf(paged)).top(), 0);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_FALSE(view.isExpanded(m.indexOf(key("P0"))));

    // A click on the sign of P1 opens it and selects nothing; a click on its text selects it.
    const QRect p1 = view.visualRect(m.indexOf(key("P1")));
    clicked.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p1.left() - view.indentation() / 2, p1.center().y()));
    EXPECT_TRUE(view.isExpanded(m.indexOf(key("P1"))));
    EXPECT_TRUE(clicked.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, p1.center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), key("P1"));
    EXPECT_EQ(view.currentIndex(), m.indexOf(key("P1")));
    const QRect city = view.visualRect(m.indexOf(key("P1C0")));
    EXPECT_EQ(city.top(), p1.bottom() + 1) << "its first city right below it";
    EXPECT_EQ(city.left(), p1.left() + view.indentation());
}

// The view paints its rows itself: each row's text where the row is, and the selected row in the
// highlight colour.
TEST(NavTreeViewTest, TheSelectedRowIsPaintedHighlighted)
{
    OnScreen shown(Numbers(500), {200, 150});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    m.remove(2);
    m.select(300);
    QApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    const QRect selected = view.visualRect(m.indexOf(300));
    ASSERT_TRUE(view.viewport()->rect().contains(selected));
    const QColor highlight = view.palette().color(view.isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    // The style may shade the highlight a little.
    const auto highlighted = [&](const QPoint& p) {
        const QColor c = shot.pixelColor(p * view.devicePixelRatio());
        return std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                   std::abs(c.blue() - highlight.blue()) < 24;
    };
    EXPECT_TRUE(highlighted(QPoint(selected.right() - 2, selected.center().y()))) << "right of the short text";
    const QRect other = view.visualRect(m.indexOf(299));
    EXPECT_FALSE(highlighted(QPoint(other.right() - 2, other.center().y())));
    // Some ink in the selected row's text.
    bool ink = false;
    for (int x = selected.left(); x < selected.left() + 30 && !ink; ++x)
        for (int y = selected.top(); y <= selected.bottom() && !ink; ++y)
            ink = !highlighted(QPoint(x, y));
    EXPECT_TRUE(ink);
}

} // namespace
