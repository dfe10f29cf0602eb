#pragma once
// The administrative regions of the office's province as picker nodes: the province, its cities
// (each with a placeholder until it is opened) and, on demand, a city's counties.
#include "db.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace editor {

struct RegionNode {
    QString key;    // "A" + 2 digits, "B" + 4 digits, "C" + 6 digits; placeholders "C" + a running number
    QString text;   // the region's name; "NULL" for a placeholder
    QString parent; // the parent's key; empty for the root
};

inline const char* kPlaceholderText = "NULL";

// The province of the code and its cities, each followed by its placeholder, in code order.
std::vector<RegionNode> ProvinceRegionNodes(db::Connection& conn, int32_t provinceCode);
// The county-level regions of a city (its four leading digits), in code order.
std::vector<RegionNode> CountyRegionNodes(db::Connection& conn, const QString& cityDigits);
// The region code a chosen leaf writes: a county's six digits; a city without counties its own
// six-digit code.
QString RegionCodeOfNode(const QString& key);

} // namespace editor
