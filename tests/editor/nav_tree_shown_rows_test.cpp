// The rows a view of the navigation tree shows, found from its expanded nodes.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_lists.h"
#include "nav_tree_view.h"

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

// The rows are found from the expanded nodes alone: the same rows, in the same order, as walking
// the tree, whichever nodes are expanded (some of them under a collapsed node, which stay hidden).
TEST(ShownRowsTest, RowsAndNodesMatchAWalkOfTheTree)
{
    const NavTree t = Regions();
    const auto key = [&](const char* k) { return t.find(QString::fromUtf8(k)); };
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"P0"},
        {"P2"},
        {"P0", "P0C0"},
        {"P1C2"},               // under a collapsed province: nothing more shown
        {"P0C1", "P0"},         // a city without counties
        {"P0", "P0C0", "P0C2", "P1", "P1C0", "P2", "P2C2"},
        {"P2C2", "P2", "P0C2"}, // in any order
    };
    for (const auto& names : cases) {
        std::vector<int> expanded;
        for (const char* n : names)
            expanded.push_back(key(n));
        editor::ShownRows shown;
        shown.build(t, expanded);
        const std::vector<int> want = RowsByWalking(t, std::set<int>(expanded.begin(), expanded.end()));
        ASSERT_EQ(shown.count(), static_cast<int>(want.size())) << names.size();
        for (int r = 0; r < shown.count(); ++r) {
            EXPECT_EQ(shown.nodeAt(r), want[static_cast<size_t>(r)]) << "row " << r << " of case " << names.size();
            EXPECT_EQ(shown.rowOf(want[static_cast<size_t>(r)]), r);
        }
        for (int n = 1; n <= t.count(); ++n) {
            if (std::find(want.begin(), want.end(), n) == want.end()) {
                EXPECT_EQ(shown.rowOf(n), -1) << "node " << n << " hidden";
            }
        }
        EXPECT_EQ(shown.nodeAt(-1), 0);
        EXPECT_EQ(shown.nodeAt(shown.count()), 0);
    }
}

} // namespace
