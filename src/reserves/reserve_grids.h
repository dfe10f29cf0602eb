#pragma once
// The reserves table on the editor's second page: the header grid THFLEX(0) and the body grid
// TBFLEX(0), painted from the data that reserve_table.h computes.
#include "reserve_table.h"

#include <functional>

namespace editor {
class PagesView;
} // namespace editor
class QTableWidget;

namespace reserves {

// Lays out both grids: the two-row header with its merged captions at the left edge of the page's
// frame, and the body without rows, as wide as the header and 60 mm high.
void InitReserveGrids(editor::PagesView& pages);

// Replaces the body rows with the table of CurrentRegNumber, the registration shown on the page (a
// number typed into the box but not saved has no rows of its own). A failure to read passes to the
// caller, the rows built so far shown.
void LoadReserveTable(editor::PagesView& pages);

// Puts rows into a laid-out body grid: cells, column alignments, merged blocks, and rows at least as
// high as the page's design gives them, higher where a cell's text needs it.
void PaintReserveBody(QTableWidget& body, const CellRows& rows);

// The same two grids elsewhere (the overlap viewer): the header at `left`, the body under it.
void LayoutTableGrids(QTableWidget& header, QTableWidget& body, int left, double bodyHeightTwips);
// Body rows with the given minimum height and column alignments.
void PaintTableBody(QTableWidget& body, const CellRows& rows, int minRowTwips,
                    const std::function<Qt::Alignment(int)>& alignment);

// Installs the two functions as the editor's page services.
void RegisterServices();

} // namespace reserves
