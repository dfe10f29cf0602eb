/*
 * Lets the user pick a target file and registration numbers, then copies the chosen registrations
 * table by table into an exchange file. Command2_Click checks the input and asks for consent, then
 * starts a long run in which WriteExchangeFile supplies a work database and ExportSelected fills
 * it from the shared connection. What had to be left out is gathered across the tables and told at
 * the end. The progress helpers, the folder check and the closing messages are free functions that
 * other dialogs can use too.
 */
#include "data_export.h"

#include "dialog_parts.h"
#include "exchange_file.h"
#include "exchange_messages.h"
#include "file_helpers.h"
#include "listed_numbers.h"
#include "long_run.h"
#include "number_chooser.h"
#include "number_import.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "refusal_report.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int kWidth = 7200;
constexpr int kHeight = 5265;
const QString kTitle = QStringLiteral("提示");
const QString kOverwrite = QStringLiteral("文件已经存在,是否覆盖?");
const QString kFilter = QStringLiteral("MS Access Files(*.mdb)");

} // namespace

namespace exchange {

int ProgressMaximum(int64_t count) { return count >= 32767 ? 32767 : static_cast<int>(count); }

namespace {

// The bar shown at `done` of `total`: its range 0 to ProgressMaximum(total), the count scaled to it,
// so that a count over the maximum fills the bar only at its end.
void ShowScaledProgress(QProgressBar* bar, int64_t done, int64_t total)
{
    const int maximum = ProgressMaximum(total);
    if (bar->minimum() != 0 || bar->maximum() != maximum)
        bar->setRange(0, maximum);
    // Multiplied before dividing, in 64 bits, so nothing overflows or is lost early: 20000 of
    // 40000 gives 20000 * 32767 / 40000 = 16383. Up to a total of 32767 the maximum equals the
    // total and the bar shows the plain count. The total must be above zero, which both callers
    // check.
    bar->setValue(static_cast<int>(std::clamp<int64_t>(done, 0, total) * maximum / total));
    bar->show();
}

} // namespace

void ShowCopyProgress(QProgressBar* bar, int64_t done, int64_t total)
{
    if (total <= 0)
        return;
    // The first report clears what the previous table left on the bar; a table of under 256 rows
    // then moves it once more, at its last row.
    if (done <= 1)
        ShowScaledProgress(bar, 0, total);
    // A few hundred updates are enough for the eye.
    if (done % 256 == 0 || done == total) {
        ShowScaledProgress(bar, done, total);
        run::Step();
    }
}

void ShowFileCopyProgress(QProgressBar* bar, int64_t done, int64_t total)
{
    if (total > 0)
        ShowScaledProgress(bar, done, total);
}

void BackupBeforeImport(QProgressBar* bar)
{
    BackupRegistrationDb(MAINBAS::SharedConnection(), [bar](int done, int total) { ShowFileCopyProgress(bar, done, total); });
}

void TellExportEnd(const ExportOutcome& outcome, const QString& title)
{
    ui::TellRefusals(outcome.lines, myvbs::RegistrationDbPath(), msg::ExportLeftOutStem(), msg::ExportLeftOutCount(outcome.leftOut),
                     title);
    ui::MsgBox(msg::ExportClosing(outcome.written, outcome.leftOut), ui::vbOKOnly | ui::vbInformation, title);
}

bool RefuseExportFolder(const QString& target, QLineEdit* pathBox)
{
    // A true result means the user has already been told, so the caller just returns.
    const std::optional<QString> refusal = ExportFolderRefusal(target);
    if (!refusal)
        return false;
    ui::MsgBox(*refusal, ui::vbOKOnly | ui::vbExclamation, kTitle);
    pathBox->setFocus();
    return true;
}

} // namespace exchange

DataExport::DataExport(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    setObjectName(QStringLiteral("DataExport"));
    setWindowTitle(QStringLiteral("数据导出"));
    buildControls();
    Form_Load();
}

// Covers a dialog destroyed without passing through done(); after done() the status is already
// empty and a second reset does nothing.
DataExport::~DataExport() { Form_Unload(); }

void DataExport::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    const auto header =
        ui::AddDialogHeader(this, 8000, 585, QStringLiteral("Corvessa数据导出"), QRect(300, 120, 3000, 300), QFont(QStringLiteral("宋体"), 9));
    ui::AddStandardIcon(header.band, QStyle::SP_DriveHDIcon, 5910, 30, 480);
    auto* text = new QLabel(QStringLiteral("请先指定数据库导出文件路径，然后选择登记号进行数据导出。"), this);
    text->setObjectName(QStringLiteral("Label2_1"));
    SetTwipsGeometry(text, 330, 660, 6615, 375);

    const exchange::ExportFileBox file = exchange::AddExportFileBox(this, QStringLiteral("导出文件路径"), QRect(780, 1020, 5565, 615));
    Text1 = file.path;
    Command3 = file.browse;
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    Chooser = exchange::AddExportChooserFrame(this, exchange::ChooserVariant::Export, 780, 1650);

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    SetTwipsGeometry(PBar, 780, 4350, 5535, 165);
    PBar->hide();
    ui::AddLine(this, 0, 4620, kWidth, 30);

    const char* captions[] = {"导出", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, i == 0 ? 3240 : 5190, 4800, 1125, 285);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void DataExport::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    status_.emplace(QStringLiteral("EXPORT"), QStringLiteral("数据库导出..."));
    Text1->setText(QDir::toNativeSeparators(exchange::DefaultExportPath()));
    // Guarded keeps a failed read of the list from escaping the constructor, so the dialog still
    // opens, with an empty list.
    ui::Guarded([this] { LoadExportDjhList(); });
    Chooser->opened();
}

void DataExport::Form_Unload() { status_.reset(); }

// Accepting, rejecting and closing a visible dialog all end here, so the status text goes as soon
// as the dialog does, even if the object lives on.
void DataExport::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void DataExport::LoadExportDjhList()
{
    // Emptied before reading, so that a read that throws or is broken off doesn't leave older
    // numbers on offer.
    Chooser->load(exchange::NumberList());
    exchange::NumberList numbers;
    if (ui::ReadAlive(this, [&] { numbers = exchange::ListedRegistrationNumbers(MAINBAS::SharedConnection()); }))
        Chooser->load(std::move(numbers));
}

void DataExport::Command3_Click()
{
    // The save dialog is offered just the file name of the current path, not its folder.
    const QString chosen = ui::GetSaveFile(QStringLiteral("选择导出文件"), KCUTIL::FileNameOfPath(Text1->text()), kFilter);
    if (chosen.isEmpty())
        return;
    if (myvbs::FileExists(chosen) &&
        ui::MsgBox(kOverwrite, ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
        return;
    Text1->setText(QDir::toNativeSeparators(chosen));
}

exchange::ExportOutcome DataExport::ExportSelected(db::Connection& work)
{
    auto& source = MAINBAS::SharedConnection();
    const auto& model = Chooser->model();
    // One number of several is too short to show a bar for.
    exchange::Progress progress;
    if (model.everyNumberChosen() || model.chosenCount() >= 2)
        progress = [this](int64_t done, int64_t total) { exchange::ShowCopyProgress(PBar, done, total); };
    // Stays empty when all numbers are chosen, and that is what selects the copy of whole tables
    // in the loop below; otherwise one set of chosen numbers serves all the tables.
    std::optional<exchange::ChosenNumbers> numbers;
    if (!model.everyNumberChosen())
        numbers.emplace(source, model.chosen());
    // Shared by all the table copies and read after the last of them, because a registration can
    // be refused for a value in any one of its tables.
    exchange::LeftOutRegistrations leftOut(work);
    for (const QString& table : exchange::ExportTables()) {
        // A table that fails is reported; the others are still exported.
        ui::Guarded([&] {
            if (numbers)
                exchange::ExportTableByNumbers(source, *numbers, work, table, leftOut, progress);
            else
                exchange::ExportTableAll(source, work, table, leftOut, progress);
        });
        // Outside the guarded part, so the bar also goes after a table that failed halfway.
        PBar->hide();
    }
    return exchange::OutcomeOf(work, {QStringLiteral("查明")}, leftOut);
}

void DataExport::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    const auto tell = [](const QString& text, int icon) { ui::MsgBox(text, ui::vbOKOnly | icon, kTitle); };
    const QString target = Text1->text().trimmed();
    if (target.isEmpty()) {
        tell(QStringLiteral("请先指定导出文件名！"), ui::vbInformation);
        Text1->setFocus();
        return;
    }
    if (Chooser->model().chosenCount() == 0) {
        tell(QStringLiteral("请先指定导出数据登记号！"), ui::vbInformation);
        return;
    }
    if (exchange::RefuseExportFolder(target, Text1))
        return;
    // Exporting onto a file the program is working on would destroy it.
    if (exchange::IsTargetInUse(target)) {
        tell(QStringLiteral("指定的导出文件正被系统使用，请重新指定！"), ui::vbExclamation);
        Text1->setFocus();
        return;
    }
    // Asked here even if the browse dialog has asked already: the default path set in Form_Load
    // never went through that dialog, and the file may have appeared since.
    const QString question = myvbs::FileExists(target) ? kOverwrite : QStringLiteral("确定要导出数据吗?");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
        return;
    // Three ends are told apart: a finished run sets written, a stopped one sets stopped, and an
    // exception leaves both false, so that neither closing message follows the error.
    bool written = false;
    bool stopped = false;
    exchange::ExportOutcome outcome;
    ui::Guarded([&] {
        // Bound to the guarded block, so it is gone before the closing messages below come up.
        ui::WaitPointer wait;
        // A stop leaves no file: the work file goes, the target stays as it was.
        stopped = !ui::RunLong(this, Command2[1], [&] {
            exchange::WriteExchangeFile(
                target, [&](db::Connection& work) { outcome = ExportSelected(work); }, &MAINBAS::SharedConnection());
        });
        written = !stopped;
    });
    PBar->hide();
    if (stopped)
        ui::TellStopped(kTitle);
    if (written)
        exchange::TellExportEnd(outcome, kTitle);
}
