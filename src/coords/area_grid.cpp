#include "area_grid.h"

#include "boundary_string.h"
#include "cell_delegate.h"
#include "grid_validation.h"
#include "pages_view.h"
#include "program_state.h"
#include "ring_text_loading.h"
#include "twips.h"
#include "ui_service.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

namespace coords {

namespace {

constexpr int kWidths[6] = {400, 500, 1100, 1100, 1000, 400}; // twips
constexpr int kRowHeight = 340;                                 // twips
constexpr int kHeadingHeight = 300;                             // twips
const char* const kRowCountProperty = "AreaRowCount";
const char* const kPreparedProperty = "coordGridPrepared";

QString Heading(int col, bool degrees) { return GridHeading(col, degrees); }

void SetHeading(QTableWidget& grid, int col, const QString& text)
{
    SetCellText(grid, 0, col, text);
    QTableWidgetItem* header = grid.horizontalHeaderItem(col);
    if (!header) {
        header = new QTableWidgetItem;
        grid.setHorizontalHeaderItem(col, header);
    }
    header->setText(text);
    header->setTextAlignment(Qt::AlignCenter);
}

// Every row gets a number cell, so the fixed column looks the same down to the append row.
void StyleNumberColumn(QTableWidget& grid)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        if (!grid.item(r, 0))
            SetCellText(grid, r, 0, QString());
}


// Settings a grid keeps for the life of the editor. Heading row 0 stays a row of cells, so that row
// numbers are those of the messages; it is hidden and shown in the grid's header, which does not
// scroll away. Editing goes through the grid's own in-cell editor, not the table's.
void Prepare(editor::PagesView& pages, int index, QTableWidget& grid)
{
    if (grid.property(kPreparedProperty).toBool())
        return;
    grid.setProperty(kPreparedProperty, true);
    grid.setFont(QFont(QStringLiteral("宋体"), 9));
    // "拐点号" is wider than its 500 twips, and "经度(起标高)" fills its column: shown whole, narrowed.
    auto* header = new ui::WholeCaptionHeader(Qt::Horizontal, &grid);
    header->setFont(grid.font()); // not inherited under the page's style sheet
    grid.setHorizontalHeader(header);
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setFixedHeight(ui::TwipsToPixelsY(kHeadingHeight));
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setWordWrap(false);
    // A Y of eight digits and two decimals fills its column: shown whole, never cut to "…".
    ui::ShowWholeCellTexts(grid);
    grid.horizontalHeader()->setTextElideMode(Qt::ElideNone);
    if (QCheckBox* box = pages.degreesBox(index))
        QObject::connect(box, &QCheckBox::toggled, &grid, [&grid, box] { SetCoordHeadings(grid, box->isChecked()); });
}

} // namespace

void SetAreaRowHeights(QTableWidget& grid)
{
    const int rowPixels = ui::TwipsToPixelsY(kRowHeight);
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setRowHeight(r, rowPixels);
    grid.setRowHeight(0, ui::TwipsToPixelsY(kHeadingHeight));
}

QString CellText(const QTableWidget& grid, int row, int col)
{
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

void SetCellText(QTableWidget& grid, int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || row >= grid.rowCount() || col >= grid.columnCount())
        return;
    QTableWidgetItem* item = grid.item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        if (row == 0 || col == 0) {
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(grid.palette().button());
            item->setTextAlignment(Qt::AlignCenter);
        } else {
            item->setTextAlignment(col == 1 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid.setItem(row, col, item);
    }
    item->setText(text);
}

void SetCoordHeadings(QTableWidget& grid, bool degrees)
{
    for (int c = 2; c <= 3; ++c)
        SetHeading(grid, c, Heading(c, degrees));
}

CoordRows ReadDataRows(const QTableWidget& grid)
{
    CoordRows rows;
    for (int r = 1; r <= grid.rowCount() - 2; ++r) {
        CoordRow row;
        for (int c = 0; c < 6; ++c)
            row[static_cast<size_t>(c)] = CellText(grid, r, c);
        rows.push_back(row);
    }
    return rows;
}

void WriteDataRows(QTableWidget& grid, const CoordRows& rows)
{
    for (size_t k = 0; k < rows.size(); ++k)
        for (int c = 0; c < 6; ++c) {
            const int r = static_cast<int>(k) + 1;
            if (CellText(grid, r, c) != rows[k][static_cast<size_t>(c)])
                SetCellText(grid, r, c, rows[k][static_cast<size_t>(c)]);
        }
}

int16_t AreaRowCount(const QTableWidget& grid) { return static_cast<int16_t>(grid.property(kRowCountProperty).toInt()); }

void SetAreaRowCount(QTableWidget& grid, int16_t count) { grid.setProperty(kRowCountProperty, static_cast<int>(count)); }

void InitAreaGrid(editor::PagesView& pages, int index, const QString& GridCoordText)
{
    QTableWidget* grid = pages.coordGrid(index);
    if (!grid)
        return;
    Prepare(pages, index, *grid);
    grid->setColumnCount(6);
    grid->setRowCount(1);
    grid->setRowCount(2);
    grid->setRowHidden(0, true);
    const QCheckBox* box = pages.degreesBox(index);
    const bool degrees = box && box->isChecked();
    for (int c = 0; c < 6; ++c) {
        grid->setColumnWidth(c, ui::TwipsToPixelsX(kWidths[c]));
        SetHeading(*grid, c, Heading(c, degrees));
    }
    StyleNumberColumn(*grid);
    SetAreaRowHeights(*grid);
    SetAreaRowCount(*grid, 0);
    if (!GridCoordText.isEmpty())
        LoadAreaGridText(pages, index, GridCoordText);
    // A registration opens on its first corner, whatever the previous one was scrolled to.
    grid->setCurrentCell(1, 1);
    grid->scrollToTop();
    grid->horizontalScrollBar()->setValue(0);
}

void LoadAreaGridText(editor::PagesView& pages, int index, const QString& GridCoordText)
{
    QTableWidget* grid = pages.coordGrid(index);
    if (!grid)
        return;
    const std::optional<RingTextLoad> load = ParseRingText(GridCoordText);
    if (!load)
        return;
    grid->setRowCount(load->rowCount);
    for (size_t k = 0; k < load->rows.size(); ++k)
        for (int c = 0; c < 6; ++c)
            SetCellText(*grid, static_cast<int>(k) + 1, c, load->rows[k][static_cast<size_t>(c)]);
    StyleNumberColumn(*grid);
    SetAreaRowHeights(*grid);
    SetAreaRowCount(*grid, static_cast<int16_t>(load->rowCount - 2));
    SetCoordHeadings(*grid, load->degrees);
    if (QCheckBox* box = pages.degreesBox(index))
        box->setChecked(load->degrees);
}

void Check1_Click(editor::PagesView& pages, int index)
{
    QTableWidget* grid = pages.coordGrid(index);
    const QCheckBox* box = pages.degreesBox(index);
    if (grid && box)
        SetCoordHeadings(*grid, box->isChecked());
}

} // namespace coords

namespace KCUTIL {

void GridToCoordString(QTableWidget& grid, QString& text, myvbs::CoordExtent& extent)
{
    text.clear();
    coords::CoordRows rows = coords::ReadDataRows(grid);
    try {
        text = coords::BoundaryStringOfRows(rows, extent, ui::MsgBox);
    } catch (...) {
        coords::WriteDataRows(grid, rows); // the natures already filled stay filled, as they would in place
        throw;
    }
    coords::WriteDataRows(grid, rows);
}

CoordGridCheck ValidateCoordGrid(QTableWidget& grid, int, bool degrees)
{
    const coords::CoordRows read = coords::ReadDataRows(grid);
    coords::CoordRows rows = read;
    const ui::Verdict verdict = coords::ValidateCoordRows(rows, degrees, ui::MsgBox);
    if (verdict.problem)
        ui::Show(*verdict.problem);
    coords::WriteDataRows(grid, rows);
    return {verdict.passes, rows != read};
}

} // namespace KCUTIL
