/*
 * Drives the clean-up of ore types and grades in 资源储量 and 质量 from a small modal dialog with a
 * progress bar. Command1_Click locks the buttons and, under ui::RunLong, runs both batches of
 * ore_cleanup.h in one transaction, the reserve table first. Each step of a batch calls advance(),
 * which moves the bar and calls run::Step. A stop or an error unlocks the dialog for another try,
 * while success closes it.
 */
#include "frm_clear_lx_pj.h"

#include "dialog_parts.h"
#include "long_run.h"
#include "main_window_port.h"
#include "ore_cleanup.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"
#include "run_transaction.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 5790;
constexpr int kClientHeight = 2130;

} // namespace

FrmClearLX_PJ::FrmClearLX_PJ(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("FrmClearLX_PJ"), QStringLiteral("清理错误的矿石类型和品级"),
                         kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

void FrmClearLX_PJ::buildControls()
{
    using ui::SetTwipsGeometry;

    Label1 = new QLabel(QStringLiteral("依据词表,对资源储量表中错误的矿石类型和错误的矿石品级进行清理:无对应矿石类型的更新为"
                                       "70010,无对应矿石品级的更新为32或500."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    SetTwipsGeometry(Label1, 240, 180, 5310, 780);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    SetTwipsGeometry(ProgressBar1, 240, 1080, 5310, 255);
    ProgressBar1->hide();

    const char* captions[] = {"清理", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 2880 + i * 1380, 1560, 1215, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
}

void FrmClearLX_PJ::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    // Without a main window the status text is simply left out.
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->setStatusText(1, QStringLiteral("清理错误的矿石类型和品级..."));
}

// A full run comes here 40 times: once at the start, 19 times for each batch and once at the end.
// QProgressBar ignores a value beyond its range, so kProgressSteps has to keep up with the number
// of steps.
void FrmClearLX_PJ::advance()
{
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    run::Step();
}

// Opens no transaction of its own; Command1_Click holds the one that ties this batch to the next.
void FrmClearLX_PJ::CleanReserveTable()
{
    clear_lx_pj::RunBatch(MAINBAS::SharedConnection(), QStringLiteral("1"), [this] { advance(); });
}

void FrmClearLX_PJ::CleanQualityTable()
{
    clear_lx_pj::RunBatch(MAINBAS::SharedConnection(), QStringLiteral("2"), [this] { advance(); });
}

void FrmClearLX_PJ::Command1_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    for (QPushButton* b : Command1)
        b->setEnabled(false);
    ProgressBar1->setRange(0, clear_lx_pj::kProgressSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Shared by the error and the stop: the dialog stays open and can start again, with the bar
    // set back to 0 by the next click.
    const auto again = [this] {
        ProgressBar1->hide();
        for (QPushButton* b : Command1)
            b->setEnabled(true);
    };
    bool done = false;
    try {
        done = ui::RunLong(this, Command1[1], [&] {
            advance();
            // Both batches or neither: a failure leaves both tables as they were and no work table behind.
            db::RunTransaction tx(MAINBAS::SharedConnection());
            CleanReserveTable();
            CleanQualityTable();
            // Last in the lambda, so an exception from either batch leaves the scope of tx without
            // a commit.
            tx.commit();
        });
    } catch (const std::exception& e) {
        ui::ShowError(e);
        again();
        return;
    }
    if (!done) {
        again();
        ui::TellStopped(QStringLiteral("提示"));
        return;
    }
    // The closing step, made after the commit and before the message.
    advance();
    ui::MsgBox(QStringLiteral("清理完毕"), ui::vbOKOnly, QStringLiteral("提示"));
    close();
}

namespace checks {

void RegisterOreCleanup()
{
    // Each opening builds a new dialog on the stack, which lives until showModal returns.
    shell::Windows().add(QStringLiteral("FrmClearLX_PJ"), [] {
        FrmClearLX_PJ dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace checks
