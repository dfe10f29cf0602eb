#pragma once
// The minerals of the code table cb06 as picker nodes: a root, the mineral categories (each with a
// placeholder until it is opened), a category's minerals and, for a mineral counted by several
// statistic objects, those objects.
#include "db.h"

#include <QString>
#include <vector>

namespace editor {

struct MineralNode {
    QString key;    // "A" root, "B" + category, "C" + mineral, "D" + mineral [+ statistic object]
    QString text;   // what the tree shows; "NULL" and "JSDX" for the placeholders
    QString parent; // the parent's key; empty for the root
};

inline const char* kCategoryPlaceholderText = "NULL";
inline const char* kObjectsPlaceholderText = "JSDX";

// The root "矿产类别" and every category of cb06 in code order, named from cb01, each followed by
// its placeholder "C" + a running number.
std::vector<MineralNode> MineralCategoryNodes(db::Connection& conn);
// The minerals of a category node (key "B" + category), each once in code order; a mineral counted
// by several statistic objects is followed by its placeholder "D" + the mineral code.
std::vector<MineralNode> CategoryMineralNodes(db::Connection& conn, const QString& categoryKey);
// The statistic objects of a mineral node (key "C" or "D" + mineral code): key "D" + mineral code +
// the object's number, text the object's name, two blanks and its units.
std::vector<MineralNode> StatObjectNodes(db::Connection& conn, const QString& mineralKey);
// The mineral code a chosen leaf writes: its own code for a mineral ("C"), its parent's for a
// statistic object.
QString MineralCodeOfNode(const QString& key, const QString& parentKey);

} // namespace editor
