/*
 * Lets the user tick pages and move registration numbers from the left list to the right one, then
 * prints the right-hand list as one batch. Page ticks, the stored-row source and a set of hooks go
 * to PrintBatch, which runs inside the print button's handler. The progress hook pumps events
 * there, so the dialog stays live during a run and its handlers can be entered again. Two flags
 * govern this: one marks the run, the other carries a stop request to the next progress call.
 */
#include "frm_print_many.h"

#include "batch_print.h"
#include "dialog_parts.h"
#include "editor_form_source.h"
#include "editor_port.h"
#include "form_template.h"
#include "main_window_port.h"
#include "pages_view.h"
#include "print_job.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "stored_form.h"
#include "twips.h"
#include "whole_items.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <vector>

namespace {
// Twips, 1440 to the inch: the width is 6345 / 1440, about 4.4 inches.
constexpr int kWidth = 6345;
constexpr int kHeight = 5340;

void ShowDialogStatus()
{
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->setStatusText(1, QStringLiteral("打印登记书选择..."));
}

// The selection model promises no sorted order, so the rows may come in the order they were
// picked.
std::vector<int> SelectedRows(const QListView* list)
{
    std::vector<int> rows;
    for (const QModelIndex& i : list->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    return rows;
}
} // namespace

FrmPrintMany::FrmPrintMany(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    setObjectName(QStringLiteral("FrmPrintMany"));
    setWindowTitle(QStringLiteral("批量打印"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    ui::AddDialogHeader(this, kWidth, 660, QStringLiteral("登记书打印设置"), QRect(240, 210, 3000, 255),
                        QFont(QStringLiteral("宋体"), 9));
    ui::AddStandardIcon(this, QStyle::SP_FileDialogDetailedView, 5640, 120, 420);
    auto* hint = new QLabel(QStringLiteral("请选择需要打印输出的登记书页。"), this);
    ui::SetTwipsGeometry(hint, 240, 760, 5000, 255);

    auto* pagesFrame = new QGroupBox(QStringLiteral("选择页"), this);
    ui::SetTwipsGeometry(pagesFrame, 240, 1040, 5865, 900);
    const char* captions[] = {"封页", "第一页", "第二页", "坐  标"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(captions[i]), pagesFrame);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // Lefts run 180, 1380, 2580, 3780; a width of 1100 leaves 100 twips between neighbours.
        ui::SetTwipsGeometry(box, 180 + i * 1200, 270, 1100, 255);
        // The clicked signal comes from the user's clicks and not from setChecked, so code that
        // sets a box must call its handler itself.
        connect(box, &QCheckBox::clicked, this, [this] { Check1_Click(); });
        Check1[static_cast<size_t>(i)] = box;
    }
    auto makeBox = [this](QWidget* parent, const char* name, const char* caption, QRect place) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
        box->setObjectName(QString::fromUtf8(name));
        ui::SetTwipsGeometry(box, place);
        return box;
    };
    Check3 = makeBox(pagesFrame, "Check3", "打印奇数页", QRect(180, 570, 1300, 255));
    Check4 = makeBox(pagesFrame, "Check4", "打印偶数页", QRect(1560, 570, 1300, 255));
    Check5 = makeBox(pagesFrame, "Check5", "打印全部", QRect(2940, 570, 1300, 255));
    Check3->setEnabled(false);
    Check4->setEnabled(false);
    connect(Check5, &QCheckBox::clicked, this, [this] { Check5_Click(); });
    Check2 = makeBox(this, "Check2", "打印登记号", QRect(240, 2000, 2000, 255));
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });

    auto* numbersFrame = new QGroupBox(QStringLiteral("选择登记号"), this);
    ui::SetTwipsGeometry(numbersFrame, 240, 2320, 5865, 2340);
    // The model is returned through the reference parameter and belongs to the list, which deletes
    // it.
    auto makeList = [numbersFrame](const char* name, int left, QStringListModel*& model) {
        auto* list = new QListView(numbersFrame);
        list->setObjectName(QString::fromUtf8(name));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true); // keeps a list of 100,000 numbers quick to lay out
        model = new QStringListModel(list);
        list->setModel(model);
        ui::SetTwipsGeometry(list, left, 270, 2400, 1950);
        ui::ShowItemsWhole(list);
        ui::WidenToShowWhole(list, ui::WidestRegistrationNumber());
        return list;
    };
    List1 = makeList("List1", 120, List1Items);
    List2 = makeList("List2", 3345, List2Items);
    const char* moves[][2] = {{">", "添加"}, {"<", "删除"}, {">>", "全部添加"}, {"<<", "全部删除"}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(moves[i][0]), numbersFrame);
        b->setObjectName(QStringLiteral("Command3_%1").arg(i));
        b->setToolTip(QString::fromUtf8(moves[i][1]));
        ui::SetTwipsGeometry(b, 2640, 420 + i * 450, 600, 330);
        connect(b, &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
        Command3[static_cast<size_t>(i)] = b;
    }
    Command1 = new QPushButton(QStringLiteral("打 印"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("打印"));
    ui::SetTwipsGeometry(Command1, 3600, 4800, 1140, 375);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command2 = new QPushButton(QStringLiteral("取 消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("取消"));
    ui::SetTwipsGeometry(Command2, 4860, 4800, 1140, 375);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Runs last because it sets Check2 and fills List1Items, which must exist by then.
    Form_Load();
}

FrmPrintMany::~FrmPrintMany() = default;

void FrmPrintMany::Form_Load()
{
    if (QWidget* main = ui::MainWidget())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
    // Held in a member so that the status scope lasts as long as the dialog.
    status_ = std::make_unique<shell::DialogStatusScope>(QStringLiteral("PRINT"), QStringLiteral("打印登记书选择..."));
    Check2->setChecked(Module_PrintTable::RegNumberChoice());
    // Without a connection the left list stays empty, and the print button's handler returns at
    // once.
    if (MAINBAS::vars.AdoConn)
        ui::Guarded(
            [this] { List1Items->setStringList(Module_PrintTable::BatchNumbers(MAINBAS::SharedConnection())); });
}

// The registration number can be chosen only while the first page box, the cover, is ticked.
// Disabling Check2 leaves its tick as it was.
void FrmPrintMany::Check1_Click() { Check2->setEnabled(Check1[0]->isChecked()); }

// Written through the returned reference, so the next dialog's Form_Load starts with this choice.
void FrmPrintMany::Check2_Click() { Module_PrintTable::RegNumberChoice() = Check2->isChecked(); }

// Unticking clears all four page boxes as well, including those ticked one by one.
void FrmPrintMany::Check5_Click()
{
    const bool all = Check5->isChecked();
    if (all) {
        Check3->setChecked(false);
        Check4->setChecked(false);
    }
    for (QCheckBox* box : Check1) {
        box->setChecked(all);
        // setChecked sends no click, so Check2's enabled state is brought up to date by hand.
        Check1_Click();
    }
}

void FrmPrintMany::Command3_Click(int index)
{
    // Even indexes move right and odd ones left; below 2 only the selected rows move. Index 3 thus
    // empties List2 into List1.
    const bool right = index == 0 || index == 2;
    QListView* source = right ? List1 : List2;
    QStringListModel* from = right ? List1Items : List2Items;
    QStringListModel* to = right ? List2Items : List1Items;
    // Both lists are changed as copies and set back together. The selection must be read before
    // that, because setStringList resets the model and clears it.
    QStringList a = from->stringList(), b = to->stringList();
    if (a.isEmpty())
        return;
    if (index < 2)
        Module_PrintTable::MoveSelected(a, SelectedRows(source), b);
    else
        Module_PrintTable::MoveAll(a, b);
    from->setStringList(a);
    to->setStringList(b);
}

void FrmPrintMany::Command1_Click()
{
    shell::EditorPort* editor = shell::Editor();
    editor::PagesView* editorPages = editor ? editor->Pages() : nullptr;
    // The editor's pages are needed for their degree boxes, and running_ keeps a second batch from
    // starting inside the first while events are pumped.
    if (!editorPages || running_ || !MAINBAS::vars.AdoConn)
        return;
    running_ = true;
    stopRequested_ = false;
    // Events are pumped between registrations: the page boxes and "打印登记号" stay as chosen for the
    // whole run, as do the lists.
    const std::vector<QWidget*> locked{Command1,  List1,     List2,     Command3[0], Command3[1], Command3[2],
                                       Command3[3], Check1[0], Check1[1], Check1[2],  Check1[3],  Check2,
                                       Check3,      Check4,    Check5};
    // Earlier states are kept because some boxes may already be disabled, such as Check3, or
    // Check2 without the cover; enabling everything afterwards would unlock those too.
    std::vector<bool> wasEnabled;
    for (QWidget* w : locked) {
        wasEnabled.push_back(w->isEnabled());
        w->setEnabled(false);
    }
    ui::Guarded([&] {
        const bool pages[4] = {Check1[0]->isChecked(), Check1[1]->isChecked(), Check1[2]->isChecked(),
                               Check1[3]->isChecked()};
        // The pages print from each registration's stored rows; the editor loads only the last one,
        // which it is left showing.
        Module_PrintTable::StoredFormSource form(MAINBAS::SharedConnection());
        // Whether each grid prints in degrees follows the open editor's boxes and applies to every
        // registration in the run.
        for (int grid = 0; grid < 2; ++grid)
            form.setCoordinateDegrees(grid, editorPages->degreesBox(grid)->isChecked());
        Module_PrintTable::BatchHooks hooks;
        // The hooks refer to locals of this block, so they may be used only until PrintBatch
        // returns.
        hooks.load = [&form](const QString& number) { return form.load(number); };
        hooks.shown = [editor](const QString& number) { editor->LoadSingleRegistration(number); };
        hooks.progress = [this](int position, int count, const QString& number) {
            // Lets the clerk ask to stop between two registrations of a long run.
            QApplication::processEvents();
            // Tested after the events are pumped, so a cancel pressed during the last registration
            // counts before the next begins.
            if (stopRequested_)
                return false;
            if (shell::MainWindowPort* main = shell::MainWindow())
                main->setStatusText(1, QStringLiteral("正在打印第%1/%2个登记书：%3").arg(position).arg(count).arg(number));
            // Positions count from 1 and rows from 0: position 1 selects row 0. The test skips a
            // position past the list's end.
            if (List2->model()->rowCount() >= position)
                List2->setCurrentIndex(List2->model()->index(position - 1, 0));
            return true;
        };
        // The run's progress gives way to the dialog's own text before the run's last message.
        hooks.ended = [] { ShowDialogStatus(); };
        printing::PrintJob job;
        job.PrintRegNumber = Check2->isChecked();
        job.ReserveEditorOpen = myvbs::vars.ReserveEditorOpen;
        Module_PrintTable::PrintBatch(job, form, List2Items->stringList(), pages, hooks);
    });
    // Also restores the text when the run ended without reaching the ended hook.
    ShowDialogStatus();
    for (size_t i = 0; i < locked.size(); ++i)
        locked[i]->setEnabled(wasEnabled[i]);
    running_ = false;
}

void FrmPrintMany::Command2_Click()
{
    // This button is left out of the locked widgets so that it can be pressed during a run. It
    // only sets the flag; the progress hook acts on it.
    if (running_) {
        stopRequested_ = true;
        return;
    }
    reject();
}

// Escape and the window's close button arrive here too, through reject. Refusing them during a run
// keeps the dialog open while Command1_Click is still using its widgets.
void FrmPrintMany::done(int result)
{
    if (running_) {
        stopRequested_ = true;
        return;
    }
    QDialog::done(result);
}
