#pragma once
// Which nodes of a navigation tree a view shows, row by row, kept without a widget.
#include <unordered_map>
#include <utility>
#include <vector>

namespace editor {

class NavTree;

// The rows a view shows of a tree: every top-level node and, under each expanded node whose
// ancestors are all expanded, its children. Kept as the expanded nodes only, so that finding the
// node of a row or the row of a node costs as many steps as there are expanded nodes, whatever the
// number of nodes.
class ShownRows {
public:
    // `expanded`: the expanded nodes, in any order; those under a collapsed node are kept out.
    void build(const NavTree& tree, const std::vector<int>& expanded);
    int count() const { return count_; }
    // The node on a row, 0 outside 0..count()-1.
    int nodeAt(int row) const;
    // The row of a node, -1 when it is not shown (an ancestor collapsed) or not in the tree.
    int rowOf(int node) const;
    // The node on the row after a shown node's, 0 after the last row: a walk down the rows that
    // costs the same on every row, however many nodes are expanded.
    int after(int node) const;
    // The rows shown under a shown node (0 when it is collapsed).
    int shownUnder(int node) const;

private:
    int measure(int node);
    const NavTree* tree_ = nullptr;
    // For each node with expanded shown children (0: the top level): their rows and nodes, by row.
    std::unordered_map<int, std::vector<std::pair<int, int>>> open_;
    // For each shown expanded node: the rows shown under it.
    std::unordered_map<int, int> extra_;
    int count_ = 0;
};

} // namespace editor
