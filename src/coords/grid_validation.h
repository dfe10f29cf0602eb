#pragma once
// The checks a coordinate grid passes before a save: rings of at least three corners, each closed by
// a ring-end row with a nature of -1, 0 or 1, short corner numbers, numeric coordinates in the ranges
// of degrees or of plane coordinates that the conversion places in a zone, no item separators inside
// the stored cells, and a ring end as the last row.
#include "coord_rows.h"
#include "ui_service.h"

namespace coords {

// Whether the rows may be stored. The first problem stops the check with its message (title "错误")
// for the window to show; missing
// elevations of a ring end ask whether to go on (title "警告"), and No stops it without a message.
// An empty nature of a ring end is set to "1" in the rows.
ui::Verdict ValidateCoordRows(CoordRows& rows, bool degrees, const ui::Ask& ask);

} // namespace coords
