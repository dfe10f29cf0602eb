/*
 * Fills a copy of a template database with pseudo-random but plausible registrations.
 * GenerateRegistrationDb makes the copy, LoadCodeTables reads the template's code lists into a
 * CodeTables, and Generator draws mining areas and registrations from those lists and writes them
 * through one RowWriter per table. Every random choice comes from the Generator's single Rng, so
 * adding, removing or moving one draw changes all that is generated after it. The generation and
 * the optional SQL passes that follow it, EmptySomeOreCodes and AddOtherKinds, share one
 * transaction, and the passes work on the rows already written.
 */
#include "registration_generator.h"

#include "db.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace bench {

namespace {

using db::Value;

// ---------------------------------------------------------------- random numbers

// xoshiro256** seeded through splitmix64: the same sequence on every platform and standard library,
// which the standard distributions do not promise.
uint64_t SplitMix(uint64_t& state)
{
    // The caller's state moves on with each call, so repeated calls give a sequence. Hash passes
    // its own by-value copy, which makes it a pure function of its argument.
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A fixed hash, for what must not depend on the seed (where a county lies).
uint64_t Hash(uint64_t v) { return SplitMix(v); }
// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53: the result
// runs from 0 up to but not including 1.
double HashUnit(uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

// A copy would replay the same numbers as the original, so code that draws has to work on the one
// instance, by reference, as MakeRing does.
class Rng {
public:
    explicit Rng(uint64_t seed)
    {
        // seed is this constructor's own copy and advances with each call, so the four words come
        // from four different states. SplitMix maps different states to different results, so at
        // most one word can be zero; an all-zero state would yield zeros for good.
        for (auto& w : s_)
            w = SplitMix(seed);
    }
    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        // Taken before the exclusive-ors below overwrite s_[1]; the order of these updates is part
        // of the algorithm, and swapping two of them gives another sequence.
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Stays below 1, which is what keeps below(n) at n-1 or less and makes chance(1) certain and
    // chance(0) impossible.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // 0 .. n-1
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(unit() * static_cast<double>(n)); }
    // Both ends are included: range(1, 3) adds 0, 1 or 2 to 1. It needs lo <= hi, since a negative
    // width would turn into a huge unsigned one. A draw is used up even when lo equals hi.
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<size_t>(hi - lo + 1))); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Quantities spread over orders of magnitude, as reserves are.
    double logBetween(double lo, double hi) { return lo * std::pow(hi / lo, unit()); }
    bool chance(double p) { return unit() < p; }
    // The vector must not be empty, as below(0) answers 0 and element 0 would not exist;
    // LoadCodeTables therefore refuses a template whose needed lists are empty. The result refers
    // into the vector and lives no longer than it.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

private:
    // k must lie in 1 to 63, because a shift by the full 64 bits is undefined; the callers use 7
    // and 45.
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// Halves go away from zero. Round(1234.56, 1) scales to 12345.6, rounds to 12346 and gives 1234.6.
double Round(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// ---------------------------------------------------------------- code tables of the template

struct Named {
    int code = 0;
    QString name;
};

// The two flags decide later whether a reserve part stores a metal or an ore quantity or leaves
// that column Null.
struct StatObject {
    int object = 0;
    bool metal = false; // has a metal-quantity unit
    bool ore = false;   // has an ore-quantity unit
};

struct Component {
    QString symbol;
    QString unit;
};

// The order inside the vectors carries meaning: makeGroup takes the first object as the usual one
// and the last as the by-product, and the first component serves as the leading one in
// writeChaMing.
struct Mineral {
    int code = 0;
    QString name;
    std::vector<StatObject> objects;
    std::vector<Named> oreTypes;
    std::vector<Named> grades;
    std::vector<Component> components;
};

struct County {
    int code = 0;
    QString name;
    QString city;     // empty for the "市辖区" kind of grouping name
    QString province;
    double lon = 0;
    double lat = 0;
};

// Built once by LoadCodeTables. The Generator keeps a reference to it and stores positions in
// counties and minerals, so neither vector may change while a Generator is alive.
struct CodeTables {
    std::vector<County> counties;
    std::vector<Mineral> minerals; // only minerals with ore types and grades, as the reserve editors need both
    // Mineral code to position in minerals. A mineral that was dropped has no entry, so
    // writeReserves asks count() before it uses at().
    std::unordered_map<int, size_t> mineralIndex;
    std::map<int, std::vector<Named>> vocab; // cb01 by 表号, title rows left out
    std::vector<Named> depositTypes;
    std::vector<QString> horizons;
    std::set<QString> classCodes; // cb13
};

// Rough centre and half extent (degrees of longitude, latitude) of each province, so that a county's
// plane coordinates fall in its real coordinate zone.
struct ProvinceArea {
    // The first two digits of a six-digit county code, that is code / 10000.
    int prefix;
    double lon, lat, dLon, dLat;
};
constexpr ProvinceArea kProvinces[] = {
    {11, 116.4, 40.1, 0.4, 0.4},  {12, 117.3, 39.2, 0.3, 0.4},  {13, 115.6, 38.8, 1.5, 2.0},
    {14, 112.4, 37.6, 1.0, 1.8},  {15, 112.0, 43.5, 7.0, 3.0},  {21, 122.6, 41.3, 1.8, 1.3},
    {22, 126.2, 43.6, 2.2, 1.2},  {23, 127.5, 47.2, 3.5, 2.5},  {31, 121.4, 31.2, 0.3, 0.3},
    {32, 119.4, 33.0, 1.4, 1.6},  {33, 120.2, 29.2, 1.2, 1.2},  {34, 117.2, 31.9, 1.2, 1.8},
    {35, 118.1, 26.1, 1.4, 1.5},  {36, 115.8, 27.6, 1.4, 2.0},  {37, 118.2, 36.3, 2.2, 1.2},
    {41, 113.6, 33.9, 1.6, 1.8},  {42, 112.3, 30.9, 2.5, 1.2},  {43, 111.7, 27.6, 1.8, 2.0},
    {44, 113.4, 23.4, 2.3, 1.5},  {45, 108.8, 23.8, 2.5, 1.5},  {46, 109.8, 19.2, 0.7, 0.5},
    {50, 107.8, 30.0, 1.5, 1.2},  {51, 103.0, 30.5, 3.0, 2.5},  {52, 106.7, 26.8, 1.8, 1.2},
    {53, 101.5, 24.8, 2.5, 2.5},  {54, 88.5, 31.5, 7.0, 2.5},   {61, 108.9, 35.2, 1.5, 2.7},
    {62, 101.0, 37.5, 5.5, 2.8},  {63, 96.5, 35.5, 4.5, 2.0},   {64, 106.2, 37.3, 0.8, 1.2},
    {65, 85.0, 42.0, 8.0, 4.0},   {71, 121.0, 23.7, 0.5, 1.2},  {81, 114.2, 22.3, 0.1, 0.1},
    {82, 113.5, 22.2, 0.05, 0.05},
};

// Derives the position from hashes of the code alone, with no draw from Rng, so a county lies at
// the same spot whatever the seed.
void PlaceCounty(County& c)
{
    // Used as it stands when no entry matches the code's first two digits.
    ProvinceArea p{0, 110.0, 33.0, 2.0, 2.0};
    for (const auto& q : kProvinces)
        if (q.prefix == c.code / 10000)
            p = q;
    // Counties of one city lie together: a city offset plus a small county offset.
    const uint64_t hc = Hash(static_cast<uint64_t>(c.code / 100));
    // The full code gives each county its own small offset, while the hash above, of code / 100,
    // is shared by all counties of one city.
    const uint64_t hk = Hash(static_cast<uint64_t>(c.code));
    // Maps a hash to the range from -1 up to but not including 1.
    const auto spread = [](uint64_t h) { return HashUnit(h) * 2 - 1; };
    // With a half extent of 2.5 degrees the city moves by up to 2.0 and the county by up to
    // another 0.3; in a narrow province the county part shrinks to 0.3 of the half extent.
    c.lon = p.lon + p.dLon * 0.8 * spread(hc) + std::min(0.3, p.dLon * 0.3) * spread(hk);
    // Hashing the hash again gives latitude a value of its own; using hc and hk directly would
    // line all places up along a diagonal.
    c.lat = p.lat + p.dLat * 0.8 * spread(Hash(hc)) + std::min(0.25, p.dLat * 0.3) * spread(Hash(hk));
    // Even with the 0.15 degrees that pickArea may add, longitudes stay within 73.85 to 134.15.
    // The zones are then 25 to 45 (three degrees) or 13 to 23 (six degrees), two digits in either
    // case.
    c.lon = std::clamp(c.lon, 74.0, 134.0);
    c.lat = std::clamp(c.lat, 18.5, 53.0);
}

// Null becomes an empty string, so the callers need only one test for a missing text.
QString Text(const db::Value& v) { return v.isNull() ? QString() : v.toText(); }

// Each query is ordered, so one template gives the same vectors every time; the draws pick by
// position, and another order would give other rows for the same seed. Lists that the Generator
// picks from are checked here, and an empty one throws.
CodeTables LoadCodeTables(const db::Connection& conn)
{
    CodeTables t;

    // All levels are read first, because a county finds its city and province by their codes:
    // 110101 looks up 110100 and 110000.
    std::map<int, QString> regionNames;
    {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT \"DM\", \"MC\" FROM \"cb08\" ORDER BY \"DM\""));
        for (size_t i = 0; i < rs.rowCount(); ++i)
            regionNames[static_cast<int>(rs.row(i)[0].toInt64())] = Text(rs.row(i)[1]);
    }
    for (const auto& [code, name] : regionNames) {
        if (code % 100 == 0) // provinces and cities are not where mining areas lie
            continue;
        County c;
        c.code = code;
        c.name = name;
        const auto city = regionNames.find(code / 100 * 100);
        // A grouping name is not a city, so it is left out and addresses and offices fall back on
        // the county's name.
        if (city != regionNames.end() && city->second != QStringLiteral("市辖区") && city->second != QStringLiteral("县"))
            c.city = city->second;
        const auto province = regionNames.find(code / 10000 * 10000);
        if (province != regionNames.end())
            c.province = province->second;
        PlaceCounty(c);
        t.counties.push_back(std::move(c));
    }
    if (t.counties.empty())
        throw std::runtime_error("the template's cb08 holds no county codes");

    std::map<int, Mineral> minerals;
    {
        const db::Recordset rs = conn.query(QStringLiteral(
            "SELECT \"矿产代码\", \"矿产名称\", \"统计对象\", \"金属量单位\", \"矿石量单位\" FROM \"cb06\" "
            "ORDER BY \"矿产代码\", \"统计对象\""));
        for (size_t i = 0; i < rs.rowCount(); ++i) {
            const auto& r = rs.row(i);
            // The first row of a code creates the entry and later rows only add objects to it.
            // Every mineral therefore has at least one object, on which front() and back() in
            // makeGroup rely.
            Mineral& m = minerals[static_cast<int>(r[0].toInt64())];
            m.code = static_cast<int>(r[0].toInt64());
            m.name = Text(r[1]);
            m.objects.push_back({static_cast<int>(r[2].toInt64()), !Text(r[3]).isEmpty(), !Text(r[4]).isEmpty()});
        }
    }
    // Runs a query whose first column must be the mineral code and hands each row to add with its
    // mineral. Rows for a code that cb06 does not have are passed over.
    const auto loadNamed = [&](const char* sql, auto add) {
        const db::Recordset rs = conn.query(QString::fromUtf8(sql));
        for (size_t i = 0; i < rs.rowCount(); ++i) {
            const auto& r = rs.row(i);
            const auto it = minerals.find(static_cast<int>(r[0].toInt64()));
            if (it != minerals.end())
                add(it->second, r);
        }
    };
    loadNamed("SELECT \"矿产代码\", \"矿石类型\", \"矿石类型名称\" FROM \"cb02\" ORDER BY \"矿产代码\", \"矿石类型\"",
              [](Mineral& m, const std::vector<Value>& r) { m.oreTypes.push_back({static_cast<int>(r[1].toInt64()), Text(r[2])}); });
    loadNamed("SELECT \"矿产代码\", \"矿石品级\", \"矿石品级名称\" FROM \"cb03\" ORDER BY \"矿产代码\", \"矿石品级\"",
              [](Mineral& m, const std::vector<Value>& r) { m.grades.push_back({static_cast<int>(r[1].toInt64()), Text(r[2])}); });
    // Ordered by rowid, not by name, to keep the components in the table's own sequence: the first
    // ones are those that writeQuality and writeChaMing use.
    loadNamed("SELECT \"矿产代码\", \"品质\", \"品质单位名\" FROM \"cb04\" ORDER BY \"矿产代码\", rowid",
              [](Mineral& m, const std::vector<Value>& r) { m.components.push_back({Text(r[1]), Text(r[2])}); });
    for (auto& [code, m] : minerals) {
        // pickCode cannot choose from an empty list, so a mineral lacking either one is dropped
        // here, before any index is given out.
        if (m.oreTypes.empty() || m.grades.empty())
            continue;
        // The size before the push is the position the mineral is about to take. The move after it
        // empties the map's entry, so minerals must not be read below this loop.
        t.mineralIndex[code] = t.minerals.size();
        t.minerals.push_back(std::move(m));
    }
    if (t.minerals.empty())
        throw std::runtime_error("the template's cb06, cb02 and cb03 hold no mineral with ore types and grades");

    {
        const db::Recordset rs = conn.query(QStringLiteral(
            "SELECT \"表号\", \"表内码\", \"名称\" FROM \"cb01\" WHERE \"表内码\" <> 0 ORDER BY \"表号\", \"表内码\""));
        for (size_t i = 0; i < rs.rowCount(); ++i) {
            const auto& r = rs.row(i);
            t.vocab[static_cast<int>(r[0].toInt64())].push_back({static_cast<int>(r[1].toInt64()), Text(r[2])});
        }
        // These are the lists that vocab() and writeReserveLines ask for, so a new call with
        // another number belongs here too. The [] creates an empty entry for a list that is
        // absent, and the same test then catches both cases.
        for (int list : {11, 12, 13, 15, 16, 21, 25, 30, 48, 51})
            if (t.vocab[list].empty())
                throw std::runtime_error("the template's cb01 lacks list " + std::to_string(list));
    }
    {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT \"代码\", \"名称\" FROM \"cb05\" ORDER BY \"代码\""));
        for (size_t i = 0; i < rs.rowCount(); ++i)
            t.depositTypes.push_back({static_cast<int>(rs.row(i)[0].toInt64()), Text(rs.row(i)[1])});
    }
    {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT \"DM\" FROM \"cb09\" ORDER BY \"DM\""));
        for (size_t i = 0; i < rs.rowCount(); ++i)
            t.horizons.push_back(Text(rs.row(i)[0]));
    }
    {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT \"DM\" FROM \"cb13\" ORDER BY \"DM\""));
        for (size_t i = 0; i < rs.rowCount(); ++i)
            t.classCodes.insert(Text(rs.row(i)[0]));
    }
    if (t.depositTypes.empty() || t.horizons.empty())
        throw std::runtime_error("the template's cb05 or cb09 is empty");
    return t;
}

// ---------------------------------------------------------------- plane coordinates

// Gauss-Krüger projection on the Krasovsky ellipsoid: x northing, y easting with the zone number in front.
struct PlanePoint {
    double x;
    double y;
};

// Series expansion around the central meridian: the northing takes the even powers of the
// longitude difference, the easting the odd ones. It is accurate only near that meridian, which is
// why Site::place chooses the zone first.
PlanePoint GaussKrueger(double lonDeg, double latDeg, int zone, double centralMeridian)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double a = 6378245.0;
    constexpr double f = 1.0 / 298.3;
    // The squared first eccentricity from the flattening, and below it the squared second one.
    const double e2 = f * (2 - f);
    const double ep2 = e2 / (1 - e2);
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double phi = latDeg * kPi / 180;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double tn = std::tan(phi);
    const double n = a / std::sqrt(1 - e2 * s * s);
    const double t = tn * tn;
    const double cc = ep2 * c * c;
    // The longitude difference in radians, shortened by the cosine of the latitude. It is 0 on the
    // central meridian, where x is just the arc length m and y has no offset.
    const double aa = (lonDeg - centralMeridian) * kPi / 180 * c;
    // Length of the meridian from the equator to this latitude, in metres.
    const double m = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                          (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                          (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
    const double a2 = aa * aa;
    const double x = m + n * tn *
                             (a2 / 2 + (5 - t + 9 * cc + 4 * cc * cc) * a2 * a2 / 24 +
                              (61 - 58 * t + t * t + 600 * cc - 330 * ep2) * a2 * a2 * a2 / 720);
    const double y = n * (aa + (1 - t + cc) * a2 * aa / 6 + (5 - 18 * t + t * t + 72 * cc - 58 * ep2) * a2 * a2 * aa / 120);
    // The 500000 keeps eastings west of the meridian positive, and the zone goes into the
    // millions: in zone 39 a point 20000 m west of the meridian gets 39480000.
    return {x, zone * 1e6 + 500000 + y};
}

// Where a mining area lies: its plane centre, its zone and a local linear map back to degrees,
// which is exact enough over the few kilometres of one area.
struct Site {
    double lon = 0;
    double lat = 0;
    int zone = 0;
    double centralMeridian = 0;
    PlanePoint centre{};
    // Zero until place() has run, so toDegrees called earlier would give 0, 0 for every point.
    double inv[4]{}; // (dx, dy) -> (dlon, dlat)

    void place(double lonDeg, double latDeg, bool sixDegreeZones)
    {
        lon = lonDeg;
        lat = latDeg;
        if (sixDegreeZones) {
            // Longitude 116.4 gives floor(19.4) + 1 = zone 20, with its central meridian at 6 * 20
            // - 3 = 117.
            zone = static_cast<int>(std::floor(lon / 6)) + 1;
            centralMeridian = 6.0 * zone - 3;
        } else {
            // Three-degree zones are centred on multiples of 3, hence the rounding: 116.4 / 3 =
            // 38.8 gives zone 39 and meridian 117.
            zone = static_cast<int>(std::lround(lon / 3));
            centralMeridian = 3.0 * zone;
        }
        centre = GaussKrueger(lon, lat, zone, centralMeridian);
        // The map back is found numerically: the centre is moved by a thousandth of a degree, at
        // most about 110 m, in each direction, and the differences form the matrix that is
        // inverted below. All three points use the same zone, or the zone millions would swamp the
        // differences.
        constexpr double d = 1e-3;
        const PlanePoint pl = GaussKrueger(lon + d, lat, zone, centralMeridian);
        const PlanePoint pb = GaussKrueger(lon, lat + d, zone, centralMeridian);
        const double j00 = (pl.x - centre.x) / d, j01 = (pb.x - centre.x) / d; // dx per dlon, dlat
        const double j10 = (pl.y - centre.y) / d, j11 = (pb.y - centre.y) / d; // dy per dlon, dlat
        // Cannot vanish here: a step in longitude moves mainly y and a step in latitude mainly x,
        // so the product j01 * j10 dominates.
        const double det = j00 * j11 - j01 * j10;
        inv[0] = j11 / det;
        inv[1] = -j01 / det;
        inv[2] = -j10 / det;
        inv[3] = j00 / det;
    }
    void toDegrees(double x, double y, double& lonOut, double& latOut) const
    {
        // Both eastings carry the same zone millions and the same 500000, so these cancel; points
        // from another zone must not be passed in.
        const double dx = x - centre.x, dy = y - centre.y;
        lonOut = lon + inv[0] * dx + inv[1] * dy;
        latOut = lat + inv[2] * dx + inv[3] * dy;
    }
};

void AppendNumber(std::string& s, double v, int decimals)
{
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    s.append(buf, r.ptr);
    s.push_back(',');
}

void AppendInt(std::string& s, long long v)
{
    // The longest 64-bit integer takes 20 characters with its sign, so the buffer suffices for any
    // value.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
    s.push_back(',');
}

// The first corner is not repeated at the end; RingArea closes the ring itself. The elevations are
// whole metres, with top above or equal to bottom.
struct Ring {
    std::vector<PlanePoint> points;
    int top = 0;    // start elevation
    int bottom = 0; // end elevation
    QByteArray label;
    int nature = 1; // 1 main area, -1 hollow area
};

// A closed ring of n corners around a centre, in order of angle, with rounded plane coordinates.
std::vector<PlanePoint> MakeRing(Rng& rng, PlanePoint centre, double radius, int n)
{
    constexpr double kTwoPi = 6.28318530717958647692;
    std::vector<PlanePoint> pts;
    pts.reserve(static_cast<size_t>(n));
    const double start = rng.between(0, kTwoPi);
    for (int k = 0; k < n; ++k) {
        // A corner strays by at most 0.3 of a step, so neighbours stay at least 0.4 of a step
        // apart and the ring cannot cross itself. With 10 corners the step is 36 degrees, the
        // stray 10.8 and the smallest gap 14.4.
        const double angle = start + kTwoPi * (k + rng.between(-0.3, 0.3)) / n;
        const double r = radius * rng.between(0.75, 1.0);
        // Rounded here and not on output, so that the area is computed from exactly the corners
        // that the text shows.
        pts.push_back({Round(centre.x + r * std::cos(angle), 2), Round(centre.y + r * std::sin(angle), 2)});
    }
    return pts;
}

// Sums the cross products of neighbouring corners, which is twice the signed area. The absolute
// value makes the direction of travel irrelevant, and the modulo joins the last corner to the
// first.
double RingArea(const std::vector<PlanePoint>& pts)
{
    double twice = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const PlanePoint& p = pts[i];
        const PlanePoint& q = pts[(i + 1) % pts.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

struct Boundary {
    QString text;
    double areaKm2 = 0;
    int lowest = 0;
    int highest = 0;
};

// The stored boundary string: ring count, then per ring its point count, the points as number, x and y,
// and its start elevation, end elevation, label and nature; every item followed by a comma.
Boundary BoundaryOf(const std::vector<Ring>& rings)
{
    // rings must hold at least one ring, as the lowest and highest elevations start from the
    // first.
    Boundary b;
    std::string s;
    // Room for 40 points a ring at 28 characters each; "12,4400000.00,39480000.00," takes 26. A
    // low estimate costs only a reallocation.
    s.reserve(64 + rings.size() * 40 * 28);
    AppendInt(s, static_cast<long long>(rings.size()));
    // Counts on through all rings and does not start again: a second ring after one of 12 points
    // begins with number 13.
    int number = 1;
    double area = 0;
    b.lowest = rings.front().bottom;
    b.highest = rings.front().top;
    for (const Ring& r : rings) {
        AppendInt(s, static_cast<long long>(r.points.size()));
        for (const PlanePoint& p : r.points) {
            AppendInt(s, number++);
            AppendNumber(s, p.x, 2);
            AppendNumber(s, p.y, 2);
        }
        // After its points, a ring from 1200 down to 600 with label K1 ends in "1200,600,K1,1,".
        AppendInt(s, r.top);
        AppendInt(s, r.bottom);
        s.append(r.label.constData(), static_cast<size_t>(r.label.size()));
        s.push_back(',');
        AppendInt(s, r.nature);
        // A hollow ring takes its area away, so 4 km2 with a hollow of 0.1 km2 gives 3.9.
        area += r.nature < 0 ? -RingArea(r.points) : RingArea(r.points);
        b.lowest = std::min(b.lowest, r.bottom);
        b.highest = std::max(b.highest, r.top);
    }
    b.text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // Square metres to square kilometres.
    b.areaKm2 = Round(area / 1e6, 4);
    return b;
}

// ---------------------------------------------------------------- rows

// Rows of one table through one prepared INSERT reused for all of them. The first row names the columns
// (and so makes the statement); every later row must name the same columns in the same order.
class RowWriter {
public:
    // Only a reference to the connection is kept, so the connection must outlive the writer.
    // Nothing is prepared until the first row is complete.
    RowWriter(db::Connection& conn, const char* table) : conn_(conn), table_(QString::fromUtf8(table)) {}

    // Adds one column to the row being built and returns the writer, so calls chain. A row may be
    // spread over several statements or methods, as a reserve line is; it reaches the database
    // only with write().
    RowWriter& operator()(const char* column, Value v)
    {
        if (!st_) {
            // Only the pointer is stored, and it is compared with later rows' names, so names must
            // be literals or other static text.
            columns_.push_back(column);
        } else if (pos_ >= columns_.size() || (columns_[pos_] != column && std::strcmp(columns_[pos_], column) != 0)) {
            // The values are bound by position alone, so without this check a swapped or forgotten
            // column would put them silently into the wrong fields.
            throw std::logic_error("row of " + table_.toStdString() + " names its columns differently at " + column);
        }
        ++pos_;
        params_.push_back(std::move(v));
        return *this;
    }

    void write()
    {
        // The first row has told the column names, so the INSERT can be put together now, with one
        // question mark for each.
        if (!st_) {
            QStringList names, marks;
            for (const char* c : columns_) {
                names << db::QuoteIdentifier(QString::fromUtf8(c));
                marks << QStringLiteral("?");
            }
            st_.emplace(conn_.prepare(QStringLiteral("INSERT INTO ") + db::QuoteIdentifier(table_) + QStringLiteral(" (") +
                                      names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')'));
        } else if (pos_ != columns_.size()) {
            // The check in operator() sees wrong and surplus names but not a row that stops early;
            // that one is caught here.
            throw std::logic_error("row of " + table_.toStdString() + " lacks columns");
        }
        st_->run(params_);
        // Both resets are needed before the next row: leftover values would shift every parameter,
        // and pos_ would compare against the wrong column.
        params_.clear();
        pos_ = 0;
        ++rows_;
    }

    int64_t rows() const { return rows_; }

private:
    db::Connection& conn_;
    QString table_;
    std::vector<const char*> columns_;
    size_t pos_ = 0;
    db::Params params_;
    // Empty until the first write(); whether it is set tells operator() to learn the names or to
    // check them.
    std::optional<db::Statement> st_;
    int64_t rows_ = 0;
};

// ---------------------------------------------------------------- texts

const QString kPlaceFirst = QStringLiteral("青白黑红黄金银铜马牛羊鹿虎龙凤东西南北大小上下新老高平安长明宝兴福双三五七九石山水花桃杨柳松");
const QString kPlaceSecond = QStringLiteral("山岭沟坪湾峪坝河川湖庄寨岗坡台屯营堡桥泉井寺洞峰岩林滩塘店集岔");
const QString kSurnames = QStringLiteral("王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗梁宋郑谢韩唐冯于董萧程曹袁邓许傅沈曾彭吕");
const QString kGiven = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰涛明超秀兰霞平刚桂英华玉萍红建国志文海波斌宇浩凯鹏");
// Digit d stands at position d - 1, as there is no zero.
const QString kChineseDigits = QStringLiteral("一二三四五六七八九");

// 5 gives 五, 10 gives 十, 15 gives 十五, 20 gives 二十 and 21 gives 二十一: the ten has no 一 before it,
// and a zero at the end is not written. A number outside the range would index past the digits.
QString ChineseNumber(int n) // 1 .. 99
{
    const QChar ten(u'十');
    if (n < 10)
        return QString(kChineseDigits.at(n - 1));
    QString s = n / 10 == 1 ? QString(ten) : QString(kChineseDigits.at(n / 10 - 1)) + ten;
    if (n % 10)
        s += kChineseDigits.at(n % 10 - 1);
    return s;
}

// A month or day of 0 leaves out that part and what follows it: 2005, 3, 0 gives 2005年3月, and
// 2005, 0, 7 gives just 2005年.
QString DateText(int year, int month, int day)
{
    QString s = QString::number(year) + u'年';
    if (month > 0) {
        s += QString::number(month) + u'月';
        if (day > 0)
            s += QString::number(day) + u'日';
    }
    return s;
}

// Stored texts of the form's single-choice groups.
const std::vector<QString> kSupply = {QStringLiteral("满足"), QStringLiteral("基本满足"), QStringLiteral("不满足")};
const std::vector<QString> kTectonics = {QStringLiteral("简单构造"), QStringLiteral("中等构造"), QStringLiteral("复杂构造"),
                                         QStringLiteral("极复杂构造")};
const std::vector<QString> kSeamStability = {QStringLiteral("稳定煤层"), QStringLiteral("较稳定煤层"),
                                             QStringLiteral("不稳定煤层"), QStringLiteral("极不稳定煤层")};
const std::vector<QString> kGas = {QStringLiteral("低沼气矿井"), QStringLiteral("高沼气矿井"),
                                   QStringLiteral("煤尘和瓦斯突出矿井")};
const std::vector<QString> kCoalDust = {QStringLiteral("有爆炸危险"), QStringLiteral("无爆炸危险")};
const std::vector<QString> kProspect = {QStringLiteral("有扩大远景"), QStringLiteral("无扩大远景"), QStringLiteral("远景不明")};
const std::vector<QString> kHydro = {QStringLiteral("简单"), QStringLiteral("中等"), QStringLiteral("复杂")};
const std::vector<QString> kMining = {QStringLiteral("露天开采"), QStringLiteral("地下开采"), QStringLiteral("露天～地下开采")};
const std::vector<QString> kTestDegree = {QStringLiteral("可选性试验"), QStringLiteral("实验室流程试验"),
                                          QStringLiteral("实验室扩大连续试验"), QStringLiteral("半工业试验"),
                                          QStringLiteral("工业实验"), QStringLiteral("其它")};
const std::vector<QString> kDressability = {QStringLiteral("可选"), QStringLiteral("易选"), QStringLiteral("难选"),
                                            QStringLiteral("极难选")};
const std::vector<QString> kBodyNames = {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("Ⅰ号矿体"),
                                         QStringLiteral("Ⅱ号矿体"), QStringLiteral("V1"), QStringLiteral("M3")};
const std::vector<QString> kConclusions = {QStringLiteral("通过评审"), QStringLiteral("同意备案"),
                                           QStringLiteral("资源储量基本可靠，同意通过"), QStringLiteral("修改后通过")};
const std::vector<QString> kFeasibility = {QStringLiteral("经济上可行"), QStringLiteral("经济上基本可行"),
                                           QStringLiteral("近期开发经济效益一般"), QStringLiteral("暂不具备开发条件")};
const std::vector<QString> kOpinions = {
    QStringLiteral("经核实，表内数据与评审备案的资源储量报告一致，同意登记。"),
    QStringLiteral("矿区范围坐标与勘查许可证一致，资源储量数据准确。"),
    QStringLiteral("填报内容齐全，数据可靠。"),
    QStringLiteral("同意"),
    QStringLiteral("资源储量估算范围与矿权范围部分重叠，已按重叠范围扣除。"),
};
const std::vector<QString> kConditions = {
    QStringLiteral("矿体埋藏浅，顶底板岩石较稳固，有利于开采。"),
    QStringLiteral("矿区水文地质条件简单，工程地质条件中等。"),
    QStringLiteral("局部断层发育，对开采有一定影响。"),
    QStringLiteral("交通便利，水电供应充足。"),
};
const std::vector<QString> kRemarks = {
    QStringLiteral("首次登记。"),
    QStringLiteral("本次为储量核实后重新登记。"),
    QStringLiteral("部分资源储量位于原勘查区重叠范围内。"),
    QStringLiteral("坐标系统为1954年北京坐标系。"),
    QStringLiteral("坐标系统为1980西安坐标系，3度分带。"),
};
// One choice of the four is empty, so about a quarter of the reports have no text here.
const std::vector<QString> kPlanning = {QStringLiteral("列入省级矿产资源总体规划开采区。"),
                                        QStringLiteral("属规划限制开采区。"), QStringLiteral("规划鼓励开采。"),
                                        QString()};
const std::vector<QString> kStreets = {QStringLiteral("人民路"), QStringLiteral("建设路"), QStringLiteral("解放大道"),
                                       QStringLiteral("中山路"), QStringLiteral("矿山路"), QStringLiteral("新华街")};
const std::vector<QString> kRoads = {QStringLiteral("国道"), QStringLiteral("省道"), QStringLiteral("县道"),
                                     QStringLiteral("铁路")};
const std::vector<QString> kAverageTypes = {QStringLiteral("全矿区平均"), QStringLiteral("工业矿体平均"),
                                            QStringLiteral("原生矿石与氧化矿石平均")};
const std::vector<QString> kAverageGrades = {QStringLiteral("平均品位"), QStringLiteral("全区平均品位"),
                                             QStringLiteral("工业品位以上")};

// Reserve class codes of the three parts of a reserve line.
const std::vector<QString> kReserveCodes = {QStringLiteral("111"), QStringLiteral("121"), QStringLiteral("122")};
const std::vector<QString> kMarginalCodes = {QStringLiteral("2M11"), QStringLiteral("2M21"), QStringLiteral("2M22")};
const std::vector<QString> kResourceCodes = {QStringLiteral("2S11"), QStringLiteral("2S21"), QStringLiteral("2S22"),
                                             QStringLiteral("331"),  QStringLiteral("332"),  QStringLiteral("333"),
                                             QStringLiteral("334")};

// How often a mineral is the main mineral of a mining area; others count 2.
const std::map<int, int> kMainMineralWeight = {
    {11001, 22}, {12001, 12}, {14001, 12}, {13001, 8}, {13002, 5}, {13003, 5}, {16008, 8},
    {16004, 4},  {13004, 4},  {16001, 3},  {13006, 3}, {13008, 3}, {14002, 3}, {16002, 3},
};

// Minerals found with a main mineral (statistic object -1: the mineral's last one, its by-product object).
const std::multimap<int, std::pair<int, int>> kAssociates = {
    {13001, {14001, -1}}, {13001, {14002, 0}}, {13001, {13008, 0}}, {13001, {16003, -1}}, {13002, {13003, 0}},
    {13002, {14002, 0}},  {13003, {13002, 0}}, {13005, {13001, 0}}, {13006, {13008, 0}}, {13006, {13007, 0}},
    {13007, {13003, 0}},  {13008, {13001, 0}}, {12001, {12004, 0}}, {12001, {12005, -1}}, {12001, {13001, 0}},
    {11001, {11003, 0}},  {11001, {16002, 0}}, {11001, {16007, 0}}, {14001, {14002, 0}}, {14001, {13001, 0}},
    {16004, {16001, 0}},
};

// The codes that pickCode treats as a list's default entries, chosen less often than the others.
bool IsDefaultCode(int code) { return code == 70000 || code == 70010 || code == 500 || code == 32; }

// ---------------------------------------------------------------- the generator

struct Area {
    QString number; // 9 digits; empty for the few registrations without one
    QString name;
    QString depositName;
    QString owner;
    // This and mineral are positions in CodeTables, not codes.
    size_t county = 0;
    size_t mineral = 0;
    Site site;
    // The number most recently written for this area, empty before its first registration; a later
    // registration may name it as the one it deducts from.
    QString lastRegistration;
    int registrations = 0;
};

struct Group { // one row of the reserves editor: mineral, statistic object, ore type and grade
    size_t mineral;
    int object;
    bool metal;
    bool ore;
    int oreType;
    int grade;
    // A code of cb01's list 16; writeReserveLines looks up the name that goes with it.
    int combination;
};

// run() makes registrations one by one through addRegistration, which picks or opens an area,
// takes a number, then writes one row each to 查明, 登记, 报告 and 坐标 and several to 质量 and 资源储量. What
// it remembers in between is the areas so far, which of them lie in which county, and the serials
// already used.
class Generator {
public:
    Generator(db::Connection& conn, const CodeTables& t, uint32_t seed)
        : t_(t), rng_(0x5155454E4C4F57ULL ^ seed), chaMing_(conn, "查明"), dengJi_(conn, "登记"), baoGao_(conn, "报告"),
          zuoBiao_(conn, "坐标"), zhiLiang_(conn, "质量"), ziYuan_(conn, "资源储量")
    {
        // Keeps mineralWeights_ parallel to t_.minerals, so that an index found in one is valid in
        // the other.
        for (const Mineral& m : t_.minerals) {
            const auto w = kMainMineralWeight.find(m.code);
            mineralWeights_.push_back(w == kMainMineralWeight.end() ? 2 : w->second);
            totalMineralWeight_ += mineralWeights_.back();
        }
        // A shuffled county order with a skewed pick over it: a few counties hold many registrations,
        // most hold some, as mining is spread in real offices.
        countyOrder_.resize(t_.counties.size());
        for (size_t i = 0; i < countyOrder_.size(); ++i)
            countyOrder_[i] = i;
        // Goes from the last slot down and swaps each with itself or one before it, which makes
        // every order equally likely. The order comes from the seed, so another seed favours other
        // counties.
        for (size_t i = countyOrder_.size(); i > 1; --i)
            std::swap(countyOrder_[i - 1], countyOrder_[rng_.below(i)]);
    }

    void run(int count)
    {
        // The year rises with i over 35 years and strays by one: with 1000 registrations, number
        // 500 gets 1990 + 17 = 2007, give or take a year. The clamp holds the first and last ones
        // within 1990 to 2024. A count of 0 writes nothing.
        for (int i = 0; i < count; ++i) {
            // Registrations are entered over the years; the year is in the number.
            const int year = std::clamp(1990 + static_cast<int>(35.0 * i / std::max(count, 1)) + rng_.range(-1, 1), 1990, 2024);
            addRegistration(year);
        }
    }

    GeneratedCounts counts() const
    {
        GeneratedCounts c;
        // Each registration writes exactly one 查明 row. Rows added later by AddOtherKinds do not go
        // through the writers and are not in these counts.
        c.registrations = chaMing_.rows();
        c.miningAreas = static_cast<int64_t>(areas_.size());
        c.qualityRows = zhiLiang_.rows();
        c.reserveRows = ziYuan_.rows();
        return c;
    }

private:
    QString place() { return QString(kPlaceFirst.at(rng_.below(kPlaceFirst.size()))) + kPlaceSecond.at(rng_.below(kPlaceSecond.size())); }
    QString person()
    {
        QString s(kSurnames.at(rng_.below(kSurnames.size())));
        s += kGiven.at(rng_.below(kGiven.size()));
        if (rng_.chance(0.6))
            s += kGiven.at(rng_.below(kGiven.size()));
        return s;
    }
    QString company(const County& c, const Mineral& m)
    {
        switch (rng_.below(6)) {
        case 0:
            return c.province + QStringLiteral("地质矿产勘查开发局第") + ChineseNumber(rng_.range(1, 15)) + QStringLiteral("地质队");
        case 1:
            return c.name + place() + QStringLiteral("矿业有限公司");
        case 2:
            return c.province + QStringLiteral("地质调查院");
        case 3:
            return place() + (m.code == 11001 ? QStringLiteral("煤业有限责任公司") : QStringLiteral("矿业开发有限责任公司"));
        case 4:
            return c.city.isEmpty() ? c.name + QStringLiteral("资源开发有限公司") : c.city + place() + QStringLiteral("资源开发有限公司");
        default:
            return place() + QStringLiteral("集团有限公司");
        }
    }
    QString authority(const County& c) { return c.province + (rng_.chance(0.5) ? QStringLiteral("国土资源厅") : QStringLiteral("自然资源厅")); }
    // at() would throw for an unknown list, and pick needs a non-empty one; LoadCodeTables has
    // checked the lists that are asked for here.
    const Named& vocab(int list) { return rng_.pick(t_.vocab.at(list)); }
    // Built as text, so leading zeros stay and the length is not bound by an integer type.
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + static_cast<char16_t>(rng_.below(10)));
        return s;
    }

    size_t pickMineral()
    {
        // Takes the weights off a number below their total until it turns negative. With weights
        // 2, 22, 2 and r = 10 it goes to 8 and then -12 - 2 = -14, so index 1 is chosen.
        int r = static_cast<int>(rng_.below(static_cast<size_t>(totalMineralWeight_)));
        for (size_t i = 0; i < mineralWeights_.size(); ++i) {
            r -= mineralWeights_[i];
            if (r < 0)
                return i;
        }
        // Not reached: r is smaller than the sum of the weights, so the loop has always returned
        // by then.
        return 0;
    }

    size_t pickCounty()
    {
        const double u = rng_.unit();
        // Raises u to the power 1.5, which pulls picks towards the front of the shuffled order:
        // with 1000 counties u = 0.25 gives slot 125, so a quarter of the picks fall on the first
        // eighth. As u stays below 1, the index stays in range.
        return countyOrder_[static_cast<size_t>(u * std::sqrt(u) * static_cast<double>(countyOrder_.size()))];
    }

    // About half of the registrations are further registrations of an area already known (another
    // part, a later re-assessment), at every database size; the rest mostly open a new area.
    Area& pickArea()
    {
        // Nearly half of the calls end here with any known area, whatever its county. The rest
        // choose a county first and may still reuse one of its areas.
        if (!areas_.empty() && rng_.chance(0.45))
            return areas_[rng_.below(areas_.size())];
        const size_t countyIndex = pickCounty();
        const County& county = t_.counties[countyIndex];
        std::vector<size_t>& own = countyAreas_[county.code];
        // An area's number has three digits for its serial, so a county with 999 areas gets no
        // more and one of them is reused.
        if (!own.empty() && (rng_.chance(0.3) || own.size() >= 999))
            return areas_[rng_.pick(own)];
        Area a;
        a.county = countyIndex;
        a.mineral = pickMineral();
        const Mineral& m = t_.minerals[a.mineral];
        // A few registrations carry no mining-area number; they stay out of the area lists.
        if (!rng_.chance(0.01))
            a.number = QStringLiteral("%1%2").arg(county.code, 6, 10, QLatin1Char('0')).arg(static_cast<int>(own.size()) + 1, 3, 10, QLatin1Char('0'));
        static const std::vector<QString> suffixes = {QStringLiteral("矿区"), QStringLiteral("矿"), QStringLiteral("矿床"),
                                                      QStringLiteral("矿段"), QStringLiteral("勘查区")};
        QString stem = m.name;
        // The suffixes start with 矿 or stand alone, so the mineral's own 矿 is cut off first: 铁矿
        // becomes 铁 and then 铁矿区.
        if (stem.endsWith(u'矿'))
            stem.chop(1);
        const QString where = place();
        a.name = county.name + where + stem + rng_.pick(suffixes);
        a.depositName = where + stem + QStringLiteral("矿床");
        a.owner = company(county, m);
        a.site.place(county.lon + rng_.between(-0.15, 0.15), county.lat + rng_.between(-0.12, 0.12), rng_.chance(0.15));
        // The size before the push is the new area's index. An area without a number is entered as
        // well, so the serial it would have had stays unused and cannot go to another area.
        own.push_back(areas_.size());
        areas_.push_back(std::move(a));
        // Valid only until the next new area, since a growing vector moves its elements.
        // addRegistration finishes with the reference before pickArea is called again.
        return areas_.back();
    }

    // The number is 1, the six-digit county, two digits of the year, 2 and a three-digit serial:
    // county 110101, year 2007, serial 12 gives 1110101072012. year is passed by reference because
    // it may move on, and the caller's dates must then follow the number.
    QString registrationNumber(const County& county, int& year)
    {
        for (int tries = 0; tries < 35; ++tries) {
            // County and two-digit year make one key, 11010107 for the example above. The years
            // 1990 to 2024 have 35 different endings, so none share a key, and 35 tries visit each
            // once.
            int& serial = serials_[static_cast<int64_t>(county.code) * 100 + year % 100];
            if (serial < 999) {
                ++serial;
                return QStringLiteral("1%1%2").arg(county.code, 6, 10, QLatin1Char('0')).arg(year % 100, 2, 10, QLatin1Char('0')) +
                       u'2' + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
            }
            year = year >= 2024 ? 1990 : year + 1; // this county's year is full: the next one
        }
        // Reached after 35 years of 999 serials, that is 34965 registrations in one county.
        throw std::runtime_error("every registration number of county " + std::to_string(county.code) + " is used");
    }

    void addRegistration(int year)
    {
        Area& area = pickArea();
        const County& county = t_.counties[area.county];
        // Has to come before anything that uses year, as the call may change it.
        const QString number = registrationNumber(county, year);
        const Mineral& main = t_.minerals[area.mineral];
        const bool coal = main.code == 11001;
        QString areaName = area.name;
        if (area.registrations > 0 && rng_.chance(0.04)) // a deeper or outer part entered under another name
            areaName += rng_.chance(0.5) ? QStringLiteral("深部") : QStringLiteral("外围");
        const QString owner = area.registrations > 0 && rng_.chance(0.3) ? company(county, main) : area.owner;

        // Boundary: the registration's range near its area's centre.
        const PlanePoint centre{Round(area.site.centre.x + rng_.between(-800, 800), 2),
                                Round(area.site.centre.y + rng_.between(-800, 800), 2)};
        const double radius = rng_.between(600, 2500);
        std::vector<Ring> rights, calc;
        // Elevations in steps of 10 m, with bottom 200 to 1200 below top. The 50 m taken off at
        // both ends for the first calculated ring therefore leave at least 100: 1500 and 1300
        // become 1450 and 1350.
        int top = static_cast<int>(std::lround(rng_.between(100, 2500) / 10) * 10);
        int bottom = top - static_cast<int>(std::lround(rng_.between(200, 1200) / 10) * 10);
        rights.push_back({MakeRing(rng_, centre, radius, rng_.range(10, 40)), top, bottom, "K1", 1});
        calc.push_back({MakeRing(rng_, centre, radius * rng_.between(0.45, 0.85), rng_.range(8, 30)), top - 50, bottom + 50, "K1", 1});
        if (rng_.chance(0.15)) // a hollow area cut out of the main one
            rights.push_back({MakeRing(rng_, centre, radius * rng_.between(0.12, 0.25), rng_.range(5, 12)), top, bottom, "K1", -1});
        if (rng_.chance(0.10)) { // a second area beside the first
            const double angle = rng_.between(0, 6.283);
            // Far enough that the areas cannot meet: the second reaches at most 0.8 of the radius
            // and the first 1.0, against a distance of at least 2.2. With a radius of 1000 m, 400
            // m or more stay between them.
            const double d = radius * rng_.between(2.2, 3.0);
            const PlanePoint c2{centre.x + d * std::cos(angle), centre.y + d * std::sin(angle)};
            const double r2 = radius * rng_.between(0.4, 0.8);
            rights.push_back({MakeRing(rng_, c2, r2, rng_.range(6, 20)), top - 100, bottom, "K2", 1});
            if (rng_.chance(0.5))
                calc.push_back({MakeRing(rng_, c2, r2 * 0.7, rng_.range(6, 16)), top - 150, bottom + 50, "K2", 1});
        }
        const Boundary rightsText = BoundaryOf(rights);
        const Boundary calcText = BoundaryOf(calc);
        // Starts beyond any real value, so the first corner replaces all four. Only the rights
        // rings count for the registration's extent in degrees.
        double lonFrom = 1e9, lonTo = -1e9, latFrom = 1e9, latTo = -1e9;
        for (const Ring& r : rights)
            for (const PlanePoint& p : r.points) {
                double lon, lat;
                area.site.toDegrees(p.x, p.y, lon, lat);
                lonFrom = std::min(lonFrom, lon);
                lonTo = std::max(lonTo, lon);
                latFrom = std::min(latFrom, lat);
                latTo = std::max(latTo, lat);
            }

        writeChaMing(number, county, area, areaName, owner, main, coal, year, centre, lonFrom, lonTo, latFrom, latTo);
        writeDengJi(number, county, owner, year);
        writeBaoGao(number, county, owner, areaName, main, year);

        zuoBiao_("登记号", number)("矿权坐标", rightsText.text)("矿权面积", rightsText.areaKm2)
            ("矿权最低标高", rightsText.lowest)("矿权最高标高", rightsText.highest)("计算坐标", calcText.text)
            ("计算面积", calcText.areaKm2)("计算最低标高", calcText.lowest)("计算最高标高", calcText.highest);
        const int holes = rng_.range(5, 300);
        // Continues the row begun above; the writer holds it until write(). The total drilled
        // length follows from the number of holes, at 150 to 600 each.
        zuoBiao_("钻孔", holes)("总进尺", Round(holes * rng_.between(150, 600), 1))
            ("坑道掘进", rng_.chance(0.3) ? Value(Round(rng_.between(100, 5000), 1)) : Value())
            .write();

        writeReserves(number, area);

        // Both updates come after writeReserves, which takes registrations > 0 to mean that the
        // area has an earlier registration and lastRegistration to be that earlier number.
        area.lastRegistration = number;
        ++area.registrations;
    }

    void writeChaMing(const QString& number, const County& county, const Area& area, const QString& areaName,
                      const QString& owner, const Mineral& main, bool coal, int year, PlanePoint centre, double lonFrom,
                      double lonTo, double latFrom, double latTo)
    {
        // A copy and not a reference, because coal replaces it below. If the template has no type
        // 901, the random one stays.
        Named deposit = rng_.pick(t_.depositTypes);
        if (coal) // coal lies in coal-bearing sediments
            for (const Named& d : t_.depositTypes)
                if (d.code == 901)
                    deposit = d;
        const Named& scale = vocab(13);
        const Named& shape = vocab(25);
        // Used for both pairs of depth columns, each maximum being this value plus at least 50, so
        // a maximum never falls below its minimum.
        const double minDepth = Round(rng_.between(0, 300), 1);
        const Mineral& m = main;
        const QString comp1 = m.components.empty() ? QString() : m.components.front().symbol;
        const QString unit1 = m.components.empty() ? QString() : m.components.front().unit;
        const bool beneficiation = !coal && rng_.chance(0.7);
        // A second product needs a second component in the mineral's list.
        const bool second = beneficiation && m.components.size() > 1 && rng_.chance(0.4);
        // Drawn once and stored twice, in the 有益有害指标 text and as the first product's feed grade,
        // so that the two agree.
        const double feed = Round(rng_.logBetween(0.2, 40), 2);

        // What does not apply is written as Null or empty text and never left out, since RowWriter
        // needs the same columns in every row. In such a chain each call is complete before the
        // next one's arguments are evaluated, so moving a column also moves its draws.
        chaMing_("登记号", number)("探矿权人", owner)("矿区名称", areaName)
            ("矿区编号", area.number.isEmpty() ? Value() : Value(area.number))("行政区代码", county.code)
            ("许可证号", QStringLiteral("T%1%2").arg(county.code / 10000).arg(year) + digits(10))
            ("通讯地址", county.province + county.city + county.name + rng_.pick(kStreets) + QString::number(rng_.range(1, 300)) + u'号')
            ("邮政编码", QString::number(rng_.range(100000, 859999)))
            ("电话号码", u'0' + QString::number(rng_.range(10, 999)) + u'-' + QString::number(rng_.range(2000000, 89999999)))
            ("电子邮箱", rng_.chance(0.6) ? Value(QStringLiteral("dk%1@mail.cn").arg(rng_.range(100, 99999))) : Value(QString()))
            ("中心点Y坐标", centre.y)("中心点X坐标", centre.x)
            ("有效期止", DateText(year + rng_.range(1, 3), rng_.range(1, 12), rng_.range(1, 28)))
            ("勘查投资", Round(rng_.logBetween(20, 20000), 2))("县城名", county.name)("方位", Round(rng_.between(0, 359), 0))
            ("至县直距", Round(rng_.between(2, 80), 1))
            ("交通线名称", QString::number(rng_.range(101, 330)) + rng_.pick(kRoads))("车站名称", place() + u'站')
            ("运距", Round(rng_.between(1, 120), 1))("直距", Round(rng_.between(1, 60), 1))("交通类别", vocab(21).name)
            ("水源地名称", place() + (rng_.chance(0.5) ? u'河' : u'库'))("水源地距离", Round(rng_.between(0.2, 30), 1))
            ("供水满足程度", rng_.pick(kSupply))("距电网距离", Round(rng_.between(0.1, 40), 1))
            ("供电满足程度", rng_.pick(kSupply))("矿床名称", area.depositName)
            ("矿床类型", deposit.name)("矿床类型代码", deposit.code)("含矿层位", rng_.pick(t_.horizons))
            ("矿体总数", rng_.range(1, 40))("总厚度", Round(rng_.between(0.5, 120), 2))
            ("有益有害指标", comp1.isEmpty() ? QString() : comp1 + QStringLiteral(" 平均") + QString::number(feed) + unit1)
            ("矿体最小垂深", minDepth)("矿体最大垂深", Round(minDepth + rng_.between(50, 1200), 1))
            ("构造复杂程度", rng_.pick(kTectonics))
            ("煤层稳定程度", coal ? rng_.pick(kSeamStability) : QString())
            ("沼气等级", coal ? rng_.pick(kGas) : QString())("煤尘", coal ? rng_.pick(kCoalDust) : QString())
            ("矿区远景评价", rng_.pick(kProspect))("水文地质条件", rng_.pick(kHydro))
            ("最大涌水量", Round(rng_.logBetween(50, 50000), 0))("正常涌水量", Round(rng_.logBetween(20, 20000), 0))
            ("有利不利条件", rng_.pick(kConditions))("开采方式", rng_.pick(kMining))
            ("剥离系数", rng_.chance(0.4) ? Value(Round(rng_.between(0.5, 12), 2)) : Value())
            ("资源储量规模码", scale.code)("资源储量规模", scale.name)("主矿体名称", rng_.pick(kBodyNames))
            ("主矿体形态", shape.name)("主矿体长度", QString::number(rng_.range(100, 6000)))
            ("主矿体宽度", QString::number(rng_.range(20, 1500)))
            ("主矿体厚度", QString::number(Round(rng_.between(0.5, 60), 1)))
            ("主矿体倾向", QString::number(rng_.range(0, 359)))("主矿体倾角", QString::number(rng_.range(5, 85)))
            ("矿体最小埋深", minDepth)("矿体最大埋深", Round(minDepth + rng_.between(50, 1000), 1))
            ("占全矿区比例", Round(rng_.between(20, 100), 1))
            ("选矿方法", beneficiation ? vocab(48).name : QString())
            ("选矿试验程度", beneficiation ? rng_.pick(kTestDegree) : QString())
            ("选矿难易程度", beneficiation ? rng_.pick(kDressability) : QString())
            ("入选矿石名称", beneficiation ? rng_.pick(m.oreTypes).name : QString());
        // The third product's columns are filled with empty values, as only the first two can be
        // present.
        for (int k = 1; k <= 3; ++k) {
            const bool has = k == 1 ? beneficiation : k == 2 && second;
            const Component* c = has ? &m.components[static_cast<size_t>(k - 1)] : nullptr;
            const double in = has ? Round(k == 1 ? feed : rng_.logBetween(0.1, 20), 2) : 0;
            const QString n = QString::number(k);
            // The three products are spelled out: the writer checks the names against its first row.
            static const char* product[3][8] = {
                {"精矿名称1", "组分名1", "入选品位1", "精矿品位1", "尾矿品位1", "选矿成本1", "精矿成本1", "选矿回收率1"},
                {"精矿名称2", "组分名2", "入选品位2", "精矿品位2", "尾矿品位2", "选矿成本2", "精矿成本2", "选矿回收率2"},
                {"精矿名称3", "组分名3", "入选品位3", "精矿品位3", "尾矿品位3", "选矿成本3", "精矿成本3", "选矿回收率3"},
            };
            // The table is static because RowWriter keeps these pointers from the first row on;
            // names built in a local string would be gone by the second.
            const auto* p = product[k - 1];
            chaMing_(p[0], c ? Value(m.name + QStringLiteral("精矿")) : Value(QString()))(p[1], c ? Value(c->symbol) : Value(QString()))
                (p[2], c ? Value(in) : Value())(p[3], c ? Value(Round(in * rng_.between(3, 30), 2)) : Value())
                (p[4], c ? Value(Round(in * rng_.between(0.02, 0.2), 3)) : Value())
                (p[5], c ? Value(Round(rng_.between(15, 120), 2)) : Value())
                (p[6], c ? Value(Round(rng_.between(200, 3000), 2)) : Value())
                (p[7], c ? Value(Round(rng_.between(60, 96), 2)) : Value());
        }
        chaMing_("品位单位1", beneficiation ? unit1 : QString())
            ("品位单位2", second ? m.components[1].unit : QString())("品位单位3", QString())
            ("备注", rng_.chance(0.3) ? rng_.pick(kRemarks) : QString())
            ("东经起", Round(lonFrom, 6))("东经止", Round(lonTo, 6))("北纬起", Round(latFrom, 6))("北纬止", Round(latTo, 6))
            .write();
    }

    void writeDengJi(const QString& number, const County& county, const QString& owner, int year)
    {
        // Stops at 9 because the later steps take month + 1, + 2 and + 3: a form filled in
        // September is checked in October, reviewed in November and approved in December, all
        // within the year.
        const int month = rng_.range(1, 9);
        const bool reviewed = rng_.chance(0.85);
        // Drawn once, so the first review and the approval name the same office.
        const QString office = authority(county);
        dengJi_("登记号", number)("填表人", person())("填表负责人", person())
            ("填表日期", DateText(year, month, rng_.range(1, 28)))("填报单位", owner)
            ("核实意见", rng_.pick(kOpinions))("核实负责人", person())
            ("核实单位", county.city.isEmpty() ? county.name + QStringLiteral("自然资源局") : county.city + QStringLiteral("自然资源局"))
            ("核实日期", DateText(year, month + 1, rng_.range(1, 28)))
            ("初审意见", reviewed ? rng_.pick(kOpinions) : QString())("初审负责人", reviewed ? person() : QString())
            ("初审单位", reviewed ? office : QString())("初审日期", reviewed ? DateText(year, month + 2, rng_.range(1, 28)) : QString())
            ("审定意见", reviewed ? QStringLiteral("同意登记。") : QString())("审定负责人", reviewed ? person() : QString())
            ("审定单位", reviewed ? office : QString())
            ("审定日期", reviewed ? DateText(year, month + 3, rng_.range(1, 28)) : QString())
            .write();
    }

    void writeBaoGao(const QString& number, const County& county, const QString& owner, const QString& areaName,
                     const Mineral& main, int year)
    {
        const Named& stage = vocab(15);
        const Named& use = vocab(12);
        // Reasons for non-use only where the form enables them.
        const bool unused = use.code == 3 || use.code == 4 || use.code == 5 || use.code == 10 || use.code == 11 || use.code == 13;
        // Drawn even when there is no feasibility study; the columns below then stay empty.
        const Named& feasibility = vocab(51);
        const bool feasible = rng_.chance(0.4);
        static const std::vector<QString> reportKinds = {QStringLiteral("勘探报告"), QStringLiteral("详查报告"),
                                                         QStringLiteral("普查报告"), QStringLiteral("资源储量核实报告")};
        // A fifth of the field completion dates get day 0, which DateText writes as year and month
        // only. The review falls in January to June and the filing in June to December of the same
        // year.
        baoGao_("登记号", number)("探矿权人", owner)
            ("报告名称", county.province + areaName + rng_.pick(reportKinds))
            ("野外完成日期", DateText(year - 1, rng_.range(1, 12), rng_.chance(0.8) ? rng_.range(1, 28) : 0))
            ("报告提交日期", DateText(year - 1 + rng_.range(0, 1), rng_.range(1, 12), rng_.range(1, 28)))
            ("汇交证书号", QStringLiteral("%1%2").arg(county.code / 10000).arg(year) + digits(4))
            ("提交评审原因", vocab(30).name)("勘查单位", company(county, main))("勘查阶段码", stage.code)
            ("勘查阶段", stage.name)("可利用情况码", use.code)("可利用情况", use.name)
            ("未用原因1码", unused ? QString::number(vocab(11).code) : QString())
            ("未用原因2码", unused && rng_.chance(0.4) ? QString::number(vocab(11).code) : QString())
            ("未用原因3码", QString())
            ("评审机构", county.province + QStringLiteral("矿产资源储量评审中心"))
            ("评审日期", DateText(year, rng_.range(1, 6), rng_.range(1, 28)))
            ("评审文号", county.province.left(1) + QStringLiteral("评审字[%1]%2号").arg(year).arg(rng_.range(1, 400)))
            ("评审结论", rng_.pick(kConclusions))("评估师", person() + u'、' + person())("备案机关", authority(county))
            ("备案日期", DateText(year, rng_.range(6, 12), rng_.range(1, 28)))
            ("备案文号", county.province.left(1) + QStringLiteral("储备字[%1]%2号").arg(year).arg(rng_.range(1, 400)))
            ("可行性报告名", feasible ? areaName + QStringLiteral("可行性研究报告") : QString())
            ("可行性完成单位", feasible ? place() + QStringLiteral("设计研究院") : QString())
            ("可行性完成日期", feasible ? DateText(year - 1, rng_.range(1, 12), rng_.range(1, 28)) : QString())
            ("可行性阶段码", feasible ? Value(feasibility.code) : Value())
            ("可行性阶段", feasible ? feasibility.name : QString())("可行性结论", feasible ? rng_.pick(kFeasibility) : QString())
            ("规划状况", rng_.pick(kPlanning))
            .write();
    }

    // If the list has both default and other codes, preferClassified gives one of the others in 85
    // of 100 cases and a default in the rest; without it a default is taken. A list with only one
    // sort is picked from directly, without the extra draw. The list must not be empty.
    int pickCode(const std::vector<Named>& codes, bool preferClassified)
    {
        std::vector<int> named, defaults;
        for (const Named& n : codes)
            (IsDefaultCode(n.code) ? defaults : named).push_back(n.code);
        if (named.empty() || (!defaults.empty() && !(preferClassified && rng_.chance(0.85))))
            return defaults.empty() ? rng_.pick(named) : rng_.pick(defaults);
        return rng_.pick(named);
    }

    Group makeGroup(size_t mineral, int objectChoice, int combination)
    {
        const Mineral& m = t_.minerals[mineral];
        // A negative choice takes the last object. Any other value takes the first, except that a
        // quarter of the draws pick freely if there are several; the number itself is not an
        // object code.
        const StatObject& o = objectChoice < 0 ? m.objects.back()
                              : m.objects.size() > 1 && rng_.chance(0.25) ? rng_.pick(m.objects)
                                                                          : m.objects.front();
        Group g{mineral, o.object, o.metal, o.ore, pickCode(m.oreTypes, true), 0, combination};
        // Coal's grades are drawn as numbers from two fixed ranges and not from m.grades.
        if (m.code == 11001) // coal: mostly the newer brands
            g.grade = rng_.chance(0.8) ? rng_.range(14, 29) : rng_.range(1, 12);
        else
            g.grade = pickCode(m.grades, true);
        return g;
    }

    // The parts of one reserve line: class code and quantities, Null when the part is empty.
    void reserveLine(const Group& g, const QString& reserve, const QString& basic, const QString& resource, double ore,
                     double perOre)
    {
        const auto part = [&](const char* code, const char* metal, const char* oreCol, const QString& c, double share) {
            // An empty part still names its three columns, because every row of the writer must
            // have them all.
            if (c.isEmpty()) {
                ziYuan_(code, Value())(metal, Value())(oreCol, Value());
                return;
            }
            // The metal quantity is worked out from the rounded ore quantity, so the stored pair
            // fits together: ore 1000, share 0.2 and 1.5 per unit give 200 and 300. A quantity
            // whose unit the statistic object lacks becomes Null.
            const double q = Round(ore * share, 2);
            ziYuan_(code, c)(metal, g.metal ? Value(Round(q * perOre, 2)) : Value())(oreCol, g.ore ? Value(q) : Value());
        };
        // The share is drawn before part looks at the code, so an empty part uses up as many draws
        // as a filled one.
        part("储量类型", "金属量1", "矿石量1", reserve, rng_.between(0.05, 0.3));
        part("基础储量类型", "金属量2", "矿石量2", basic, rng_.between(0.2, 0.4));
        part("资源量类型", "金属量3", "矿石量3", resource, rng_.between(0.1, 0.6));
    }

    // Writes the reserve lines of a group at row*100 + line; answers how many lines it wrote.
    int writeReserveLines(const QString& number, const Group& g, int row, const Value& deductArea, const Value& deductClass,
                          const Value& oldNumber)
    {
        std::vector<QString> reserves, basics, resources;
        if (rng_.chance(0.45)) {
            for (const QString& c : kReserveCodes)
                if (rng_.chance(0.5)) {
                    // Pushed together so that both stand at the same index and meet on one line:
                    // 111 beside 111b.
                    reserves.push_back(c);
                    basics.push_back(c + u'b');
                }
        }
        // Goes in after the b codes, so it falls on a line without a reserve. With reserves 111
        // and 122, marginal 2M21 and resource 333, the lines are 111/111b/333, 122/122b/- and
        // -/2M21/-.
        if (rng_.chance(0.3))
            basics.push_back(rng_.pick(kMarginalCodes));
        for (const QString& c : kResourceCodes)
            if (rng_.chance(0.25))
                resources.push_back(c);
        // Makes sure that a group has at least one line.
        if (reserves.empty() && basics.empty() && resources.empty())
            resources.push_back(QStringLiteral("333"));
        // As many lines as the longest of the three lists. Seven is also the number of resource
        // codes, so nothing is cut off as the lists stand.
        const size_t lines = std::min<size_t>(7, std::max({reserves.size(), basics.size(), resources.size()}));
        // Lines stand where the dialog had them; now and then with a gap left by a deleted line.
        int line = 0;
        const Mineral& m = t_.minerals[g.mineral];
        QString combinationName;
        for (const Named& c : t_.vocab.at(16))
            if (c.code == g.combination)
                combinationName = c.name;
        // Drawn once for the group, so its lines share one order of magnitude and one ratio of
        // metal to ore.
        const double ore = rng_.logBetween(20, 30000);
        const double perOre = rng_.logBetween(0.3, 30);
        for (size_t k = 0; k < lines; ++k) {
            // A gap is allowed only if the remaining lines still end at 7 or below. With 3 lines,
            // k = 1 and line = 1, the test is 1 + 2 < 7, and a gap gives the numbers 1, 3, 4. The
            // first line is always 1.
            line += (line > 0 && rng_.chance(0.06) && line + static_cast<int>(lines - k) < 7) ? 2 : 1;
            ziYuan_("登记号", number)("矿产代码", m.code)("统计对象", g.object)("矿石类型", g.oreType)("矿石品级", g.grade);
            reserveLine(g, k < reserves.size() ? reserves[k] : QString(), k < basics.size() ? basics[k] : QString(),
                        k < resources.size() ? resources[k] : QString(), ore, perOre);
            ziYuan_("矿产组合码", g.combination)("矿产组合", combinationName)("原登记号", oldNumber)("显示序号", row * 100 + line)
                ("扣矿区编号", deductArea)("扣登记分类编号", deductClass)
                .write();
        }
        return static_cast<int>(lines);
    }

    void writeQuality(const QString& number, const Group& g, int row, bool average)
    {
        const Mineral& m = t_.minerals[g.mineral];
        // The columns hold text: a code in digits for an ordinary row, a phrase for an average
        // record.
        const QString type = average ? rng_.pick(kAverageTypes) : QString::number(g.oreType);
        const QString grade = average ? rng_.pick(kAverageGrades) : QString::number(g.grade);
        // Begins a row with the columns common to all components; each component needs a complete
        // row of its own.
        const auto key = [&] {
            zhiLiang_("登记号", number)("矿产代码", m.code)("统计对象", g.object)("矿石类型", type)("矿石品级", grade);
        };
        if (m.components.empty() || (!average && rng_.chance(0.15))) {
            // The placeholder row the reserve dialog adds when no component was entered.
            key();
            zhiLiang_("组分名", Value())("组分值", Value())("组分单位", Value())("均值标识", 0)("显示序号", row * 100 + 1).write();
            return;
        }
        // Takes the first n components in the table's order, five at most, and not a random
        // choice, so the leading component is always among them.
        const int n = rng_.range(1, static_cast<int>(std::min<size_t>(m.components.size(), 5)));
        for (int k = 1; k <= n; ++k) {
            const Component& c = m.components[static_cast<size_t>(k - 1)];
            // The unit decides the range and the number of decimals; units not named here share
            // the last case.
            double v;
            if (c.unit == QStringLiteral("%"))
                v = Round(rng_.logBetween(0.05, 65), 3);
            else if (c.unit == QStringLiteral("g/t"))
                v = Round(rng_.logBetween(0.5, 300), 2);
            else if (c.unit == QStringLiteral("MJ/kg"))
                v = Round(rng_.between(15, 32), 2);
            else
                v = Round(rng_.logBetween(1, 500), 2);
            key();
            zhiLiang_("组分名", c.symbol)("组分值", v)("组分单位", c.unit)("均值标识", average ? 1 : 0)("显示序号", row * 100 + k).write();
        }
    }

    void writeReserves(const QString& number, const Area& area)
    {
        const Mineral& main = t_.minerals[area.mineral];
        std::vector<std::pair<int, int>> associates; // mineral code, statistic object choice
        for (auto [it, end] = kAssociates.equal_range(main.code); it != end; ++it)
            if (t_.mineralIndex.count(it->second.first) && rng_.chance(0.2))
                associates.push_back(it->second);

        std::vector<Group> groups;
        // Two draws can give the same mineral, object, ore type and grade; the second is then
        // dropped, so there may be fewer groups than mainGroups. The first is always kept, so
        // groups.front() exists below.
        std::set<std::tuple<size_t, int, int, int>> keys;
        const auto add = [&](const Group& g) {
            if (keys.insert({g.mineral, g.object, g.oreType, g.grade}).second)
                groups.push_back(g);
        };
        // One group, and up to two more by two separate draws.
        const int mainGroups = 1 + (rng_.chance(0.45) ? 1 : 0) + (rng_.chance(0.15) ? 1 : 0);
        // The combination depends on whether associates were drawn, so they have to be chosen
        // before the main groups.
        for (int i = 0; i < mainGroups; ++i)
            add(makeGroup(area.mineral, 0, associates.empty() ? 1 : 2));
        for (const auto& [code, object] : associates)
            add(makeGroup(t_.mineralIndex.at(code), object, rng_.chance(0.7) ? 4 : 3));

        // A group's quality and reserve rows use the same row number, so their display numbers
        // fall in the same hundred.
        int row = 0;
        for (const Group& g : groups) {
            ++row;
            writeQuality(number, g, row, false);
            writeReserveLines(number, g, row, Value(), Value(), Value());
        }
        if (rng_.chance(0.08)) // an average-content record after the ordinary rows; it has no reserves
            writeQuality(number, makeGroup(area.mineral, 0, groups.front().combination), row + 1, true);

        // Reserves of an earlier area inside this range, under its deduction key.
        if (area.registrations > 0 && !area.number.isEmpty() && rng_.chance(0.08)) {
            // Not empty: pickArea has entered this very area in the list, so the pick may also
            // fall on the area itself.
            const std::vector<size_t>& neighbours = countyAreas_.at(t_.counties[area.county].code);
            const Area& earlier = areas_[rng_.pick(neighbours)];
            // The deduction key must not be empty; the condition above guarantees that this area's
            // own number can stand in.
            const QString deduct = earlier.number.isEmpty() ? area.number : earlier.number;
            const Value old = rng_.chance(0.5) && !earlier.lastRegistration.isEmpty() ? Value(earlier.lastRegistration) : Value();
            // Uses row 1 like the first group's ordinary lines, so display numbers can repeat; the
            // two deduction columns, Null in ordinary lines, tell them apart.
            writeReserveLines(number, groups.front(), 1, Value(deduct), Value(QStringLiteral("1000")), old);
        }
    }

    // A reference, so the CodeTables must outlive the Generator.
    const CodeTables& t_;
    Rng rng_;
    RowWriter chaMing_, dengJi_, baoGao_, zuoBiao_, zhiLiang_, ziYuan_;
    std::vector<int> mineralWeights_;
    int totalMineralWeight_ = 0;
    std::vector<size_t> countyOrder_;
    std::vector<Area> areas_;
    // County code to positions in areas_. Positions stay valid when the vector grows, which
    // pointers would not.
    std::unordered_map<int, std::vector<size_t>> countyAreas_;
    // The last serial given out for a county and year; a missing key starts at 0, so the first
    // number ends in 001.
    std::unordered_map<int64_t, int> serials_;
};

// Set-based passes over the written registrations; the row's rowid picks which rows change, so the
// result depends on the registrations alone.
void EmptySomeOreCodes(db::Connection& conn)
{
    // In 资源储量 row 12 gets ore type 0 and row 24 Null; row 5 gets grade Null and row 18 gets 0. In
    // 质量 row 3 gets two spaces, row 18 the text 0, and row 9 an empty grade. Average records are
    // left alone there, as their columns hold phrases. The literals join into one script, so each
    // statement needs its own semicolon.
    conn.executeScript(QStringLiteral(
        R"(UPDATE "资源储量" SET "矿石类型" = CASE WHEN rowid % 24 = 0 THEN NULL ELSE 0 END WHERE rowid % 12 = 0;)"
        R"(UPDATE "资源储量" SET "矿石品级" = CASE WHEN rowid % 26 = 5 THEN NULL ELSE 0 END WHERE rowid % 13 = 5;)"
        R"(UPDATE "质量" SET "矿石类型" = CASE WHEN rowid % 30 = 3 THEN '  ' ELSE '0' END )"
        R"(WHERE rowid % 15 = 3 AND COALESCE("均值标识", 0) = 0;)"
        R"(UPDATE "质量" SET "矿石品级" = '' WHERE rowid % 17 = 9 AND COALESCE("均值标识", 0) = 0;)"));
}

// Kinds 2 to 4 take the number of a 查明 registration with its first digit changed, so the numbers
// stay unique and the region stays that registration's.
void AddOtherKinds(db::Connection& conn)
{
    for (int kind = 2; kind <= 4; ++kind) {
        const QString table = QString::fromUtf8(kind == 2 ? "占用" : kind == 3 ? "停办" : "压覆");
        const QString holder = QString::fromUtf8(kind == 4 ? "建设单位" : "采矿权人");
        const QString pick = QStringLiteral("c.rowid % 15 = %1").arg(kind * 4);
        // Replaces only the first digit: for kind 2, 1110101072012 becomes 2110101072012. The
        // Generator's numbers all start with 1, so the results cannot clash with them.
        const QString number = QStringLiteral("'%1' || substr(c.\"登记号\", 2)").arg(kind);
        // The three inserts share the same row choice and number expression, so each new
        // registration has its 登记 and 报告 rows under the same number. The five texts go in with one
        // arg call, which does not search the inserted text for further place markers.
        conn.executeScript(
            QStringLiteral(R"(INSERT INTO "%1" ("登记号", "%2", "矿区编号", "所属矿山编号", "矿区名称", "行政区代码") )"
                           R"(SELECT %3, c."探矿权人", c."矿区编号", %4, c."矿区名称", c."行政区代码" FROM "查明" c WHERE %5;)"
                           R"(INSERT INTO "登记" ("登记号", "填报单位") SELECT %3, c."探矿权人" FROM "查明" c WHERE %5;)"
                           R"(INSERT INTO "报告" ("登记号") SELECT %3 FROM "查明" c WHERE %5;)")
                .arg(table, holder, number, QString::number(kind * 100 + 1), pick));
    }
}

} // namespace

GeneratedCounts GenerateRegistrationDb(const QString& templatePath, const QString& outPath, int count, uint32_t seed,
                                       const GeneratorOptions& options)
{
    // This and the template check come before the old output is removed, so a wrong argument does
    // not cost an existing file.
    if (count < 0)
        throw std::invalid_argument("the registration count must not be negative");
    if (!QFileInfo(templatePath).isFile())
        throw std::runtime_error("no template database at " + templatePath.toStdString());
    // QFile::copy does not overwrite, so an earlier output has to go first.
    if (QFileInfo::exists(outPath) && !QFile::remove(outPath))
        throw std::runtime_error("cannot replace " + outPath.toStdString());
    if (!QFile::copy(templatePath, outPath))
        throw std::runtime_error("cannot copy the template to " + outPath.toStdString());
    // The copy takes over the template's permissions; from a read-only template it would be
    // read-only too, and the inserts would fail.
    QFile::setPermissions(outPath, QFile::permissions(outPath) | QFile::WriteOwner);

    const auto conn = db::Connection::Open(outPath);
    // A scratch file made in one go: no need to wait for the disk at every page.
    conn->query(QStringLiteral("PRAGMA synchronous=OFF"));
    // A negative size counts in KiB, so this is 64 MiB. SQLite does not allow the synchronous
    // setting to change inside a transaction, so the settings come before it begins.
    conn->query(QStringLiteral("PRAGMA cache_size=-65536"));
    const CodeTables tables = LoadCodeTables(*conn);
    // Declared after the connection and the tables because it refers to both; it is then destroyed
    // before them, along with its prepared statements.
    Generator generator(*conn, tables, seed);
    // One transaction around everything; otherwise SQLite would commit each insert by itself,
    // which is far slower.
    db::Transaction tx(*conn);
    generator.run(count);
    // The passes select from rows already written, so they have to follow run() and come before
    // the commit.
    if (options.emptyOreCodes)
        EmptySomeOreCodes(*conn);
    if (options.otherKinds)
        AddOtherKinds(*conn);
    tx.commit();
    return generator.counts();
}

} // namespace bench
