#pragma once
// The two text forms of a boundary. The stored form (坐标.矿权坐标 and 坐标.计算坐标) is one line of
// comma-terminated items: the ring count, then per ring its point count, its points as number, x, y,
// and its start elevation, end elevation, label and nature. The ring text that the grid loader reads
// has a first line with the number of lines after it, a line "number,x,y," per point and a line
// "*,start,end,label,nature" per ring end, every line ended by CR LF.
#include "coord_rows.h"
#include "program_state.h"
#include "ui_service.h"

#include <QString>

namespace coords {

// The stored string of a grid's data rows; the empty text without data rows. Corners after the last
// ring end are written as one more ring with four empty end items. An empty nature of a ring end is
// set to "1" in the rows. The corners are converted to degrees and their extent put into extent,
// which is left as it was when there is no corner. A corner whose x or y is
// not a number throws error 13; one that no zone rule takes is told (see KCUTIL::BadZoneText) and
// written all the same.
QString BoundaryStringOfRows(CoordRows& rows, myvbs::CoordExtent& extent, const ui::Ask& tell);

} // namespace coords

namespace KCUTIL {

// The ring text of a stored string, or the empty text when the string is malformed: no comma, a ring
// of 0 points, a point count beyond 16 bits, or an item of a point or of the first three end items
// without its comma. A last nature without its comma is the rest of the text. Line breaks are ignored.
QString CoordStringToRingText(const QString& text);

} // namespace KCUTIL
