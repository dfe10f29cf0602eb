/*
 * Draws ruled tables cell by cell through a shared TableState, which carries the current
 * rectangle, its edge switches, the font last set and the choice of character width for centring.
 * A caller sets the rectangle and edges, then PrintCurrentCell hands them to PrintCell, which
 * sends the text through PrintTextAt and rules the edges. PrintTableHeader takes its origin and
 * narrowing from the form's controls, and PrintHeaderCells prints the headings from a fixed grid.
 * The rows of the reserves table go on from the bottom edge that the last heading leaves in the
 * state.
 */
#include "print_table.h"

#include "form_table.h"
#include "line_breaks.h"
#include "page_geometry.h"
#include "print_job.h"
#include "print_surface.h"
#include "text_rules.h"

#include <algorithm>

namespace Module_PrintTable {

// An inch is 1440 twips or 2.54 cm, so 1.2 cm is 680.3 and gives 680. Each width is rounded by
// itself: the table's columns add up to 9525 twips, while their 16.8 cm converted at once would
// give 9524.
int16_t CmToTwips(float cm) { return textrules::ToShort(static_cast<double>(cm) * 1440 / 2.54); }

int16_t CountParts(const QString& text, const QString& separator)
{
    if (separator.isEmpty())
        return 1;
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.indexOf(separator, from);
        ++count;
        if (p < 0)
            break;
        // The search resumes one character after the last find, not after the whole separator, so
        // overlapping finds count: "aaa" divided by "aa" gives 3.
        from = p + 1;
    }
    return static_cast<int16_t>(count);
}

// The state's font must stay the one the printer has. Code that sets the printer's font directly
// must update the state too, or the next request for the remembered font is skipped and prints in
// the wrong one.
void PrintTextAt(printer::Surface& printer, TableState& state, const QString& fontName, float fontSize, bool bold,
                 int32_t x, int32_t y, const QString& text)
{
    if (fontName != state.PrintFontName || fontSize != state.PrintFontSize || bold != state.PrintFontBold) {
        printer.setFontName(fontName);
        printer.setFontSize(fontSize);
        printer.setFontBold(bold);
        state.PrintFontName = fontName;
        state.PrintFontSize = fontSize;
        state.PrintFontBold = bold;
    }
    printer.printText(x, y, text);
}

// Text prints in the font the state already remembers. An alignment other than 0 and 4 prints no
// text and leaves it unconsumed, but the edges are still drawn.
void PrintCell(printer::Surface& printer, TableState& state, float x1, float y1, float x2, float y2, QString& text,
               int16_t align, const std::array<uint8_t, 4>& borders)
{
    if (!text.isEmpty() && (align == kAlignLeft || align == kAlignCentre)) {
        // Centring estimates a line as its character count times the width of one sample
        // character, the wide one or the digit, so the switch has to suit the text.
        const double f = printer.textWidth(state.CellCharWidthBase ? QStringLiteral("中") : QStringLiteral("1"));
        const double d = printer.textHeight(QStringLiteral("中"));
        const qsizetype p = text.indexOf(QChar(10));
        int n = CountParts(text, QStringLiteral("\n"));
        if (n == 0)
            n = 1;
        const double e = n * d;
        auto put = [&](double x, double y, const QString& s) {
            PrintTextAt(printer, state, state.PrintFontName, state.PrintFontSize, state.PrintFontBold,
                        textrules::ToLong(x), textrules::ToLong(y), s);
        };
        if (p < 0) {
            if (align == kAlignLeft)
                put(x1 + 30.0, y1 + 30.0, text);
            else
                put(x1 + (x2 - x1 - f * text.size()) / 2, y1 + (y2 - y1 - e) / 2, text);
        } else {
            // The first line's width places all the lines, so in a centred cell they share one
            // left edge instead of being centred one by one.
            const double w = f * static_cast<double>(p);
            for (int i = 1; i <= n; ++i) {
                const qsizetype lf = text.indexOf(QChar(10));
                const QString line = lf < 0 ? text : text.left(lf);
                const double step = (i - 1) * d + (i - 1) * 20.0;
                if (align == kAlignLeft)
                    put(x1 + 30.0, y1 + 30.0 + step, line);
                else
                    put(x1 + (x2 - x1 - w) / 2, y1 + (y2 - y1 - e) / 2 + step, line);
                // After the last line no line feed is left and the caller's string ends up empty.
                text = lf < 0 ? QString() : text.mid(lf + 1);
            }
        }
    }
    // The switches run clockwise from the top: top, right, bottom, left.
    if (borders[0] == 1)
        printer.line(x1, y1, x2, y1);
    if (borders[1] == 1)
        printer.line(x2, y1, x2, y2);
    if (borders[2] == 1)
        printer.line(x2, y2, x1, y2);
    if (borders[3] == 1)
        printer.line(x1, y2, x1, y1);
}

// The text comes by value, so what PrintCell consumes is this copy and the caller's string stays
// whole.
void PrintCurrentCell(printer::Surface& printer, TableState& state, QString text, int16_t align)
{
    PrintCell(printer, state, state.CellX1, state.CellY1, state.CellX2, state.CellY2, text, align, state.CellBorders);
}

// The width has to be less than the cell's, because a line ends only once it has reached it: the
// reserves table passes 539 for columns of 737 twips.
void WrapToWidth(printer::Surface& printer, float width, const QString& text, int16_t& lineCount, QString& wrapped)
{
    // A line grows until it is at least as wide as the width; a unit or a word after a blank, and
    // the text's last character, are not split from the rest of their word.
    int count = 1;
    wrapped = textrules::BreakLines(
        text, [&printer, width](const QString& line, QChar) { return printer.textWidth(line) >= width; }, &count);
    lineCount = static_cast<int16_t>(count);
}

void PrintHeaderCells(printer::Surface& printer, TableState& state, int32_t x0, int32_t y0,
                      const QString& fourthHeading, int16_t fourthNarrowing)
{
    struct HeaderCell {
        int left;
        float width;
        int top;
        float height;
        QString text;
    };
    // Lefts and tops are twips from the origin, widths and heights centimetres. Each left is the
    // sum of the rounded widths before it, as 1474 + 964 = 2438. The last entry must stay a lower
    // one: it leaves CellY2 at 567 + 567 = 1134 below the origin, the header's bottom.
    const HeaderCell cells[] = {
        {0, 1.3f, 0, 2, QStringLiteral("矿产\n名称")},
        {737, 1.3f, 0, 2, QStringLiteral("矿产\n组合")},
        {1474, 1.7f, 0, 2, QStringLiteral("统计对\n象及单\n位")},
        {2438, 3.5f, 0, 2, fourthHeading},
        {4422, 3, 0, 1, QStringLiteral("储 量")},
        {4422, 1, 567, 1, QStringLiteral("编码")},
        {4989, 2, 567, 1, QStringLiteral("数 量")},
        {6123, 3, 0, 1, QStringLiteral("基础储量")},
        {6123, 1, 567, 1, QStringLiteral("编码")},
        {6690, 2, 567, 1, QStringLiteral("数 量")},
        {7824, 3, 0, 1, QStringLiteral("资源量")},
        {7824, 1, 567, 1, QStringLiteral("编码")},
        {8391, 2, 567, 1, QStringLiteral("数 量")},
    };
    state.CellCharWidthBase = true;
    state.setBorders(1, 1, 1, 1);
    constexpr int kFourthLeft = 2438;
    for (const HeaderCell& c : cells) {
        // The fourth cell keeps its left and gives up room on its right; the cells after it move
        // left by as much. With a narrowing of 100 it ends at 2438 + 1984 - 100 = 4322, where the
        // next begins, 4422 - 100.
        state.CellX1 = static_cast<float>(x0 + c.left - (c.left > kFourthLeft ? fourthNarrowing : 0));
        state.CellX2 = state.CellX1 + CmToTwips(c.width) - (c.left == kFourthLeft ? fourthNarrowing : 0);
        state.CellY1 = static_cast<float>(y0 + c.top);
        state.CellY2 = state.CellY1 + CmToTwips(c.height);
        PrintCurrentCell(printer, state, c.text, kAlignCentre);
    }
    state.CellCharWidthBase = false;
}

int16_t ReserveTableNarrowing(const printing::PrintJob& job, int32_t x0)
{
    // The columns add up to 16.8 cm, a little more than the frame holds at the printing scale: the
    // descriptive column gives up the difference and half a rule's width, so the right rule stays inside.
    constexpr int kTableWidth = 8391 + 1134; // the last cell's left plus its 2 cm
    constexpr int kRuleRoom = 15;
    const editor::ControlEntry* shape = editor::FindControl(QStringLiteral("Shape1"), 0);
    if (!shape)
        return 0;
    const int32_t frameRight = job.PageX(shape->place.left() + shape->place.width());
    // With x0 at 1000 and the frame's right at 10500, 1000 + 9525 + 15 - 10500 narrows the column
    // by 40. The header and the rows must both pass the same x0, or their rules no longer meet.
    return static_cast<int16_t>(std::max<int32_t>(0, x0 + kTableWidth + kRuleRoom - frameRight));
}

void PrintTableHeader(printer::Surface& printer, printing::PrintJob& job, int16_t continuation)
{
    const editor::ControlEntry* shape = editor::FindControl(QStringLiteral("Shape1"), 0);
    const editor::ControlEntry* grid = editor::FindControl(QStringLiteral("THFLEX"), 0);
    // A control that is not found counts as form position 0, which puts the origin at 800 across
    // and 1200 down.
    const int16_t x0 = textrules::ToShort(job.PageX(shape ? shape->place.left() : 0));
    const int16_t y0 = continuation != 0 ? CmToTwips(2) : textrules::ToShort(job.PageY(grid ? grid->place.top() : 0));
    PrintHeaderCells(printer, job.TableState, x0, y0, QStringLiteral("矿石类型、品级\n（牌号）及主要\n组份含量"),
                     ReserveTableNarrowing(job, x0));
}

} // namespace Module_PrintTable
