// The coordinates page's own steps: its sketch map, the first rows of both coordinate grids, and the
// continuation pages "4-1", "4-2" ... that list every row of both grids.
#include "form_page.h"
#include "form_table.h"
#include "page_geometry.h"
#include "print_job.h"
#include "print_surface.h"

#include <algorithm>

namespace Module_PrintTable {

namespace {

// At most this many data rows of each grid go on the coordinates page itself; the header row is
// not counted.
constexpr int kRowsOnPage = 9;
constexpr int kRowsPerContinuation = 32;
constexpr int kRowIndent = 150;
constexpr int kLift = 280;
constexpr int kPitchReduction = 60;
// The header row's height as the coordinates subsystem lays the grids out, in form twips.
constexpr int kHeaderRowHeight = 300;
constexpr double kCaptionFactor = 1.143;

// Place of a control in form units. An unknown control gives an empty rectangle at 0,0, so its
// output lands at the form's origin and printing goes on.
QRect PlaceOf(const char* array, int index = -1)
{
    const editor::ControlEntry* s = editor::FindControl(QString::fromUtf8(array), index);
    return s ? s->place : QRect();
}

// Both grids print in the font of the first one, or in plain 9 point 宋体 when that control is not
// found.
void SetGridFont(printer::Surface& t)
{
    const editor::ControlEntry* g = editor::FindControl(QStringLiteral("Area_Flex"), 0);
    t.setFontName(g ? g->fontName : QStringLiteral("宋体"));
    t.setFontSize(g ? g->fontSize : 9);
    t.setFontBold(g && g->fontBold);
}

// Joins columns 1 to 5 of a row; column 0 is left out. The cells are not padded, so the printed
// columns line up only as far as their texts are equally long.
QString GridLine(const FormSource& form, int grid, int row, const QString& separator)
{
    QStringList cells;
    for (int col = 1; col <= 5; ++col)
        cells << form.gridCell(grid, row, col);
    return cells.join(separator);
}

void PrintHeaders(printer::Surface& t, const printing::PrintJob& job, const FormSource& form)
{
    for (int g = 0; g < 2; ++g) {
        const QRect r = PlaceOf("Area_Flex", g);
        // Row 0 of a grid holds its headings. They print 300 - 280 = 20 units below the grid's
        // top.
        t.printText(job.PageX(r.left()), job.PageY(r.top() + kHeaderRowHeight - kLift),
                    GridLine(form, g, 0, QStringLiteral("  ")));
    }
}

// `row` says which grid row is read, `slot` at which line of the page it prints, counted from 1.
// Lines are 300 - 60 = 240 units apart: slot 1 stands at 2 * 240 - 280 = 200 below the grid's top,
// slot 2 at 440.
void PrintRow(printer::Surface& t, const printing::PrintJob& job, const FormSource& form, int grid, int row, int slot)
{
    const QRect r = PlaceOf("Area_Flex", grid);
    t.printText(job.PageX(r.left() + kRowIndent),
                job.PageY(r.top() + (slot + 1) * (kHeaderRowHeight - kPitchReduction) - kLift),
                GridLine(form, grid, row, QStringLiteral("     ")));
}

// Data rows without the header row; a missing grid reports 0 rows, and the -1 this would give is
// raised to 0.
int RowCount(const FormSource& form, int grid) { return std::max(0, form.gridRows(grid) - 1); }

} // namespace

void PrintCoordinateGrids(printer::Surface& target, printing::PrintJob& job, FormSource& form)
{
    form.drawSketchMap(target, job);
    // Set after the map, so that a font used while drawing it does not carry over to the rows.
    SetGridFont(target);
    PrintHeaders(target, job, form);
    for (int g = 0; g < 2; ++g) {
        const int shown = std::min(RowCount(form, g), kRowsOnPage);
        for (int i = 1; i <= shown; ++i)
            PrintRow(target, job, form, g, i, i);
    }
}

// None while both grids have fewer than nine data rows. Otherwise the longer grid decides, rounded
// up to whole pages: 40 and 12 rows give (40 + 31) / 32 = 2.
int ContinuationPageCount(int rows0, int rows1)
{
    const int n = std::max(rows0, rows1);
    if (rows0 < kRowsOnPage && rows1 < kRowsOnPage)
        return 0;
    return (n + kRowsPerContinuation - 1) / kRowsPerContinuation;
}

void PrintCoordinateContinuation(printer::Surface& target, const printing::PrintJob& job, FormSource& form)
{
    const int n0 = RowCount(form, 0), n1 = RowCount(form, 1);
    const int pages = ContinuationPageCount(n0, n1);
    const QRect frame = PlaceOf("ComShape");
    const QRect rule = PlaceOf("ComLine");
    for (int p = 1; p <= pages; ++p) {
        // The listing starts again at row 1 and does not go on from the rows already shown on the
        // coordinates page: page 1 takes rows 1 to 32, page 2 begins at 32 * 1 + 1 = 33.
        const int first = kRowsPerContinuation * (p - 1) + 1;
        target.newPage();
        const int32_t l = job.PageX(frame.left()), t = job.PageY(frame.top()),
                      r = job.PageX(frame.left() + frame.width()),
                      b = job.PageY(frame.top() + frame.height());
        target.line(l, t, r, t);
        target.line(l, t, l, b);
        target.line(l, b, r, b);
        target.line(r, t, r, b);
        target.line(job.PageX(rule.left()), job.PageY(rule.top()), job.PageX(rule.left() + rule.width()),
                    job.PageY(rule.top() + rule.height()));
        for (int i = 0; i < 3; ++i) {
            const editor::ControlEntry* label = editor::FindControl(QStringLiteral("ComLAB"), i);
            if (!label)
                continue;
            target.setFontName(label->fontName);
            target.setFontSize(label->fontSize * kCaptionFactor);
            target.setFontBold(label->fontBold);
            target.printText(job.PageX(label->place.left()), job.PageY(label->place.top()), label->caption);
        }
        // The captions above changed the font, so it is set again on each page before the grids
        // print.
        SetGridFont(target);
        PrintHeaders(target, job, form);
        for (int s = 1; s <= kRowsPerContinuation; ++s) {
            // Both grids advance together, and the shorter one simply leaves its side empty once
            // its rows run out.
            const int row = first + s - 1;
            if (row <= n0)
                PrintRow(target, job, form, 0, row, s);
            if (row <= n1)
                PrintRow(target, job, form, 1, row, s);
        }
        target.printText(kFooterX, kFooterY, QStringLiteral("4-") + QString::number(p));
    }
}

} // namespace Module_PrintTable
