#include "grid_block.h"

#include "text_rules.h"

#include <cmath>
#include <optional>

namespace coords {

namespace {

// The number of one part of the header: after the part's first "=" (or from its start) up to its
// first ";"; nothing when the part has no ";" or its ";" stands before its "=".
std::optional<int> HeaderNumber(const QString& part)
{
    const qsizetype eq = part.indexOf(u'=');
    const qsizetype semi = part.indexOf(u';');
    if (semi < 0 || (eq >= 0 && semi < eq))
        return std::nullopt;
    const qsizetype from = eq >= 0 ? eq + 1 : 0;
    const double value = textrules::Val(part.mid(from, semi - from));
    if (!(std::abs(value) < 32768))
        return std::nullopt;
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

QString GridBlockText(const std::vector<QStringList>& rows, int firstCol, int lastCol)
{
    QString text = QStringLiteral("STACOL=%1;ENDCOL=%2;ROWS=%3\r\n").arg(firstCol).arg(lastCol).arg(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << (cell.isEmpty() ? QStringLiteral(" ") : cell);
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

GridBlockRead ReadGridBlockText(const QString& clipboard, GridBlock& block)
{
    block = GridBlock();
    QString text = textrules::Trim(clipboard);
    if (text.isEmpty())
        return GridBlockRead::Empty;
    // A last line ended by a lone CR is a line too.
    if (!text.endsWith(u'\n'))
        text += u'\n';

    qsizetype lineEnd = text.indexOf(u'\n');
    const QString first = text.left(lineEnd);
    if (first.contains(QLatin1String("STACOL="))) {
        const std::optional<int> start = HeaderNumber(first);
        const qsizetype semi = first.indexOf(u';');
        const std::optional<int> end = semi >= 0 ? HeaderNumber(first.mid(semi + 1)) : std::nullopt;
        if (!start || !end)
            return GridBlockRead::BadHeader;
        block.hasHeader = true;
        block.firstCol = *start;
        block.lastCol = *end;
        text = text.mid(lineEnd + 1);
    }
    qsizetype from = 0;
    while ((lineEnd = text.indexOf(u'\n', from)) >= 0) {
        QString line = text.mid(from, lineEnd - from);
        if (const qsizetype cr = line.indexOf(u'\r'); cr >= 0)
            line.truncate(cr);
        QStringList fields = line.split(u',');
        for (QString& f : fields)
            f = textrules::Trim(f);
        block.lines.push_back(fields);
        from = lineEnd + 1;
    }
    return GridBlockRead::Ok;
}

} // namespace coords
