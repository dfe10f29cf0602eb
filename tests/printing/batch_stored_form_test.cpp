// Batch printing from the stored rows: the pages a batch prints from each registration's rows are
// the pages it printed by loading each one into the editor, text for text and place for place, on
// the recording surface and in a PDF file; and the editor is left showing the last one.
#include "batch_print.h"
#include "new_tab_test_access.h"
#include "coords_services.h"
#include "editor_form_source.h"
#include "pdf_probe.h"
#include "print_fixtures.h"
#include "print_surface.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "registration_generator.h"
#include "reserve_grids.h"
#include "stored_form.h"

#include "../editor/editor_fixture.h"

#include <QCheckBox>
#include <gtest/gtest.h>
#include <stdexcept>

namespace PT = Module_PrintTable;
using printer::RecordingSurface;

namespace {

const int kInfo = ui::vbOKOnly | ui::vbInformation;

class StoredBatch : public editor_testing::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ui::InstallFontSubstitutes();
        // Registrations as the generator makes them (reserve rows, boundaries of tens of corners),
        // then the hand-made ones below.
        MAINBAS::vars.AdoConn.reset();
        conn.reset();
        bench::GenerateRegistrationDb(QStringLiteral(QL_TEMPLATE_PATH), path(QStringLiteral("djk.mdb")), 4, 7);
        conn = db::Connection::Open(path(QStringLiteral("djk.mdb")));
        MAINBAS::vars.AdoConn = conn;
        const db::Recordset rs = conn->query(QStringLiteral("SELECT \"登记号\" FROM \"登记\" ORDER BY \"登记号\""));
        for (size_t r = 0; r < rs.rowCount(); ++r)
            numbers << rs.row(r).at(0).toText();
        addHandMade();
        // The editor with its real grids, map and reserves table.
        editor::Services() = {};
        coords::RegisterServices();
        reserves::RegisterServices();
        job.PrintRegNumber = true;
        myvbs::vars.MapOptions.Fill = true;
        myvbs::vars.MapOptions.ShowAll = true;
        myvbs::vars.MapOptions.ShowCorners = true;
        myvbs::vars.MapOptions.ShowLabels = true;
        open();
    }
    void TearDown() override
    {
        printer::SetCurrent(previous);
        editor::Services() = {};
        EditorTest::TearDown();
    }

    void addHandMade()
    {
        using V = db::Value;
        const QString full = QStringLiteral("1430000250001"), degrees = QStringLiteral("1430000250002"),
                      bare = QStringLiteral("1430000250003"), onlyCover = QStringLiteral("1430000250004");
        // Every load rule at work: split dates and phone, rounded grades, code-list choices writing the
        // boxes behind them, single-choice groups, multi-line boxes with every kind of line break, the
        // report's explorer apart from the cover's.
        row("登记", full,
            {{QStringLiteral("填表人"), V(QStringLiteral("张三"))},
             {QStringLiteral("填表日期"), V(QStringLiteral("2004年3月5日"))},
             {QStringLiteral("核实日期"), V(QStringLiteral("二〇〇四年"))},
             {QStringLiteral("核实意见"), V(QStringLiteral("第一行\r\n第二行\r第三行\n第四行\u2029第五行 \u00a0末"))},
             {QStringLiteral("填报单位"), V(QStringLiteral("某省国土资源厅"))}});
        row("查明", full,
            {{QStringLiteral("探矿权人"), V(QStringLiteral("某某矿业有限公司"))},
             {QStringLiteral("矿区名称"), V(QStringLiteral("某某铁矿"))},
             {QStringLiteral("矿区编号"), V(QStringLiteral("430100123"))},
             {QStringLiteral("行政区代码"), V(QStringLiteral("430102"))},
             {QStringLiteral("通讯地址"), V(QStringLiteral("长沙市\r\n某路1号"))},
             {QStringLiteral("电话号码"), V(QStringLiteral("0731-88886666"))},
             {QStringLiteral("入选品位1"), V(12.345678)},
             {QStringLiteral("精矿品位1"), V(3.00005)},
             {QStringLiteral("矿床类型代码"), V(201)},
             {QStringLiteral("矿床类型"), V(QStringLiteral("旧的名称"))},
             {QStringLiteral("交通类别"), V(QStringLiteral("公路"))},
             {QStringLiteral("供水满足程度"), V(QStringLiteral("基本满足"))},
             {QStringLiteral("资源储量规模码"), V(2)},
             {QStringLiteral("备注"), V(QStringLiteral("备注一\n备注二"))}});
        row("报告", full,
            {{QStringLiteral("报告名称"), V(QStringLiteral("某某铁矿\r\n详查报告"))},
             {QStringLiteral("勘查阶段码"), V(3)},
             {QStringLiteral("探矿权人"), V(QStringLiteral("报告上的探矿权人"))},
             {QStringLiteral("报告提交日期"), V(QStringLiteral("2003年12月"))}});
        row("坐标", full, {{QStringLiteral("矿权面积"), V(1.25)}});
        // Degrees in the boundary, then a registration without one: its grid keeps the degree headings.
        row("登记", degrees);
        row("查明", degrees, {{QStringLiteral("电话号码"), V(QStringLiteral("88886666"))}});
        row("坐标", degrees,
            {{QStringLiteral("矿权坐标"),
              V(QStringLiteral("1,4,1,112.5,28.5,2,112.6,28.5,3,112.6,28.6,4,112.5,28.6,100,200,甲,1,"))}});
        row("登记", bare);
        row("坐标", bare, {{QStringLiteral("矿权面积"), V(2.5)}});
        row("登记", onlyCover, {{QStringLiteral("填表人"), V(QStringLiteral("李四"))}});
        row("报告", onlyCover, {{QStringLiteral("探矿权人"), V(QStringLiteral("只在报告里"))}});
        numbers << full << degrees << bare << onlyCover << QStringLiteral("1430000259999"); // the last is not stored
    }

    // The batch of all four pages onto `surface`, from the editor's pages or from the stored rows.
    void print(printer::Surface& surface, bool fromStoredRows)
    {
        previous = printer::SetCurrent(&surface);
        dialogs->expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
        const bool pages[4] = {true, true, true, true};
        PT::BatchHooks hooks;
        if (fromStoredRows) {
            PT::StoredFormSource form(*conn);
            for (int g = 0; g < 2; ++g)
                form.setCoordinateDegrees(g, TabParts(tab).Check1[static_cast<size_t>(g)]->isChecked());
            hooks.load = [&form](const QString& n) { return form.load(n); };
            hooks.shown = [this](const QString& n) { tab->LoadSingleRegistration(n); };
            PT::PrintBatch(job, form, numbers, pages, hooks);
        } else {
            PT::EditorFormSource form(*tab);
            hooks.load = [this](const QString& n) { return tab->LoadSingleRegistration(n); };
            PT::PrintBatch(job, form, numbers, pages, hooks);
        }
        printer::SetCurrent(previous);
        previous = nullptr;
        EXPECT_TRUE(dialogs->allAnswered());
    }

    // The editor as a batch leaves it, starting each run from the same registration.
    void startFrom(const QString& number)
    {
        ASSERT_TRUE(tab->LoadSingleRegistration(number));
    }

    QStringList numbers;
    print_testing::TestJob job;
    printer::Surface* previous = nullptr;
};

QString Describe(const RecordingSurface::Call& c)
{
    QStringList points;
    for (const QPoint& p : c.points)
        points << QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    return QStringLiteral("job %1 page %2 op %3 (%4, %5)-(%6, %7) \"%8\" %9 %10%11%12 w%13 %14 brush %15 [%16]")
        .arg(c.job)
        .arg(c.page)
        .arg(static_cast<int>(c.op))
        .arg(c.x, 0, 'g', 17)
        .arg(c.y, 0, 'g', 17)
        .arg(c.x2, 0, 'g', 17)
        .arg(c.y2, 0, 'g', 17)
        .arg(c.text, c.fontName)
        .arg(c.fontSize, 0, 'g', 17)
        .arg(c.bold ? QStringLiteral(" bold") : QString(), c.italic ? QStringLiteral(" italic") : QString())
        .arg(c.lineWidth)
        .arg(c.color.name())
        .arg(static_cast<int>(c.brush))
        .arg(points.join(u','));
}

TEST_F(StoredBatch, PrintsEveryCallAsTheEditorsPagesDid)
{
    // Twice: from a registration with plane coordinates and from one with degrees, so that the grids
    // of registrations without a boundary start from either mark.
    for (const QString& first : {numbers.front(), QStringLiteral("1430000250002")}) {
        SCOPED_TRACE(first.toStdString());
        RecordingSurface viaEditor, fromRows;
        startFrom(first);
        print(viaEditor, false);
        startFrom(first);
        print(fromRows, true);
        ASSERT_GT(viaEditor.calls.size(), 1000u);
        EXPECT_EQ(fromRows.jobs, viaEditor.jobs);
        EXPECT_EQ(fromRows.pages, viaEditor.pages);
        EXPECT_EQ(fromRows.calls.size(), viaEditor.calls.size());
        int differences = 0;
        for (size_t i = 0; i < std::min(viaEditor.calls.size(), fromRows.calls.size()) && differences < 10; ++i) {
            const QString want = Describe(viaEditor.calls[i]), got = Describe(fromRows.calls[i]);
            if (want != got) {
                ++differences;
                ADD_FAILURE() << "call " << i << "\n  editor: " << want.toStdString() << "\n  stored: " << got.toStdString();
            }
        }
        EXPECT_EQ(shell::CurrentRegNumber(), numbers.back()) << "the editor is left showing the last one";
        EXPECT_EQ(listTexts(), QStringList{numbers.back()});
    }
}

TEST_F(StoredBatch, PdfWordsStandWhereTheEditorsPagesPutThem)
{
    if (!pdf_probe::Available())
        GTEST_SKIP() << "poppler-utils is not installed";
    numbers = numbers.mid(numbers.size() - 7); // two generated, the hand-made ones
    std::vector<pdf_probe::Word> words[2];
    for (int stored = 0; stored < 2; ++stored) {
        startFrom(numbers.front());
        const QString file = path(QStringLiteral("batch%1.pdf").arg(stored));
        auto pdf = printer::MakePdfPrinter();
        dialogs->expectFile(file);
        print(*pdf, stored == 1);
        words[stored] = pdf_probe::Words(file);
    }
    ASSERT_GT(words[0].size(), 200u);
    ASSERT_EQ(words[1].size(), words[0].size());
    for (size_t i = 0; i < words[0].size(); ++i) {
        const pdf_probe::Word &a = words[0][i], &b = words[1][i];
        EXPECT_TRUE(a.text == b.text && a.page == b.page && a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax &&
                    a.yMax == b.yMax)
            << "word " << i << ": " << a.text.toStdString() << " p" << a.page << " (" << a.xMin << "," << a.yMin
            << ") against " << b.text.toStdString() << " p" << b.page << " (" << b.xMin << "," << b.yMin << ")";
    }
}

// While a batch prints from the stored rows the editor keeps showing its registration; it shows the
// last one read once the batch ends, whether it ran through or was broken off by an error.
TEST_F(StoredBatch, TheEditorIsLeftAloneUntilTheBatchEnds)
{
    const QStringList batch = numbers.mid(numbers.size() - 4);
    for (const bool brokenOff : {false, true}) {
        SCOPED_TRACE(brokenOff ? "broken off" : "run through");
        startFrom(numbers.front());
        RecordingSurface surface;
        previous = printer::SetCurrent(&surface);
        if (!brokenOff)
            dialogs->expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
        PT::StoredFormSource form(*conn);
        PT::BatchHooks hooks;
        hooks.load = [&form](const QString& n) { return form.load(n); };
        hooks.shown = [this](const QString& n) { tab->LoadSingleRegistration(n); };
        QStringList shownMeanwhile;
        hooks.progress = [&](int position, int, const QString&) {
            shownMeanwhile << shell::CurrentRegNumber();
            if (brokenOff && position == 3)
                throw std::runtime_error("broken off");
            return true;
        };
        const bool pages[4] = {true, true, true, true};
        if (brokenOff)
            EXPECT_THROW(PT::PrintBatch(job, form, batch, pages, hooks), std::runtime_error);
        else
            PT::PrintBatch(job, form, batch, pages, hooks);
        printer::SetCurrent(previous);
        previous = nullptr;
        EXPECT_EQ(shownMeanwhile.join(u' '), QStringList(shownMeanwhile.size(), numbers.front()).join(u' '));
        const QString last = brokenOff ? batch[1] : batch.back();
        EXPECT_EQ(shell::CurrentRegNumber(), last);
        EXPECT_EQ(listTexts(), QStringList{last});
        EXPECT_TRUE(dialogs->allAnswered());
    }
}

// A registration whose boundary the grids cannot hold is left out, as the editor's load leaves it out.
TEST_F(StoredBatch, AnUnreadableBoundaryIsNotRead)
{
    const QString broken = QStringLiteral("1430000250009");
    row("登记", broken);
    row("坐标", broken, {{QStringLiteral("矿权坐标"), db::Value(QStringLiteral("1,0,"))}});
    PT::StoredFormSource form(*conn);
    dialogs->expectBoxStarting(QStringLiteral("Error # "), QStringLiteral("Error"), ui::vbOKOnly);
    EXPECT_FALSE(form.load(broken));
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(form.load(QStringLiteral("1430000250003")));
}

} // namespace
