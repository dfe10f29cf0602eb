// Page geometry, text fitting, date numerals and the table engine on the recording surface, and the
// Qt printer's PDF output read back with poppler.
#include "page_geometry.h"
#include "pdf_probe.h"
#include "qt_print_surface.h"
#include "print_job.h"
#include "print_table.h"
#include "printers.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "test_support.h"
#include "text_rules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using printer::RecordingSurface;
using testing_support::ScriptedDialogs;
namespace PT = Module_PrintTable;

namespace {

// Pins the arithmetic of the printing helpers by calling them directly and comparing exact
// results. SetUp puts the job at scales 1.2 and 1.5 and the surface at 9 point, which the
// character widths of 180 and 90 twips used by the tests depend on. Helpers that draw do so on the
// recording surface, whose recorded calls are then read back, while the remembered font and the
// last cell's corners stay in the job's table state. The derived fixture adds a PDF printer, where
// a command is begun, printed to and ended before the file is read.
class PrintFoundations : public ::testing::Test {
protected:
    void SetUp() override
    {
        myvbs::vars.reset();
        job.PrintScaleX = 1.2f;
        job.PrintScaleY = 1.5f;
        surface.setFontName(QStringLiteral("宋体"));
        surface.setFontSize(9);
    }
    RecordingSurface surface;
    printing::PrintJob job;
    // A reference into job, not a copy, so a test that passes the whole job to the engine can read
    // here what the engine left behind. It is declared after job because it binds to a member of
    // it.
    PT::TableState& state = job.TableState;
};

TEST_F(PrintFoundations, PageMappingRoundsHalfToEven)
{
    // The origin 800 is added to the scaled value: 2 * 1.2 = 2.4 gives 802 and 3 * 1.2 = 3.6 gives
    // 804. No row here is a tie, so these check plain rounding.
    const std::pair<int, int> xs[] = {{0, 800}, {2, 802}, {3, 804}, {1000, 2000}};
    for (auto [x, want] : xs)
        EXPECT_EQ(job.PageX(x), want) << "PageX(" << x << ")";
    // With origin 1200 and scale 1.5 the odd inputs are exact ties. 1 gives 1.5 and goes up to
    // 1202, 3 gives 4.5 and goes down to 1204, 5 gives 7.5 and goes up to 1208, 7 gives 10.5 and
    // goes down to 1210. Rounding halves up would break the second and the fourth.
    const std::pair<int, int> ys[] = {{1, 1202}, {3, 1204}, {5, 1208}, {7, 1210}, {1000, 2700}};
    for (auto [y, want] : ys)
        EXPECT_EQ(job.PageY(y), want) << "PageY(" << y << ")";
}

// A print command's job starts at the printing scales and counts the printers the collection offers
// when it is made: the installed ones and the PDF printer.
TEST_F(PrintFoundations, ANewJobStartsAtThePrintingScalesAndCountsThePrinters)
{
    const struct {
        const char* what;
        QStringList installed;
        bool pdfOffered;
        int16_t count;
    } cases[] = {
        {"the PDF printer is always there", {}, true, 1},
        {"two installed", {QStringLiteral("甲"), QStringLiteral("乙")}, true, 3},
        {"a machine without any printer", {}, false, 0},
    };
    for (const auto& c : cases) {
        // Both settings must be in place before the job is made, because the count is taken then.
        // The lambda holds a reference into cases, so it must not be called once this test has
        // returned.
        printers::SetInstalledSource([&c] { return c.installed; });
        printers::SetPdfPrinterOffered(c.pdfOffered);
        const printing::PrintJob fresh;
        EXPECT_FLOAT_EQ(fresh.PrintScaleX, 1.2f) << c.what;
        EXPECT_FLOAT_EQ(fresh.PrintScaleY, 1.5f) << c.what;
        EXPECT_EQ(fresh.PrinterCount, c.count) << c.what;
        EXPECT_FALSE(fresh.PrintRegNumber) << c.what;
    }
    // The last case leaves the PDF printer switched off, and that setting does not belong to the
    // fixture. Without switching it on again, later tests in the same process would start without
    // it.
    printers::SetPdfPrinterOffered(true);
    printer::InstallQtPrinters();
}

TEST_F(PrintFoundations, CentimetresToTwips)
{
    // The factor is 1440 / 2.54, about 566.93 twips a centimetre, not a rounded 567: 21 cm gives
    // 11905.5 and so 11906, where 567 would give 11907. Several of these values return as table
    // measures, such as 680 for a row's height and 1134 for the header's.
    const std::pair<float, int> table[] = {{0.6f, 340},  {0.95f, 539}, {1, 567},     {1.2f, 680},  {1.3f, 737},
                                           {1.35f, 765}, {1.7f, 964},  {1.9f, 1077}, {2, 1134},    {2.5f, 1417},
                                           {3, 1701},    {3.15f, 1786}, {3.2f, 1814}, {3.5f, 1984}, {4, 2268},
                                           {21, 11906},  {24, 13606}};
    for (auto [cm, twips] : table)
        EXPECT_EQ(PT::CmToTwips(cm), twips) << cm << " cm";
}

TEST_F(PrintFoundations, ChineseNumeralsOfDates)
{
    struct Row {
        int16_t n;
        const char* digits;
        const char* number;
    };
    // The digit form spells each place, so 10 is 一○, while the number form reads the value, so 10
    // is 十 without a leading 一. The number form gives an empty text for 0 and for the values of
    // three and four digits, which is why years need the digit form.
    const Row table[] = {{0, "○", ""},         {7, "七", "七"},       {10, "一○", "十"},  {11, "一一", "十一"},
                         {20, "二○", "二十"},   {25, "二五", "二十五"}, {31, "三一", "三十一"}, {99, "九九", "九十九"},
                         {100, "一○○", ""},    {2008, "二○○八", ""}, {-5, "五", "十五"}};
    for (const Row& r : table) {
        EXPECT_EQ(KCUTIL::DigitsToChinese(r.n), QString::fromUtf8(r.digits)) << r.n;
        EXPECT_EQ(KCUTIL::NumberToChinese(r.n), QString::fromUtf8(r.number)) << r.n;
    }
    // Compares the code point, since the ideographic zero U+3007 looks almost the same and a wrong
    // one would be hard to see in the table above.
    EXPECT_EQ(KCUTIL::DigitsToChinese(0).at(0).unicode(), 0x25CB);
}

TEST_F(PrintFoundations, StripBlanksKeepsTheOtherCharactersInOrder)
{
    // Blanks inside the text go as well as those at its ends, and the tab counts as a blank.
    EXPECT_EQ(PT::StripBlanks(QStringLiteral("  登 记\t号：")), QStringLiteral("登记号："));
    EXPECT_EQ(PT::StripBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(PT::StripBlanks(QString()), QString());
}

// One call of the fitting routine with its expected results. For both alignments 0 is left or top,
// 1 is right or bottom and 2 is centred. wantX and wantY are offsets from the box's corner to the
// first line, and wantText has a CR after each line, the last one included.
struct FitCase {
    const char* name;
    QString text;
    int width, height;
    int16_t hAlign, vAlign;
    QString wantText;
    int wantLines;
    double wantSize;
    int wantX, wantY;
};

TEST_F(PrintFoundations, FitTextInBoxCases)
{
    const QString CR = QStringLiteral("\r"), LF = QStringLiteral("\n");
    // 9 point: a CJK character 180 twips wide and high, ASCII 90 wide.
    const FitCase cases[] = {
        {"two characters fit", QStringLiteral("矿区"), 1000, 400, 0, 0, QStringLiteral("矿区") + CR, 1, 9, 20, 20},
        {"last character wraps", QStringLiteral("矿区名"), 400, 400, 0, 0, QStringLiteral("矿区") + CR + QStringLiteral("名") + CR, 2, 9, 20, 20},
        {"CR LF kept", QStringLiteral("矿区") + CR + LF + QStringLiteral("名称"), 1000, 400, 0, 0,
         QStringLiteral("矿区") + CR + LF + QStringLiteral("名称") + CR, 2, 9, 20, 20},
        {"lone CR dropped", QStringLiteral("矿") + CR + QStringLiteral("区"), 1000, 400, 0, 0, QStringLiteral("矿区") + CR, 1, 9, 20, 20},
        {"centred", QStringLiteral("ab"), 1000, 180, 2, 2, QStringLiteral("ab") + CR, 1, 9, 410, 0},
        {"right and bottom", QStringLiteral("矿"), 1000, 400, 1, 1, QStringLiteral("矿") + CR, 1, 9, 800, 200},
        // A character wider than the box: 0.5 point smaller until it fits (7 pt = 140 twips).
        {"wide character shrinks", QStringLiteral("矿"), 150, 400, 0, 0, QStringLiteral("矿") + CR, 1, 7.5, 20, 20},
        // Too many lines at every size: 1 point, broken as at the last pass.
        {"too high at every size", QStringLiteral("矿区"), 1000, 5, 0, 0, QStringLiteral("矿区") + CR, 1, 1, 20, 20},
    };
    for (const FitCase& c : cases) {
        // The routine leaves the surface at the size it settled on, so without this a case after a
        // shrinking one would start too small. The text is copied for a like reason: the call
        // rewrites it with its line breaks.
        surface.setFontSize(9);
        QString text = c.text;
        int32_t x = 0, y = 0;
        double size = 0;
        const int lines = MAINBAS::FitTextInBox(surface, c.width, c.height, x, y, text, c.hAlign, c.vAlign, size);
        EXPECT_EQ(text, c.wantText) << c.name;
        EXPECT_EQ(lines, c.wantLines) << c.name;
        EXPECT_DOUBLE_EQ(size, c.wantSize) << c.name;
        EXPECT_DOUBLE_EQ(surface.fontSize(), c.wantSize) << c.name;
        EXPECT_EQ(x, c.wantX) << c.name;
        EXPECT_EQ(y, c.wantY) << c.name;
    }
}

TEST_F(PrintFoundations, FitTextCentredFirstLineOffset)
{
    // A fixed width of 400 makes the centred offset independent of the font: (1000 - 400) / 2 =
    // 300, without the margin of 20.
    surface.width = [](const printer::Surface&, const QString& s) { return s.isEmpty() ? 0.0 : 400.0; };
    QString text = QStringLiteral("x");
    int32_t x = 0, y = 0;
    double size = 0;
    MAINBAS::FitTextInBox(surface, 1000, 400, x, y, text, 2, 0, size);
    EXPECT_EQ(x, 300);
}

TEST_F(PrintFoundations, FitTextEndsWhereTheWrittenRulesWouldNot)
{
    // A blank wider than the box at every size (500 twips, other characters 10) takes a line of its own
    // instead of ending lines for ever; a blank never shrinks the font.
    surface.width = [](const printer::Surface&, const QString& t) {
        double w = 0;
        for (const QChar c : t)
            w += c == u' ' ? 500 : 10;
        return w;
    };
    // The box is 100 wide and 100000 high, so the height rule cannot act and a changed size could
    // come only from the width rule. In the last row the two trailing blanks are not dropped; each
    // becomes a line.
    const struct {
        const char* text;
        const char* fitted;
        int lines;
    } blanks[] = {{" 矿", " \r矿\r", 2}, {"矿 矿", "矿\r \r矿\r", 3}, {"矿  ", "矿\r \r \r", 3}};
    QString text;
    int32_t x = 0, y = 0;
    double size = 0;
    for (const auto& b : blanks) {
        surface.setFontSize(9);
        text = QString::fromUtf8(b.text);
        x = y = 0;
        EXPECT_EQ(MAINBAS::FitTextInBox(surface, 100, 100000, x, y, text, 0, 0, size), b.lines) << b.text;
        EXPECT_EQ(text, QString::fromUtf8(b.fitted)) << b.text;
        EXPECT_DOUBLE_EQ(size, 9) << b.text;
    }

    // A zero-width box: the width rule stops at 1 point, each character on its own line.
    surface.width = RecordingSurface().width;
    surface.setFontSize(9);
    text = QStringLiteral("矿区");
    x = y = 0;
    int lines = MAINBAS::FitTextInBox(surface, 0, 100000, x, y, text, 0, 0, size);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(text, QStringLiteral("矿\r区\r"));
    EXPECT_DOUBLE_EQ(size, 1);

    // An empty text: no lines, font unchanged.
    surface.setFontSize(9);
    text.clear();
    x = y = 0;
    // x stays at the 0 it was given, not moved to the margin of 20, because there is no line to
    // place.
    EXPECT_EQ(MAINBAS::FitTextInBox(surface, 1000, 1000, x, y, text, 0, 0, size), 0);
    EXPECT_DOUBLE_EQ(surface.fontSize(), 9);
    EXPECT_EQ(x, 0);
}

TEST_F(PrintFoundations, CountPartsAndWrapping)
{
    // The count is the number of separators plus one, so a trailing separator adds an empty last
    // part and an empty text still counts as one. In "aaa" the pair "aa" is found at positions 0
    // and 1, which makes 3.
    EXPECT_EQ(PT::CountParts(QStringLiteral("a\nb\n"), QStringLiteral("\n")), 3);
    EXPECT_EQ(PT::CountParts(QString(), QStringLiteral("\n")), 1);
    EXPECT_EQ(PT::CountParts(QStringLiteral("aaa"), QStringLiteral("aa")), 3); // overlapping occurrences

    int16_t lines = 0;
    QString wrapped;
    PT::WrapToWidth(surface, 539, QString(), lines, wrapped);
    EXPECT_EQ(wrapped, QString());
    EXPECT_EQ(lines, 1);
    // 180 twips a character: a line grows until it is at least 539 wide, so three characters.
    PT::WrapToWidth(surface, 539, QStringLiteral("一二三四五\n六七"), lines, wrapped);
    EXPECT_EQ(wrapped, QStringLiteral("一二三\n四五\n六七"));
    EXPECT_EQ(lines, 3);
    // With width 0 even the empty line is already wide enough, so a break comes before the first
    // character and the result opens with an empty line.
    PT::WrapToWidth(surface, 0, QStringLiteral("一二三"), lines, wrapped);
    EXPECT_EQ(wrapped, QStringLiteral("\n一\n二\n三"));
    EXPECT_EQ(lines, 4);
}

// A unit after its blanks and a short word keep their characters together: the 统计对象及单位 and
// 矿产组合 cells of the reserves table print "千吨" and "矿产" whole.
TEST_F(PrintFoundations, WrappingKeepsUnitsAndShortWordsWhole)
{
    // In each row that breaks differently, the plain rule would leave one character alone on the
    // last line. For "矿石  千吨" the widths add up as 360 + 180 + 180 = 720, which reaches 700 only
    // with 千 and would strand 吨, so the break moves in front of 千. "一二三四五" leaves two characters
    // over and keeps the plain break.
    const struct Case {
        float width;
        const char* text;
        const char* wrapped;
        int lines;
    } cases[] = {
        {700, "矿石  千吨", "矿石  \n千吨", 2},    // not "矿石  千" / "吨"
        {700, "矿石  万吨", "矿石  \n万吨", 2},
        {539, "单一矿产", "单一\n矿产", 2},        // not "单一矿" / "产"
        {539, "共生矿产\n单一矿产", "共生\n矿产\n单一\n矿产", 4},
        {700, "矿石  吨", "矿石  吨", 1},           // fits: nothing moves
        {539, "一二三四五", "一二三\n四五", 2},      // two left: as before
    };
    for (const Case& c : cases) {
        int16_t lines = 0;
        QString wrapped;
        PT::WrapToWidth(surface, c.width, QString::fromUtf8(c.text), lines, wrapped);
        EXPECT_EQ(wrapped, QString::fromUtf8(c.wrapped)) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST_F(PrintFoundations, PrintCellPlacesLinesAndEdges)
{
    state.CellCharWidthBase = true;
    state.PrintFontName = surface.fontName();
    state.PrintFontSize = 9;
    const std::array<uint8_t, 4> all{1, 1, 1, 1};
    const double f = 180, d = 180;

    QString text = QStringLiteral("矿产\n名称");
    // The cell is 737 wide and 1134 high and each line is 360 wide. The first line starts at 2000
    // + (1134 - 360) / 2 = 2387, so the vertical centring counts two line heights but not the gap
    // of 20 between them. The second line follows at 2387 + 180 + 20 = 2587.
    PT::PrintCell(surface, state, 1000, 2000, 1737, 3134, text, PT::kAlignCentre, all);
    EXPECT_TRUE(text.isEmpty()) << "a text with line feeds is consumed";
    auto t = surface.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->x, textrules::ToLong(1000 + (737 - 2 * f) / 2));
    EXPECT_EQ(t[0]->y, textrules::ToLong(2000 + (1134 - 2 * d) / 2));
    EXPECT_EQ(t[1]->x, t[0]->x);
    EXPECT_EQ(t[1]->y, t[0]->y + d + 20);
    ASSERT_EQ(surface.lines().size(), 4u);
    const auto* top = surface.lines()[0];
    EXPECT_EQ(std::tuple(top->x, top->y, top->x2, top->y2), std::tuple(1000.0, 2000.0, 1737.0, 2000.0));

    // Clearing the record leaves only the next cell's calls to be read. The texts must be fetched
    // again afterwards, as t holds pointers to recorded calls.
    surface.calls.clear();
    text = QStringLiteral("统计对\n象及单\n位");
    // The first line is 540 wide and starts at (964 - 540) / 2 = 212. The single 位 centred on its
    // own would start at 392, but it is aligned with the first line instead.
    PT::PrintCell(surface, state, 0, 0, 964, 1134, text, PT::kAlignCentre, all);
    t = surface.texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2]->x, t[0]->x) << "a short last line starts where the centred first line starts";

    surface.calls.clear();
    state.CellCharWidthBase = false;
    text = QStringLiteral("a\nb");
    PT::PrintCell(surface, state, 100, 200, 900, 900, text, PT::kAlignLeft, {0, 0, 0, 0});
    t = surface.texts();
    ASSERT_EQ(t.size(), 2u);
    // Left-aligned text keeps 30 twips from the cell's left and top edges, and the second line
    // again follows by the line height and 20.
    EXPECT_EQ(std::pair(t[0]->x, t[0]->y), std::pair(130.0, 230.0));
    EXPECT_EQ(std::pair(t[1]->x, t[1]->y), std::pair(130.0, 250.0 + d));

    // A centred text wider than the cell starts left of it; an empty text or alignment 2: edges only.
    surface.calls.clear();
    text = QStringLiteral("1234567890");
    // Ten digits of 90 twips make 900 in a cell 100 wide, so the centring offset is negative, and
    // it is not held at the cell's edge.
    PT::PrintCell(surface, state, 1000, 0, 1100, 100, text, PT::kAlignCentre, {0, 0, 0, 0});
    EXPECT_LT(surface.texts().at(0)->x, 1000);
    surface.calls.clear();
    text = QStringLiteral("x\ny");
    PT::PrintCell(surface, state, 0, 0, 100, 100, text, 2, all);
    EXPECT_TRUE(surface.texts().empty());
    // Unlike a printed text with line feeds, one that is skipped for its alignment is left as it
    // was.
    EXPECT_EQ(text, QStringLiteral("x\ny"));
    EXPECT_EQ(surface.lines().size(), 4u);
}

TEST_F(PrintFoundations, TableHeaderOnTheFormPageAndOnContinuationPages)
{
    PT::PrintTableHeader(surface, job, 0);
    // The descriptive column gives up what the table would stand past the frame (33 twips) and
    // half a rule's width.
    const int narrowing = PT::ReserveTableNarrowing(job, 992);
    // The table's nominal right edge is 992 + 9525 = 10517 and the frame's is 8070 * 1.2 + 800 =
    // 10484, which gives the 33. With 15 for half a rule the narrowing is 48, and the last edge
    // lands at 10469.
    EXPECT_EQ(narrowing, 992 + 9525 + 15 - job.PageX(160 + 7910));
    // After the header the state holds the corners of the last cell drawn. Its bottom, 7230 + 1134
    // = 8364, is where the rows of the form page begin; on a continuation page that is 2268.
    EXPECT_EQ(state.CellX1, 992 + 8391 - narrowing);
    EXPECT_EQ(state.CellX2, 992 + 9525 - narrowing);
    EXPECT_EQ(state.CellY1, 7230 + 567);
    EXPECT_EQ(state.CellY2, 7230 + 1134);
    EXPECT_FALSE(state.CellCharWidthBase);
    EXPECT_EQ(surface.lines().size(), 13u * 4);

    PT::PrintTableHeader(surface, job, 1);
    EXPECT_EQ(state.CellY2, 2268);
    EXPECT_EQ(state.CellY1, 1134 + 567);
}

TEST_F(PrintFoundations, PrintTextAtSetsTheFontOnlyWhenItChanges)
{
    PT::PrintTextAt(surface, state, QStringLiteral("楷体_GB2312"), 14, true, 10, 20, QStringLiteral("甲"));
    EXPECT_EQ(surface.fontName(), QStringLiteral("楷体_GB2312"));
    EXPECT_EQ(state.PrintFontSize, 14.0f);
    surface.setFontSize(9); // changed behind the engine's back: the remembered font still matches
    // The font is compared with the one in the state, not with the surface's own. Code that sets
    // the surface's font directly must therefore bring the state into step, or the next text
    // prints in the wrong font.
    PT::PrintTextAt(surface, state, QStringLiteral("楷体_GB2312"), 14, true, 10, 20, QStringLiteral("乙"));
    EXPECT_DOUBLE_EQ(surface.fontSize(), 9);
}

TEST_F(PrintFoundations, RecordingSurfaceCountsJobsAndPages)
{
    surface.endDoc();
    EXPECT_EQ(surface.jobs, 0) << "ending a document with nothing printed makes no page";
    surface.printText(0, 0, QString());
    surface.newPage();
    surface.line(0, 0, 1, 1);
    surface.endDoc();
    surface.endDoc();
    // The second endDoc finds no open job and adds nothing. The first page counts although only an
    // empty text was printed on it.
    EXPECT_EQ(surface.jobs, 1);
    EXPECT_EQ(surface.pages, 2);
}

// The Qt printer writing PDF: what it printed comes back from poppler.
class PdfPrinter : public PrintFoundations {
protected:
    void SetUp() override
    {
        PrintFoundations::SetUp();
        ui::InstallFontSubstitutes();
        // Skipping here returns before pdf is created, and the test's body then does not run, so
        // no test meets the null pointer.
        if (!pdf_probe::Available())
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) is not installed";
        pdf = printer::MakePdfPrinter();
        file = dir.filePath(QStringLiteral("out.pdf"));
    }
    // Declared before pdf, so it is destroyed after it: the folder is removed only once the
    // printer is gone.
    QTemporaryDir dir;
    std::unique_ptr<printer::Surface> pdf;
    QString file;
};

TEST_F(PdfPrinter, TextsComeBackAtTheirTwips)
{
    ScriptedDialogs dialogs;
    // The answer has to be queued before the command starts, since the printer asks for the file
    // name itself.
    dialogs.expectFile(file);
    pdf->beginCommand();
    pdf->setFontName(QStringLiteral("宋体"));
    pdf->setFontSize(10.5);
    EXPECT_DOUBLE_EQ(pdf->fontSize(), 10.5);
    pdf->printText(PT::kFooterX, PT::kFooterY, QStringLiteral("3-1"));
    pdf->printText(2268, 1417, QStringLiteral("原勘查区重叠"));
    pdf->line(1000, 1000, 5000, 1000);
    pdf->endDoc();
    // The file is read back only after the command has ended successfully, hence the fatal
    // assertion.
    ASSERT_TRUE(pdf->endCommand()) << pdf->errorText().toStdString();

    EXPECT_EQ(pdf_probe::Pages(file), 1);
    EXPECT_TRUE(pdf_probe::PageSize(file).contains(QStringLiteral("A4")));
    const auto words = pdf_probe::Words(file);
    const struct {
        QString text;
        double x, y;
    } expected[] = {{QStringLiteral("3-1"), PT::kFooterX, PT::kFooterY}, {QStringLiteral("原勘查区重叠"), 2268, 1417}};
    for (const auto& e : expected) {
        const pdf_probe::Word* w = pdf_probe::Find(words, e.text);
        ASSERT_NE(w, nullptr) << e.text.toStdString();
        // A twip is a twentieth of a point, and poppler measures from the paper's edge, so the
        // page margin is added. The tolerance of 1 point is 20 twips.
        EXPECT_NEAR(w->xMin, e.x / 20 + pdf_probe::kMarginPt, 1.0) << e.text.toStdString();
        EXPECT_NEAR(w->yMin, e.y / 20 + pdf_probe::kMarginPt, 1.0) << e.text.toStdString();
    }
}

TEST_F(PdfPrinter, JobsOfOneCommandShareOneFile)
{
    ScriptedDialogs dialogs;
    dialogs.expectFile(file); // asked once for both jobs
    pdf->beginCommand();
    pdf->printText(1000, 1000, QStringLiteral("第一份"));
    pdf->endDoc();
    pdf->endDoc(); // nothing printed since the last end: no page
    pdf->printText(1000, 1000, QStringLiteral("第二份"));
    pdf->endDoc();
    ASSERT_TRUE(pdf->endCommand());
    EXPECT_EQ(pdf_probe::Pages(file), 2);
    const auto words = pdf_probe::Words(file);
    // Page indexes count from 0, so 1 is the second page: the second job must start a page of its
    // own in the same file.
    ASSERT_NE(pdf_probe::Find(words, QStringLiteral("第二份"), 1), nullptr)
        << pdf_probe::Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).toStdString();
}

TEST_F(PdfPrinter, AnUnwritableFileIsReportedAndCancelCancels)
{
    {
        ScriptedDialogs dialogs;
        dialogs.expectFile(dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
        pdf->beginCommand();
        pdf->printText(1000, 1000, QStringLiteral("x"));
        pdf->endDoc();
        EXPECT_FALSE(pdf->endCommand());
        EXPECT_FALSE(pdf->errorText().isEmpty());
    }
    {
        // The same printer goes on after the failed command, now with its own script of answers.
        // An empty file name stands for a cancelled dialog, which fails the command too but is
        // told apart by cancelled().
        ScriptedDialogs dialogs;
        dialogs.expectFile(QString());
        pdf->beginCommand();
        pdf->printText(1000, 1000, QStringLiteral("x"));
        pdf->endDoc();
        EXPECT_FALSE(pdf->endCommand());
        EXPECT_TRUE(pdf->cancelled());
    }
}

TEST_F(PdfPrinter, PaperCodesAndPageSize)
{
    EXPECT_EQ(pdf->paperSize(), printer::kPaperA4);
    EXPECT_EQ(pdf->orientation(), printer::kPortrait);
    // A4 is 210 by 297 mm, which is 11906 by 16838 twips. Landscape swaps the two while the paper
    // code stays.
    EXPECT_EQ(pdf->pageWidth(), 11906);
    EXPECT_EQ(pdf->pageHeight(), 16838);
    EXPECT_TRUE(pdf->setOrientation(printer::kLandscape));
    EXPECT_EQ(pdf->pageWidth(), 16838);
    EXPECT_TRUE(pdf->setPaperSize(printer::kPaperA3));
    EXPECT_EQ(pdf->paperSize(), printer::kPaperA3);
    EXPECT_FALSE(pdf->setPaperSize(77));
    // 1440 twips an inch divided by 1.2 gives a resolution of 1200 pixels an inch.
    EXPECT_DOUBLE_EQ(pdf->twipsPerPixelX(), 1.2);
    EXPECT_EQ(pdf->deviceName(), QStringLiteral("PDF"));
}

} // namespace
