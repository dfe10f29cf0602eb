#pragma once
// A data row of a coordinate grid as text, cells 0 to 5: 序号, 拐点号, X or longitude (start
// elevation), Y or latitude (end elevation), 矿体标识, 性质. A row whose 拐点号 without its blanks is
// "*" ends a ring and carries the ring's elevations, label and nature; every other row is a corner.
#include "text_rules.h"

#include <QString>
#include <array>
#include <vector>

namespace coords {

using CoordRow = std::array<QString, 6>;
// The data rows of a grid in order: element k is grid row k + 1 (row 0 is the heading row).
using CoordRows = std::vector<CoordRow>;

inline bool IsRingEnd(const CoordRow& row) { return textrules::Trim(row[1]) == QLatin1String("*"); }

} // namespace coords
