#include "boundary_string.h"

#include "errors.h"
#include "file_helpers.h"
#include "gauss_kruger.h"
#include "messages.h"
#include "program_state.h"

#include <cmath>
#include <cstdint>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A coordinate cell as the conversion takes it; a text that is not a number is the caller's error.
double CellNumber(const QString& text)
{
    const auto v = textrules::StrictNumber(text);
    if (!v)
        throw platform::AppError(platform::err::kTypeMismatch,
                                 platform::kAppSource, platform::msg::TypeMismatch(QStringLiteral("坐标"), text));
    return *v;
}

} // namespace

namespace coords {

QString BoundaryStringOfRows(CoordRows& rows, myvbs::CoordExtent& extent, const ui::Ask& tell)
{
    if (rows.empty())
        return {};
    int ringCount = 0;
    int pointCount = 0;
    bool anyPoint = false;
    QString result;
    QString pending;
    for (CoordRow& row : rows) {
        if (IsRingEnd(row)) {
            for (int c = 2; c <= 4; ++c)
                pending += textrules::Trim(row[c]) + u',';
            if (textrules::Trim(row[5]).isEmpty())
                row[5] = QStringLiteral("1");
            pending += textrules::Trim(row[5]) + u',';
            ++ringCount;
            result += QString::number(pointCount) + u',' + pending;
            pointCount = 0;
            pending.clear();
        } else {
            for (int c = 1; c <= 3; ++c)
                pending += textrules::Trim(row[c]) + u',';
            const double x = CellNumber(textrules::Trim(row[2]));
            const double y = CellNumber(textrules::Trim(row[3]));
            bool badZone = false;
            const KCUTIL::GeoPoint p = KCUTIL::GaussToGeographicQuiet(x, y, badZone);
            if (badZone)
                tell(KCUTIL::BadZoneText(x, y), ui::vbOKOnly, {});
            extent = anyPoint ? KCUTIL::PointExtent(extent, p.Lon, p.Lat)
                              : myvbs::CoordExtent{p.Lon, p.Lon, p.Lat, p.Lat};
            anyPoint = true;
            ++pointCount;
        }
    }
    if (!IsRingEnd(rows.back())) {
        pending += QStringLiteral(",,,,");
        ++ringCount;
        result += QString::number(pointCount) + u',' + pending;
    }
    return QString::number(ringCount) + u',' + result;
}

} // namespace coords

namespace KCUTIL {

QString CoordStringToRingText(const QString& input)
{
    const QString s = myvbs::StripLineBreaks(input);
    qsizetype pos = s.indexOf(u',');
    if (pos < 0)
        return {};
    ++pos; // the ring count is not needed: every ring ends with its end items
    QString out;
    int lines = 0;

    // The next item with its comma, leading blanks dropped; false when no comma follows.
    const auto takeWithComma = [&](QString& line) {
        const qsizetype comma = s.indexOf(u',', pos);
        if (comma < 0)
            return false;
        line += textrules::Trim(s.mid(pos, comma + 1 - pos));
        pos = comma + 1;
        return true;
    };

    while (s.indexOf(u',', pos) >= 0) {
        const qsizetype comma = s.indexOf(u',', pos);
        const double count = std::nearbyint(textrules::Val(textrules::Trim(s.mid(pos, comma - pos))));
        pos = comma + 1;
        // A count the stored form cannot hold is not a boundary at all.
        if (!(count >= INT16_MIN && count <= INT16_MAX))
            return {};
        if (count == 0)
            return {};
        for (int k = 0; k < static_cast<int>(count); ++k) {
            QString line;
            for (int item = 0; item < 3; ++item)
                if (!takeWithComma(line))
                    return {};
            out += line + kCrLf;
            ++lines;
        }
        QString line = QStringLiteral("*,");
        for (int item = 0; item < 3; ++item)
            if (!takeWithComma(line))
                return {};
        const qsizetype natureEnd = s.indexOf(u',', pos);
        if (natureEnd < 0) {
            // The last nature without its comma: the rest of the text, still a whole, counted line.
            line += textrules::Trim(s.mid(pos));
            out += line + kCrLf;
            ++lines;
            break;
        }
        line += textrules::Trim(s.mid(pos, natureEnd - pos));
        pos = natureEnd + 1;
        out += line + kCrLf;
        ++lines;
    }
    return QString::number(lines) + kCrLf + out;
}

} // namespace KCUTIL
