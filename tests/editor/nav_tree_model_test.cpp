// The navigation tree's model: what it tells its views of removals, selections, swaps and fills.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_lists.h"
#include "nav_tree_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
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

// Checks how NavTreeModel and NavTreeView stay in step as the tree changes. Each test fills the
// tree through a Fill held in an inner block, so the fill has ended before any assertion runs.
// Changes then go through the model, and their effect is read from its signals, its indexes and,
// where a view is attached, the view's current index, expansion, scroll position and column width.
// Node numbers start at 1 and shift down after a removal, so a number used after one names a
// different node than before.
TEST(NavTreeModelTest, ARemovalIsOneRemovedRowAndTheViewKeepsItsNodes)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = MixedList();
    }
    editor::NavTreeView view;
    view.setNavModel(&m);
    // A reset would also bring the rows up to date, but the view would lose its expanded nodes;
    // this spy has to stay empty.
    QSignalSpy aboutToReset(&m, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy aboutToRemove(&m, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy selected(&m, &NavTreeModel::selectionSet);

    // Node 2 is the mining area, which still has registrations under it; only leaves can be
    // removed.
    EXPECT_THROW(m.remove(2), std::logic_error);
    EXPECT_EQ(aboutToRemove.size(), 0) << "refused before the view hears of it";

    // Every node after the removed one changes its number: what the view holds follows its node.
    view.expand(m.indexOf(2));
    m.select(4);
    // Drops the signal from select(4), so the later counts cover the removals alone.
    selected.clear();
    // Taken before the removal, because Qt adjusts only the persistent indexes that exist when
    // rows go. Node 5 becomes 4 and its top-level row goes from 2 to 1, while the index of node 1
    // turns invalid.
    const QPersistentModelIndex dots(m.indexOf(5)), gone(m.indexOf(1));
    m.remove(1);
    EXPECT_EQ(aboutToReset.size(), 0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_FALSE(removed.at(0).at(0).value<QModelIndex>().isValid()) << "a top-level row";
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(gone.isValid());
    EXPECT_EQ(m.nodeOf(dots), 4);
    EXPECT_EQ(dots.row(), 1);
    EXPECT_EQ(dots.data().toString(), QStringLiteral("..."));
    EXPECT_TRUE(view.isExpanded(m.indexOf(1))) << "the mining area, now node 1";
    EXPECT_EQ(m.tree().selected(), 3);
    EXPECT_EQ(m.nodeOf(view.currentIndex()), 3) << "the selected registration, now node 3";
    // The number went from 4 to 3 but the node is the same, so no selection is announced.
    EXPECT_EQ(selected.size(), 0);
    EXPECT_EQ(m.flags(m.indexOf(3)) & Qt::ItemNeverHasChildren, Qt::ItemNeverHasChildren);
    EXPECT_EQ(m.flags(m.indexOf(1)) & Qt::ItemNeverHasChildren, Qt::NoItemFlags);

    // The selected node itself: nothing is selected, in the tree or in the view.
    m.remove(3);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 0);
    EXPECT_EQ(m.tree().selected(), 0);
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    // Second shift for the same index: 5, then 4, now 3.
    EXPECT_EQ(m.nodeOf(dots), 3);
    EXPECT_EQ(m.rowCount(m.indexOf(1)), 1);
}

// Selecting from code shows the node: at once in a view on screen, and in a hidden view (where
// scrolling would only lay out every row again after a removal) as soon as it is shown.
TEST(NavTreeModelTest, TheSelectedNodeIsScrolledIntoViewOnScreenOrOnceShown)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = Numbers(2000);
    }
    editor::NavTreeView view;
    view.setNavModel(&m);
    view.resize(200, 150);
    // A partly visible row counts. A row without a visual rectangle gives false, since an empty
    // rectangle intersects nothing.
    const auto onScreen = [&](int node) { return view.viewport()->rect().intersects(view.visualRect(m.indexOf(node))); };

    m.remove(3);
    m.select(1500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(onScreen(1500)) << "selected while hidden, after a removal";
    EXPECT_EQ(m.nodeOf(view.currentIndex()), 1500);

    m.remove(1999);
    m.select(40);
    EXPECT_TRUE(onScreen(40)) << "selected on screen";
    view.hide();
    m.select(1800);
    // Moves the hidden view back to the top, so node 1800 can be on screen below only if showing
    // the view scrolls to it.
    view.verticalScrollBar()->setValue(0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(onScreen(1800)) << "selected while hidden again";
}

TEST(NavTreeModelTest, SelectingFromCodeIsToldToTheViewAndNothingElse)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = GroupedList();
    }
    QSignalSpy selected(&m, &NavTreeModel::selectionSet);
    m.select(4);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 4);
    EXPECT_EQ(m.tree().selected(), 4);

    // The model's structure follows the tree.
    EXPECT_EQ(m.rowCount(), 3);
    // Row and node number differ here: top-level row 1 is node 3, because node 2 is a child of the
    // first area.
    const QModelIndex area = m.index(1, 0);
    EXPECT_EQ(m.nodeOf(area), 3);
    EXPECT_EQ(m.rowCount(area), 1);
    const QModelIndex reg = m.index(0, 0, area);
    EXPECT_EQ(m.nodeOf(reg), 4);
    // QModelIndex equality compares row, column, internal id and model, so parent() must rebuild
    // exactly what index() gave.
    EXPECT_EQ(m.parent(reg), area);
    EXPECT_EQ(m.data(reg).toString(), QStringLiteral("1410102242002"));
    EXPECT_EQ(m.data(area, NavTreeModel::TagRole).toString(), QStringLiteral("410102002"));
    EXPECT_EQ(m.indexOf(4), reg);

    // A rebuild clears the selection.
    m.clear();
    EXPECT_EQ(m.tree().selected(), 0);
    EXPECT_EQ(selected.last().at(0).toInt(), 0);
}

TEST(NavTreeModelTest, SwappingTextAndTagTwiceRestoresTheTexts)
{
    NavTreeModel m;
    {
        NavTreeModel::Fill fill(m);
        fill.tree() = GroupedList();
    }
    m.swapTextAndTag();
    EXPECT_EQ(m.tree().node(1).text(), QStringLiteral("410102001"));
    EXPECT_EQ(m.tree().node(1).tag(), QStringLiteral("北矿区"));
    // Text and tag are equal here, so only node 1 shows that a swap took place.
    EXPECT_EQ(m.tree().node(2).text(), QStringLiteral("1410102242001")) << "registrations carry the number twice";
    m.swapTextAndTag();
    EXPECT_EQ(m.tree().node(1).text(), QStringLiteral("北矿区"));
}

// The column is measured once per fill, from the font: wide enough for every node's whole text at
// its depth; a node added or renamed later widens it, a removal leaves it.
TEST(NavTreeModelTest, TheColumnShowsEveryTextWholeAndIsMeasuredPerFill)
{
    // The view is attached while the model is still empty, so the fill below reaches a view
    // already showing.
    NavTreeModel model;
    editor::NavTreeView view;
    view.setNavModel(&model);
    view.resize(60, 200);
    view.show();
    // The least width a node needs: one indentation per ancestor, one more if the root is
    // decorated, plus its text in the view's current font. A registration under an area in a
    // decorated view needs two indentations and its text.
    const auto need = [&](int node) {
        const QModelIndex index = model.indexOf(node);
        int level = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++level;
        return view.indentation() * (level + (view.rootIsDecorated() ? 1 : 0)) +
               QFontMetrics(view.font()).horizontalAdvance(model.tree().node(node).text());
    };
    // Goes by node number, not by visible row, so nodes under a collapsed parent count too.
    const auto fitsAll = [&] {
        for (int i = 1; i <= model.tree().count(); ++i)
            if (view.columnWidth(0) < need(i))
                return false;
        return true;
    };
    {
        NavTreeModel::Fill fill(model);
        const int area = fill.tree().add(0, "A1", "北矿区", "1");
        fill.tree().add(area, "B1410102242001", "1410102242001", "1410102242001");
        fill.tree().add(0, "1410102242002", "1410102242002", "1410102242002");
        fill.tree().add(0, QString(), "...", "...");
    }
    view.expandAll();
    EXPECT_TRUE(fitsAll());
    const int measured = view.columnWidth(0);
    EXPECT_LT(measured, need(2) + 60) << "about as wide as the widest text, not wider";

    // Becomes node 5, the last one, so removing it renumbers nothing and node 3 below is still the
    // top-level registration.
    const int wide = model.add(0, "W", "14101022420011410102242001", "x");
    EXPECT_TRUE(fitsAll()) << "an added node widens the column";
    model.remove(wide);
    EXPECT_GE(view.columnWidth(0), measured) << "a removal measures nothing";
    model.setNode(3, "1410102242002", "14101022420021410102242002", "1410102242002");
    EXPECT_TRUE(fitsAll()) << "a renamed node widens the column";

    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    view.setFont(larger);
    // need() reads the view's font on every call, so the widths required here are already those of
    // the doubled font.
    EXPECT_TRUE(fitsAll()) << "a new font measures again";

    model.clear();
    {
        NavTreeModel::Fill fill(model);
        fill.tree().add(0, "1", "1", "1");
    }
    EXPECT_TRUE(fitsAll());
    // The baseline dates from the original font, yet a single digit at twice the size still takes
    // less room than thirteen digits with their indentation.
    EXPECT_LT(view.columnWidth(0), measured) << "a new fill starts from its own texts";
}

} // namespace
