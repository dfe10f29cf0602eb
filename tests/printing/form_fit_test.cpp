// The printed form with the real faces: each box prints the widest value of its column and each
// caption (labels of one line, check boxes) its text at the control's own size, on one line, and no
// ruled line runs through them.
#include "db.h"
#include "form_page.h"
#include "form_table.h"
#include "page_geometry.h"
#include "print_fakes.h"
#include "print_fixtures.h"
#include "print_surface.h"
#include "print_table.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "widest_values.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using Module_PrintTable::PrintControl;
using Module_PrintTable::PrintKind;
using printer::RecordingSurface;
namespace PT = Module_PrintTable;

namespace {

// A recording printer that measures texts as the program's printer does: in the face the name maps
// to, at the printer's resolution, a line one em high.
class FacePrinter : public RecordingSurface {
public:
    // The metrics replace the recording surface's own width and height functions, so every later
    // textWidth and textHeight call goes through them.
    FacePrinter()
    {
        // The lambda keeps a pointer to this object because it measures against device_, so a
        // copied FacePrinter would still use the original's image.
        width = [this](const printer::Surface& s, const QString& text) {
            QFont f(s.fontName());
            // The point size becomes dots at device_'s resolution, and 1440 / kDpi turns dots into
            // twips: 9 pt is 150 dots at 1200 dpi, hence 180 twips.
            f.setPointSizeF(s.fontSize());
            f.setBold(s.fontBold());
            return QFontMetricsF(f, &device_).horizontalAdvance(text) * 1440.0 / kDpi;
        };
        height = [](const printer::Surface& s, const QString&) { return s.fontSize() * 20; };
    }

private:
    static constexpr int kDpi = 1200;
    // Nothing is drawn on this image; it only lends its resolution to the font metrics. Qt takes
    // dots per metre, so 1200 dpi becomes 47244.
    QImage device_ = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return image;
    }();
};

struct Printed {
    QString text;
    // In twips, while size is in points.
    QRectF ink; // the text's em box on the sheet
    double size = 0;
};

class PrintedFormFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::InstallFontSubstitutes();
        // QFontInfo tells which family the name really resolves to. With another face the widths
        // would differ and the results would say nothing about the form.
        if (QFontInfo(QFont(QStringLiteral("宋体"))).family() != QStringLiteral("AR PL UMing CN"))
            GTEST_SKIP() << "fonts-arphic-uming is not installed";
        print_testing::ResetProgramState();
        job.TableState = {};
        job.PrintRegNumber = true;
        // The value returned here goes back in TearDown, before surface_ is destroyed with the
        // fixture.
        previous_ = printer::SetCurrent(&surface_);
        auto conn = db::Connection::Open(QStringLiteral(QL_TEMPLATE_PATH), db::Connection::Mode::ReadOnly);
        db::Recordset rs = conn->query(QStringLiteral("SELECT DISTINCT \"品质单位名\" FROM cb04"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            units_ << rs.field(0).toText();
    }
    void TearDown() override { printer::SetCurrent(previous_); }

    // The texts one control prints alone, with its value in the form.
    std::vector<Printed> printAlone(const PrintControl& c, int page, const QString& value)
    {
        // A new target for each call, so the recorded texts come from this one control and the
        // page's own footer.
        FacePrinter target;
        print_testing::FakeForm form;
        form.texts.insert(c.name, value);
        PT::PrintFormPage(target, job, form, {c}, QStringLiteral("KNPIC"), static_cast<int16_t>(page), frame(page), false);
        std::vector<Printed> out;
        for (const RecordingSurface::Call* t : target.texts()) {
            if (t->x == PT::kFooterX && t->y == PT::kFooterY)
                continue; // the page number
            // The fitting ends its lines with a carriage return. Only trailing breaks go; one
            // inside the text stays and makes the caller's comparison fail.
            QString text = t->text;
            while (text.endsWith(u'\r') || text.endsWith(u'\n'))
                text.chop(1);
            // Printing may leave another font set on the target, so the text's recorded font is
            // put back before its width is measured.
            target.setFontName(t->fontName);
            target.setFontSize(t->fontSize);
            target.setFontBold(t->bold);
            out.push_back({text, QRectF(t->x, t->y, target.textWidth(text), t->fontSize * 20), t->fontSize});
        }
        return out;
    }
    // The ruled lines and shape edges of a page.
    std::vector<QLineF> rules(int page)
    {
        // Lines and shapes are taken from the whole template without filtering by page; the page
        // and frame arguments go to PrintFormPage for that.
        FacePrinter target;
        std::vector<PrintControl> drawn;
        for (const PrintControl& c : PT::FormTemplate())
            if (c.kind == PrintKind::Line || c.kind == PrintKind::Shape)
                drawn.push_back(c);
        print_testing::FakeForm form;
        PT::PrintFormPage(target, job, form, drawn, QStringLiteral("KNPIC"), static_cast<int16_t>(page), frame(page), false);
        std::vector<QLineF> out;
        for (const RecordingSurface::Call* l : target.lines())
            out.emplace_back(l->x, l->y, l->x2, l->y2);
        return out;
    }
    // Pages 1 and 2 also show the controls of a frame; the other pages give an empty name.
    static QString frame(int page) { return page == 1 ? QStringLiteral("Frame1") : page == 2 ? QStringLiteral("Frame2") : QString(); }

    FacePrinter surface_;
    printer::Surface* previous_ = nullptr;
    QStringList units_;
    print_testing::TestJob job;
};

// A line runs through a text when it crosses the inside of its em box.
bool Strikes(const QLineF& line, const QRectF& ink)
{
    // Shrunk by one twip on each side, so a line that just touches the box does not count: a box
    // from y 100 to 280 is struck at 200 but not at 280.
    const QRectF inside = ink.adjusted(1, 1, -1, -1);
    const QRectF run = QRectF(line.p1(), line.p2()).normalized();
    // A ruled line has no height or no width, and QRectF::intersects is false for such a
    // rectangle, so the edges are compared by hand.
    if (run.height() == 0)
        return run.top() > inside.top() && run.top() < inside.bottom() && run.left() < inside.right() &&
               run.right() > inside.left();
    return run.left() > inside.left() && run.left() < inside.right() && run.top() < inside.bottom() &&
           run.bottom() > inside.top();
}

TEST_F(PrintedFormFit, EveryBoxAndCaptionPrintsWholeAtItsSizeOffTheLines)
{
    // Faults are gathered rather than asserted one by one, so a single run names every control
    // that fails.
    QStringList faults;
    int boxes = 0, captions = 0;
    for (int page = 0; page < 4; ++page) {
        const std::vector<QLineF> lines = rules(page);
        for (const PrintControl& c : PT::FormTemplate()) {
            // The empty check matters on pages 0 and 3, where a control with an empty container
            // would otherwise match the empty frame name.
            const bool onPage = (c.container == QStringLiteral("KNPIC") && c.containerIndex == page) ||
                                (!frame(page).isEmpty() && c.container == frame(page));
            const PT::PrintTags tags = PT::ParseTags(c.tag);
            if (!onPage || tags.noText || tags.spread)
                continue;
            QStringList values;
            if (c.kind == PrintKind::TextBox && !c.multiline) {
                const editor::ControlEntry* s = nullptr;
                for (const editor::ControlEntry& e : editor::FormControls())
                    if (e.objectName() == c.name)
                        s = &e;
                // A text box that has no entry or a hidden one keeps an empty list, so it is
                // neither printed nor counted.
                if (s && !s->hidden)
                    values = testing_support::WidestValues(*s, units_);
                boxes += static_cast<int>(values.size());
            } else if ((c.kind == PrintKind::Label && c.place.height() <= 300) || c.kind == PrintKind::CheckBox ||
                       c.kind == PrintKind::OptionButton) {
                if (c.caption.trimmed().isEmpty())
                    continue;
                // The empty value gives the loop below one pass, in which the caption stands in as
                // the expected text.
                values << QString(); // a label or check box prints its caption
                ++captions;
            }
            for (const QString& value : values) {
                const QString shown = value.isEmpty() ? c.caption : value;
                const std::vector<Printed> printed = printAlone(c, page, value);
                const QString name = QStringLiteral("page %1 %2 \"%3\"").arg(page).arg(c.name, shown);
                // A text that was wrapped either arrives as several texts or keeps an inner break.
                // Skipping on also protects the front() calls below from an empty result.
                if (printed.size() != 1 || printed.front().text != shown) {
                    faults << name + QStringLiteral(" prints broken into %1 texts").arg(printed.size());
                    continue;
                }
                // The page prints at 1.143 times the control's size, so 9 pt must come out as
                // 10.287 pt; the tiny allowance absorbs rounding.
                if (printed.front().size < c.fontSize * 1.143 - 1e-9)
                    faults << name + QStringLiteral(" prints at %1 pt instead of %2").arg(printed.front().size).arg(c.fontSize * 1.143);
                for (const QLineF& l : lines)
                    if (Strikes(l, printed.front().ink))
                        faults << name + QStringLiteral(" is struck by the line (%1,%2)-(%3,%4)")
                                             .arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
            }
        }
    }
    // Without these floors the test would pass with nothing checked, for example if no control
    // matched a page. They are minimums, so the form may gain controls.
    EXPECT_GE(boxes, 90);
    EXPECT_GE(captions, 200);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
