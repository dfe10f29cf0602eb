/*
 * Checks the conversion of Gauss-Krüger coordinates to longitude and latitude, the rules that pick
 * a zone from the easting, the growing of an extent point by point and the reading of
 * degree-minute-second texts. Fixed examples pin single points and the edges of the zone rules; a
 * sweep over many zones compares the results with PROJ through a small wrapper, so an error shows
 * where no example lies. Most cases sit in tables walked by a loop, with the failing case printed
 * beside the mismatch. The functions are called directly on numbers and strings, with no window or
 * database.
 */
#include "gauss_kruger.h"
#include "test_support.h"
#include "text_rules.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>

namespace {

TEST(GaussKruger, WorkedExamples)
{
    // x is the northing and y the easting, whose millions carry the zone: 20500000 is zone 20 at
    // its false easting of 500000, so its longitude is 6 * 20 - 3 = 117. For 49500000 the meridian
    // is 1.5 * (49 + 1) = 75, and 38450000 lies 50 km west of 3 * 38 = 114.
    const struct {
        const char* what;
        double x, y;
        double lon, lat;
        double tolerance; // half a unit of the last digit given
    } cases[] = {
        {"degrees pass unchanged", 117.5, 36.25, 117.5, 36.25, 0},
        {"6-degree zone 20 on its central meridian", 4000000, 20500000, 117, 36.129654110, 5e-10},
        {"meridians 1.5 degrees apart, zone 49", 4000000, 49500000, 75, 36.129654110, 5e-10},
        {"3-degree zone 38, 50 km west of its meridian", 4429000, 38450000, 113.414549, 39.993051, 5e-7},
    };
    for (const auto& c : cases) {
        const KCUTIL::GeoPoint p = KCUTIL::GaussToGeographic(c.x, c.y);
        // A tolerance of 0, as in the first case, makes this an exact comparison.
        EXPECT_NEAR(p.Lon, c.lon, c.tolerance) << c.what;
        EXPECT_NEAR(p.Lat, c.lat, c.tolerance) << c.what;
    }
    // On a central meridian the longitude is the meridian itself, to the last bit.
    EXPECT_EQ(KCUTIL::GaussToGeographic(4000000, 20500000).Lon, 117.0);
    EXPECT_EQ(KCUTIL::GaussToGeographic(4000000, 49500000).Lon, 75.0);
}

TEST(GaussKruger, OnlyTwoValuesBelow360AreTakenAsDegrees)
{
    // Only x is below 360 here, so the pair is projected rather than returned as degrees.
    const KCUTIL::GeoPoint p = KCUTIL::GaussToGeographic(117.5, 20500000);
    EXPECT_DOUBLE_EQ(p.Lon, 117) << "117.5 m north of the equator on the meridian";
    // A degree of latitude near the equator is about 110574 m long, so 117.5 m north gives about
    // 0.00106 degrees.
    EXPECT_NEAR(p.Lat, 117.5 / 110574.0, 1e-6);
}

TEST(GaussKruger, EastingsWithoutAZoneRuleAreReported)
{
    // The values sit on and beside the edges of the zone rules: 48000000 itself is refused while
    // half a metre less and a hundredth more are taken, and 11000000 is refused while 11000000.5
    // is taken.
    const struct {
        double y;
        const char* message; // empty: a zone rule takes it
    } cases[] = {
        {24000000, ""},
        {47999999.5, ""},
        {48000000.01, ""},
        {11000000.5, ""},
        {23999999, ""},
        {48000000, "错误坐标系统:4000000|48000000"},
        {11000000, "错误坐标系统:4000000|11000000"},
        {10500000.25, "错误坐标系统:4000000|10500000.25"},
        {500, "错误坐标系统:4000000|500"},
    };
    for (const auto& c : cases) {
        bool badZone = false;
        // The quiet form reports through the flag; the text for the user comes separately from
        // BadZoneText.
        const KCUTIL::GeoPoint p = KCUTIL::GaussToGeographicQuiet(4000000, c.y, badZone);
        EXPECT_EQ(badZone, *c.message != 0) << c.y;
        if (*c.message) {
            EXPECT_EQ(KCUTIL::BadZoneText(4000000, c.y), QString::fromUtf8(c.message));
            // The point given back lies outside every range of longitudes and latitudes.
            EXPECT_EQ(p.Lon, 4000000) << c.y;
            // On refusal the inputs come back unchanged, x as Lon and y as Lat.
            EXPECT_EQ(p.Lat, c.y) << c.y;
        } else {
            EXPECT_GT(p.Lon, 0) << c.y;
            EXPECT_LT(p.Lon, 360) << c.y;
        }
    }
}

// PROJ's transverse Mercator on the Krasovsky ellipsoid, scale 1, the false easting carrying the zone.
class ProjInverse {
public:
    // Owns the context and the projection made in it, so an object is used where it is built and
    // not copied. A definition PROJ rejects leaves pj_ null, which is why valid() has to be asked
    // before the first conversion.
    ProjInverse(int zone, double centralMeridian) : ctx_(proj_context_create())
    {
        // For zone 20 the false easting becomes 20500000, so eastings with their zone number go in
        // without being stripped first.
        const QByteArray definition = QStringLiteral("+proj=tmerc +ellps=krass +k=1 +x_0=%1 +lon_0=%2")
                                          .arg(textrules::GeneralNumber(zone * 1e6 + 500000), textrules::GeneralNumber(centralMeridian))
                                          .toLatin1();
        pj_ = proj_create(ctx_, definition.constData());
    }
    ~ProjInverse()
    {
        // The projection is released before the context it was created in.
        if (pj_)
            proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool valid() const { return pj_ != nullptr; }
    KCUTIL::GeoPoint operator()(double x, double y) const
    {
        // PROJ takes the easting first, so x and y change places; the inverse gives radians, which
        // are turned into degrees below.
        const PJ_COORD out = proj_trans(pj_, PJ_INV, proj_coord(y, x, 0, 0));
        return {proj_todeg(out.lp.lam), proj_todeg(out.lp.phi)};
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_ = nullptr;
};

TEST(GaussKruger, AgreesWithAnIndependentProjectionOverTheZones)
{
    // Each family runs over the same meridians, 75 to 135 degrees: 6 * 13 - 3 to 6 * 23 - 3, 3 *
    // 25 to 3 * 45, and 1.5 * 50 to 1.5 * 90. The half width shrinks with the spacing of the
    // meridians.
    const struct {
        const char* what;
        int firstZone, lastZone, zoneStep;
        double halfWidth; // metres either side of the central meridian
        double (*meridian)(int zone);
    } families[] = {
        {"6-degree zones", 13, 23, 2, 250000, [](int z) { return 6.0 * z - 3; }},
        {"3-degree zones", 25, 45, 4, 130000, [](int z) { return 3.0 * z; }},
        {"meridians 1.5 degrees apart", 49, 89, 8, 65000, [](int z) { return 1.5 * (z + 1); }},
    };
    const double northings[] = {2000000, 2800000, 3500000, 4200000, 4900000, 5600000};
    const double fractions[] = {-1, -0.5, -0.1, 0, 0.3, 0.7, 1};
    for (const auto& f : families) {
        double worst = 0;
        for (int zone = f.firstZone; zone <= f.lastZone; zone += f.zoneStep) {
            const ProjInverse proj(zone, f.meridian(zone));
            ASSERT_TRUE(proj.valid()) << f.what;
            for (double x : northings)
                for (double fraction : fractions) {
                    // Zone 20 at fraction -1 gives 20250000.37; the 0.37 keeps the eastings off
                    // whole metres.
                    const double y = zone * 1e6 + 500000 + fraction * f.halfWidth + 0.37;
                    const KCUTIL::GeoPoint ours = KCUTIL::GaussToGeographic(x, y);
                    const KCUTIL::GeoPoint theirs = proj(x, y);
                    worst = std::max({worst, std::fabs(ours.Lon - theirs.Lon), std::fabs(ours.Lat - theirs.Lat)});
                    EXPECT_NEAR(ours.Lon, theirs.Lon, 1e-6) << f.what << " zone " << zone << " x " << x << " y " << y;
                    EXPECT_NEAR(ours.Lat, theirs.Lat, 1e-6) << f.what << " zone " << zone << " x " << x << " y " << y;
                }
        }
        // Goes into the test report only; the checks above decide on each point.
        RecordProperty(f.what, QString::number(worst, 'g', 3).toStdString());
    }
}

TEST(GaussKruger, ExtentsGrowToHoldEachPoint)
{
    // The extent starts as a single point. The first point moves LonTo and LatFrom, the second
    // only LatTo, as its longitude 117 already lies inside.
    myvbs::CoordExtent e{116, 116, 38, 38};
    e = KCUTIL::PointExtent(e, 118, 37);
    e = KCUTIL::PointExtent(e, 117, 39);
    EXPECT_EQ((std::array{e.LonFrom, e.LonTo, e.LatFrom, e.LatTo}), (std::array{116.0, 118.0, 37.0, 39.0}));
}

TEST(GaussKruger, DegreeTexts)
{
    // Two digits of minutes and then the seconds follow the point, and a missing digit counts as a
    // trailing zero: "45.3" is 45 degrees 30 minutes. Without a point the two readers differ:
    // "1203020" stays 1203020 in one and becomes 120 degrees 2 minutes in the other. The map's
    // values are rounded to twelve decimals.
    const struct {
        const char* text;
        double dms;    // DmsToDegrees
        double map;    // MapDmsToDegrees
    } cases[] = {
        {"120.3020", 120.50555555555556, 120.505555555556},
        {"45.3", 45.5, 45.5},
        {"45.30", 45.5, 45.5},
        {"120.", 120, 120},
        {"", 0, 0},
        {"1203020", 1203020, 120.033333333333},
        {"5.3", 5.5, 5.5},
        {"118.3045", 118.0 + 30.0 / 60 + 45.0 / 3600, 118.5125},
        {"32.152", 32.0 + 15.0 / 60 + 20.0 / 3600, 32.255555555556},
        {"55.0001", 55.0 + 1.0 / 3600, 55.000277777778},
        {"69.5959", 69.0 + 59.0 / 60 + 59.0 / 3600, 69.999722222222},
        {"120.302099", 120.50555555555556, 120.505555555556}, // digits after the seconds are ignored
        {"abc", 0, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(KCUTIL::DmsToDegrees(text), c.dms) << c.text;
        EXPECT_DOUBLE_EQ(myvbs::MapDmsToDegrees(text), c.map) << c.text;
    }
    // A single second must not be lost to the whole degree beside it.
    EXPECT_GT(KCUTIL::DmsToDegrees(QStringLiteral("55.0001")), 55.0);
    EXPECT_LT(KCUTIL::DmsToDegrees(QStringLiteral("69.5959")), 70.0);
}

} // namespace
