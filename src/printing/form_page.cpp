/*
 * Prints one page of the form from its list of controls. PrintFormPage opens the job, prints the
 * texts and boxes of the page and its frame, then the lines and shapes, then the extras that
 * belong to certain pages, and closes the job. A control's tag can move, spread, underline or
 * silence it before the printer for its kind runs. Places stay in form units until the job's PageX
 * and PageY convert them, and texts are shrunk or broken by FitTextInBox, whose results for
 * captions can be shared through an enclosing SharedCaptionFits.
 */
#include "form_page.h"

#include "page_geometry.h"
#include "print_job.h"
#include "print_surface.h"
#include "text_rules.h"
#include "ui_service.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace Module_PrintTable {

namespace {

// Form font sizes are enlarged by this factor on paper: 9 point prints as 10.287.
constexpr double kFontFactor = 1.143;
constexpr double kTickFactor = 0.9;
constexpr int kSquareGap = 50;
const QChar CR(13), LF(10);

int32_t Round(double v) { return textrules::ToLong(v); }

// A text read as a 16-bit integer (halves to even), or nothing.
std::optional<int16_t> AsShort(const QString& text)
{
    const std::optional<double> v = textrules::StrictNumber(text);
    // The range is checked before converting: 32767.5 would round to 32768 and is refused. Callers
    // then print the text as it was typed.
    if (!v || std::round(*v) < -32768 || std::round(*v) > 32767 || std::fabs(*v) > 32768)
        return std::nullopt;
    try {
        return textrules::ToShort(*v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Lines of a fitted text, each ended by CR or CR LF.
QStringList FittedLines(const QString& s)
{
    // "A", CR, LF, "B", CR gives the two lines "A" and "B": a closing CR adds no empty line, while
    // an empty line between two others is kept. An LF without a CR before it stays part of its
    // line.
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == CR) {
            lines << line;
            line.clear();
            if (i + 1 < s.size() && s[i + 1] == LF)
                ++i;
        } else {
            line += s[i];
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Prints a fitted text at the place found for its first line. A text of one line goes out whole,
// without being split.
void OutputLines(printer::Surface& t, const QString& s, int lines, int32_t x, int32_t y, int alignment)
{
    if (lines == 1) {
        t.printText(x, y, s);
        return;
    }
    const QStringList parts = FittedLines(s);
    const double th = t.textHeight(QStringLiteral("中"));
    const double firstWidth = parts.isEmpty() ? 0 : t.textWidth(parts.front());
    for (int i = 0; i < parts.size(); ++i) {
        double lx = x;
        // With alignment 2, x already centres the first line in the box, so later lines are
        // centred against that line: widths of 600 and 400 move the second one 100 to the right.
        if (i > 0 && alignment == 2)
            lx += Round((firstWidth - t.textWidth(parts[i])) / 2);
        t.printText(lx, y + i * th, parts[i]);
    }
}

// Spreads the characters over the box's width, counting each as wide as a 中 is high. With a width
// of 1000, a height of 200 and 3 characters the step is 200 + (1000 - 600) / 2 = 400, so they
// start at 0, 400 and 800 and the last ends at the right edge. Too many characters give a shorter
// step; a single one stays at the left edge.
void SpreadOutput(printer::Surface& t, const printing::PrintJob& job, const QString& s, const QRect& r)
{
    const int n = static_cast<int>(s.size());
    if (n == 0)
        return;
    const double th = t.textHeight(QStringLiteral("中"));
    const double scaleX = job.PrintScaleX, scaleY = job.PrintScaleY;
    const int32_t step = n > 1 ? Round(th + (r.width() * scaleX - n * th) / (n - 1)) : 0;
    // Half of the height left over centres the row in the box; it turns negative when the box is
    // lower than the text.
    const int32_t lift = Round((r.height() * scaleY - th) / 2);
    for (int i = 0; i < n; ++i)
        t.printText(job.PageX(r.left()) + i * step, job.PageY(r.top()) + lift, QString(s[i]));
}

void Underline(printer::Surface& t, const printing::PrintJob& job, const QRect& r)
{
    t.line(job.PageX(r.left()), job.PageY(r.top() + r.height()), job.PageX(r.left() + r.width()),
           job.PageY(r.top() + r.height()));
}

void SetControlFont(printer::Surface& t, const PrintControl& c)
{
    t.setFontName(c.fontName);
    t.setFontBold(c.fontBold);
    t.setFontSize(c.fontSize * kFontFactor);
}

int32_t PrintedWidth(const printing::PrintJob& job, const QRect& r)
{
    return Round(r.width() * static_cast<double>(job.PrintScaleX));
}
int32_t PrintedHeight(const printing::PrintJob& job, const QRect& r)
{
    return Round(r.height() * static_cast<double>(job.PrintScaleY));
}

// Prints a text box fitted to its place, or spread over it when the tags say so. A hidden box
// arrives with default tags, so neither way of printing nor the underline applies to it.
void PrintTextBox(printer::Surface& t, const printing::PrintJob& job, FormSource& form, const PrintControl& c,
                  const PrintTags& tags, const QRect& r,
                  bool visible)
{
    SetControlFont(t, c);
    const QString own = form.text(c);
    QString s = tags.noText ? QString() : own;
    // Text that does not read as a 16-bit number, such as one already written in characters, skips
    // both conversions and prints unchanged.
    if (tags.year)
        if (const auto n = AsShort(s))
            s = KCUTIL::DigitsToChinese(*n);
    if (tags.monthDay)
        if (const auto n = AsShort(s))
            s = KCUTIL::NumberToChinese(*n);
    // The registration number's box is recognised by its tooltip; the job decides whether the
    // number is printed.
    if (!job.PrintRegNumber && c.tooltip == QStringLiteral("登记号"))
        s.clear();
    if (!own.isEmpty() && visible && !tags.spread && !tags.noText && !s.isEmpty()) {
        const bool multi = c.multiline || c.scrollBars == 2;
        int32_t dx = 0, dy = 0;
        double size = 0;
        // The fitting rewrites s with its line breaks and returns the offsets, the size and the
        // line count, so s, n and the size must be used together.
        const int n = MAINBAS::FitTextInBox(t, PrintedWidth(job, r), PrintedHeight(job, r), dx, dy, s,
                                            static_cast<int16_t>(c.alignment), multi ? 0 : 2, size);
        t.setFontSize(size);
        // Measured after the fitted size is set, since the height depends on it.
        const double th = t.textHeight(QStringLiteral("中"));
        const int32_t x = job.PageX(r.left()) + dx;
        int32_t y = 0;
        // An underlined box writes on its line; any other box as a label of its place does, so that
        // digits stand on the baseline of the characters beside them (年, 月, 日).
        if (multi || !tags.underline)
            y = job.PageY(r.top()) + dy;
        else
            y = job.PageY(Round(r.top() + r.height() - th)) + dy;
        OutputLines(t, s, n, x, y, c.alignment);
    } else if (tags.spread && !tags.noText) {
        SpreadOutput(t, job, StripBlanks(s), r);
    }
    if (tags.underline)
        Underline(t, job, r);
}

void PrintLabel(printer::Surface& t, const printing::PrintJob& job, const PrintControl& c, const PrintTags& tags,
                const QRect& r)
{
    SetControlFont(t, c);
    if (!tags.noText) {
        if (!tags.spread) {
            SharedCaptionFits::Fit own;
            // Points either at the local fit or into the shared cache. It is used before another
            // fit can be added, which could move the cache's entries.
            const SharedCaptionFits::Fit* f = &own;
            if (SharedCaptionFits* fits = SharedCaptionFits::innermost()) {
                f = &fits->fit(t, c.caption, PrintedWidth(job, r), PrintedHeight(job, r),
                               static_cast<int16_t>(c.alignment), 2);
            } else {
                own.text = c.caption;
                own.lines = MAINBAS::FitTextInBox(t, PrintedWidth(job, r), PrintedHeight(job, r), own.xOffset,
                                                  own.yOffset, own.text, static_cast<int16_t>(c.alignment), 2,
                                                  own.fontSize);
            }
            t.setFontSize(f->fontSize);
            OutputLines(t, f->text, f->lines, job.PageX(r.left()) + f->xOffset, job.PageY(r.top()) + f->yOffset,
                        c.alignment);
        } else {
            SpreadOutput(t, job, StripBlanks(textrules::Trim(c.caption)), r);
        }
    }
    if (tags.underline)
        Underline(t, job, r);
}

// A combo box prints in 宋体, not bold and at the form's own size without kFontFactor, whatever font
// the control has. An empty choice prints nothing.
void PrintCombo(printer::Surface& t, const printing::PrintJob& job, FormSource& form, const PrintControl& c,
                const PrintTags& tags, const QRect& r)
{
    t.setFontName(QStringLiteral("宋体"));
    t.setFontSize(c.fontSize);
    t.setFontBold(false);
    if (tags.noText)
        return;
    QString s = textrules::Trim(form.text(c));
    if (s.isEmpty())
        return;
    int32_t dx = 0, dy = 0;
    double size = 0;
    MAINBAS::FitTextInBox(t, PrintedWidth(job, r), PrintedHeight(job, r), dx, dy, s, 0, 2, size);
    t.setFontSize(size);
    t.printText(job.PageX(r.left()) + dx, job.PageY(r.top()) + dy, s);
}

void PrintCheck(printer::Surface& t, const printing::PrintJob& job, FormSource& form, const PrintControl& c,
                const PrintTags& tags, const QRect& r)
{
    if (tags.noText)
        return;
    SetControlFont(t, c);
    const int32_t top = job.PageY(r.top());
    t.printText(job.PageX(r.left()), top, c.caption);
    // The square follows the caption, so its place depends on the caption's printed width: a
    // caption 300 wide puts it 300 + 50 to the right of the control's left edge.
    const double x = job.PageX(r.left()) + t.textWidth(c.caption) + kSquareGap;
    t.box(x, top, r.height(), r.height());
    const int value = form.value(c);
    // An option button is ticked for any value but 0, a check box only for 1, so a partly checked
    // one (2) prints as an empty square.
    if (c.kind == PrintKind::OptionButton) {
        if (value != 0)
            t.printText(x, top, QStringLiteral("√"));
    } else if (value == 1) {
        t.setFontSize(kTickFactor * c.fontSize);
        t.printText(x, top, QStringLiteral("√"));
        // Back to the size SetControlFont chose, after the smaller tick.
        t.setFontSize(c.fontSize * kFontFactor);
    }
}

// Names of one length only can match (case is folded a character at a time): most containers are
// told apart without folding.
bool SameName(const QString& a, const QString& b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

// The tags of the form's controls, parsed once: every page of every registration prints them.
const PrintTags& TagsOf(const QString& tag)
{
    // Keyed by the tag's text, so controls with the same tag share one entry. Entries are never
    // removed. The reference returned may be invalidated by a later insertion, and PrintFormPage
    // therefore copies the tags.
    static QHash<QString, PrintTags> parsed;
    auto it = parsed.constFind(tag);
    if (it == parsed.constEnd())
        it = parsed.insert(tag, ParseTags(tag));
    return *it;
}

// Head of the chain of open SharedCaptionFits; null means that every caption is fitted anew.
SharedCaptionFits* innermostFits = nullptr;

} // namespace

// Each object puts itself in front and remembers the one it covers, and the destructor brings that
// one back. They must therefore end in the reverse order of their creation, as local variables do.
SharedCaptionFits::SharedCaptionFits() : outer_(innermostFits) { innermostFits = this; }

SharedCaptionFits::~SharedCaptionFits() { innermostFits = outer_; }

SharedCaptionFits* SharedCaptionFits::innermost() { return innermostFits; }

// Returns the fit of a text, computing it only the first time. The reference holds until another
// text is added.
const SharedCaptionFits::Fit& SharedCaptionFits::fit(printer::Surface& target, const QString& text, int32_t boxWidth,
                                                     int32_t boxHeight, int16_t hAlign, int16_t vAlign)
{
    // The font is part of the key as it stands on entry, because the fitting starts from it;
    // callers must set the control's font before asking. The surface is known by its address,
    // since another one may measure the same text differently.
    const Key key{&target, text, boxWidth, boxHeight, hAlign, vAlign, target.fontName(), target.fontSize(),
                  target.fontBold(), target.fontItalic()};
    auto it = fits_.find(key);
    if (it != fits_.end()) {
        // The target is left as the fitting would leave it: at the size reached.
        target.setFontSize(it->fontSize);
        return *it;
    }
    Fit f;
    f.text = text;
    f.lines = MAINBAS::FitTextInBox(target, boxWidth, boxHeight, f.xOffset, f.yOffset, f.text, hAlign, vAlign, f.fontSize);
    return *fits_.insert(key, std::move(f));
}

// Equal keys must give equal hashes, so only fields that the key's equality compares may be mixed
// in here.
size_t qHash(const SharedCaptionFits::Key& key, size_t seed)
{
    return qHashMulti(seed, key.target, key.text, key.boxWidth, key.boxHeight, key.hAlign, key.vAlign, key.fontName,
                      key.fontSize, key.bold, key.italic);
}

// Each part between commas counts by its first letter, in either case. "H120,X" sets shiftRight
// and underline, and its number is 120.
PrintTags ParseTags(const QString& tag)
{
    PrintTags t;
    for (const QString& token : tag.split(u',')) {
        if (token.isEmpty())
            continue;
        switch (token[0].toUpper().unicode()) {
        case 'F': t.spread = true; break;
        case 'X': t.underline = true; break;
        case 'N': t.noText = true; break;
        case 'V': t.shiftDown = true; break;
        case 'H': t.shiftRight = true; break;
        case 'Y': t.year = true; break;
        case 'M': t.monthDay = true; break;
        default: break; // T, O and any other letter change nothing
        }
    }
    // The leading number is read from the second character on, blanks, tabs and line feeds ignored
    // wherever they stand.
    QString rest = tag.mid(1);
    rest.remove(u' ');
    rest.remove(u'\t');
    rest.remove(u'\n');
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(rest);
    if (m.hasMatch()) {
        QString n = m.captured(0);
        n.replace(u'd', u'e').replace(u'D', u'e');
        t.number = n.toDouble();
    }
    return t;
}

void PrintFormPage(printer::Surface& target, printing::PrintJob& job, FormSource& form, const QString& containerName,
                   int16_t pageIndex, const QString& frameName, bool isCoordinatesPage)
{
    PrintFormPage(target, job, form, FormTemplate(), containerName, pageIndex, frameName, isCoordinatesPage);
}

void PrintFormPage(printer::Surface& target, printing::PrintJob& job, FormSource& form,
                   const std::vector<PrintControl>& controls, const QString& containerName, int16_t pageIndex,
                   const QString& frameName, bool isCoordinatesPage)
{
    // Checked before anything reaches the target, so no job is left open by this return.
    if (job.PrinterCount == 0) {
        ui::MsgBox(QStringLiteral("未安装打印机！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        return;
    }
    target.printText(0, 0, QString()); // opens the job
    // Kept to be put back after the job, because the surface belongs to the caller.
    const int savedWidth = target.lineWidth();
    target.setLineWidth(2);

    for (const PrintControl& c : controls) {
        const bool onPage = SameName(c.container, containerName) && c.containerIndex == pageIndex;
        // A page can take in one frame as well; an empty frame name means there is none, and is
        // not compared with the containers' names.
        const bool inFrame = !frameName.isEmpty() && SameName(c.container, frameName);
        if (!onPage && !inFrame)
            continue;
        if (c.kind == PrintKind::Other || c.kind == PrintKind::Line || c.kind == PrintKind::Shape)
            continue;
        const bool visible = form.visible(c);
        // A hidden control loses its tags, and with them its shift and underline.
        const PrintTags tags = !c.tag.isEmpty() && visible ? TagsOf(c.tag) : PrintTags{};
        QRect r = c.place;
        // One number serves both directions: a tag with V and H moves the control down and right
        // by the same amount. The shift is in form units, before the scaling to paper.
        const int shift = static_cast<int>(std::round(tags.number));
        if (tags.shiftDown)
            r.translate(0, shift);
        if (tags.shiftRight)
            r.translate(shift, 0);
        // Places inside a frame count from the frame's corner, so its origin is added to get the
        // place on the page.
        if (inFrame && !onPage)
            r.translate(c.containerOrigin);
        switch (c.kind) {
        case PrintKind::TextBox: PrintTextBox(target, job, form, c, tags, r, visible); break;
        case PrintKind::Label:
            if (!c.caption.isEmpty() && visible)
                PrintLabel(target, job, c, tags, r);
            break;
        case PrintKind::ComboBox: PrintCombo(target, job, form, c, tags, r); break;
        case PrintKind::OptionButton:
        case PrintKind::CheckBox: PrintCheck(target, job, form, c, tags, r); break;
        default: break;
        }
    }

    // Lines and shapes come in a second pass, after the texts. Only those directly on the page are
    // drawn, and their tags are not applied.
    for (const PrintControl& c : controls) {
        if (!SameName(c.container, containerName) || c.containerIndex != pageIndex)
            continue;
        const QRect& r = c.place;
        if (c.kind == PrintKind::Line) {
            target.line(job.PageX(r.left()), job.PageY(r.top()), job.PageX(r.left() + r.width()),
                        job.PageY(r.top() + r.height()));
        } else if (c.kind == PrintKind::Shape) {
            // A shape is drawn as its four edges, whatever form it has on screen.
            const int32_t l = job.PageX(r.left()), t = job.PageY(r.top()), rr = job.PageX(r.left() + r.width()),
                          b = job.PageY(r.top() + r.height());
            target.line(l, t, rr, t);
            target.line(l, t, l, b);
            target.line(l, b, rr, b);
            target.line(rr, t, rr, b);
        }
    }

    if (isCoordinatesPage)
        PrintCoordinateGrids(target, job, form);
    // The first page carries no number; index 2 prints "3". This must come before the
    // continuation, which starts new pages and would otherwise receive the number itself.
    if (pageIndex != 0)
        target.printText(kFooterX, kFooterY, QString::number(pageIndex + 1));
    if (isCoordinatesPage)
        PrintCoordinateContinuation(target, job, form);
    if (pageIndex == 2)
        PrintReserveTable(target, job, form.record());
    // Closes the job only after the continuation pages and the reserve table, so they belong to
    // the same document as the page.
    target.endDoc();
    target.setLineWidth(savedWidth);
}

} // namespace Module_PrintTable
