#include "grid_validation.h"

#include "gauss_kruger.h"

#include <cmath>

namespace coords {

namespace {

ui::Notice Problem(const QString& prompt)
{
    return {prompt, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("错误")};
}

ui::Verdict Report(int row, const QString& problem)
{
    return {false, Problem(QStringLiteral("第") + QString::number(row) + problem)};
}

bool Numeric(const QString& text) { return textrules::StrictNumber(text).has_value(); }

// Neither stored form escapes its separators: a comma would shift every later item on reading, and a
// line break would be dropped from the cell.
bool HoldsSeparator(const QString& text)
{
    return text.contains(u',') || text.contains(u'\r') || text.contains(u'\n');
}

// The first cell the stored string takes from the row that holds a separator, with the name of its
// column in the messages; empty when there is none.
QString SeparatorColumn(const CoordRow& row, bool ringEnd)
{
    if (!ringEnd)
        return HoldsSeparator(row[1]) ? QStringLiteral("拐点号") : QString();
    if (HoldsSeparator(row[2]) || HoldsSeparator(row[3]))
        return QStringLiteral("标高");
    if (HoldsSeparator(row[4]))
        return QStringLiteral("矿体标识");
    if (HoldsSeparator(row[5]))
        return QStringLiteral("性质");
    return {};
}

// Eastings of plane coordinates that no zone rule of the conversion takes.
bool WithoutZone(double y) { return y <= 11000000 || y == 48000000; }

} // namespace

ui::Verdict ValidateCoordRows(CoordRows& rows, bool degrees, const ui::Ask& ask)
{
    if (rows.empty())
        return {};
    int pointsInRing = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        CoordRow& row = rows[k];
        const int r = static_cast<int>(k) + 1;
        if (row[1].isEmpty())
            return Report(r, QStringLiteral("行<拐点号>列中必须填写数值..."));
        const bool ringEnd = IsRingEnd(row);
        if (const QString column = SeparatorColumn(row, ringEnd); !column.isEmpty())
            return Report(r, QStringLiteral("行<") + column + QStringLiteral(">数据中不能含有逗号或换行..."));
        if (ringEnd) {
            if (pointsInRing < 3)
                return Report(r, QStringLiteral("行以上区域拐点个数小于3..."));
            if (textrules::Trim(row[5]).isEmpty())
                row[5] = QStringLiteral("1");
            // Compared as a whole number without a 16-bit limit, so a huge nature is refused, not an overflow.
            const double nature = std::nearbyint(textrules::Val(row[5]));
            if (nature < -1 || nature > 1)
                return Report(r, QStringLiteral("行<性质>数据填写错误..."));
            if (!(Numeric(row[2]) && Numeric(row[3]))) {
                const int answer = ask(QStringLiteral("第") + QString::number(r) + QStringLiteral("行<标高>数据不全,继续?"),
                                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("警告"));
                if (answer == ui::vbNo)
                    return {false, {}};
            }
            pointsInRing = 0;
        } else {
            if (textrules::AnsiByteLength(row[1]) > 8)
                return Report(r, QStringLiteral("行<拐点号>数据填写超长(>8)..."));
            if (!(Numeric(row[2]) && Numeric(row[3])))
                return Report(r, QStringLiteral("行<坐标>列必须输入数据值..."));
            if (degrees) {
                const double lon = KCUTIL::DmsToDegrees(row[2]);
                const double lat = KCUTIL::DmsToDegrees(row[3]);
                if (lon < 70 || lon > 140)
                    return Report(r, QStringLiteral("行<经度坐标>列数据超范围..."));
                if (lat < 0 || lat > 55)
                    return Report(r, QStringLiteral("行<纬度坐标>列数据超范围..."));
            } else {
                const double x = textrules::Val(row[2]);
                const double y = textrules::Val(row[3]);
                if (x < 1000000 || x > 10000000)
                    return Report(r, QStringLiteral("行<X_坐标>列数据超范围..."));
                if (y < 10000000 || y > 100000000 || WithoutZone(y))
                    return Report(r, QStringLiteral("行<Y_坐标>列数据超范围..."));
            }
            ++pointsInRing;
        }
    }
    if (!IsRingEnd(rows.back()))
        return {false, Problem(QStringLiteral("最后一个区域没有结束标记..."))};
    return {};
}

} // namespace coords
