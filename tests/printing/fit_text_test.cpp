// Text fitting measured in one pass per line gives what measuring each growing line whole gave, on the
// recording surface and on the Qt printer with the form's faces; a form's captions are fitted once
// per print command.
#include "form_page.h"
#include "page_geometry.h"
#include "print_fakes.h"
#include "print_fixtures.h"
#include "print_table.h"
#include "print_surface.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "qt_print_surface.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using Module_PrintTable::PrintControl;
using Module_PrintTable::PrintKind;
using printer::RecordingSurface;
namespace PT = Module_PrintTable;

namespace {

// The breaking and shrinking of the fitting as they were: each character measured, then the whole
// line again after every character it gains. Kept as the reference the one-pass measuring must agree
// with (the offsets that follow from the first line are worked out as before, by the same code).
int16_t FitMeasuringWholeLines(printer::Surface& target, int32_t boxWidth, int32_t boxHeight, QString& text,
                               double& fontSize)
{
    if (text.isEmpty()) {
        fontSize = target.fontSize();
        return 0;
    }
    const float W = static_cast<float>(boxWidth);
    const float H = static_cast<float>(boxHeight);
    const QString in = text;
    const int n = static_cast<int>(in.size());
    const QChar CR(13), LF(10);
    QString result;
    int lines = 0;
    bool widthFloor = false;
    auto shrink = [&target]() {
        const double before = target.fontSize();
        target.setFontSize(before - 0.5);
        return target.fontSize() < before;
    };
    for (;;) {
        const float lineHeight = static_cast<float>(target.textHeight(QStringLiteral("字")));
        result.clear();
        QString line;
        float lineWidth = 0;
        lines = 0;
        int pos = 0;
        bool restart = false;
        while (pos < n) {
            const QChar c = in[pos];
            bool ended = false;
            if (c == CR && pos + 1 < n && in[pos + 1] == LF) {
                result += CR;
                result += LF;
                ++lines;
                line.clear();
                lineWidth = 0;
                pos += 2;
            } else if (c == CR && pos + 1 < n) {
                ++pos;
            } else {
                const float w = static_cast<float>(target.textWidth(QString(c)));
                if (w > W && c != u' ' && !widthFloor) {
                    if (target.fontSize() > 0.5 && shrink()) {
                        restart = true;
                        break;
                    }
                    target.setFontSize(1);
                    widthFloor = true;
                    restart = true;
                    break;
                }
                if (static_cast<float>(lineWidth + w) > W && !line.isEmpty()) {
                    result += CR;
                    ended = true;
                } else {
                    const bool alone = static_cast<float>(lineWidth + w) > W;
                    line += c;
                    result += c;
                    lineWidth = static_cast<float>(target.textWidth(line));
                    ++pos;
                    if (pos >= n || alone) {
                        result += CR;
                        ended = true;
                    }
                }
            }
            if (pos >= n || lineWidth > W || ended) {
                ++lines;
                line.clear();
                lineWidth = 0;
            }
        }
        if (restart)
            continue;
        if (static_cast<float>(lines * lineHeight) > H) {
            if (target.fontSize() > 0.5 && shrink())
                continue;
            target.setFontSize(1);
        }
        break;
    }
    text = result;
    fontSize = target.fontSize();
    return static_cast<int16_t>(lines);
}

const QString CR = QStringLiteral("\r"), LF = QStringLiteral("\n");

QString Repeat(const QString& s, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Texts as boxes, labels and combos hold them.
const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = {
        QStringLiteral("矿区"),
        QStringLiteral("探明的（可研）经济基础储量（千吨）"),
        QStringLiteral("千吨"),
        QStringLiteral("矿石量12,345.67千吨，金属量89.5吨"),
        Repeat(QStringLiteral("山西省太原市小店区某某煤矿有限责任公司"), 8),
        Repeat(QStringLiteral("AVATAR To Wave 1234.56 fi fl ffi "), 6),
        QStringLiteral("本矿区位于") + CR + LF + QStringLiteral("东经112°31′，北纬37°52′") + CR + LF + CR + LF +
            QStringLiteral("矿体长1200m，宽30～50m"),
        QStringLiteral("矿") + CR + QStringLiteral("区名") + CR + QStringLiteral("称") + CR,
        QStringLiteral("  两个前导空格\t与制表符\t"),
        QStringLiteral("ＡＢＣ１２３全角，标点；“引号”《书名》——破折号"),
        QStringLiteral("𠀀𠀁生僻字与é组合"),
        QStringLiteral("2008年10月25日"),
        Repeat(QStringLiteral("W"), 120),
    };
    return texts;
}

struct Box {
    int32_t width, height;
    int16_t hAlign, vAlign;
};
// Wide and narrow, one line high and many; one too small for any size.
const Box kBoxes[] = {{3000, 400, 0, 2}, {1422, 428, 1, 0}, {600, 2000, 2, 1}, {2400, 3000, 0, 0},
                      {200, 1200, 2, 2}, {150, 30, 0, 2},   {5, 5, 1, 1}};

// Fits every text into every box at the given sizes with both algorithms; both must answer alike and
// leave the target alike.
void ExpectSameFits(printer::Surface& target, const char* what, const std::vector<double>& sizes)
{
    for (const double size : sizes)
        for (const QString& text : Texts())
            for (const Box& b : kBoxes) {
                QString oldText = text, newText = text;
                int32_t newX = 0, newY = 0;
                double oldSize = 0, newSize = 0;
                target.setFontSize(size);
                const int oldLines = FitMeasuringWholeLines(target, b.width, b.height, oldText, oldSize);
                const double oldLeft = target.fontSize();
                target.setFontSize(size);
                const int newLines =
                    MAINBAS::FitTextInBox(target, b.width, b.height, newX, newY, newText, b.hAlign, b.vAlign, newSize);
                const std::string where = std::string(what) + " at " + std::to_string(size) + " in " +
                                          std::to_string(b.width) + "x" + std::to_string(b.height) + ": " +
                                          text.left(24).toStdString();
                EXPECT_EQ(newText, oldText) << where;
                EXPECT_EQ(newLines, oldLines) << where;
                EXPECT_EQ(newSize, oldSize) << where;
                EXPECT_EQ(target.fontSize(), oldLeft) << where;
            }
}

TEST(FitTextOnePass, AsMeasuringEachLineWholeOnTheRecordingSurface)
{
    RecordingSurface surface;
    ExpectSameFits(surface, "recording surface", {9, 10.287, 5.5});

    // A metric in which a line is not the sum of its characters: pairs that close up, a wide first
    // character, and a blank that counts only inside a line.
    surface.width = [](const printer::Surface& s, const QString& t) {
        double w = 0;
        for (qsizetype i = 0; i < t.size(); ++i) {
            w += t[i].unicode() < 128 ? s.fontSize() * 10 : s.fontSize() * 20;
            if (i > 0 && t[i - 1] == u'A' && t[i] == u'V')
                w -= s.fontSize() * 3;
            if (i > 0 && t[i] == u' ' && i + 1 == t.size())
                w -= s.fontSize() * 10;
        }
        return t.size() > 1 && t[0] == u'矿' ? w + 37 : w;
    };
    ExpectSameFits(surface, "recording surface, uneven metric", {9, 10.287});
}

class QtPrinterFits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::InstallFontSubstitutes();
        pdf = printer::MakePdfPrinter();
    }
    std::unique_ptr<printer::Surface> pdf;
};

// The form's Ming and Kai faces, and a Latin face that kerns (its lines are not the sums of their
// characters, so the Qt printer measures them part by part).
const char* const kFaces[] = {"宋体", "楷体_GB2312", "DejaVu Sans"};

TEST_F(QtPrinterFits, LeadingWidthsAreThePartsMeasuredAlone)
{
    for (const char* face : kFaces)
        for (const bool bold : {false, true})
            for (const double size : {10.287, 7.5}) {
                pdf->setFontName(QString::fromUtf8(face));
                pdf->setFontBold(bold);
                pdf->setFontSize(size);
                for (QString text : Texts()) {
                    text.remove(u'\r');
                    text.remove(u'\n');
                    std::vector<double> widths;
                    pdf->leadingWidths(text, widths);
                    ASSERT_EQ(widths.size(), static_cast<size_t>(text.size()));
                    for (qsizetype k = 0; k < text.size(); ++k)
                        ASSERT_EQ(widths[static_cast<size_t>(k)], pdf->textWidth(text.left(k + 1)))
                            << face << " " << size << (bold ? " bold: " : ": ") << text.left(k + 1).toStdString();
                }
            }
}

TEST_F(QtPrinterFits, AsMeasuringEachLineWhole)
{
    for (const char* face : kFaces) {
        pdf->setFontName(QString::fromUtf8(face));
        pdf->setFontBold(false);
        ExpectSameFits(*pdf, face, {10.287, 9});
    }
}

// Labels of a page, printed as a batch prints them: several registrations in one print command.
class CaptionFits : public ::testing::Test {
protected:
    void SetUp() override
    {
        myvbs::vars.reset();
        job.PrinterCount = 1;
        job.TableState = {};
        surface.width = [this](const printer::Surface& s, const QString& t) {
            widthCalls << t;
            return RecordingSurface().width(s, t);
        };
    }
    static PrintControl Label(const char* name, QRect place, const char* caption, double fontSize, int alignment = 0)
    {
        PrintControl c;
        c.name = QString::fromUtf8(name);
        c.kind = PrintKind::Label;
        c.place = place;
        c.caption = QString::fromUtf8(caption);
        c.container = QStringLiteral("KNPIC");
        c.fontSize = fontSize;
        c.alignment = alignment;
        return c;
    }
    void printPage(RecordingSurface& target)
    {
        PT::PrintFormPage(target, job, form, controls, QStringLiteral("KNPIC"), 0, QString(), false);
    }
    int captionMeasures(const QString& caption) const
    {
        return static_cast<int>(std::count(widthCalls.begin(), widthCalls.end(), caption.left(1)));
    }

    std::vector<PrintControl> controls = {
        Label("Title", QRect(100, 100, 3000, 300), "固体矿产资源储量登记书", 12, 2),
        Label("Unit", QRect(100, 500, 500, 250), "千吨", 9),
        // The same caption in a box of another size and in another font: fitted on their own.
        Label("UnitNarrow", QRect(100, 800, 150, 250), "千吨", 9),
        Label("UnitLarge", QRect(100, 1100, 500, 250), "千吨", 14),
        Label("Long", QRect(100, 1400, 1200, 900), "探明的（可研）经济基础储量及其矿石量与金属量（千吨）", 9, 1),
    };
    print_testing::FakeForm form;
    RecordingSurface surface;
    print_testing::TestJob job;
    QStringList widthCalls;
};

TEST_F(CaptionFits, ABatchPrintsItsCaptionsAsEachPageAloneDid)
{
    RecordingSurface alone;
    for (int i = 0; i < 3; ++i)
        printPage(alone);
    {
        PT::SharedCaptionFits fits;
        for (int i = 0; i < 3; ++i)
            printPage(surface);
    }
    ASSERT_EQ(surface.calls.size(), alone.calls.size());
    for (size_t i = 0; i < alone.calls.size(); ++i) {
        const auto &want = alone.calls[i], &got = surface.calls[i];
        EXPECT_EQ(got.text, want.text) << i;
        EXPECT_EQ(got.x, want.x) << i;
        EXPECT_EQ(got.y, want.y) << i;
        EXPECT_EQ(got.fontSize, want.fontSize) << i;
        EXPECT_EQ(got.fontName, want.fontName) << i;
    }
    // 千吨 prints at three sizes, one for each box and font.
    std::set<double> unitSizes;
    for (const auto* c : surface.texts())
        if (c->text.startsWith(QStringLiteral("千")))
            unitSizes.insert(c->fontSize);
    EXPECT_EQ(unitSizes.size(), 3u);
}

TEST_F(CaptionFits, EachCaptionIsMeasuredInTheFirstPageOfACommandOnly)
{
    {
        PT::SharedCaptionFits fits;
        printPage(surface);
        const int first = captionMeasures(QStringLiteral("固"));
        EXPECT_GT(first, 0);
        widthCalls.clear();
        printPage(surface);
        printPage(surface);
        EXPECT_EQ(captionMeasures(QStringLiteral("固")), 0);
        EXPECT_EQ(captionMeasures(QStringLiteral("探")), 0);
    }
    // The next command fits them again: a fit lives as long as its command.
    widthCalls.clear();
    {
        PT::SharedCaptionFits fits;
        printPage(surface);
    }
    EXPECT_GT(captionMeasures(QStringLiteral("固")), 0);
}

TEST_F(CaptionFits, AnotherTargetFitsItsOwn)
{
    // A printer whose characters are twice as wide breaks and shrinks the same captions otherwise.
    const auto twice = [](const printer::Surface& s, const QString& t) { return 2 * RecordingSurface().width(s, t); };
    RecordingSurface wide, wideAlone;
    wide.width = twice;
    wideAlone.width = twice;
    printPage(wideAlone);
    {
        PT::SharedCaptionFits fits;
        printPage(surface);
        printPage(wide);
    }
    ASSERT_EQ(wide.calls.size(), wideAlone.calls.size());
    for (size_t i = 0; i < wide.calls.size(); ++i) {
        EXPECT_EQ(wide.calls[i].text, wideAlone.calls[i].text) << i;
        EXPECT_EQ(wide.calls[i].x, wideAlone.calls[i].x) << i;
        EXPECT_EQ(wide.calls[i].fontSize, wideAlone.calls[i].fontSize) << i;
    }
    const auto sizeOfTitle = [](const RecordingSurface& target) {
        for (const auto* c : target.texts())
            if (c->text.startsWith(QStringLiteral("固体")))
                return c->fontSize;
        return 0.0;
    };
    EXPECT_GT(sizeOfTitle(surface), 0);
    EXPECT_NE(sizeOfTitle(wide), sizeOfTitle(surface));
}

} // namespace
