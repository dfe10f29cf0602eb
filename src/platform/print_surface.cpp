/*
 * Keeps the surface that drawing code reaches through Current, and implements the surface that
 * records calls instead of printing. Each recorded drawing goes through add, which opens a job
 * when none is open and copies the font, pen and position in the job into a new entry; the caller
 * then fills in its own fields. newPage and endDoc move the page and job counters only after their
 * entry is stored, so it carries the page and job it closes.
 */
#include "print_surface.h"

#include <stdexcept>
#include <utility>

namespace printer {

namespace {

// At size 9 an ASCII character takes 90 twips and any other UTF-16 unit 180, so "A3矿" measures
// 360.
double DefaultWidth(const Surface& s, const QString& text)
{
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() < 128 ? s.fontSize() * 10 : s.fontSize() * 20;
    return w;
}

double DefaultHeight(const Surface& s, const QString&) { return s.fontSize() * 20; }

// Borrowed, so whoever installs a surface must keep it alive until another replaces it; g_program
// is owned here.
Surface* g_current = nullptr;
std::unique_ptr<Surface> g_program;
std::function<std::unique_ptr<Surface>()> g_maker;

} // namespace

// Measures every prefix from its start, so the work grows with the square of the length; an
// override must still leave exactly one width per UTF-16 unit.
void Surface::leadingWidths(const QString& text, std::vector<double>& widths)
{
    widths.resize(static_cast<size_t>(text.size()));
    for (qsizetype k = 0; k < text.size(); ++k)
        widths[static_cast<size_t>(k)] = textWidth(text.left(k + 1));
}

RecordingSurface::RecordingSurface() : width(DefaultWidth), height(DefaultHeight) {}

// The reference points into calls and holds only until the next add, which may move the entries.
RecordingSurface::Call& RecordingSurface::add(Op op)
{
    if (!open_ && op != Op::EndDoc) {
        open_ = true;
        pageInJob_ = 0;
    }
    // Made in place: a batch records hundreds of thousands of calls.
    Call& c = calls.emplace_back();
    c.op = op;
    c.fontName = fontName();
    c.fontSize = fontSize();
    c.bold = fontBold();
    c.italic = fontItalic();
    c.lineWidth = lineWidth();
    c.color = foreColor();
    c.page = pageInJob_;
    c.job = jobs;
    return c;
}

void RecordingSurface::printText(double x, double y, const QString& text)
{
    Call& c = add(Op::Text);
    c.x = x;
    c.y = y;
    c.text = text;
}

void RecordingSurface::line(double x1, double y1, double x2, double y2)
{
    Call& c = add(Op::Line);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    // Replaces the fore colour that add copied, since lines and boxes are black whatever the
    // current colour.
    c.color = Qt::black;
}

void RecordingSurface::box(double x, double y, double w, double h)
{
    Call& c = add(Op::Box);
    c.x = x;
    c.y = y;
    c.x2 = w;
    c.y2 = h;
    c.color = Qt::black;
}

void RecordingSurface::fillPolygon(const QPolygon& points, Brush brush, const QColor& color)
{
    Call& c = add(Op::Polygon);
    c.points = points;
    c.brush = brush;
    c.color = color;
}

void RecordingSurface::polyline(const QPolygon& points, const QColor& color, int w)
{
    Call& c = add(Op::Polyline);
    c.points = points;
    c.color = color;
    c.lineWidth = w;
}

void RecordingSurface::newPage()
{
    add(Op::NewPage);
    ++pageInJob_;
}

void RecordingSurface::endDoc()
{
    if (!open_)
        return;
    add(Op::EndDoc);
    // pageInJob_ counts from 0, so a job with one newPage call adds 2 pages.
    pages += pageInJob_ + 1;
    ++jobs;
    open_ = false;
    pageInJob_ = 0;
}

double RecordingSurface::pageWidth() const
{
    // Whole twips of the paper: A3 297 × 420 mm, A4 210 × 297, B4 250 × 353, Letter 8.5 × 11 in.
    double w = 11906, h = 16838;
    if (paper == kPaperA3)
        w = 16838, h = 23811;
    else if (paper == kPaperB4)
        w = 14173, h = 20013;
    else if (paper == kPaperLetter)
        w = 12240, h = 15840;
    // The sizes above are portrait, so landscape swaps them: A4 is then 16838 wide. An unlisted
    // paper code is measured as A4.
    return orient == kLandscape ? h : w;
}

double RecordingSurface::pageHeight() const
{
    // The height is the width in the other orientation, so orient is flipped for one pageWidth
    // call and put back; the paper table stays in one place.
    const int saved = orient;
    const_cast<RecordingSurface*>(this)->orient = saved == kLandscape ? kPortrait : kLandscape;
    const double h = pageWidth();
    const_cast<RecordingSurface*>(this)->orient = saved;
    return h;
}

bool RecordingSurface::setPaperSize(int code)
{
    if (refusePaper)
        return false;
    paper = code;
    // Logged even when the code equals the current one; a refused call returns earlier and leaves
    // no entry.
    paperChanges.emplace_back(paper, orient);
    return true;
}

bool RecordingSurface::setOrientation(int code)
{
    if (refuseOrientation)
        return false;
    orient = code;
    paperChanges.emplace_back(paper, orient);
    return true;
}

// The pointers lead into calls, so they are valid only until more is recorded or calls is cleared.
std::vector<const RecordingSurface::Call*> RecordingSurface::texts() const
{
    std::vector<const Call*> out;
    for (const Call& c : calls)
        if (c.op == Op::Text && !c.text.isEmpty())
            out.push_back(&c);
    return out;
}

const RecordingSurface::Call* RecordingSurface::findText(const QString& text) const
{
    for (const Call& c : calls)
        if (c.op == Op::Text && c.text == text)
            return &c;
    return nullptr;
}

std::vector<const RecordingSurface::Call*> RecordingSurface::lines() const
{
    std::vector<const Call*> out;
    for (const Call& c : calls)
        if (c.op == Op::Line)
            out.push_back(&c);
    return out;
}

Surface& Current()
{
    // An installed surface wins, and the program's printer is then not even made. Otherwise the
    // maker runs once, at first use, and a later SetPrinterMaker does not replace the printer
    // already made.
    if (g_current)
        return *g_current;
    if (!g_program) {
        if (!g_maker)
            throw std::logic_error("no printer maker installed (printer::InstallQtPrinters)");
        g_program = g_maker();
    }
    return *g_program;
}

void SetPrinterMaker(std::function<std::unique_ptr<Surface>()> make) { g_maker = std::move(make); }

// Pass the returned pointer back in to restore the earlier surface; null means the program's
// printer was in use.
Surface* SetCurrent(Surface* surface)
{
    Surface* previous = g_current;
    g_current = surface;
    return previous;
}

} // namespace printer
