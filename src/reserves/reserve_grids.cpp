#include "reserve_grids.h"

#include "cell_delegate.h"
#include "line_breaks.h"
#include "page_services.h"
#include "pages_view.h"
#include "program_state.h"
#include "twips.h"
#include "ui_service.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace reserves {

namespace {

QFont tableFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    font.setBold(false);
    return font;
}

// Both grids only display: no headers of their own, no editing, no selection, no horizontal scrolling.
void prepareGrid(QTableWidget& grid)
{
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.verticalHeader()->setMinimumSectionSize(1);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionMode(QAbstractItemView::NoSelection);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setFrameShape(QFrame::Box);
    grid.setLineWidth(1);
    grid.setFont(tableFont());
    grid.setWordWrap(true);
    // A cell keeps its text as stored and shows it whole; a carriage return breaks the line, so the
    // two-line captions show on two lines.
    ui::ShowWholeCellTexts(grid);
}

// Header rows and the body's first column look fixed, as the page was designed.
QTableWidgetItem* cellItem(const QTableWidget& grid, const QString& text, Qt::Alignment alignment, bool fixed)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled);
    if (fixed)
        item->setBackground(grid.palette().button());
    return item;
}

void applySpans(QTableWidget& grid, const std::vector<CellSpan>& spans)
{
    for (const CellSpan& s : spans)
        grid.setSpan(s.row, s.column, s.rowCount, s.columnCount);
}

// Rows start at the design's minimum height; a cell or merged block whose wrapped text needs more
// grows its rows evenly, single cells first so a block only adds what its rows still lack.
void fitRowHeights(QTableWidget& body, const CellRows& rows, const std::vector<CellSpan>& spans, int minimumTwips,
                   const std::function<Qt::Alignment(int)>& alignment)
{
    const int rowCount = static_cast<int>(rows.size());
    const int minimum = ui::TwipsToPixelsY(minimumTwips);
    for (int r = 0; r < rowCount; ++r)
        body.setRowHeight(r, minimum);

    std::vector<std::array<bool, kColumnCount>> covered(rows.size());
    for (const CellSpan& s : spans)
        for (int r = s.row; r < s.row + s.rowCount; ++r)
            for (int c = s.column; c < s.column + s.columnCount; ++c)
                covered[static_cast<size_t>(r)][static_cast<size_t>(c)] = true;
    std::vector<CellSpan> blocks;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            if (!covered[static_cast<size_t>(r)][static_cast<size_t>(c)])
                blocks.push_back({r, c, 1, 1});
    blocks.insert(blocks.end(), spans.begin(), spans.end());
    std::stable_sort(blocks.begin(), blocks.end(), [](const CellSpan& a, const CellSpan& b) { return a.rowCount < b.rowCount; });

    const QFontMetrics metrics(body.font());
    constexpr int kMargin = 4; // text margin and grid line of a cell
    for (const CellSpan& b : blocks) {
        const QString text = ui::CellDisplayText(rows[static_cast<size_t>(b.row)][static_cast<size_t>(b.column)]);
        if (text.isEmpty())
            continue;
        int width = 0;
        for (int c = b.column; c < b.column + b.columnCount; ++c)
            width += body.columnWidth(c);
        const QRect bounds(0, 0, std::max(1, width - 2 * kMargin), 1 << 20);
        const int needed = metrics.boundingRect(bounds, Qt::TextWordWrap | alignment(b.column), text).height() + 2 * kMargin;
        int have = 0;
        for (int r = b.row; r < b.row + b.rowCount; ++r)
            have += body.rowHeight(r);
        if (needed <= have)
            continue;
        const int extra = needed - have;
        for (int i = 0; i < b.rowCount; ++i) {
            const int r = b.row + i;
            const int share = extra / b.rowCount + (i == b.rowCount - 1 ? extra % b.rowCount : 0);
            body.setRowHeight(r, body.rowHeight(r) + share);
        }
    }
}

} // namespace

void InitReserveGrids(editor::PagesView& pages)
{
    QWidget* frame = pages.control(QStringLiteral("Shape1_0"));
    QTableWidget& header = *pages.reserveHeader();
    QTableWidget& body = *pages.reserveBody();
    LayoutTableGrids(header, body, frame ? frame->x() : header.x(), kBodyHeightTwips);
    // The body's scroll bar stands right of the columns the design measured; the page's frame, and
    // the rules that run to its right edge, reach past it so the grid stays inside its frame.
    if (frame && frame->parentWidget() == body.parentWidget()) {
        const int oldRight = frame->geometry().right();
        const int newRight = body.geometry().right();
        if (newRight > oldRight)
            for (QFrame* rule : frame->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
                const bool ruled = rule->frameShape() == QFrame::Box || rule->frameShape() == QFrame::HLine;
                if (ruled && !qobject_cast<QAbstractScrollArea*>(rule) && std::abs(rule->geometry().right() - oldRight) <= 1)
                    rule->resize(rule->width() + newRight - oldRight, rule->height());
            }
    }
    // The page grows to hold the body's scroll bar beside its frame.
    if (QWidget* page = body.parentWidget()) {
        const int right = body.geometry().right() + 1 + ui::TwipsToPixelsX(60);
        if (page->width() < right)
            page->resize(right, page->height());
    }
}

void LayoutTableGrids(QTableWidget& header, QTableWidget& body, int left, double bodyHeightTwips)
{
    header.move(left, header.y());
    header.setUpdatesEnabled(false);
    prepareGrid(header);
    header.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header.clearSpans();
    header.setRowCount(2);
    header.setColumnCount(kColumnCount);
    for (int r = 0; r < 2; ++r)
        header.setRowHeight(r, ui::TwipsToPixelsY(kHeaderRowTwips));
    const CellRows captions = HeaderCells();
    for (int c = 0; c < kColumnCount; ++c) {
        for (int r = 0; r < 2; ++r)
            header.setItem(r, c, cellItem(header, captions[static_cast<size_t>(r)][static_cast<size_t>(c)], Qt::AlignCenter, true));
        header.setColumnWidth(c, ui::TwipsToPixelsX(ColumnWidthTwips(c)));
    }
    // Exactly its cells: the sizes as the grid reports them, and its frame around them.
    int width = 2 * header.frameWidth();
    int height = 2 * header.frameWidth();
    for (int c = 0; c < kColumnCount; ++c)
        width += header.columnWidth(c);
    for (int r = 0; r < 2; ++r)
        height += header.rowHeight(r);
    header.resize(width, height);
    header.setUpdatesEnabled(true);
    applySpans(header, HeaderSpans());

    body.move(header.x(), body.y());
    body.setUpdatesEnabled(false);
    body.clearSpans();
    body.setRowCount(0);
    prepareGrid(body);
    body.setColumnCount(header.columnCount());
    for (int c = 0; c < kColumnCount; ++c)
        body.setColumnWidth(c, header.columnWidth(c));
    // Room for the vertical scroll bar right of the last column, so it never covers that column.
    const int scrollBar = body.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, body.verticalScrollBar());
    body.resize(header.width() + scrollBar, ui::TwipsToPixelsY(bodyHeightTwips));
    body.setUpdatesEnabled(true);
    body.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    body.setEnabled(true);
    // In front of the page's other controls: it covers the lower edge of the header.
    body.raise();
}

void PaintReserveBody(QTableWidget& body, const CellRows& rows)
{
    PaintTableBody(body, rows, kBodyRowMinTwips, BodyAlignment);
}

namespace {

// The first three columns (mineral, combination, statistic object and unit) broken as the printout
// breaks them: a unit such as "千吨" or a word such as "矿产" never split over two lines.
CellRows BreakLeadingCells(const QTableWidget& body, CellRows rows)
{
    const QFontMetrics metrics(body.font());
    for (CellRow& row : rows)
        for (int c = 0; c < 3; ++c) {
            const int room = body.columnWidth(c) - 2 * ui::WholeTextDelegate::kMargin - 1;
            QString& text = row[static_cast<size_t>(c)];
            text = textrules::BreakLines(ui::CellDisplayText(text), [&metrics, room](const QString& line, QChar next) {
                return !line.isEmpty() && metrics.horizontalAdvance(line + next) > room;
            });
        }
    return rows;
}

} // namespace

void PaintTableBody(QTableWidget& body, const CellRows& given, int minRowTwips, const std::function<Qt::Alignment(int)>& alignment)
{
    const CellRows rows = BreakLeadingCells(body, given);
    body.setUpdatesEnabled(false);
    body.clearSpans();
    body.setRowCount(0);
    body.setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kColumnCount; ++c)
            body.setItem(static_cast<int>(r), c, cellItem(body, rows[r][static_cast<size_t>(c)], alignment(c), c == 0));
    const std::vector<CellSpan> spans = BodySpans(rows);
    applySpans(body, spans);
    fitRowHeights(body, rows, spans, minRowTwips, alignment);
    body.setUpdatesEnabled(true);
}

void LoadReserveTable(editor::PagesView& pages)
{
    QTableWidget& body = *pages.reserveBody();
    body.clearSpans();
    body.setRowCount(0);
    CellRows rows;
    try {
        BuildReserveBody(MAINBAS::SharedConnection(), pages.shownRegNumber(), rows, ui::ReportError,
                         myvbs::vars.ReserveEditorOpen);
    } catch (...) {
        PaintReserveBody(body, rows);
        throw;
    }
    PaintReserveBody(body, rows);
}

void RegisterServices()
{
    auto& services = editor::Services();
    services.InitReserveGrids = [](editor::PagesView& pages) { InitReserveGrids(pages); };
    // The editor passes the number of its box; after the reserve-row editor closes that may be a
    // number typed but not saved, so the page always shows CurrentRegNumber, the registration loaded.
    services.LoadReserveTable = [](editor::PagesView& pages, const QString&) { LoadReserveTable(pages); };
}

} // namespace reserves
