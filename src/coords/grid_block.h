#pragma once
// The clipboard text of a block of coordinate-grid cells: a header line
// "STACOL=<first column>;ENDCOL=<last column>;ROWS=<rows>" and one line per row with the cells joined
// by ",", an empty cell written as one blank, every line ended by CR LF. Other programs may write it
// too, so the reader is lenient: lines end at LF, a CR cuts the rest of its line, fields are trimmed,
// and a text without the header holds whole rows.
#include <QString>
#include <QStringList>
#include <vector>

namespace coords {

// The text of rows of cells taken from columns firstCol to lastCol.
QString GridBlockText(const std::vector<QStringList>& rows, int firstCol, int lastCol);

struct GridBlock {
    bool hasHeader = false;
    int firstCol = 0; // STACOL
    int lastCol = 0;  // ENDCOL
    std::vector<QStringList> lines; // trimmed fields of each line after the header
};

enum class GridBlockRead {
    Ok,
    Empty,     // nothing but blanks
    BadHeader, // a header line whose STACOL or ENDCOL cannot be found
};

GridBlockRead ReadGridBlockText(const QString& text, GridBlock& block);

} // namespace coords
