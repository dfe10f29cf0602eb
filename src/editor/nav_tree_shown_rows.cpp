// The rows a view shows of a navigation tree, found from the expanded nodes alone.
#include "nav_tree_shown_rows.h"

#include "nav_tree.h"

#include <algorithm>
#include <unordered_set>

namespace editor {

// Converts between row numbers and node numbers by counting the rows that expanded nodes add. This
// method drops the expanded nodes that have a collapsed ancestor, groups the others by parent in
// open_ and lets measure() fill extra_; the look-ups then work from these maps and the tree. It
// keeps a pointer to the tree, not a copy, so it must run again after nodes or expansion change,
// and the tree must outlive its use here.
void ShownRows::build(const NavTree& tree, const std::vector<int>& expanded)
{
    tree_ = &tree;
    open_.clear();
    extra_.clear();
    const std::unordered_set<int> marked(expanded.begin(), expanded.end());
    for (const int node : expanded) {
        bool shown = true;
        for (int p = tree.node(node).parent; p != 0 && shown; p = tree.node(p).parent)
            shown = marked.count(p) != 0;
        // Each node must come once in `expanded`: a repeated one would have its rows counted
        // twice.
        if (shown)
            open_[tree.node(node).parent].emplace_back(tree.node(node).row, node);
    }
    // Pairs sort by row first; nodeAt() and rowOf() rely on that order to stop early.
    for (auto& [parent, children] : open_)
        std::sort(children.begin(), children.end());
    count_ = static_cast<int>(tree.topLevel().size());
    if (const auto top = open_.find(0); top != open_.end())
        for (const auto& [row, node] : top->second)
            count_ += measure(node);
}

// Counts the node's children plus, recursively, the rows under the expanded ones: 4 children, one
// of them open with 2 of its own, give 6.
int ShownRows::measure(int node)
{
    int extra = static_cast<int>(tree_->childrenOf(node).size());
    if (const auto it = open_.find(node); it != open_.end())
        for (const auto& [row, child] : it->second)
            extra += measure(child);
    extra_[node] = extra;
    return extra;
}

// Goes down one level per pass, with `row` made relative to the current parent. Take three
// top-level nodes, the second open with 4 children. Row 3 lies within its rows 2 to 5 and becomes
// 3 - 2 = 1, its second child; row 6 lies past them and becomes 6 - 4 = 2, the third top-level
// node.
int ShownRows::nodeAt(int row) const
{
    if (!tree_ || row < 0 || row >= count_)
        return 0;
    int parent = 0;
    for (;;) {
        // Before each expanded child the rows are its siblings one for one; each expanded child
        // shifts the siblings after it by the rows shown under it.
        int shift = 0;
        int into = -1;
        if (const auto it = open_.find(parent); it != open_.end()) {
            for (const auto& [r, node] : it->second) {
                const int at = r + shift;
                if (row < at)
                    break;
                if (row == at)
                    return node;
                const int extra = extra_.at(node);
                if (row <= at + extra) {
                    into = node;
                    row -= at + 1;
                    break;
                }
                shift += extra;
            }
        }
        if (into < 0) {
            const auto children = tree_->childrenOf(parent);
            const int r = row - shift;
            return r >= 0 && r < static_cast<int>(children.size()) ? children[static_cast<size_t>(r)] : 0;
        }
        parent = into;
    }
}

int ShownRows::rowOf(int node) const
{
    if (!tree_ || node < 1 || node > tree_->count())
        return -1;
    const NavTree::Node& n = tree_->node(node);
    int row = n.row;
    if (const auto it = open_.find(n.parent); it != open_.end())
        for (const auto& [r, sibling] : it->second) {
            // The node's own rows come below it, so only earlier siblings shift it.
            if (r >= n.row)
                break;
            row += extra_.at(sibling);
        }
    if (n.parent == 0)
        return row;
    if (extra_.count(n.parent) == 0)
        return -1; // under a collapsed node
    const int parentRow = rowOf(n.parent);
    // The 1 steps over the parent's own row: the second child (row 1) of a node shown on row 1 is
    // on row 3.
    return parentRow < 0 ? -1 : parentRow + 1 + row;
}

int ShownRows::after(int node) const
{
    if (!tree_ || node < 1 || node > tree_->count())
        return 0;
    // Depth first: an expanded node's first child, else the next sibling of the node or of its
    // nearest ancestor that has one.
    if (extra_.count(node) != 0 && tree_->hasChildren(node))
        return tree_->childrenOf(node).front();
    for (int n = node; n != 0; n = tree_->node(n).parent) {
        const NavTree::Node& nn = tree_->node(n);
        const auto siblings = tree_->childrenOf(nn.parent);
        if (nn.row + 1 < static_cast<int>(siblings.size()))
            return siblings[static_cast<size_t>(nn.row + 1)];
    }
    return 0;
}

int ShownRows::shownUnder(int node) const
{
    const auto it = extra_.find(node);
    return it == extra_.end() ? 0 : it->second;
}

} // namespace editor
