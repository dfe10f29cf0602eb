// The form-page renderer on the recording surface, the print dialog's command with its paper
// switch and the driver, and the four pages of a registration printed into a PDF file.
#include "editor_form_source.h"
#include "fake_editor.h"
#include "form_page.h"
#include "frm_print_select.h"
#include "page_geometry.h"
#include "pdf_probe.h"
#include "print_driver.h"
#include "print_fakes.h"
#include "print_fixtures.h"
#include "print_surface.h"
#include "print_table.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "test_support.h"
#include "text_rules.h"

#include "../editor/editor_fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <array>
#include <gtest/gtest.h>

using Module_PrintTable::PrintControl;
using Module_PrintTable::PrintKind;
using printer::RecordingSurface;
using print_testing::FakeForm;
using testing_support::ScriptedDialogs;
namespace PT = Module_PrintTable;

namespace {

// Prints single form pages: a test builds controls by hand or takes the real template, sets texts
// and values in the fake form, prints, and reads the recorded calls back. The surface is also made
// the current printer; the previous one is put back because this one ends with the test.
class Renderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_testing::ResetProgramState();
        job.TableState = {};
        previous = printer::SetCurrent(&surface);
    }
    void TearDown() override { printer::SetCurrent(previous); }

    // The container and its index say which page a control is on: KNPIC with 0 is the first page,
    // the one print() takes by default. The place is in form units, relative to the container.
    static PrintControl Control(const char* name, PrintKind kind, QRect place, const char* tag = "",
                                const char* caption = "", const char* container = "KNPIC", int index = 0)
    {
        PrintControl c;
        c.name = QString::fromUtf8(name);
        c.kind = kind;
        c.place = place;
        c.tag = QString::fromUtf8(tag);
        c.caption = QString::fromUtf8(caption);
        c.container = QString::fromUtf8(container);
        c.containerIndex = index;
        return c;
    }
    // The page number selects the container index. The frame's name lets the check boxes inside
    // such a frame print along with the page's own controls.
    void print(const std::vector<PrintControl>& controls, int page = 0, const char* frame = "")
    {
        PT::PrintFormPage(surface, job, form, controls, QStringLiteral("KNPIC"), static_cast<int16_t>(page),
                          QString::fromUtf8(frame), false);
    }
    std::vector<const RecordingSurface::Call*> textsNamed(const QString& text) const
    {
        std::vector<const RecordingSurface::Call*> out;
        for (const auto* c : surface.texts())
            if (c->text == text)
                out.push_back(c);
        return out;
    }

    RecordingSurface surface;
    printer::Surface* previous = nullptr;
    FakeForm form;
    print_testing::TestJob job;
};

TEST_F(Renderer, PrintTagsAndTheirLeadingNumber)
{
    struct Row {
        const char* tag;
        bool underline, noText, down, right, spread;
        double number;
    };
    // The number belongs to the first letter of the tag and not to the V: "V10,H20" gives 10, but
    // "X,V10" gives 0 although its shift flag is set. Blanks and tabs within the number are
    // skipped, so "V 1\t0" is 10, and a small x counts like a capital one.
    const Row rows[] = {{"V10", false, false, true, false, false, 10}, {"V-30", false, false, true, false, false, -30},
                        {"X,V10", true, false, true, false, false, 0},  {"V10,H20", false, false, true, true, false, 10},
                        {"x", true, false, false, false, false, 0},     {"N,X", true, true, false, false, false, 0},
                        {"F,ZS12,ZB", false, false, false, false, true, 0}, {"V 1\t0", false, false, true, false, false, 10},
                        {"满足", false, false, false, false, false, 0}};
    for (const Row& r : rows) {
        const PT::PrintTags t = PT::ParseTags(QString::fromUtf8(r.tag));
        EXPECT_EQ(t.underline, r.underline) << r.tag;
        EXPECT_EQ(t.noText, r.noText) << r.tag;
        EXPECT_EQ(t.shiftDown, r.down) << r.tag;
        EXPECT_EQ(t.shiftRight, r.right) << r.tag;
        EXPECT_EQ(t.spread, r.spread) << r.tag;
        EXPECT_DOUBLE_EQ(t.number, r.number) << r.tag;
    }
}

TEST_F(Renderer, TextBoxesLabelsAndChecksOnTheRecordingSurface)
{
    auto year = Control("year", PrintKind::TextBox, QRect(3240, 7530, 645, 255), "V10");
    // 1 aligns to the right; the multi-line test further down also uses 0 for left and 2 for
    // centred.
    year.alignment = 1;
    std::vector<PrintControl> controls = {
        year,
        Control("lower", PrintKind::TextBox, QRect(1000, 1000, 2000, 255), "x"),
        Control("both", PrintKind::TextBox, QRect(1000, 2000, 2000, 255), "X,V10"),
        Control("notext", PrintKind::TextBox, QRect(1000, 3000, 2000, 255), "N,X"),
        Control("empty", PrintKind::TextBox, QRect(1000, 4000, 2000, 255), "X"),
        Control("emptylabel", PrintKind::Label, QRect(1000, 5000, 2000, 255), "X", ""),
        Control("hidden", PrintKind::TextBox, QRect(1000, 5500, 2000, 255), "X"),
        Control("hiddencheck", PrintKind::CheckBox, QRect(1000, 6000, 900, 180), "N", "经纬度坐标"),
        Control("one", PrintKind::Label, QRect(4000, 1000, 1000, 240), "F", "登"),
        Control("option", PrintKind::OptionButton, QRect(4000, 2000, 900, 180), "", "甲"),
        Control("month", PrintKind::TextBox, QRect(4000, 3000, 400, 255), "M"),
        Control("bad", PrintKind::TextBox, QRect(4000, 4000, 800, 255), "M"),
        Control("frame", PrintKind::Other, QRect(4000, 5000, 2000, 500)),
    };
    // M turns a month into Chinese numerals, 10 into 十, while abc comes out unchanged. These
    // single-line boxes print with a carriage return at the end, labels and check boxes without
    // one, so the searches below differ in that.
    form.texts = {{"year", "2008"}, {"lower", "甲"}, {"both", "乙"}, {"notext", "丙"}, {"hidden", "丁"},
                  {"month", "10"}, {"bad", "abc"}};
    form.hidden = {{"hidden", true}, {"hiddencheck", true}};
    form.values = {{"option", 1}};
    // Replaces the tag given above before anything prints: Y asks for the Chinese numerals, and
    // V10 still leads, so its number is read.
    controls[0].tag = QStringLiteral("V10,Y");
    print(controls);

    // The year box: 2008 in Chinese numerals, right-aligned, 10 twips lower.
    const auto year2008 = textsNamed(QStringLiteral("二○○八\r"));
    ASSERT_EQ(year2008.size(), 1u);
    // Four numerals at 9 × 1.143 point do not fit the box: fitted half a point smaller at a time.
    const double th = year2008[0]->fontSize * 20, tw = 4 * th;
    // At 9 × 1.143 = 10.287 point a numeral is 205.74 twips wide. Four of them need 822.96, more
    // than the 774 twips of the box (645 × 1.2), so the recorded size has to be smaller.
    EXPECT_LT(year2008[0]->fontSize, 9 * 1.143);
    const int32_t boxW = textrules::ToLong(645 * 1.2f), boxH = textrules::ToLong(255 * 1.5f);
    // Right-aligned text ends 20 twips before the right edge of the scaled box. The y checked next
    // starts from 7540, the box's top of 7530 plus the 10 of its tag.
    EXPECT_DOUBLE_EQ(year2008[0]->x, job.PageX(3240) + textrules::ToLong(boxW - tw - 20));
    // Not underlined: placed as a label of its place is, on the baseline of the characters beside it.
    EXPECT_DOUBLE_EQ(year2008[0]->y, job.PageY(7540) + textrules::ToLong((boxH - th) / 2));

    // Height of a text at full size, 205.74 twips, and also the width of one Chinese character. It
    // holds for the texts below, which fit their boxes.
    const double th9 = 9 * 1.143 * 20;
    // Underlines: "x" like "X", "X,V10" not shifted, "N,X" and an empty box only the line.
    auto underlineAt = [this](int left, int bottom) {
        // An underline is recognised by its left end and by running level along the box's bottom
        // edge, which is top plus height: the box at 1000 with height 255 gives 1255.
        for (const auto* l : surface.lines())
            if (l->x == job.PageX(left) && l->y == job.PageY(bottom) && l->y2 == l->y)
                return true;
        return false;
    };
    EXPECT_TRUE(underlineAt(1000, 1255));
    EXPECT_TRUE(underlineAt(1000, 2255));
    EXPECT_TRUE(underlineAt(1000, 3255));
    EXPECT_TRUE(underlineAt(1000, 4255));
    EXPECT_FALSE(underlineAt(1000, 5255)) << "an empty label prints nothing, not even its underline";
    EXPECT_FALSE(underlineAt(1000, 5755)) << "an invisible box prints nothing";
    EXPECT_TRUE(textsNamed(QStringLiteral("丙\r")).empty());
    EXPECT_TRUE(textsNamed(QStringLiteral("丁\r")).empty());
    ASSERT_EQ(textsNamed(QStringLiteral("乙\r")).size(), 1u);
    // With X the text stands a full text height above the bottom edge.
    EXPECT_DOUBLE_EQ(textsNamed(QStringLiteral("乙\r"))[0]->y,
                     job.PageY(textrules::ToLong(2255 - th9)) + textrules::ToLong((boxH - th9) / 2));

    // An invisible check box prints: its N tag is not read.
    ASSERT_EQ(textsNamed(QStringLiteral("经纬度坐标")).size(), 1u);
    // A one-character spread label starts at the left edge of its printed box.
    ASSERT_EQ(textsNamed(QStringLiteral("登")).size(), 1u);
    EXPECT_DOUBLE_EQ(textsNamed(QStringLiteral("登"))[0]->x, job.PageX(4000));
    // An option button that is on gets its tick in the square after the caption.
    const auto tick = textsNamed(QStringLiteral("√"));
    ASSERT_EQ(tick.size(), 1u);
    // The caption 甲 is one character wide, 205.74 twips, and the square starts 50 twips after it.
    EXPECT_DOUBLE_EQ(tick[0]->x, job.PageX(4000) + th9 + 50);
    EXPECT_EQ(textsNamed(QStringLiteral("十\r")).size(), 1u);
    EXPECT_EQ(textsNamed(QStringLiteral("abc\r")).size(), 1u);
    // The whole page, with all its controls, is one job.
    EXPECT_EQ(surface.jobs, 1);
    EXPECT_EQ(surface.lineWidth(), 1) << "the line width is put back";
}

TEST_F(Renderer, FrameMembersTicksAndGreyChecks)
{
    // The members name the container Frame1 with index 2, which is this control, Frame1_2. Their
    // places are relative to the frame, so its origin is added before the scaling: 5760 + 60 =
    // 5820 and 5400 + 15 = 5415.
    auto frame = Control("Frame1_2", PrintKind::Other, QRect(5760, 5400, 2205, 405));
    auto ticked = Control("Check13_0", PrintKind::CheckBox, QRect(60, 15, 570, 180), "简单构造", "简单", "Frame1", 2);
    ticked.containerOrigin = QPoint(5760, 5400);
    auto grey = Control("Check13_1", PrintKind::CheckBox, QRect(630, 15, 570, 180), "中等构造", "中等", "Frame1", 2);
    grey.containerOrigin = QPoint(5760, 5400);
    auto empty = Control("Check13_2", PrintKind::CheckBox, QRect(1200, 15, 570, 180), "", "", "Frame1", 2);
    empty.containerOrigin = QPoint(5760, 5400);
    // 1 is ticked and 2 is grey. Check13_2 has no entry, so the hash returns 0 for it, an unticked
    // box.
    form.values = {{"Check13_0", 1}, {"Check13_1", 2}};
    print({frame, ticked, grey, empty}, 1, "Frame1");

    const double th = 9 * 1.143 * 20;
    // The caption 简单 prints, not the longer text in the tag.
    const auto caption = textsNamed(QStringLiteral("简单"));
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_DOUBLE_EQ(caption[0]->x, job.PageX(5820));
    EXPECT_DOUBLE_EQ(caption[0]->y, job.PageY(5415));
    const auto tick = textsNamed(QStringLiteral("√"));
    ASSERT_EQ(tick.size(), 1u) << "a grey box gets its square without a tick";
    // The caption has two characters here, so the tick stands 411.48 + 50 twips to the right of
    // the caption's start.
    EXPECT_DOUBLE_EQ(tick[0]->x, job.PageX(5820) + 2 * th + 50);
    EXPECT_DOUBLE_EQ(tick[0]->fontSize, 9 * 0.9);
    std::vector<const RecordingSurface::Call*> boxes;
    for (const auto& c : surface.calls)
        if (c.op == RecordingSurface::Op::Box)
            boxes.push_back(&c);
    // Each check box draws its square whatever its value is, even the one without a caption.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_DOUBLE_EQ(boxes[2]->x, job.PageX(5760 + 1200) + 50) << "an empty caption: the square 50 twips in";
    EXPECT_DOUBLE_EQ(boxes[0]->x2, 180) << "the square's side is the control's height, unscaled";
}

TEST_F(Renderer, LinesAndShapesPrintAsLinesAfterTheTexts)
{
    // A line's tag and visibility are not read; a shape prints as the rectangle of its bounds whatever
    // it looks like in the editor; a frame's lines and shapes are not the page's.
    auto rule = Control("rule", PrintKind::Line, QRect(1000, 500, 3000, 0), "V100");
    // The square of 600 by 600 becomes 720 by 900 on paper, because the two scales differ.
    auto circle = Control("circle", PrintKind::Shape, QRect(2000, 1000, 600, 600));
    auto framed = Control("framed", PrintKind::Shape, QRect(10, 10, 500, 500), "", "", "Frame1", 0);
    framed.containerOrigin = QPoint(4000, 4000);
    form.hidden = {{"rule", true}};
    // The frame's name is passed on purpose: the framed shape must be missing because of where it
    // lies, not because the frame was unknown to the page.
    print({Control("under", PrintKind::TextBox, QRect(1000, 3000, 2000, 255), "X"), rule, circle, framed}, 0, "Frame1");

    std::vector<std::array<double, 5>> lines;
    for (const auto* l : surface.lines())
        lines.push_back({l->x, l->y, l->x2, l->y2, static_cast<double>(l->lineWidth)});
    // The numbers follow x × 1.2 + 800 and y × 1.5 + 1200. The underline at 3255 would fall on
    // 6082.5 and is expected at 6082. The vectors are compared in order, so this also fixes the
    // sequence of the calls: underline first, then the line, then the shape's top, left, bottom
    // and right.
    const std::vector<std::array<double, 5>> expected = {
        {2000, 6082, 4400, 6082, 2}, // the underline of the first pass
        {2000, 1950, 5600, 1950, 2}, // the line, not shifted
        {3200, 2700, 3920, 2700, 2}, // top
        {3200, 2700, 3200, 3600, 2}, // left
        {3200, 3600, 3920, 3600, 2}, // bottom
        {3920, 2700, 3920, 3600, 2}, // right
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(Renderer, MultiLineBoxesPrintLinesOneTextHeightApart)
{
    // Three fitted lines; a centred text centres the later lines under the first, the other
    // alignments start them where the first starts.
    const double th = 9 * 1.143 * 20, cw = th; // a character outside ASCII is as wide as the font is high
    const struct {
        int alignment;
        // Offsets of the second and third line from the first. Centred, the line of one character
        // moves by (617.22 - 205.74) / 2, rounded to 206, and the line of two characters by
        // 102.87, rounded to 103.
        double shift2, shift3;
    } rows[] = {{2, double(textrules::ToLong((3 * cw - cw) / 2)), double(textrules::ToLong((3 * cw - 2 * cw) / 2))}, {1, 0, 0}, {0, 0, 0}};
    for (const auto& r : rows) {
        // Calls pile up on the surface from print to print, so each alignment starts with an empty
        // list.
        surface.calls.clear();
        auto notes = Control("notes", PrintKind::TextBox, QRect(1000, 1000, 2000, 1000));
        notes.multiline = true;
        notes.alignment = r.alignment;
        form.texts = {{"notes", QStringLiteral("中中中\r\n中\r\n中中")}};
        print({notes});
        const auto texts = surface.texts();
        ASSERT_EQ(texts.size(), 3u) << r.alignment;
        EXPECT_EQ(texts[0]->text, QStringLiteral("中中中")) << r.alignment;
        EXPECT_EQ(texts[1]->text, QStringLiteral("中")) << r.alignment;
        EXPECT_EQ(texts[2]->text, QStringLiteral("中中")) << r.alignment;
        const int32_t boxW = textrules::ToLong(2000 * 1.2f);
        const double x = job.PageX(1000) + (r.alignment == 0   ? 20
                                            : r.alignment == 1 ? textrules::ToLong(boxW - 3 * cw - 20)
                                                               : textrules::ToLong((boxW - 3 * cw) / 2));
        // A multi-line text starts 20 twips below the top edge and is not centred in the height of
        // the box.
        const double y = job.PageY(1000) + 20;
        EXPECT_DOUBLE_EQ(texts[0]->x, x) << r.alignment;
        EXPECT_DOUBLE_EQ(texts[1]->x, x + r.shift2) << r.alignment;
        EXPECT_DOUBLE_EQ(texts[2]->x, x + r.shift3) << r.alignment;
        EXPECT_DOUBLE_EQ(texts[0]->y, y) << r.alignment;
        EXPECT_DOUBLE_EQ(texts[1]->y, y + th) << r.alignment;
        EXPECT_DOUBLE_EQ(texts[2]->y, y + 2 * th) << r.alignment;
    }
}

TEST_F(Renderer, PageNumbersRegistrationNumberAndNoPrinter)
{
    const auto& controls = PT::FormTemplate();
    form.texts = {{"Kn1Data_0", "1110000000001"}};
    // The switch governs the box that holds the number; the label beside it prints either way.
    job.PrintRegNumber = false;
    print(controls, 0);
    EXPECT_TRUE(textsNamed(QStringLiteral("1110000000001\r")).empty());
    // The label "登记号：" prints in both cases, its characters spread.
    EXPECT_EQ(textsNamed(QStringLiteral("登")).size(), 2u) << "登记号： and the title's 登";
    job.PrintRegNumber = true;
    print(controls, 0);
    // The surface was not cleared between the two prints, so this counts both: none from the first
    // and one from the second.
    EXPECT_EQ(textsNamed(QStringLiteral("1110000000001\r")).size(), 1u);
    // From the second page on, a page prints its 0-based index plus 1. The place is fixed in twips
    // and does not go through PageX and PageY.
    for (int page = 1; page <= 3; ++page) {
        surface.calls.clear();
        print(controls, page, page == 1 ? "Frame1" : page == 2 ? "Frame2" : "");
        const auto* number = surface.findText(QString::number(page + 1));
        ASSERT_NE(number, nullptr) << page;
        EXPECT_DOUBLE_EQ(number->x, 5499.9);
        EXPECT_DOUBLE_EQ(number->y, 15592.5);
    }

    job.PrinterCount = 0;
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("未安装打印机！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    // The job count runs on through the test, so it is kept here to show that the print without a
    // printer starts no new job.
    const int jobs = surface.jobs;
    print(controls, 1);
    EXPECT_EQ(surface.jobs, jobs);
}

TEST_F(Renderer, EveryPrintedControlOfTheFormAtItsPlace)
{
    // With the real template: each bound box of the first page prints its text at its mapped place.
    const auto& controls = PT::FormTemplate();
    // The check is about positions, so the same short text serves for each box; the boxes must
    // hold something, because an empty one prints no text to find.
    for (const PrintControl& c : controls)
        if (c.container == QStringLiteral("KNPIC") && c.containerIndex == 1 && c.kind == PrintKind::TextBox)
            form.texts.insert(c.name, QStringLiteral("9"));
    print(controls, 1, "Frame1");
    int checked = 0;
    for (const PrintControl& c : controls) {
        if (c.container != QStringLiteral("KNPIC") || c.containerIndex != 1 || c.kind != PrintKind::TextBox)
            continue;
        // Boxes tagged N print no text and are left out.
        if (!PT::ParseTags(c.tag).noText && form.visible(c)) {
            // QRect::right() and bottom() are one less than left plus width and top plus height,
            // hence the + 1 in both limits. A text may also start up to 200 twips above its box.
            bool found = false;
            for (const auto* t : surface.texts())
                found = found || (t->x >= job.PageX(c.place.left()) && t->x <= job.PageX(c.place.right() + 1) &&
                                  t->y >= job.PageY(c.place.top()) - 200 && t->y <= job.PageY(c.place.bottom() + 1));
            EXPECT_TRUE(found) << c.name.toStdString();
            ++checked;
        }
    }
    // Makes sure the loop really met the template's boxes; with no match it would pass without
    // testing anything.
    EXPECT_GT(checked, 40);
}

// The dialog's command and the driver, with a fake printer.
class PrintCommand : public Renderer {
protected:
    // Sets the flags from page 0 on, in order. Pages not listed keep their value, which is chosen
    // at the start of a test.
    void choose(std::initializer_list<bool> pages)
    {
        int i = 0;
        for (bool p : pages)
            chosen[i++] = p;
    }
    void run() { PT::PrintChosenPages(job, form, chosen); }
    // Finds page numbers by their place alone. The comparison is exact, so the renderer has to
    // hand the two constants on unrounded.
    QStringList footers() const
    {
        QStringList out;
        for (const auto& c : surface.calls)
            if (c.op == RecordingSurface::Op::Text && c.x == PT::kFooterX && c.y == PT::kFooterY)
                out << c.text;
        return out;
    }
    bool chosen[4] = {true, true, true, true};
    ScriptedDialogs dialogs;
};

const int kInfo = ui::vbOKOnly | ui::vbInformation;

TEST_F(PrintCommand, NoPageChosen)
{
    // All pages are marked first, so the zeros below prove that the command wrote the new choice
    // before it showed the box.
    job.PagesToPrint.fill(-1);
    choose({false, false, false, false});
    dialogs.expectBox(QStringLiteral("请先选择打印页！"), QStringLiteral("提示"), kInfo);
    run();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(job.PagesToPrint[static_cast<size_t>(i)], 0);
    EXPECT_EQ(surface.jobs, 0);
}

TEST_F(PrintCommand, PagesPrintInOrderEachAsItsOwnJob)
{
    form.pages[0] = false;
    form.pages[1] = true; // the editor shows the first page
    choose({true, false, false, true});
    dialogs.expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
    run();
    EXPECT_EQ(surface.jobs, 2);
    // Two pages print but one number appears, because the cover carries none.
    EXPECT_EQ(footers(), QStringList{QStringLiteral("4")});
    // A page hidden in the editor is shown for its print and hidden again afterwards. Page 1 was
    // visible and not chosen, so it is not touched.
    EXPECT_EQ(form.pageLog, (QStringList{"show 0", "hide 0", "show 3", "hide 3"}));
    EXPECT_TRUE(form.pages[1]);

    surface.calls.clear();
    choose({true, true, true, true});
    dialogs.expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
    run();
    // Two jobs from the first run and four from this one.
    EXPECT_EQ(surface.jobs, 6);
    EXPECT_EQ(footers(), (QStringList{"2", "3", "4"}));
}

TEST_F(PrintCommand, LandscapeIsSwitchedAndPutBack)
{
    surface.orient = printer::kLandscape;
    choose({false, true, false, false});
    dialogs.expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
    run();
    EXPECT_EQ(surface.jobs, 1);
    EXPECT_EQ(surface.orient, printer::kLandscape);
    // 9 is A4, with 1 for portrait and 2 for landscape: one change before the page and one after
    // it that restores the old orientation.
    EXPECT_EQ(surface.paperChanges, (std::vector<std::pair<int, int>>{{9, 1}, {9, 2}}));
}

TEST_F(PrintCommand, RefusedSwitchOnLetter)
{
    surface.paper = printer::kPaperLetter;
    surface.refusePaper = true;
    const QString question = QStringLiteral("打印设置错误，应为[A4纵向],是否继续?");
    // One question is expected although all four pages are chosen: the refusal ends the whole
    // command. Answering yes does not print either, it leads to the error box.
    dialogs.expectBox(question, QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
    dialogs.expectBox(QStringLiteral("打印机页面设置不正确(应设置为A4[纵向]大小)..."), QStringLiteral("错误"),
                      ui::vbOKOnly | ui::vbExclamation);
    run(); // no "输出完毕!" after a refusal
    EXPECT_EQ(surface.jobs, 0);

    // Answering no ends the command at once, without the second box.
    dialogs.expectBox(question, QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    run();
    EXPECT_EQ(surface.jobs, 0);
}

TEST_F(PrintCommand, RefusedOrientationIsPutBackAfterNo)
{
    surface.paper = printer::kPaperA3;
    surface.orient = printer::kLandscape;
    // The paper size is accepted and only the orientation is refused, so the printer stands on A4
    // landscape for a moment. The command has to go back to A3 by itself.
    surface.refuseOrientation = true;
    dialogs.expectBox(QStringLiteral("打印设置错误，应为[A4纵向],是否继续?"), QStringLiteral("提示"),
                      ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    run();
    EXPECT_EQ(surface.paper, printer::kPaperA3) << "not left half switched";
}

TEST_F(PrintCommand, PrinterNotAvailableAndNoPrinter)
{
    surface.available = false;
    dialogs.expectBox(QStringLiteral("当前设置的打印机不可用..."), QStringLiteral("错误"), ui::vbOKOnly | ui::vbExclamation);
    run();
    EXPECT_EQ(surface.jobs, 0);

    // The surface is still unavailable here, yet the box about missing printers is the one
    // expected, so the printer count is looked at first.
    job.PrinterCount = 0;
    dialogs.expectBox(QStringLiteral("没有安装任何打印机，无法执行打印操作..."), QStringLiteral("错误"),
                      ui::vbOKOnly | ui::vbCritical);
    run();
}

TEST_F(PrintCommand, PaperOperations)
{
    // The printer's state before the call, what it refuses, the wanted paper, the reported result,
    // and the state after the call. A refused switch leaves paper and orientation as they were.
    struct Row {
        const char* name;
        int paper, orient;
        bool refusePaper, refuseOrient;
        int16_t wantPaper, wantOrient;
        int16_t failed;
        const char* text;
        int afterPaper, afterOrient;
    };
    const Row rows[] = {
        {"A4 portrait untouched", 9, 1, false, false, 9, 1, 0, "", 9, 1},
        {"A3 landscape switched", 8, 2, false, false, 9, 1, 0, "", 9, 1},
        {"A4 rejected", 1, 1, true, false, 9, 1, 1, "[A4纵向]", 1, 1},
        {"B4 landscape rejected", 9, 1, true, false, 12, 2, 1, "[B4横向]", 9, 1},
        {"unlisted size", 9, 1, true, false, 77, 1, 1, "[未知纵向]", 9, 1},
    };
    for (const Row& r : rows) {
        surface.paper = r.paper;
        surface.orient = r.orient;
        surface.refusePaper = r.refusePaper;
        surface.refuseOrientation = r.refuseOrient;
        surface.paperChanges.clear();
        // Both results start with values the call never returns in these rows, so a success must
        // actively write 0 and an empty text.
        int16_t failed = -1;
        QString text = QStringLiteral("x");
        KCUTIL::SetPrinterPaper(job, r.wantPaper, r.wantOrient, failed, text);
        EXPECT_EQ(failed, r.failed) << r.name;
        EXPECT_EQ(text, QString::fromUtf8(r.text)) << r.name;
        // The old paper is saved in every row, also where nothing is switched or the switch fails,
        // because the restore relies on it.
        EXPECT_EQ(job.SavedPaperSize, r.paper) << r.name;
        EXPECT_EQ(job.SavedOrientation, r.orient) << r.name;
        EXPECT_EQ(surface.paper, r.afterPaper) << r.name;
        EXPECT_EQ(surface.orient, r.afterOrient) << r.name;
        // The refusals are lifted first, otherwise the printer could turn down the restore as
        // well.
        surface.refusePaper = surface.refuseOrientation = false;
        KCUTIL::RestorePrinterPaper(job);
        EXPECT_EQ(surface.paper, r.paper) << r.name;
        EXPECT_EQ(surface.orient, r.orient) << r.name;
    }
    // In the first row above, a needless switch to the same paper would go unnoticed. Here the
    // list of changes itself has to stay empty.
    surface.paperChanges.clear();
    surface.paper = 9;
    surface.orient = 1;
    KCUTIL::SetPrinterPaper(job, 9, 1, *new int16_t(0), *new QString);
    EXPECT_TRUE(surface.paperChanges.empty()) << "an A4 portrait printer is not touched";

    job.PrinterCount = 0;
    // Without a printer the call reports success, turning 5 into 0, and saves nothing, so the
    // zeros set here remain.
    job.SavedPaperSize = job.SavedOrientation = 0;
    int16_t failed = 5;
    QString text;
    KCUTIL::SetPrinterPaper(job, 9, 1, failed, text);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(job.SavedPaperSize, 0);
    EXPECT_FALSE(KCUTIL::PrinterExists(QStringLiteral("无此打印机")));
}

TEST_F(PrintCommand, DialogChecksAndRegistrationNumber)
{
    PT::RegNumberChoice() = false;
    FrmPrintSelect dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("打印登记表单"));
    EXPECT_FALSE(dlg.Check2->isChecked());
    for (QCheckBox* box : dlg.Check1)
        EXPECT_TRUE(box->isChecked());
    // The choice is stored with the click and does not wait for the dialog to be accepted.
    dlg.Check2->click();
    EXPECT_TRUE(PT::RegNumberChoice());
    // The registration number prints on the first page, so without that page its box is disabled.
    // The tick and the stored choice survive and are there again once the page is chosen.
    dlg.Check1[0]->click();
    EXPECT_FALSE(dlg.Check2->isEnabled());
    EXPECT_TRUE(dlg.Check2->isChecked());
    EXPECT_TRUE(PT::RegNumberChoice());
    dlg.Check1[0]->click();
    EXPECT_TRUE(dlg.Check2->isEnabled());
}

// The four pages of a registration shown in the editor, printed into one PDF file.
class PrintToPdf : public print_testing::EditorToPdf {};

TEST_F(PrintToPdf, FourPagesInOneFile)
{
    const QString number = QStringLiteral("1110000250001");
    row("登记", number, {{QStringLiteral("填表人"), db::Value(QStringLiteral("王五"))}});
    row("查明", number,
        {{QStringLiteral("矿区名称"), db::Value(QStringLiteral("青龙沟金矿"))},
         {QStringLiteral("通讯地址"), db::Value(QStringLiteral("北山路八号"))}});
    open();
    // The click makes this the current registration, whose values the form source then prints. The
    // test stops here if the selection failed, since the checks on the words would mean nothing.
    clickListNode(number);
    ASSERT_EQ(shell::CurrentRegNumber(), number);

    for (bool withNumber : {false, true}) {
        const QString file = path(withNumber ? QStringLiteral("with.pdf") : QStringLiteral("without.pdf"));
        job.PrintRegNumber = withNumber;
        // -1 marks a page to print and 0 one to leave out.
        job.PagesToPrint.fill(-1);
        // One file name is answered for the whole command, and the page count below shows that its
        // four pages land in that one file.
        dialogs->expectFile(file);
        PT::EditorFormSource form(*tab);
        ASSERT_TRUE(MAINBAS::RunPrintCommand([&] { return MAINBAS::PrintRegistrationPages(job, form); }));
        EXPECT_EQ(pdf_probe::Pages(file), 4);
        EXPECT_TRUE(pdf_probe::PageSize(file).contains(QStringLiteral("A4")));
        const auto words = pdf_probe::Words(file);
        EXPECT_NE(pdf_probe::Find(words, QStringLiteral("青龙沟金矿"), 0), nullptr);
        EXPECT_NE(pdf_probe::Find(words, QStringLiteral("北山路八号"), 1), nullptr);
        // Compares presence with the switch, so the number must be missing from all pages in the
        // first round and found in the second.
        EXPECT_EQ(pdf_probe::Find(words, number) != nullptr, withNumber);
        for (int page = 1; page <= 3; ++page) {
            // The footer's x of 5499.9 twips gives 274.995 points, or 292.995 with the margin. The
            // position is checked as well, because a plain 2, 3 or 4 may also occur in the form.
            const pdf_probe::Word* w = nullptr;
            for (const auto& word : words)
                if (word.page == page && word.text == QString::number(page + 1) &&
                    std::abs(word.xMin - (PT::kFooterX / 20 + pdf_probe::kMarginPt)) < 1 &&
                    std::abs(word.yMin - (PT::kFooterY / 20 + pdf_probe::kMarginPt)) < 1)
                    w = &word;
            EXPECT_NE(w, nullptr) << "page number " << page + 1;
        }
    }
}

// The cover's date: each number on the baseline of the 年, 月 and 日 after it.
TEST_F(PrintToPdf, TheDateDigitsStandOnTheBaselineOfTheCharactersBesideThem)
{
    const QString number = QStringLiteral("1110000250001");
    row("登记", number, {{QStringLiteral("填表日期"), db::Value(QStringLiteral("2005年11月25日"))}});
    row("查明", number);
    open();
    clickListNode(number);
    const QString file = path(QStringLiteral("cover.pdf"));
    job.PagesToPrint.fill(0);
    job.PagesToPrint[0] = -1; // the cover alone
    dialogs->expectFile(file);
    PT::EditorFormSource form(*tab);
    ASSERT_TRUE(MAINBAS::RunPrintCommand([&] { return MAINBAS::PrintRegistrationPages(job, form); }));
    const auto words = pdf_probe::Words(file);
    const struct {
        const char* digits;
        const char* beside;
    } parts[] = {{"2005", "年"}, {"11", "月"}, {"25", "日"}};
    for (const auto& p : parts) {
        // pdftotext joins characters on one baseline into a word: a joined pair stands on one line.
        const pdf_probe::Word* digits = nullptr;
        const pdf_probe::Word* beside = nullptr;
        for (const auto& w : words)
            if (w.page == 0 && w.text.startsWith(QString::fromUtf8(p.digits)) && !digits)
                digits = &w;
        // The character must start within 20 points of where the digits end, so the same character
        // elsewhere on the cover is not taken for it.
        for (const auto& w : words)
            if (w.page == 0 && w.text.contains(QString::fromUtf8(p.beside)) && digits && std::abs(w.xMin - digits->xMax) < 20)
                beside = &w;
        ASSERT_NE(digits, nullptr) << p.digits;
        // Digits and character came back as one word, so there is no second box to compare.
        if (digits->text.contains(QString::fromUtf8(p.beside)))
            continue;
        ASSERT_NE(beside, nullptr) << p.beside;
        // yMax is the lower edge of a word's box. Half a point of difference is allowed.
        EXPECT_NEAR(digits->yMax, beside->yMax, 0.5) << p.digits << " against " << p.beside;
    }
}

TEST_F(PrintToPdf, AFileThatCannotBeWrittenEndsTheCommandWithAnErrorBox)
{
    open();
    // The folder is never created, so opening the file for writing has to fail.
    const QString file = path(QStringLiteral("no such folder/form.pdf"));
    dialogs->expectFile(file);
    dialogs->expectBox(QStringLiteral("文件“") + file + QStringLiteral("”无法写入"), QStringLiteral("错误"), ui::vbOKOnly | ui::vbCritical);
    PT::EditorFormSource form(*tab);
    // Two pages are chosen but one error box is expected: after the failure the second page is not
    // tried.
    const bool pages[4] = {true, true, false, false};
    PT::PrintChosenPages(job, form, pages); // no "输出完毕!" after it
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace

namespace {

// A reserves table that met an error (shown once by the table) is not followed by "输出完毕!".
TEST_F(PrintCommand, AnErrorOfThePrintedTableKeepsTheClosingMessageAway)
{
    QTemporaryDir dir;
    auto conn = db::Connection::Create(dir.filePath(QStringLiteral("empty.mdb")));
    MAINBAS::vars.AdoConn = conn; // no table 质量: the table's query fails
    testing_support::FakeEditor editor;
    // The fake form takes its connection and registration number from the program's state, so both
    // have to be set before the command runs.
    editor.CurrentRegNumber = QStringLiteral("1110000250001");
    shell::SetEditor(&editor);
    // The third page is the one that holds the table.
    choose({false, false, true, false});
    dialogs.expectErrorBox();
    run();
    // The editor is a local object, so the global pointer to it is cleared before the test ends.
    shell::SetEditor(nullptr);
    // The job had begun before the query failed, so it is counted.
    EXPECT_EQ(surface.jobs, 1);
    // The program's state shares the connection. Letting go of it here leaves the local one as the
    // last holder, which closes before the temporary folder is removed.
    MAINBAS::vars.AdoConn.reset();
}

} // namespace
