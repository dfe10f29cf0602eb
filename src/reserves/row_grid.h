#pragma once
// The grid of the reserve-row editors as plain data: 25 rows under a caption row, the texts of
// columns 1 to 7 (1 to 6 in the overlap editor) and the codes behind columns 1 to 5 (`RowCodes`),
// with the rules the two editors share: which cells offer a drop button, moving rows down for an
// insertion, duplicate rows and the rows without data.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace reserves {

constexpr int kGridRows = 25;

class RowGrid {
public:
    // 8 columns for own reserves (quality in 6, reserves in 7); 7 for overlap reserves (reserves in 6).
    explicit RowGrid(int columnCount);

    int columnCount() const { return columns_; }
    int markColumnQuality() const { return columns_ == 8 ? 6 : -1; }
    int markColumnReserves() const { return columns_ - 1; }

    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // RowCodes: rows 0 to 26, columns 0 to 8; columns 1 to 5 of rows 1 to 25 are used.
    std::array<std::array<int32_t, 9>, 27> RowCodes{};
    int32_t code(int row, int column) const { return RowCodes[row][column]; }
    void setCode(int row, int column, int32_t code) { RowCodes[row][column] = code; }
    // The 质量 rows (rowids) a grid row was loaded from or its dialog wrote.
    std::array<QList<int64_t>, kGridRows + 1> qualityRowids;

    void ClearCodeArray();
    void clearRow(int row);
    void clear(); // texts of data cells and codes

    bool hasMineral(int row) const { return !text(row, 1).isEmpty(); }
    bool hasData(int row) const;
    // Whether a click on the cell shows the drop button (columns 1 to 7; column 3 never).
    bool dropButtonOffered(int row, int column) const;
    // Rows r to 24 move down by one, row r becomes empty; false when row 25 has a mineral.
    bool insertRow(int row);
    // The first other row whose mineral, object, type and grade equal row r's with the list's column
    // (4 for list 1, 5 for list 2) taken as `code`; 0 when there is none.
    int findDuplicateRow(int row, int listIndex, int32_t code) const;
    // A combination belongs to the mineral: every grid row of it shows the code and name.
    void setCombination(int32_t mineral, int32_t code, const QString& name);
    // Column-1 texts of the rows that have a mineral but no mark, in row order.
    QStringList rowsWithoutData() const;

private:
    int columns_;
    std::array<std::array<QString, 8>, kGridRows + 1> texts_{};
};

// The item texts "code. name" split into the code (0 for the blank item) and the trimmed name.
struct ListChoice {
    int32_t code = 0;
    QString name;
};
ListChoice ParseListItem(const QString& item);

} // namespace reserves
