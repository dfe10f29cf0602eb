// What a screen reader sees of the navigation tree's rows and hears of its moves.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_accessible.h"
#include "nav_tree_lists.h"
#include "nav_tree_view.h"
#include "screen_reader.h"

#include <QAccessible>
#include <QApplication>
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

// What a screen reader finds in the view: the rows it shows, in order, with their texts and states;
// and what it hears as the clerk moves, opens and closes, and as the list is filled again.
TEST(NavTreeViewTest, AScreenReaderSeesTheRowsShownAndHearsTheMoves)
{
    editor::InstallNavTreeAccessibility(); // as the navigation panel does before its first list
    editor_testing::ScreenReader reader;
    OnScreen shown(TypingList(), {200, 300});
    ASSERT_TRUE(shown.exposed);
    NavTreeModel& m = shown.m;
    editor::NavTreeView& view = shown.view;
    QObject::connect(&view, &editor::NavTreeView::nodeClicked, &m, [&](int node) { m.select(node); });
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Tree);
    const auto rowTexts = [&] {
        QStringList out;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* row = list->child(i);
            out << (row ? row->text(QAccessible::Name) : QStringLiteral("(none)"));
            if (row) {
                EXPECT_EQ(list->indexOfChild(row), i);
                EXPECT_EQ(row->parent(), list);
                EXPECT_EQ(row->role(), QAccessible::TreeItem);
                EXPECT_EQ(row->tableCellInterface()->rowIndex(), i);
            }
        }
        return out;
    };
    EXPECT_EQ(rowTexts(), (QStringList{"1110101232001", "1130102242001", "甲矿区", "1130104202006", "..."}));
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), 5);
    EXPECT_EQ(list->tableInterface()->columnCount(), 1);
    QAccessibleInterface* area = list->child(2);
    EXPECT_TRUE(area->state().expandable);
    EXPECT_TRUE(area->state().collapsed);
    EXPECT_FALSE(area->state().expanded);
    EXPECT_FALSE(list->child(0)->state().expandable);
    EXPECT_EQ(list->focusChild(), list->child(0)) << "the row the focus brought the cursor to";
    // A row's place on screen finds the row.
    EXPECT_FALSE(list->child(3)->rect().isEmpty());
    EXPECT_EQ(list->childAt(list->child(3)->rect().center().x(), list->child(3)->rect().center().y()), list->child(3));

    // A key moves: the selection and the focus go to the row reached, and the reader hears both.
    m.select(1);
    reader.clear();
    QTest::keyClick(&view, Qt::Key_Down);
    using Heard = editor_testing::ScreenReader::Heard;
    const auto told = [&](QAccessible::Event type) {
        std::vector<Heard> out;
        for (const Heard& h : reader.heard())
            if (h.type == type)
                out.push_back(h);
        return out;
    };
    ASSERT_EQ(told(QAccessible::Selection).size(), 1u);
    EXPECT_EQ(told(QAccessible::Selection)[0].child, 1);
    EXPECT_EQ(told(QAccessible::Selection)[0].text, QStringLiteral("1130102242001"));
    ASSERT_EQ(told(QAccessible::Focus).size(), 1u);
    EXPECT_EQ(told(QAccessible::Focus)[0].child, 1);
    EXPECT_EQ(told(QAccessible::Focus)[0].text, QStringLiteral("1130102242001"));
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_EQ(list->focusChild(), list->child(1));
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{1});

    // Opening the area: its state changes and two rows come in below it, where the reader finds them.
    QTest::keyClick(&view, Qt::Key_Down);
    reader.clear();
    QTest::keyClick(&view, Qt::Key_Right);
    ASSERT_EQ(told(QAccessible::StateChanged).size(), 1u);
    EXPECT_EQ(told(QAccessible::StateChanged)[0].text, QStringLiteral("甲矿区"));
    EXPECT_TRUE(told(QAccessible::StateChanged)[0].state.expanded);
    const auto changes = told(QAccessible::TableModelChanged);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].firstRow, 3);
    EXPECT_EQ(changes[0].lastRow, 4);
    EXPECT_TRUE(list->child(2)->state().expanded);
    EXPECT_EQ(rowTexts(), (QStringList{"1110101232001", "1130102242001", "甲矿区", "1130102242002", "1130104202005",
                                       "1130104202006", "..."}));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(told(QAccessible::Focus).back().text, QStringLiteral("1130102242002"));
    EXPECT_EQ(told(QAccessible::Focus).back().child, 3);

    // Typing finds a row and the reader hears it as for an arrow key.
    reader.clear();
    QTest::keyClick(&view, '.');
    ASSERT_FALSE(told(QAccessible::Focus).empty());
    EXPECT_EQ(told(QAccessible::Focus).back().text, QStringLiteral("..."));
    EXPECT_EQ(told(QAccessible::Focus).back().child, 6);

    // The reader's own actions: a press is the clerk's click, a toggle closes the area.
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first->actionInterface(), nullptr);
    EXPECT_EQ(first->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m.tree().selected(), 1);
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(view.isExpanded(m.indexOf(3)));
    EXPECT_EQ(list->childCount(), 5);

    // A new fill renumbers the nodes: the rows the reader held go, the new ones read the new texts.
    const QAccessible::Id held = QAccessible::uniqueId(list->child(1));
    {
        NavTreeModel::Fill fill(m);
        fill.tree().clear();
        fill.tree().add(0, "1410102242001", "1410102242001", "1410102242001");
    }
    EXPECT_EQ(rowTexts(), QStringList{"1410102242001"});
    EXPECT_EQ(list->child(1), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(held), nullptr) << "a row of the old fill is gone for the reader";
}

} // namespace
