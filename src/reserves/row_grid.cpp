/*
 * Each grid row is held in three parallel stores, the shown texts, the codes behind them and the
 * quality rowids, which clearing and inserting change together. A text in column 1 makes a row
 * count as used, and a text in a mark column makes it count as having data. The drop button,
 * insertion and missing-data rules all rest on these two tests. Column 0 is left alone when rows
 * are cleared or moved.
 */
#include "row_grid.h"

#include "text_rules.h"

namespace reserves {

RowGrid::RowGrid(int columnCount) : columns_(columnCount) {}

QString RowGrid::text(int row, int column) const
{
    if (row < 0 || row > kGridRows || column < 0 || column >= 8)
        return {};
    return texts_[row][column];
}

void RowGrid::setText(int row, int column, const QString& text)
{
    if (row >= 0 && row <= kGridRows && column >= 0 && column < 8)
        texts_[row][column] = text;
}

void RowGrid::ClearCodeArray()
{
    for (int r = 1; r <= kGridRows; ++r)
        for (int c = 1; c <= 8; ++c)
            RowCodes[r][c] = 0;
}

void RowGrid::clearRow(int row)
{
    for (int c = 1; c < 8; ++c)
        texts_[row][c].clear();
    for (int c = 1; c <= 8; ++c)
        RowCodes[row][c] = 0;
    qualityRowids[row].clear();
}

void RowGrid::clear()
{
    for (int r = 1; r <= kGridRows; ++r)
        clearRow(r);
}

bool RowGrid::hasData(int row) const
{
    const int q = markColumnQuality();
    return (q > 0 && !text(row, q).isEmpty()) || !text(row, markColumnReserves()).isEmpty();
}

bool RowGrid::dropButtonOffered(int row, int column) const
{
    if (row < 1 || row > kGridRows || column < 1 || column >= columns_ || column == 3)
        return false;
    // An unused row offers column 1 alone, and the row above it must have a mineral, so rows fill
    // from the top. After insertRow(3) leaves row 3 empty, row 4 offers nothing until row 3 gets
    // its mineral.
    if (!hasMineral(row) && column != 1)
        return false;
    if (row != 1 && !hasMineral(row - 1))
        return false;
    const int q = markColumnQuality();
    const bool average = q > 0 && text(row, q) == QString::fromUtf8("平均含量");
    if (average && (column == 4 || column == 5 || column == markColumnReserves()))
        return false;
    if (column == 1 && hasData(row))
        return false;
    return true;
}

bool RowGrid::insertRow(int row)
{
    if (hasMineral(kGridRows))
        return false;
    // Copying runs from the bottom up so that each row is read before it is overwritten: for row
    // 3, 24 goes to 25 first and 3 to 4 last.
    for (int k = kGridRows; k > row; --k) {
        for (int c = 1; c < 8; ++c)
            texts_[k][c] = texts_[k - 1][c];
        for (int c = 1; c <= 8; ++c)
            RowCodes[k][c] = RowCodes[k - 1][c];
        qualityRowids[k] = qualityRowids[k - 1];
    }
    clearRow(row);
    return true;
}

int RowGrid::findDuplicateRow(int row, int listIndex, int32_t code) const
{
    for (int i = 1; i <= kGridRows; ++i) {
        if (i == row)
            continue;
        bool same = true;
        // Column 2 is not compared because the combination follows from the mineral. With list 1
        // and code 5, a row coded 11001, 1, 2, 3 in these columns is looked up as 11001, 1, 5, 3.
        for (int c : {1, 3, 4, 5}) {
            const int32_t mine = (listIndex == 1 && c == 4) || (listIndex == 2 && c == 5) ? code : RowCodes[row][c];
            same = same && RowCodes[i][c] == mine;
        }
        if (same)
            return i;
    }
    return 0;
}

void RowGrid::setCombination(int32_t mineral, int32_t code, const QString& name)
{
    for (int r = 1; r <= kGridRows; ++r)
        if (RowCodes[r][1] == mineral) {
            RowCodes[r][2] = code;
            texts_[r][2] = name;
        }
}

QStringList RowGrid::rowsWithoutData() const
{
    QStringList names;
    for (int r = 1; r <= kGridRows; ++r)
        if (hasMineral(r) && !hasData(r))
            names << text(r, 1);
    return names;
}

ListChoice ParseListItem(const QString& item)
{
    // The first dot alone splits, so "2. a.b" gives code 2 and the name "a.b".
    const int stop = item.indexOf(u'.');
    if (stop < 0)
        return {static_cast<int32_t>(textrules::Val(item)), item.trimmed()};
    return {static_cast<int32_t>(textrules::Val(item.left(stop))), item.mid(stop + 1).trimmed()};
}

} // namespace reserves
