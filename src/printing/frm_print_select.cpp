/*
 * Shows a fixed-size dialog for picking the pages of a registration to print and starts the print
 * from it. The constructor builds the controls and then runs Form_Load, which positions the dialog
 * and restores the remembered number choice. That choice lives behind
 * Module_PrintTable::RegNumberChoice(), so it outlasts the dialog, while the page boxes start
 * checked in a new one. The print button gathers the boxes into a fresh PrintJob and passes it to
 * PrintChosenPages, which does the checking, printing and messages.
 */
#include "frm_print_select.h"

#include "dialog_parts.h"
#include "editor_form_source.h"
#include "editor_port.h"
#include "form_template.h"
#include "frm_print_many.h"
#include "main_window_port.h"
#include "print_driver.h"
#include "print_job.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kWidth = 4950;
constexpr int kHeight = 3285;
} // namespace

FrmPrintSelect::FrmPrintSelect(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    setObjectName(QStringLiteral("FrmPrintSelect"));
    setWindowTitle(QStringLiteral("打印登记表单"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    ui::AddDialogHeader(this, kWidth, 660, QStringLiteral("登记书打印设置"), QRect(240, 210, 3000, 255),
                        QFont(QStringLiteral("宋体"), 9));
    ui::AddStandardIcon(this, QStyle::SP_FileDialogDetailedView, 4200, 120, 420);
    auto* hint = new QLabel(QStringLiteral("请选择需要打印输出的登记书页。"), this);
    ui::SetTwipsGeometry(hint, 240, 780, 4400, 255);
    auto* frame = new QGroupBox(QStringLiteral("选择页"), this);
    ui::SetTwipsGeometry(frame, 240, 1080, 4470, 660);
    const char* captions[] = {"封页", "第一页", "第二页", "坐  标"};
    // The boxes sit at x 180, 1260, 2340 and 3420 inside the frame; the last ends at 4420, just
    // within the frame's 4470 twips.
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = new QCheckBox(QString::fromUtf8(captions[i]), frame);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        box->setChecked(true);
        ui::SetTwipsGeometry(box, 180 + i * 1080, 300, 1000, 255);
        // clicked comes from user action and not from setChecked, so initial states set in code do
        // not run the handlers.
        connect(box, &QCheckBox::clicked, this, [this] { Check1_Click(); });
        Check1[static_cast<size_t>(i)] = box;
    }
    Check2 = new QCheckBox(QStringLiteral("打印登记号"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    ui::SetTwipsGeometry(Check2, 240, 1860, 2000, 255);
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    ui::AddLine(this, 0, 2280, kWidth, 30);
    const char* buttons[] = {"打印", "取消"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttons[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        ui::SetTwipsGeometry(b, 2280 + i * 1260, 2520, 1140, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    Form_Load();
}

// The header only forward-declares DialogStatusScope, so the destructor is defined here, where
// unique_ptr can see the whole type.
FrmPrintSelect::~FrmPrintSelect() = default;

void FrmPrintSelect::Form_Load()
{
    if (QWidget* main = ui::MainWidget())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
    status_ = std::make_unique<shell::DialogStatusScope>(QStringLiteral("PRINT"), QStringLiteral("打印登记书选择..."));
    Check2->setChecked(Module_PrintTable::RegNumberChoice());
}

// Disabling Check2 keeps its tick, so checking the first box again brings the earlier choice back.
void FrmPrintSelect::Check1_Click() { Check2->setEnabled(Check1[0]->isChecked()); }

// Stored at the click itself, so cancelling the dialog does not undo it.
void FrmPrintSelect::Check2_Click() { Module_PrintTable::RegNumberChoice() = Check2->isChecked(); }

void FrmPrintSelect::Command1_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    editor::PagesView* editorPages = shell::OpenEditorPages();
    if (!editorPages)
        return;
    // Nothing here closes the dialog, so another selection can be printed; a new job per click
    // keeps page choices and saved paper from carrying over.
    ui::Guarded([&] {
        const bool pages[4] = {Check1[0]->isChecked(), Check1[1]->isChecked(), Check1[2]->isChecked(),
                               Check1[3]->isChecked()};
        Module_PrintTable::EditorFormSource form(*editorPages);
        printing::PrintJob job;
        job.PrintRegNumber = Check2->isChecked();
        job.ReserveEditorOpen = myvbs::vars.ReserveEditorOpen;
        Module_PrintTable::PrintChosenPages(job, form, pages);
    });
}

namespace Module_PrintTable {

void RegisterWindows()
{
    shell::Windows().add(QStringLiteral("FrmPrintSelect"), [] {
        FrmPrintSelect dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
    shell::Windows().add(QStringLiteral("FrmPrintMany"), [] {
        FrmPrintMany dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace Module_PrintTable
