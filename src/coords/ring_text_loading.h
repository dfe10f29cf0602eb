#pragma once
// How a ring text turns into the rows of a coordinate grid, and whether the grid then holds degrees
// or plane coordinates; kept apart from the grid widget so that it can be checked on its own.
#include "coord_rows.h"

#include <QString>
#include <optional>

namespace coords {

// The largest number of data rows a grid takes: its row count is a 16-bit number.
constexpr int kMaxAreaRows = 32767;

struct RingTextLoad {
    int rowCount = 2;     // all rows of the grid: heading row, data rows, append row
    CoordRows rows;       // the rows loaded from row 1 on, never more than rowCount - 2
    bool degrees = false; // row 1 reads below 1000 in both coordinates
};

// Nothing for a text that is empty or has no line feed. The first line gives the data-row count
// (kept between 0 and kMaxAreaRows); loading stops at a blank line, at the last line feed, when the
// grid is full, or at a corner line without the comma after its x. Corners take "0.0000", ring ends
// the general number format (an empty item "0") and a trimmed label; a plane grid shows its corners
// with a Y above 1000 as "0.00".
std::optional<RingTextLoad> ParseRingText(const QString& text);

// The heading of a grid column (0 to 5); columns 2 and 3 name degrees or plane coordinates.
QString GridHeading(int column, bool degrees);

} // namespace coords
