/*
 * Turns plane coordinates into longitude and latitude, widens an extent by a point and reads
 * degree texts. The conversion takes the zone from the leading digits of y, finds the latitude at
 * which the central meridian reaches x, then corrects it by powers of the distance from that
 * meridian. Nothing is kept between calls, so a caller carries the extent from point to point
 * itself.
 */
#include "gauss_kruger.h"

#include "text_rules.h"

#include <algorithm>
#include <cmath>

namespace {

// Krasovsky ellipsoid and the footpoint series, each exactly as the conversion has always used them:
// stored extents are compared with earlier ones to the last digits.
constexpr double kA = 6378245;
constexpr double kE2 = 0.00669342162296594;
constexpr double kEp2 = 0.00673852541468348;
constexpr double kRho = 206264.806247096;
constexpr double kPi = 3.141592653;
// Equals kA * (1 - kE2) to the millimetre, so it has to change together with those two.
constexpr double kFootDivisor = 6335552.717;

// Each name carries the power of beta it multiplies; the values are all positive and the signs
// stand in the statements that use them.
constexpr double kC3 = 0.0033467108148;
constexpr double kC5 = 0.00068614287218;
constexpr double kC7 = 7.3761003681e-05;
constexpr double kC9 = 6.15383114e-06;
constexpr double kC11 = 5.5763469681e-07;
constexpr double kC13 = 5.654530509e-08;
constexpr double kC15 = 5.81279726e-09;
constexpr double kC17 = 6.0042761e-10;
constexpr double kC19 = 6.321107e-11;
constexpr double kC21 = 6.75505e-12;
constexpr double kC23 = 7.2833e-13;

// The integer the first `count` characters of a number's text form.
int LeadingDigits(const QString& text, int count) { return static_cast<int>(textrules::Val(text.left(count))); }

} // namespace

namespace KCUTIL {

GeoPoint GaussToGeographic(double x, double y)
{
    bool badZone = false;
    return GaussToGeographicQuiet(x, y, badZone);
}

QString BadZoneText(double x, double y)
{
    return QStringLiteral("错误坐标系统:") + textrules::GeneralNumber(x) + u'|' + textrules::GeneralNumber(y);
}

GeoPoint GaussToGeographicQuiet(double x, double y, bool& badZone)
{
    badZone = false;
    // Both values must be below 360: x = 400 with y = 100 goes on and ends as a bad zone.
    if (x < 360 && y < 360)
        return {x, y};

    int zone = 0;
    double l0 = 0;
    // The width of the zones follows from the size of y. Zone 79 gives 1.5 * 80 = 120, zone 40
    // gives 3 * 40 = 120 and zone 20 gives 6 * 20 - 3 = 117 degrees.
    if (y > 48000000) {
        zone = LeadingDigits(textrules::FormatFixed(y, 2, 9), 3);
        l0 = 1.5 * (zone + 1);
    } else if (y >= 24000000 && y < 48000000) {
        zone = LeadingDigits(textrules::GeneralNumber(y), 2);
        l0 = 3 * zone;
    } else if (y > 11000000 && y < 24000000) {
        zone = LeadingDigits(textrules::GeneralNumber(y), 2);
        l0 = 6 * zone - 3;
    } else {
        badZone = true;
        return {x, y};
    }
    // Metres east of the central meridian, negative to the west: 40,512,345 in zone 40 leaves
    // 12,345.
    const double yp = (y - 1000000.0 * zone) - 500000;

    // Footpoint latitude; the β^13 term has always come last.
    const double beta = x / kFootDivisor;
    double bf = beta;
    bf = bf - kC3 * std::pow(beta, 3);
    bf = bf + kC5 * std::pow(beta, 5);
    bf = bf - kC7 * std::pow(beta, 7);
    bf = bf + kC9 * std::pow(beta, 9);
    bf = bf - kC11 * std::pow(beta, 11);
    bf = bf - kC15 * std::pow(beta, 15);
    bf = bf + kC17 * std::pow(beta, 17);
    bf = bf - kC19 * std::pow(beta, 19);
    bf = bf + kC21 * std::pow(beta, 21);
    bf = bf - kC23 * std::pow(beta, 23);
    // Floating-point sums depend on their order, so sorting this term in by its power could change
    // the last digits.
    bf = bf + kC13 * std::pow(beta, 13);

    const double bfSeconds = ((3600 * bf) * 180) / kPi;

    const double t = std::tan(bf);
    const double eta = std::sqrt(kEp2) * std::cos(bf);
    const double sin2 = std::pow(std::sin(bf), 2);
    const double w = std::sqrt(1 - kE2 * sin2);
    const double m = (kA * (1 - kE2)) / std::pow(w, 3);
    const double n = kA / w;

    // Only even powers of yp occur here, so points equally far east and west get the same
    // latitude; the longitude series below has odd powers and takes the sign of yp.
    double db = ((-kRho * t) / ((2 * m) * n)) * std::pow(yp, 2);
    db = db + (((kRho * t) / ((24 * m) * std::pow(n, 3))) * (((5 + 3 * std::pow(t, 2)) + eta * eta) - 9 * std::pow(t * eta, 2)))
                  * std::pow(yp, 4);
    db = db - (((kRho * t) / ((720 * m) * std::pow(n, 5))) * ((61 + (90 * t) * t) + 45 * std::pow(t, 4))) * std::pow(yp, 6);
    const double bSeconds = bfSeconds + db;

    double l = (yp / (n * std::cos(bf))) * kRho;
    l = l - ((((1 + (2 * t) * t) + eta * eta) * kRho) / ((6 * std::pow(n, 3)) * std::cos(bf))) * std::pow(yp, 3);
    l = l + ((kRho / ((120 * std::pow(n, 5)) * std::cos(bf)))
             * (((((5 + (28 * t) * t) + 24 * std::pow(t, 4)) + (6 * eta) * eta) + (((8 * eta) * eta) * t) * t)))
                * std::pow(yp, 5);
    const double lSeconds = l0 * 3600 + l;

    // Longitude comes first, although x, the first argument, is the northing.
    return {lSeconds / 3600, bSeconds / 3600};
}

myvbs::CoordExtent PointExtent(const myvbs::CoordExtent& extent, double lon, double lat)
{
    // This only widens, so the first point has to start the extent as both of its ends, as
    // BoundaryStringOfRows does.
    myvbs::CoordExtent out = extent;
    out.LonFrom = std::min(out.LonFrom, lon);
    out.LonTo = std::max(out.LonTo, lon);
    out.LatFrom = std::min(out.LatFrom, lat);
    out.LatTo = std::max(out.LatTo, lat);
    return out;
}

double DmsToDegrees(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const qsizetype stop = text.indexOf(u'.');
    if (stop < 0)
        return textrules::Val(text);
    QString t = text;
    // Zeros go on the right, so 120.3 becomes 120.3000 and means 30 minutes, not 3.
    while (t.size() - (stop + 1) < 4)
        t += u'0';
    const double minutes = textrules::Val(t.mid(stop + 1, 2));
    const double seconds = textrules::Val(t.mid(stop + 3, 2));
    const double degrees = textrules::Val(t.left(stop));
    return (degrees + minutes / 60) + seconds / 3600;
}

} // namespace KCUTIL

namespace myvbs {

double MapDmsToDegrees(const QString& text)
{
    QString t = text;
    // Puts the full stop at index 3, where the fixed cuts below expect it: 9.3020 gets two blanks
    // and 45.3020 one.
    if (t.size() >= 2 && t[1] == u'.')
        t.prepend(QStringLiteral("  "));
    if (t.size() >= 3 && t[2] == u'.')
        t.prepend(u' ');
    const double degrees = textrules::Val(t.left(3));
    const double minutes = textrules::Val((t + QStringLiteral("00")).mid(4, 2));
    // Whole seconds, a half going to the even neighbour as an integer variable takes it.
    const double seconds = std::nearbyint(textrules::Val((t + QStringLiteral("0000")).mid(6, 2)));
    const double value = (degrees + minutes / 60) + seconds / 3600;
    return textrules::FormatFixed(value, 12, 3).toDouble();
}

} // namespace myvbs
