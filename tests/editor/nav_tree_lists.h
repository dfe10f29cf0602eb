#pragma once
// Lists and views the tests of the navigation tree share: small trees of mining areas, regions and
// registrations, a check that a tree holds together, and a model shown in a view.
#include "errors.h"
#include "nav_tree.h"
#include "nav_tree_view.h"

#include <QSize>
#include <QTest>
#include <functional>
#include <set>
#include <vector>

namespace nav_tree_lists {

using editor::NavTree;
using editor::NavTreeModel;

// A small grouped list: two mining areas with registrations, and the new-registration node.
inline NavTree GroupedList()
{
    NavTree t;
    const int a = t.add(0, "A410102001", "北矿区", "410102001");
    t.add(a, "B1410102242001", "1410102242001", "1410102242001");
    const int b = t.add(0, "A410102002", "南矿区", "410102002");
    t.add(b, "B1410102242002", "1410102242002", "1410102242002");
    t.add(0, QString(), "...", "...");
    return t;
}

// A flat registration, a mining area with two registrations, and the new-registration node.
inline NavTree MixedList()
{
    NavTree t;
    t.add(0, "1410102242001", "1410102242001", "1410102242001");
    const int a = t.add(0, "A410102001", "北矿区", "410102001");
    t.add(a, "B1410102242002", "1410102242002", "1410102242002");
    t.add(a, "B1410102242003", "1410102242003", "1410102242003");
    t.add(0, QString(), "...", "...");
    return t;
}

// A flat list of `count` nodes "0", "1", ...
inline NavTree Numbers(int count)
{
    NavTree t;
    for (int i = 0; i < count; ++i)
        t.add(0, QString::number(i), QString::number(i), QString::number(i));
    return t;
}

// What does not hold together: a node missing from its parent's children at its row, or a key
// that does not find its node.
inline QStringList Inconsistencies(const NavTree& t)
{
    QStringList out;
    for (int i = 1; i <= t.count(); ++i) {
        const NavTree::Node& n = t.node(i);
        const auto& siblings = t.childrenOf(n.parent);
        if (n.row >= static_cast<int>(siblings.size()) || siblings[static_cast<size_t>(n.row)] != i)
            out << QStringLiteral("row of %1").arg(i);
        if (!n.key().isEmpty() && t.find(n.key()) != i)
            out << QStringLiteral("key of %1").arg(i);
    }
    return out;
}

inline long ErrorNumberOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::AppError& e) {
        return e.number();
    }
    return 0;
}

// Three levels as the region tree has them: provinces, cities, counties; a city with no county.
inline NavTree Regions()
{
    NavTree t;
    for (int p = 0; p < 3; ++p) {
        const QString pk = QStringLiteral("P%1").arg(p);
        const int province = t.add(0, pk, pk, pk);
        for (int c = 0; c < 3; ++c) {
            const QString ck = pk + QStringLiteral("C%1").arg(c);
            const int city = t.add(province, ck, ck, ck);
            for (int k = 0; k < (c == 1 ? 0 : 2); ++k) {
                const QString kk = ck + QStringLiteral("K%1").arg(k);
                t.add(city, kk, kk, kk);
            }
        }
    }
    t.add(0, QString(), "...", "...");
    return t;
}

// The rows as a tree view shows them: depth first, the children of expanded nodes only.
inline std::vector<int> RowsByWalking(const NavTree& t, const std::set<int>& expanded)
{
    std::vector<int> rows;
    const std::function<void(int)> walk = [&](int parent) {
        for (const int n : t.childrenOf(parent)) {
            rows.push_back(n);
            if (expanded.count(n))
                walk(n);
        }
    };
    walk(0);
    return rows;
}

// A model holding a tree, shown in a view of the given size.
struct OnScreen {
    OnScreen(NavTree tree, QSize size)
    {
        {
            NavTreeModel::Fill fill(m);
            fill.tree() = std::move(tree);
        }
        view.setNavModel(&m);
        view.resize(size);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
    }
    NavTreeModel m;
    editor::NavTreeView view;
    bool exposed = false;
};

// Registrations, a mining area with two more under it, one after it, and the new-registration node.
inline NavTree TypingList()
{
    NavTree t;
    t.add(0, "1110101232001", "1110101232001", "1110101232001");
    t.add(0, "1130102242001", "1130102242001", "1130102242001");
    const int area = t.add(0, "A130102001", "甲矿区", "130102001");
    t.add(area, "B1130102242002", "1130102242002", "1130102242002");
    t.add(area, "B1130104202005", "1130104202005", "1130104202005");
    t.add(0, "1130104202006", "1130104202006", "1130104202006");
    t.add(0, QString(), "...", "...");
    return t;
}

} // namespace nav_tree_lists
