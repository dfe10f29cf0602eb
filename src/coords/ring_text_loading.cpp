/*
 * Turns a ring text into grid rows in two passes. The first splits the lines: ring ends get their
 * final cell texts at once, while corner coordinates are set aside as numbers with the index of
 * their row. The first row then decides between degrees and plane coordinates, and the second pass
 * writes the corner cells in the format of that kind.
 */
#include "ring_text_loading.h"

#include "text_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace coords {

namespace {

// Splits off the text before the next comma; without a comma the whole rest is the item.
QString TakeItem(QString& rest)
{
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0) {
        QString item = rest;
        rest.clear();
        return item;
    }
    QString item = rest.left(comma);
    rest = rest.mid(comma + 1);
    return item;
}

} // namespace

QString GridHeading(int column, bool degrees)
{
    static const char* const headings[6] = {"序号", "拐点号", "X(起标高)", "Y(止标高)", "矿体标识", "性质"};
    static const char* const degreeHeadings[2] = {"经度(起标高)", "纬度(止标高)"};
    if (column < 0 || column > 5)
        return {};
    if (degrees && (column == 2 || column == 3))
        return QString::fromUtf8(degreeHeadings[column - 2]);
    return QString::fromUtf8(headings[column]);
}

std::optional<RingTextLoad> ParseRingText(const QString& text)
{
    if (text.isEmpty() || !text.contains(u'\n'))
        return std::nullopt;
    RingTextLoad load;
    qsizetype lf = text.indexOf(u'\n');
    // Clamping before the cast keeps a huge count within int. An announced -3 gives 0 data rows
    // and a rowCount of 2; 40000 gives 32767 and a rowCount of 32769.
    const double announced = std::nearbyint(textrules::Val(QStringView(text).left(lf)));
    load.rowCount = static_cast<int>(std::clamp(announced, 0.0, static_cast<double>(kMaxAreaRows))) + 2;
    qsizetype pos = lf + 1;

    // A corner's coordinates, read once; its cells are written when the grid's kind is known.
    struct Corner {
        size_t row;
        double x, y;
    };
    std::vector<Corner> corners;
    for (int r = 1; r <= load.rowCount - 2; ++r) {
        lf = text.indexOf(u'\n', pos);
        if (lf < 0)
            break;
        QStringView line = QStringView(text).sliced(pos, lf - pos);
        pos = lf + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            break;
        CoordRow row;
        row[0] = QString::number(r);
        const qsizetype comma = line.indexOf(u',');
        row[1] = textrules::Trim((comma < 0 ? line : line.left(comma)).toString());
        const QStringView rest = comma < 0 ? QStringView() : line.sliced(comma + 1);
        if (row[1] != QLatin1String("*")) {
            const qsizetype xEnd = rest.indexOf(u',');
            // The row is kept with its number and corner name, but it gets no entry in corners, so
            // its coordinate cells stay empty.
            if (xEnd < 0) {
                load.rows.push_back(row);
                break;
            }
            // The size before the push_back below is the index this row will have.
            corners.push_back({load.rows.size(), textrules::Val(rest.left(xEnd)), textrules::Val(rest.sliced(xEnd + 1))});
        } else {
            QString items = rest.toString();
            row[2] = textrules::GeneralNumber(textrules::Val(TakeItem(items)));
            row[3] = textrules::GeneralNumber(textrules::Val(TakeItem(items)));
            row[4] = textrules::Trim(TakeItem(items));
            row[5] = textrules::GeneralNumber(textrules::Val(items));
        }
        load.rows.push_back(row);
    }

    // A corner shows four decimals; what its text reads back as decides the grid's kind, and a plane
    // grid's corner whose Y reads above 1000 shows that text's value with two.
    constexpr int kDecimals = 4;
    const bool firstIsCorner = !corners.empty() && corners.front().row == 0;
    // A leading ring end is judged by its elevation cells instead, and no rows at all count as 0,
    // which gives degrees.
    const double firstX = firstIsCorner ? textrules::RoundFixed(corners.front().x, kDecimals)
                          : load.rows.empty() ? 0 : textrules::Val(load.rows.front()[2]);
    const double firstY = firstIsCorner ? textrules::RoundFixed(corners.front().y, kDecimals)
                          : load.rows.empty() ? 0 : textrules::Val(load.rows.front()[3]);
    load.degrees = firstX < 1000 && firstY < 1000;
    for (const Corner& c : corners) {
        CoordRow& row = load.rows[c.row];
        const double y = load.degrees ? 0 : textrules::RoundFixed(c.y, kDecimals);
        // A plane corner at 4400000.126, 39500000.5 shows as "4400000.13" and "39500000.50"; with
        // a Y of 1000 or less it keeps four decimals.
        if (!load.degrees && y > 1000) {
            row[2] = textrules::FormatFixed(textrules::RoundFixed(c.x, kDecimals), 2);
            row[3] = textrules::FormatFixed(y, 2);
        } else {
            row[2] = textrules::FormatFixed(c.x, kDecimals);
            row[3] = textrules::FormatFixed(c.y, kDecimals);
        }
    }
    return load;
}

} // namespace coords
