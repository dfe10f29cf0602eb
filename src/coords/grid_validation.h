#pragma once
// The checks a coordinate grid passes before a save: rings of at least three corners, each closed by
// a ring-end row with a nature of -1, 0 or 1, short corner numbers, numeric coordinates in the ranges
// of degrees or of plane coordinates that the conversion places in a zone, no item separators inside
// the stored cells, and a ring end as the last row.
#include "coord_rows.h"
#include "ui_service.h"

namespace coords {

// A cell of a grid: its row (1 is the first data row, as the messages count) and column.
struct GridCell {
    int row = 0;
    int col = 0;
};

// Whether the rows may be stored. The first problem stops the check with its message (title "错误")
// for the window to show; missing
// elevations of a ring end ask whether to go on (title "警告"), and No stops it without a message.
// An empty nature of a ring end is set to "1" in the rows. When the rows may not be stored, `fault`
// receives the cell to correct: the one the message names, or the row after the last for a missing
// ring end.
ui::Verdict ValidateCoordRows(CoordRows& rows, bool degrees, const ui::Ask& ask, GridCell* fault = nullptr);

} // namespace coords
