#pragma once
// Gauss-Krüger plane coordinates of the Krasovsky ellipsoid to geographic degrees, the extent of a
// grid's points, and the two readers of degree texts (degrees, a full stop, two digits of minutes,
// two of seconds: 120.3020 is 120° 30' 20").
#include "program_state.h"

#include <QString>

namespace KCUTIL {

struct GeoPoint {
    double Lon = 0; // decimal degrees east
    double Lat = 0; // decimal degrees north
};

// x the northing, y the easting with the zone number in front, both in metres. Two values below 360
// are degrees already and come back unchanged. A y that no zone rule takes (11,000,000 or less,
// exactly 48,000,000) gives (x, y) back, which no range of longitudes and latitudes accepts.
GeoPoint GaussToGeographic(double x, double y);
// The same, badZone telling whether no zone rule took y.
GeoPoint GaussToGeographicQuiet(double x, double y, bool& badZone);
// The message for a y that no zone rule takes: "错误坐标系统:" x "|" y.
QString BadZoneText(double x, double y);

// The extent widened to hold the point.
myvbs::CoordExtent PointExtent(const myvbs::CoordExtent& extent, double lon, double lat);

// Decimal degrees of a degree text; a text without a full stop is its plain number, the empty text 0.
double DmsToDegrees(const QString& text);

} // namespace KCUTIL

namespace myvbs {

// The sketch map's reader of degree texts: degrees right-aligned in three characters, minutes from
// characters 5-6 and whole seconds from 7-8 (a text without a full stop is cut the same way), the
// result rounded to 12 decimals.
double MapDmsToDegrees(const QString& text);

} // namespace myvbs
