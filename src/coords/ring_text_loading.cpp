#include "ring_text_loading.h"

#include "text_rules.h"

#include <algorithm>
#include <cmath>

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
    const double announced = std::nearbyint(textrules::Val(text.left(lf)));
    load.rowCount = static_cast<int>(std::clamp(announced, 0.0, static_cast<double>(kMaxAreaRows))) + 2;
    qsizetype pos = lf + 1;

    for (int r = 1; r <= load.rowCount - 2; ++r) {
        lf = text.indexOf(u'\n', pos);
        if (lf < 0)
            break;
        QString line = text.mid(pos, lf - pos);
        pos = lf + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            break;
        CoordRow row;
        row[0] = QString::number(r);
        QString rest;
        const qsizetype comma = line.indexOf(u',');
        row[1] = textrules::Trim(comma < 0 ? line : line.left(comma));
        rest = comma < 0 ? QString() : line.mid(comma + 1);
        if (row[1] != QLatin1String("*")) {
            const qsizetype xEnd = rest.indexOf(u',');
            if (xEnd < 0) {
                load.rows.push_back(row);
                break;
            }
            row[2] = textrules::FormatFixed(textrules::Val(rest.left(xEnd)), 4);
            row[3] = textrules::FormatFixed(textrules::Val(rest.mid(xEnd + 1)), 4);
        } else {
            row[2] = textrules::GeneralNumber(textrules::Val(TakeItem(rest)));
            row[3] = textrules::GeneralNumber(textrules::Val(TakeItem(rest)));
            row[4] = textrules::Trim(TakeItem(rest));
            row[5] = textrules::GeneralNumber(textrules::Val(rest));
        }
        load.rows.push_back(row);
    }

    const CoordRow first = load.rows.empty() ? CoordRow{} : load.rows.front();
    load.degrees = textrules::Val(first[2]) < 1000 && textrules::Val(first[3]) < 1000;
    if (!load.degrees)
        for (CoordRow& row : load.rows)
            if (row[1] != QLatin1String("*") && textrules::Val(row[3]) > 1000) {
                row[2] = textrules::FormatFixed(textrules::Val(row[2]), 2);
                row[3] = textrules::FormatFixed(textrules::Val(row[3]), 2);
            }
    return load;
}

} // namespace coords
