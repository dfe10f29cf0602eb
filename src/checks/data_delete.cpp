/*
 * Lets the clerk choose registration numbers and deletes those registrations from the database.
 * Form_Load fills the chooser through LoadRegistrationNumbers. CommandDelete_Click asks for
 * confirmation, settles the open editor, then runs data_delete::DeleteRegistrations inside
 * ui::RunLong, reading the numbers straight from the chooser's model. Once started, the run is
 * followed by a refresh of the editor whether it finished, stopped or failed; only a finished one
 * also reloads the list.
 */
#include "data_delete.h"

#include "dialog_parts.h"
#include "editor_refresh.h"
#include "listed_numbers.h"
#include "long_run.h"
#include "main_window_port.h"
#include "number_chooser.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "registration_delete.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 6540;
constexpr int kClientHeight = 4920;
const QString kTitle = QStringLiteral("提示");

} // namespace

DataDelete::DataDelete(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    // buildControls comes before Form_Load, which fills and opens the Chooser created there.
    ui::SetUpFixedDialog(this, QStringLiteral("DataDelete"), QStringLiteral("数据删除"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

void DataDelete::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, kClientWidth, 780, QStringLiteral("Corvessa数据删除"), QRect(240, 180, 6000, 360));

    auto* frame = new QGroupBox(QStringLiteral("登记号选择"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 480, 960, 5565, 2685);
    Chooser = new exchange::RegistrationNumberChooser(exchange::ChooserVariant::Delete, frame,
                                                      QStringLiteral("可选储量登记号："), QStringLiteral("已选储量登记号："));
    SetTwipsGeometry(Chooser, 0, 0, 5565, 2685);

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    SetTwipsGeometry(PBar, 480, 3720, 5565, 165);
    PBar->hide();

    CommandDelete = new QPushButton(QStringLiteral("删除"), this);
    CommandDelete->setObjectName(QStringLiteral("CommandDelete"));
    CommandOut = new QPushButton(QStringLiteral("退出"), this);
    CommandOut->setObjectName(QStringLiteral("CommandOut"));
    // With auto-default off, Enter pressed elsewhere in the dialog sets off neither button, which
    // matters most for the deletion.
    for (QPushButton* b : {CommandDelete, CommandOut})
        b->setAutoDefault(false);
    SetTwipsGeometry(CommandDelete, 3480, 4260, 1215, 375);
    SetTwipsGeometry(CommandOut, 4980, 4260, 1215, 375);
    connect(CommandDelete, &QPushButton::clicked, this, [this] { CommandDelete_Click(); });
    connect(CommandOut, &QPushButton::clicked, this, [this] { CommandOut_Click(); });
}

void DataDelete::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->setStatusText(1, QStringLiteral("数据库删除..."));
    // The guard keeps a failed read from ending the constructor: the dialog still opens, without
    // numbers, and opened() is called either way.
    ui::Guarded([this] { LoadRegistrationNumbers(); });
    Chooser->opened();
}

void DataDelete::LoadRegistrationNumbers()
{
    exchange::NumberList numbers;
    // The list is handed over only when ReadAlive returns true. Otherwise, or when the read
    // throws, the chooser keeps what it had.
    if (ui::ReadAlive(this, [&] { numbers = exchange::ListedRegistrationNumbers(MAINBAS::SharedConnection()); }))
        Chooser->load(std::move(numbers));
}

void DataDelete::CommandOut_Click() { close(); }

void DataDelete::CommandDelete_Click()
{
    if (Chooser->model().chosenCount() == 0) {
        ui::MsgBox(QStringLiteral("请选择删除的登记号！"), ui::vbOKOnly | ui::vbInformation, kTitle);
        return;
    }
    // Anything but an explicit yes ends here, before the editor or the database is touched.
    if (ui::MsgBox(QStringLiteral("确定要删除？"), ui::vbYesNo, kTitle) != ui::vbYes)
        return;
    // Unsaved edits are saved or dropped first, so the refresh afterwards cannot bring back a
    // deleted registration or old pages.
    if (!maintenance::SettleOpenEditor())
        return;
    // The chosen numbers are read from the chooser's own list as the deletion goes: at 300,000
    // numbers a copy of them as texts would add tens of MB to the run. The run lets no input reach the
    // chooser, so the choice stays as it was asked.
    const auto& chooser = Chooser->model();
    const int count = chooser.chosenCount();
    // A single registration is deleted without a bar. From two on, the range comes from
    // DeleteSteps, which has to agree with the number of progress calls DeleteRegistrations makes,
    // or the bar fills too early or ends short.
    if (count >= 2) {
        PBar->setRange(0, data_delete::DeleteSteps(count));
        PBar->setValue(0);
        PBar->show();
    }
    bool done = false;
    try {
        done = ui::RunLong(this, CommandOut, [&] {
            data_delete::DeleteRegistrations(
                MAINBAS::SharedConnection(), count, [&chooser](int i) { return chooser.chosenAt(i); }, [this] {
                // For a single registration this moves a hidden bar, and only run::Step() matters.
                PBar->setValue(PBar->value() + 1);
                run::Step();
            });
        });
    } catch (const std::exception& e) {
        PBar->hide();
        ui::ShowError(e);
        // An open editor is refreshed after a failure too, since its pages may no longer match the
        // tables; a closed one is not opened for it.
        maintenance::RefreshEditor(MAINBAS::SharedConnection(), maintenance::ClosedEditor::StaysClosed);
        return;
    }
    PBar->hide();
    // False means the run was stopped. The chooser is not reloaded here, so its choice remains for
    // another try.
    if (!done) {
        ui::TellStopped(kTitle);
        maintenance::RefreshEditor(MAINBAS::SharedConnection(), maintenance::ClosedEditor::StaysClosed);
        return;
    }
    ui::MsgBox(QStringLiteral("删除成功"), ui::vbOKOnly | ui::vbInformation, kTitle);
    // The reload has a guard of its own, so a failed read does not keep the editor below from
    // being refreshed.
    ui::Guarded([this] { LoadRegistrationNumbers(); });
    // The editor shows what remains: opened first when it is closed.
    maintenance::RefreshEditor(MAINBAS::SharedConnection(), maintenance::ClosedEditor::Opens);
}

namespace checks {

void RegisterDeletionByNumber()
{
    shell::Windows().add(QStringLiteral("DataDelete"), [] {
        DataDelete dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace checks
