#pragma once
// The sketch map of the coordinates page: both ranges read from their grids' rows, fitted north up
// into the map area of the page (or of the printed page) and drawn as filled, outlined rings with
// optional corner numbers and labels. Computing the map and drawing it are apart, so that the page
// can replay the last map on every repaint without reading the grids again.
#include "coord_rows.h"
#include "errors.h"
#include "program_state.h"
#include "ui_service.h"

#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace coords {

class MapTarget;

enum class MapMode { Screen = 1, Printer = 2 };

// A ring as read: points in 1/10000 degree (x longitude, y latitude), the last equal to the first.
struct MapRing {
    std::vector<QPoint> points;
    QStringList corners; // corner-number text per point; the closing copy has the empty text
    int nature = 0;      // 1 main area, -1 hollow area, 0 closed by the end of the grid
    QString label;       // empty for a ring closed by the end of the grid
};

struct MapRange {
    bool drawable = false;
    std::vector<MapRing> rings;
    QStringList messages; // conversion messages met while reading ("错误坐标系统:...")
};

// Reads one grid's data rows. One bad row makes the whole range undrawable.
MapRange ReadMapRange(const CoordRows& rows);

struct MapFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Reads "(x1,y1)-(x2,y2)" into the frame; a pair that does not parse leaves its edges as they were.
void ParseMapTag(const QString& tag, MapFrame& frame);

// A ring placed on the page: positions in twips of the target and in its device pixels.
struct PlacedRing {
    std::vector<QPoint> page;
    QPolygon device;
    QStringList corners;
    int nature = 0;
    QString label;
};

struct PlacedRange {
    bool drawable = false;
    std::vector<PlacedRing> rings;
};

struct MapPlan {
    std::array<PlacedRange, 2> ranges; // 0 mining-right boundary, 1 reserve-calculation range
    MapFrame tagFrame;                 // the frame the tag gave, in form twips (the next call's lastFrame)
    MapFrame frame;                    // shrunk and centred; zero when nothing is drawable
    float scale = 0;                   // 1/10000 degree per twip
    bool zeroExtent = false;           // every point the same: the scale cannot be formed
    QStringList messages;              // conversion messages of both ranges, in reading order
};

// Steps up to the device positions: reads both ranges, takes the frame from the tag (a pair that
// does not parse keeps the edges of `lastFrame`, the frame of the caller's last tag), maps it onto the
// page in printer mode, shrinks and fits it.
MapPlan PlanAreaMap(const CoordRows& rights, const CoordRows& reserves, const QString& tag, MapMode mode,
                    const MapTarget& target, const MapFrame& lastFrame = {});

// Draws a plan onto the target (no clearing) under the display switches.
void DrawMapPlan(MapTarget& target, const MapPlan& plan, const myvbs::MapOptionsT& options);

// The error of a map whose points are all the same place, for the standard error box.
platform::AppError ZeroExtentError();

} // namespace coords

namespace myvbs {

// Draws the sketch map of both grids' data rows in the frame the tag gives ("(left,top)-(right,bottom)"):
// mode 1 a page picture (cleared first), mode 2 a printed coordinates page (not cleared, frame through
// the target's PageX/PageY). Conversion messages and the error box of a map whose points are all the
// same are told through `tell` on every call. A pair of the tag that does not parse keeps the edges
// of `lastFrame`; answers the frame the tag gave, for the caller's next map.
coords::MapFrame DrawAreaMap(coords::MapTarget& target, const coords::CoordRows& rights,
                             const coords::CoordRows& reserves, const QString& tag, int mode, const ui::Ask& tell,
                             const coords::MapFrame& lastFrame = {});

} // namespace myvbs
