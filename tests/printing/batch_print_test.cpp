// Batch printing: the list moves, the run with its checks and mends on the recording surface, and
// PDF files of a batch and of long coordinate grids.
#include "batch_print.h"
#include "editor_form_source.h"
#include "fake_editor.h"
#include "form_page.h"
#include "frm_print_many.h"
#include "page_geometry.h"
#include "pdf_probe.h"
#include "print_driver.h"
#include "print_fakes.h"
#include "print_fixtures.h"
#include "print_surface.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "stored_form.h"
#include "test_support.h"
#include "watched_dialogs.h"

#include "../editor/editor_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStringListModel>
#include <gtest/gtest.h>

using printer::RecordingSurface;
using print_testing::FakeForm;
using testing_support::ScriptedDialogs;
namespace PT = Module_PrintTable;

namespace {

// Exercises batch printing without a real printer: a recording surface keeps paper changes, jobs
// and drawing calls as data, and the last tests write a PDF and read its words and pages back. A
// run takes a form source, a list of numbers, four page flags and hooks; the load hook fills the
// form, the progress hook can stop the run and the shown hook hands a number to the editor. The
// current surface and the registered editor are shared program state, so fixtures install their
// own in SetUp and put things back in TearDown. Expected message boxes are scripted before the run
// that raises them.
TEST(BatchLists, MovesKeepTheirOrders)
{
    QStringList left{"a", "b", "c", "d", "e"}, right{"x"};
    // Positions 3, 0 and 2 are d, a and c. They arrive as d, c, a, so the order is by falling
    // position, not the order in which the positions were given.
    PT::MoveSelected(left, {3, 0, 2}, right);
    EXPECT_EQ(right, (QStringList{"x", "d", "c", "a"})) << "several selected numbers arrive in reverse order";
    EXPECT_EQ(left, (QStringList{"b", "e"}));
    // Unlike the selected move, this one keeps the list order and appends behind what the target
    // already holds: b and e land after a.
    PT::MoveAll(left, right);
    EXPECT_EQ(right, (QStringList{"x", "d", "c", "a", "b", "e"}));
    EXPECT_TRUE(left.isEmpty());
    QStringList back{"z"};
    PT::MoveAll(right, back);
    EXPECT_EQ(back, (QStringList{"z", "x", "d", "c", "a", "b", "e"}));
}

class Batch : public ::testing::Test {
protected:
    void SetUp() override
    {
        print_testing::ResetProgramState();
        // SetCurrent hands back the surface it replaces; TearDown needs that pointer to undo the
        // change.
        previous = printer::SetCurrent(&surface);
        shell::SetEditor(&shown); // the editor that each load makes show its registration
        // Stands in for reading a registration. It logs the number, makes it the editor's current
        // one and writes it into the form, where the cover picks it up. All of this happens even
        // for a number in `failing`; just the answer differs.
        hooks.load = [this](const QString& number) {
            loads << number;
            shown.CurrentRegNumber = number;
            form.texts.insert(QStringLiteral("Kn1Data_0"), number);
            return !failing.contains(number);
        };
    }
    void TearDown() override
    {
        printer::SetCurrent(previous);
        shell::SetEditor(nullptr);
    }
    void run(const QStringList& numbers) { PT::PrintBatch(job, form, numbers, pages, hooks); }
    // Boils the recorded calls down to text drawn at the footer position or beginning with 111,
    // each as job:text. A cover drawn as job 0 gives "0:1110000250002", and the coordinates page
    // after it gives "1:4".
    QStringList footersAndNumbers() const
    {
        QStringList out;
        for (const auto& c : surface.calls)
            if (c.op == RecordingSurface::Op::Text &&
                ((c.x == PT::kFooterX && c.y == PT::kFooterY) || c.text.startsWith(QStringLiteral("111"))))
                out << QStringLiteral("%1:%2").arg(c.job).arg(c.text.trimmed());
        return out;
    }

    RecordingSurface surface;
    printer::Surface* previous = nullptr;
    testing_support::FakeEditor shown;
    FakeForm form;
    PT::BatchHooks hooks;
    QStringList loads, failing;
    // One flag for each form page; the default asks for the cover (0) and the coordinates page
    // (3), so each printed registration makes two jobs.
    bool pages[4] = {true, false, false, true};
    ScriptedDialogs dialogs;
    print_testing::TestJob job;
};

const int kInfo = ui::vbOKOnly | ui::vbInformation;

TEST_F(Batch, ChecksBeforeAnythingStarts)
{
    dialogs.expectBox(QStringLiteral("没有选择登记号!"), QStringLiteral("提示"), kInfo);
    run({});
    // With these two cleared no page is left chosen, while the number list is now filled, so the
    // run gets past the first check and stops at the second.
    pages[0] = pages[3] = false;
    dialogs.expectBox(QStringLiteral("请先选择打印页！"), QStringLiteral("提示"), kInfo);
    run({QStringLiteral("1110000250001")});
    EXPECT_TRUE(loads.isEmpty());

    // Unsaved edits in the editor: a failed save or Cancel starts nothing.
    pages[0] = true;
    testing_support::FakeEditor editor;
    // Makes the editor refuse when the batch asks it to settle unsaved edits; that question has to
    // come before a load or a paper change.
    editor.keepGoing = false;
    shell::SetEditor(&editor);
    run({QStringLiteral("1110000250001")});
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("settle")});
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_TRUE(surface.paperChanges.empty());
}

TEST_F(Batch, TwoRegistrationsInRunOrder)
{
    job.PrintRegNumber = true;
    // Starting in landscape forces the batch to switch the paper, so both the switch and its
    // restoring show up in paperChanges.
    surface.orient = printer::kLandscape;
    dialogs.expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
    // The higher number goes first, so a run that sorted its list would fail the checks below.
    run({QStringLiteral("1110000250002"), QStringLiteral("1110000250001")});
    EXPECT_EQ(loads, (QStringList{"1110000250002", "1110000250001"}));
    EXPECT_EQ(surface.jobs, 4) << "cover and coordinates page of each";
    // Jobs count from 0 across the whole batch: 0 and 1 are the cover and coordinates page of the
    // first number, 2 and 3 those of the second.
    EXPECT_EQ(footersAndNumbers(), (QStringList{"0:1110000250002", "1:4", "2:1110000250001", "3:4"}));
    EXPECT_EQ(surface.paperChanges, (std::vector<std::pair<int, int>>{{9, 1}, {9, 2}})) << "switched once, restored once";
    // Both registrations run inside a single print command, which is why the paper is switched and
    // restored once and not per registration.
    EXPECT_EQ(surface.commands, 1);
}

TEST_F(Batch, ARefusalEndsTheBatch)
{
    surface.available = false;
    surface.orient = printer::kLandscape;
    dialogs.expectBox(QStringLiteral("当前设置的打印机不可用..."), QStringLiteral("错误"), ui::vbOKOnly | ui::vbExclamation);
    run({QStringLiteral("1110000250001"), QStringLiteral("1110000250002")});
    // The refusal shows up after the first registration was loaded and the paper switched, so one
    // load is recorded and the paper still has to be restored.
    EXPECT_EQ(loads.size(), 1);
    EXPECT_EQ(surface.jobs, 0);
    EXPECT_EQ(surface.paperChanges, (std::vector<std::pair<int, int>>{{9, 1}, {9, 2}})) << "the paper is put back";
    EXPECT_EQ(surface.orient, printer::kLandscape);
}

TEST_F(Batch, ARegistrationThatDoesNotLoadIsLeftOut)
{
    failing << QStringLiteral("1110000250002");
    dialogs.expectBox(QStringLiteral("以下登记号未能读取，没有打印：1110000250002"), QStringLiteral("提示"),
                      ui::vbOKOnly | ui::vbExclamation);
    run({QStringLiteral("1110000250001"), QStringLiteral("1110000250002"), QStringLiteral("1110000250003")});
    // The failed number does not end the batch: the third is still loaded, and the two that loaded
    // give 2 x 2 = 4 jobs.
    EXPECT_EQ(loads.size(), 3);
    EXPECT_EQ(surface.jobs, 4);
}

// A stop asked for between two registrations ends the batch there and says how far it came, never
// "输出完毕!"; stopped before the first, nothing was printed and nothing is said.
TEST_F(Batch, StoppingSaysHowFarTheBatchCame)
{
    const QStringList numbers{QStringLiteral("1110000250001"), QStringLiteral("1110000250002"),
                              QStringLiteral("1110000250003")};
    // Positions count from 1, and progress is asked before the load. With stopAt 2, position 1
    // passes and is printed, position 2 is refused, and the message reads 1/3.
    const struct Case {
        int stopAt; // the position whose progress call answers false
        const char* message;
    } cases[] = {
        {2, "打印已取消：已输出1/3个登记书。"},
        {3, "打印已取消：已输出2/3个登记书。"},
        {1, nullptr},
    };
    for (const Case& c : cases) {
        loads.clear();
        // The lambda refers to the loop's current case, so the hook is set anew in each pass and
        // must not be called once the loop is over.
        hooks.progress = [&c](int position, int, const QString&) { return position < c.stopAt; };
        if (c.message)
            dialogs.expectBox(QString::fromUtf8(c.message), QStringLiteral("提示"), kInfo);
        run(numbers);
        EXPECT_EQ(loads.size(), c.stopAt - 1) << c.stopAt;
        EXPECT_TRUE(dialogs.allAnswered()) << c.stopAt;
    }
    // The dialog log gathers the calls of all three runs, so one look at the end covers them
    // together.
    for (const auto& call : dialogs.calls())
        EXPECT_NE(call.prompt, QStringLiteral("输出完毕!"));
}

TEST_F(Batch, DialogPageBoxes)
{
    FrmPrintMany dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("批量打印"));
    for (QCheckBox* box : dlg.Check1)
        EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(dlg.Check2->isEnabled()) << "enabled until the first click of a page box";
    EXPECT_FALSE(dlg.Check3->isEnabled());
    // Check5 sets all page boxes at once: the first click ticks them, the second clears them.
    // Check2 follows, staying enabled while they are ticked and going disabled once they are
    // cleared.
    dlg.Check5->click();
    for (QCheckBox* box : dlg.Check1)
        EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(dlg.Check2->isEnabled());
    dlg.Check5->click();
    for (QCheckBox* box : dlg.Check1)
        EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(dlg.Check2->isEnabled());
}

// The dialog over the editor: a run pumps events between registrations, so whatever the clerk
// clicks meanwhile must not change the run.
class BatchDialog : public editor_testing::EditorTest {
protected:
    // Each load runs the test's step, where pumped events would come in; the pages are the open
    // editor's.
    struct LoadingEditor : testing_support::FakeEditor {
        // Runs inside the editor's load; left empty, the load just succeeds. The pages stay
        // untouched either way.
        std::function<void()> duringLoad;
        editor::PagesView* pages = nullptr;
        bool LoadSingleRegistration(const QString&) override
        {
            if (duringLoad)
                duringLoad();
            return true;
        }
        editor::PagesView* Pages() override { return pages; }
    };

    void SetUp() override
    {
        EditorTest::SetUp();
        previous = printer::SetCurrent(&surface);
        // The fake editor lends out the real pages view that open() gives, so the base SetUp must
        // have run, and the view is set before the editor is registered.
        editor.pages = open();
        shell::SetEditor(&editor);
    }
    void TearDown() override
    {
        // Unregistered before the base TearDown, so that program state no longer leads to the fake
        // editor while the real one is taken down.
        shell::SetEditor(nullptr);
        printer::SetCurrent(previous);
        EditorTest::TearDown();
    }

    LoadingEditor editor;
    RecordingSurface surface;
    printer::Surface* previous = nullptr;
};

TEST_F(BatchDialog, ClicksDuringARunChangeNothingOfIt)
{
    // This choice lives outside the dialog and could carry over from elsewhere; starting from
    // false lets the check after the run detect a stray tick.
    PT::RegNumberChoice() = false;
    FrmPrintMany dlg;
    dlg.List2Items->setStringList({QStringLiteral("1110000250001"), QStringLiteral("1110000250002")});
    dlg.Check1[0]->click(); // the cover only
    const std::vector<QAbstractButton*> boxes{dlg.Check1[0], dlg.Check1[1], dlg.Check1[2], dlg.Check1[3],
                                              dlg.Check2,    dlg.Check3,    dlg.Check4,    dlg.Check5};
    // Taken after the cover is ticked, because clicking a page box itself changes which boxes are
    // enabled.
    std::vector<bool> before;
    for (QAbstractButton* b : boxes)
        before.push_back(b->isEnabled());
    // Clicks queued now arrive where the run lets events in, before each registration.
    int loads = 0, rounds = 0;
    editor.duringLoad = [&] { ++loads; };
    // Each round clicks all the boxes and the first queues the second, giving one round for each
    // of the two registrations. The function refers to itself and to local counters, which stay
    // alive because Command1's click returns after the run.
    std::function<void()> clickAll = [&] {
        ++rounds;
        for (QAbstractButton* b : boxes)
            b->click();
        if (rounds < 2)
            QMetaObject::invokeMethod(&dlg, clickAll, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&dlg, clickAll, Qt::QueuedConnection);
    dialogs->expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
    dlg.Command1->click();

    EXPECT_EQ(rounds, 2) << "clicked before each registration";
    EXPECT_EQ(loads, 1) << "the pages print from the stored rows; the editor loads the last one";
    EXPECT_FALSE(PT::RegNumberChoice()) << "打印登记号 ticked while the first one printed";
    EXPECT_EQ(surface.jobs, 2) << "the cover of each";
    EXPECT_TRUE(dlg.Check1[0]->isChecked());
    EXPECT_FALSE(dlg.Check5->isChecked());
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->isEnabled(), before[i]) << boxes[i]->objectName().toStdString() << " after the run";
}

// A batch stopped between two registrations: while the run's last message is up the status bar no
// longer reads the progress of the registration that was not printed.
TEST_F(BatchDialog, AStoppedRunTellsItsEndWithTheDialogsOwnStatus)
{
    FrmPrintMany dlg;
    dlg.List2Items->setStringList(
        {QStringLiteral("1110000250001"), QStringLiteral("1110000250002"), QStringLiteral("1110000250003")});
    dlg.Check1[0]->click();
    int rounds = 0;
    // Round 1 arrives before the first registration and merely queues the next; round 2 arrives
    // before the second and presses Command2. One of three is printed, as the message says.
    std::function<void()> stopAtSecond = [&] {
        if (++rounds == 2)
            dlg.Command2->click(); // 取 消 while the run goes: stop after the current registration
        else
            QMetaObject::invokeMethod(&dlg, stopAtSecond, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&dlg, stopAtSecond, Qt::QueuedConnection);
    QString statusAtMessage;
    testing_support::WatchedDialogs boxes;
    // Reads the status bar while the box is still up; a check after the click alone would miss a
    // progress text that was cleared too late.
    boxes.whileShown = [&](const QString&) { statusAtMessage = main->statusText(1); };
    boxes.expectBox(QStringLiteral("打印已取消：已输出1/3个登记书。"), QStringLiteral("提示"), kInfo);
    dlg.Command1->click();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(statusAtMessage, QStringLiteral("打印登记书选择..."));
    EXPECT_EQ(main->statusText(1), QStringLiteral("打印登记书选择..."));
}

// PDF files: a batch through the editor, and the continuation pages of long grids.
class BatchToPdf : public print_testing::EditorToPdf {};

// The file dialog cancelled: nothing was printed, and the editor keeps its list and its registration.
TEST_F(BatchToPdf, CancellingTheFileLeavesTheEditorAsItWas)
{
    const QStringList numbers{QStringLiteral("1110000250002"), QStringLiteral("1110000250001")};
    for (const QString& n : numbers)
        row("登记", n);
    open();
    clickListNode(numbers[1]);
    ASSERT_EQ(shell::CurrentRegNumber(), numbers[1]);
    const QStringList listed = listTexts();
    dialogs->expectFile(QString());
    PT::StoredFormSource form(*conn);
    PT::BatchHooks hooks;
    hooks.load = [&form](const QString& n) { return form.load(n); };
    // The stored rows feed the form, so this hook is the batch's way into the editor. The current
    // number alone could not reveal a reload, since numbers[1] is also the last of the batch; the
    // list can, because a load leaves just the loaded number in it, as the next test shows.
    hooks.shown = [this](const QString& n) { tab->LoadSingleRegistration(n); };
    const bool pages[4] = {true, false, false, false};
    PT::PrintBatch(job, form, numbers, pages, hooks);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(listTexts(), listed);
    EXPECT_EQ(shell::CurrentRegNumber(), numbers[1]);
    EXPECT_EQ(list().node(list().selected()).text(), numbers[1]);
}

TEST_F(BatchToPdf, TwoRegistrationsInOneFile)
{
    const QStringList numbers{QStringLiteral("1110000250002"), QStringLiteral("1110000250001")};
    for (const QString& n : numbers)
        row("登记", n);
    open();
    job.PrintRegNumber = true;
    const QString file = path(QStringLiteral("batch.pdf"));
    dialogs->expectFile(file);
    dialogs->expectBox(QStringLiteral("输出完毕!"), QStringLiteral("提示"), kInfo);
    // Here the form reads from the editor itself, so each load must go through the tab, and no
    // shown hook is needed to leave the last registration on view.
    PT::EditorFormSource form(*tab);
    PT::BatchHooks hooks;
    hooks.load = [this](const QString& n) { return tab->LoadSingleRegistration(n); };
    const bool pages[4] = {true, false, false, false};
    PT::PrintBatch(job, form, numbers, pages, hooks);
    EXPECT_EQ(pdf_probe::Pages(file), 2);
    const auto words = pdf_probe::Words(file);
    // The page argument counts from 0: the first number in the run stands on page 0, the second on
    // page 1.
    EXPECT_NE(pdf_probe::Find(words, numbers[0], 0), nullptr);
    EXPECT_NE(pdf_probe::Find(words, numbers[1], 1), nullptr);
    EXPECT_EQ(shell::CurrentRegNumber(), numbers[1]) << "the editor is left showing the last one";
    EXPECT_EQ(listTexts(), QStringList{numbers[1]});
}

TEST_F(BatchToPdf, LongGridsGiveContinuationPages)
{
    FakeForm form;
    std::vector<QStringList> grid{{"序号", "拐点号", "X(起标高)", "Y(止标高)", "矿体标识", "性质"}};
    // Builds 40 full corner rows with values that can be told apart: row 1 holds 39500001 and
    // 4400001, row 40 holds 39500040 and 4400040.
    for (int i = 1; i <= 40; ++i)
        grid.push_back({QString::number(i), QString::number(i), QStringLiteral("39%1").arg(500000 + i),
                        QStringLiteral("4%1").arg(400000 + i), "", ""});
    // A closing row that carries its number and nothing else; the second grid below has just such
    // a row under the same headings.
    grid.push_back({"41", "", "", "", "", ""});
    form.grids = {grid, {grid.front(), {"1", "", "", "", "", ""}}};
    const QString file = path(QStringLiteral("grid.pdf"));
    dialogs->expectFile(file);
    // Prints the one page directly, without PrintBatch, so no load hook is involved, but still
    // inside a print command.
    ASSERT_TRUE(MAINBAS::RunPrintCommand([&] {
        PT::PrintFormPage(*pdf, job, form, std::vector<PT::PrintControl>{}, QStringLiteral("KNPIC"), 3, QString(), true);
        return MAINBAS::PrintOutcome::Printed;
    }));
    EXPECT_EQ(pdf_probe::Pages(file), 3);
    const auto words = pdf_probe::Words(file);
    EXPECT_NE(pdf_probe::Find(words, QStringLiteral("4-1"), 1), nullptr);
    // The long grid runs over twice: the pages after the first are marked 4-1 and 4-2, and the
    // last full corner, row 40, has to land on the third.
    EXPECT_NE(pdf_probe::Find(words, QStringLiteral("4-2"), 2), nullptr);
    EXPECT_NE(pdf_probe::Find(words, QStringLiteral("39500040"), 2), nullptr);
}

} // namespace
