/*
 * Draws the two coordinate grids as a sketch map in three stages. Each grid is first read into
 * closed rings of whole ten-thousandths of a degree. A plan then fits the common extent of both
 * into the frame and places each point in twips and in device pixels, without drawing anything.
 * Last, the plan is painted according to the display options. Index 0 stands for the rights and
 * index 1 for the reserves in all the paired arrays.
 */
#include "sketch_map.h"

#include "errors.h"
#include "gauss_kruger.h"
#include "map_target.h"
#include "text_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>


namespace coords {

namespace {

// Whole numbers of the map: nearest, a half to the even neighbour.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

const QColor kRangeColors[2] = {QColor(240, 15, 100), QColor(133, 84, 192)};
const MapBrush kRangeHatches[2] = {MapBrush::FDiagonal, MapBrush::BDiagonal};
const QColor kHollowFill(255, 255, 255);
const QColor kHollowOutline(255, 255, 0);

// The three lists run in parallel: entry i of each belongs to the same point.
struct Gathered {
    std::vector<double> lon, lat;
    QStringList corners;
};

// Closes the gathered points into a ring; false when there are fewer than three.
bool CloseRing(Gathered& g, int nature, const QString& label, MapRange& range)
{
    if (g.lon.size() < 3)
        return false;
    // A ring whose ends differ by more than 0.00001 degree gets its first point again at the end,
    // with an empty name to keep the lists equally long. A ring already closed in the grid is left
    // as it is.
    if (std::abs(g.lon.front() - g.lon.back()) > 0.00001 || std::abs(g.lat.front() - g.lat.back()) > 0.00001) {
        g.lon.push_back(g.lon.front());
        g.lat.push_back(g.lat.front());
        g.corners << QString();
    }
    MapRing ring;
    // A longitude of 110.1234 becomes 1101234.
    for (size_t i = 0; i < g.lon.size(); ++i)
        ring.points.emplace_back(Round(g.lon[i] * 10000), Round(g.lat[i] * 10000));
    ring.corners = g.corners;
    ring.nature = nature;
    ring.label = label;
    range.rings.push_back(std::move(ring));
    g = Gathered();
    return true;
}

// Reads "(a,b)" from the start of text: the leading numbers of a and b, and the rest after ")".
std::optional<QPoint> ParsePair(const QString& text, QString* rest)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype comma = text.indexOf(u',');
    const qsizetype close = text.indexOf(u')');
    // The first occurrence of each sign counts, so a stray ")" ahead of the pair makes it
    // unreadable.
    if (open < 0 || comma < 0 || close < 0 || !(open < comma && comma < close))
        return std::nullopt;
    const double a = textrules::Val(text.mid(open + 1, comma - open - 1));
    const double b = textrules::Val(text.mid(comma + 1, close - comma - 1));
    if (rest)
        *rest = text.mid(close + 1);
    return QPoint(Round(a), Round(b));
}

} // namespace

// All or nothing: one unusable row makes the whole range undrawable and drops the rings already
// read, but the zone messages gathered so far are kept for the user.
MapRange ReadMapRange(const CoordRows& rows)
{
    MapRange range;
    if (rows.empty())
        return range;
    const auto first2 = textrules::StrictNumber(rows.front()[2]);
    const auto first3 = textrules::StrictNumber(rows.front()[3]);
    if (!first2 || !first3)
        return range;
    bool plane = false;
    // Both values must lie on the same side of 360; a mixed pair, or exactly 360, leaves the range
    // undrawable. This choice from the first row holds for all the rows.
    if (*first2 > 360 && *first3 > 360)
        plane = true;
    else if (!(*first2 < 360 && *first3 < 360))
        return range;

    Gathered g;
    for (const CoordRow& row : rows) {
        // This applies to ring ends as well: one with an empty elevation makes the range
        // undrawable.
        if (row[2].isEmpty() || row[3].isEmpty())
            return MapRange{false, {}, range.messages};
        const QString nature = textrules::Trim(row[5]);
        // A ring end is recognised by its nature, not by the "*" in column 1, so a row without a
        // nature is read as a corner.
        if (nature == QLatin1String("1") || nature == QLatin1String("-1") || nature == QLatin1String("0")) {
            if (!CloseRing(g, nature.toInt(), textrules::Trim(row[4]), range))
                return MapRange{false, {}, range.messages};
            continue;
        }
        const auto x = textrules::StrictNumber(row[2]);
        const auto y = textrules::StrictNumber(row[3]);
        if (!x || !y)
            return MapRange{false, {}, range.messages};
        double lon = 0, lat = 0;
        if (plane) {
            bool badZone = false;
            const KCUTIL::GeoPoint p = KCUTIL::GaussToGeographicQuiet(*x, *y, badZone);
            // A bad zone is noted but does not stop the reading by itself; the converted point
            // still has to pass the range test below.
            if (badZone)
                range.messages << KCUTIL::BadZoneText(*x, *y);
            lon = p.Lon;
            lat = p.Lat;
        } else {
            lon = myvbs::MapDmsToDegrees(row[2]);
            lat = myvbs::MapDmsToDegrees(row[3]);
        }
        if (lon < 70 || lon > 140 || lat <= 0 || lat > 55)
            return MapRange{false, {}, range.messages};
        g.lon.push_back(lon);
        g.lat.push_back(lat);
        g.corners << textrules::Trim(row[1]);
    }
    // Points after the last ring end form one more ring, with nature 0 and no label; fewer than
    // three of them make the range undrawable.
    if (!g.lon.empty() && !CloseRing(g, 0, QString(), range))
        return MapRange{false, {}, range.messages};
    range.drawable = true;
    return range;
}

// Sides the tag does not give keep the values already in frame. "(100,200)-(900,800)" sets left
// 100, top 200, right 900 and bottom 800; if the second pair cannot be read, right and bottom
// stay.
void ParseMapTag(const QString& tag, MapFrame& frame)
{
    QString rest;
    const std::optional<QPoint> first = ParsePair(tag, &rest);
    if (!first)
        return;
    frame.left = first->x();
    frame.top = first->y();
    if (const std::optional<QPoint> second = ParsePair(rest, nullptr)) {
        frame.right = second->x();
        frame.bottom = second->y();
    }
}

MapPlan PlanAreaMap(const CoordRows& rights, const CoordRows& reserves, const QString& tag, MapMode mode,
                    const MapTarget& target, const MapFrame& lastFrame)
{
    MapPlan plan;
    const MapRange read[2] = {ReadMapRange(rights), ReadMapRange(reserves)};
    for (const MapRange& r : read)
        plan.messages << r.messages;

    MapFrame frame = lastFrame;
    ParseMapTag(tag, frame);
    // Stored before the printer mapping, so the frame handed back to the caller is in form twips
    // in both modes.
    plan.tagFrame = frame;
    if (mode == MapMode::Printer)
        frame = MapFrame{target.PageX(frame.left), target.PageY(frame.top), target.PageX(frame.right),
                         target.PageY(frame.bottom)};

    // The extent covers every drawable range, switched on or not, so switches never move the map.
    int minLon = INT_MAX, maxLon = INT_MIN, minLat = INT_MAX, maxLat = INT_MIN;
    bool any = false;
    for (const MapRange& r : read) {
        if (!r.drawable)
            continue;
        for (const MapRing& ring : r.rings)
            for (const QPoint& p : ring.points) {
                any = true;
                minLon = std::min(minLon, p.x());
                maxLon = std::max(maxLon, p.x());
                minLat = std::min(minLat, p.y());
                maxLat = std::max(maxLat, p.y());
            }
    }
    if (!any)
        return plan;
    const double dx = static_cast<double>(maxLon) - minLon;
    const double dy = static_cast<double>(maxLat) - minLat;
    // An extent of zero in one direction is fine, since the scale then comes from the other one.
    if (dx == 0 && dy == 0) {
        plan.zeroExtent = true;
        return plan;
    }

    // Leaves a margin of a sixteenth on each side: a width from 0 to 1600 shrinks to 100 to 1500.
    const double w0 = frame.right - frame.left;
    const double h0 = frame.bottom - frame.top;
    frame.left = Round(frame.left + w0 / 16);
    frame.right = Round(frame.right - w0 / 16);
    frame.top = Round(frame.top + h0 / 16);
    frame.bottom = Round(frame.bottom - h0 / 16);
    const double w = frame.right - frame.left;
    const double h = frame.bottom - frame.top;
    float s = 0;
    // The scale is map units per twip, and the larger ratio wins so that both directions fit; the
    // other is centred. With dx 2800, dy 700, w 1400 and h 700 the ratios are 2 and 1, so s is 2,
    // the map is 350 high and m is 175 above and below.
    if (dy / h >= dx / w) {
        s = static_cast<float>(dy / h);
        const double m = (w - dx / static_cast<double>(s)) / 2;
        frame.left = Round(frame.left + m);
        frame.right = Round(frame.right - m);
    } else {
        s = static_cast<float>(dx / w);
        const double m = (h - dy / static_cast<double>(s)) / 2;
        frame.top = Round(frame.top + m);
        frame.bottom = Round(frame.bottom - m);
    }
    plan.frame = frame;
    plan.scale = s;

    const double tppX = target.TwipsPerPixelX();
    const double tppY = target.TwipsPerPixelY();
    for (int k = 0; k < 2; ++k) {
        plan.ranges[static_cast<size_t>(k)].drawable = read[k].drawable;
        if (!read[k].drawable)
            continue;
        for (const MapRing& ring : read[k].rings) {
            PlacedRing placed;
            for (const QPoint& p : ring.points) {
                const int x = Round(frame.left + (p.x() - minLon) / static_cast<double>(s));
                // Measured from maxLat because page y grows downward while latitude grows
                // northward.
                const int y = Round(frame.top + (maxLat - p.y()) / static_cast<double>(s));
                placed.page.emplace_back(x, y);
                // Derived from the rounded twips, so outlines and the texts placed from page share
                // the same rounding.
                placed.device << QPoint(Round(x / tppX), Round(y / tppY));
            }
            placed.corners = ring.corners;
            placed.nature = ring.nature;
            placed.label = ring.label;
            plan.ranges[static_cast<size_t>(k)].rings.push_back(std::move(placed));
        }
    }
    return plan;
}

// Paints the rights before the reserves and, within a range, the rings in row order, so later ones
// cover earlier ones. The font size is put back afterwards when text was switched on, while text
// colour and italic are set to black and off whatever they were before.
void DrawMapPlan(MapTarget& target, const MapPlan& plan, const myvbs::MapOptionsT& options)
{
    const bool text = options.ShowCorners || options.ShowLabels;
    double savedSize = 0;
    if (text) {
        savedSize = target.FontSize();
        target.SetFontSize(10);
    }
    const bool shown[2] = {options.ShowAll || options.OnlyMineralRight, options.ShowAll || options.OnlyReserves};
    for (int k = 0; k < 2; ++k) {
        const PlacedRange& range = plan.ranges[static_cast<size_t>(k)];
        if (!range.drawable || !shown[k])
            continue;
        const QColor color = kRangeColors[k];
        const bool italic = k == 1;
        for (const PlacedRing& ring : range.rings) {
            // Names the start point of each side, which leaves out the closing point and so avoids
            // a second text on the first corner.
            for (size_t i = 1; i < ring.page.size(); ++i)
                if (options.ShowCorners) {
                    target.SetTextColor(color);
                    if (italic)
                        target.SetItalic(true);
                    target.PrintText(ring.page[i - 1].x() + 30, ring.page[i - 1].y() + 10,
                                     ring.corners.value(static_cast<qsizetype>(i - 1)));
                    if (italic)
                        target.SetItalic(false);
                }
            const bool hollow = ring.nature == -1;
            // A ring of nature -1 is painted solid white over what is already there, so it appears
            // as a hole in a ring drawn before it.
            if (options.Fill)
                target.FillPolygon(ring.device, hollow ? MapBrush::Solid : kRangeHatches[k], hollow ? kHollowFill : color);
            target.Polyline(ring.device, hollow ? kHollowOutline : color);
            if (options.ShowLabels && !ring.label.isEmpty()) {
                int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
                for (const QPoint& p : ring.page) {
                    left = std::min(left, p.x());
                    right = std::max(right, p.x());
                    top = std::min(top, p.y());
                    bottom = std::max(bottom, p.y());
                }
                target.SetTextColor(color);
                if (italic)
                    target.SetItalic(true);
                const double width = right - left;
                const double height = bottom - top;
                // Centred across the ring's bounding box, with the top of the text at half its
                // height. For a box from 100 to 500 and a text 120 wide, it starts at 240.
                target.PrintText(left + (width - target.TextWidth(ring.label)) / 2, top + height / 2, ring.label);
            }
        }
    }
    if (text) {
        target.SetFontSize(savedSize);
        target.SetTextColor(QColor(0, 0, 0));
        target.SetItalic(false);
    }
}

// When every point is the same place: the scale would divide nothing by nothing.
platform::AppError ZeroExtentError()
{
    return {platform::err::kOverflow, QString::fromUtf8(platform::kAppSource), QStringLiteral("Overflow")};
}

} // namespace coords

namespace myvbs {

// Messages are told before anything is cleared or drawn. The returned frame can be passed as
// lastFrame next time, which supplies the sides that a tag lacks.
coords::MapFrame DrawAreaMap(coords::MapTarget& target, const coords::CoordRows& rights,
                             const coords::CoordRows& reserves, const QString& tag, int mode, const ui::Ask& tell,
                             const coords::MapFrame& lastFrame)
{
    const coords::MapMode m = mode == 2 ? coords::MapMode::Printer : coords::MapMode::Screen;
    const coords::MapPlan plan = coords::PlanAreaMap(rights, reserves, tag, m, target, lastFrame);
    for (const QString& message : plan.messages)
        tell(message, ui::vbOKOnly, {});
    // A printer target is not cleared, so whatever is already on the page stays.
    if (m == coords::MapMode::Screen)
        target.Clear();
    if (plan.zeroExtent) {
        const ui::Notice error = ui::ErrorNotice(coords::ZeroExtentError());
        tell(error.prompt, error.style, error.title);
    } else
        coords::DrawMapPlan(target, plan, vars.MapOptions);
    return plan.tagFrame;
}

} // namespace myvbs
