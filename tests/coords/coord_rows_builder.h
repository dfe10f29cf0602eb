#pragma once
// Data rows written the short way: "拐点号|x|y|label|nature", each row numbered from 1.
#include "coord_rows.h"

#include <QStringList>
#include <initializer_list>

namespace coords_testing {

inline coords::CoordRows Rows(std::initializer_list<const char*> lines)
{
    coords::CoordRows rows;
    int r = 0;
    for (const char* line : lines) {
        coords::CoordRow row;
        row[0] = QString::number(++r);
        const QStringList cells = QString::fromUtf8(line).split(u'|');
        for (int c = 0; c < cells.size() && c < 5; ++c)
            row[static_cast<size_t>(c) + 1] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// A row back in the short form, for readable comparisons.
inline QString Line(const coords::CoordRow& row)
{
    return QStringList{row[1], row[2], row[3], row[4], row[5]}.join(u'|');
}

inline QStringList Lines(const coords::CoordRows& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << Line(row);
    return out;
}

} // namespace coords_testing
