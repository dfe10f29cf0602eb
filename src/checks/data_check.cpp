/*
 * Shows the dialog in which the clerk picks a database, runs the field check over it and opens the
 * report it leaves. Command3_Click only probes a chosen file; startCheck judges the path again and
 * takes either the program's shared connection or one of its own from OpenCheckDb. The check then
 * runs inside ui::RunLong, moving the bar through BarProgress while a callback gathers its errors.
 * The report button appears once a check has completed. The status text is held in status_ from
 * Form_Load until Form_Unload.
 */
#include "data_check.h"

#include "checks_messages.h"
#include "dialog_parts.h"
#include "errors.h"
#include "field_check.h"
#include "file_helpers.h"
#include "frm_check_data.h"
#include "import_file.h"
#include "long_run.h"
#include "program.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "refusal_report.h"
#include "run_pulse.h"
#include "text_rules.h"
#include "text_viewer.h"
#include "twips.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Both sizes are in twips, 1440 to the inch: at 96 dpi 15 of them make a pixel, so the width of
// 6705 is 447 pixels.
constexpr int kClientWidth = 6705;
constexpr int kClientHeight = 3330;

const QString kTitle = QStringLiteral("提示");

void Tell(const QString& text, const QString& title = kTitle) { ui::MsgBox(text, ui::vbInformation, title); }

// The bar of the window, without letting other events through while the check runs.
class BarProgress final : public checks::CheckProgress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    void start(int maximum) override
    {
        // The bar begins at 1, not 0, so a maximum of 5 is reached after four steps.
        bar_->setMaximum(maximum);
        bar_->setValue(1);
        bar_->setVisible(true);
    }
    void step() override
    {
        // Further steps leave a full bar alone, yet run::Step() is still called for them, whatever
        // the maximum was.
        if (bar_->value() < bar_->maximum())
            bar_->setValue(bar_->value() + 1);
        run::Step();
    }
    void hide() override { bar_->setVisible(false); }

private:
    // Not owned: the bar belongs to the dialog and must outlive the check.
    QProgressBar* bar_;
};

} // namespace

DataCheck::DataCheck(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    // The controls must exist before Form_Load, which writes to Text1 and hides Command2[2].
    ui::SetUpFixedDialog(this, QStringLiteral("DataCheck"), QStringLiteral("数据检查"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

// Covers a dialog destroyed without passing through done(); resetting status_ a second time does
// nothing.
DataCheck::~DataCheck() { Form_Unload(); }

void DataCheck::buildControls()
{
    using ui::SetTwipsGeometry;
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(9);
    const ui::DialogHeader header = ui::AddDialogHeader(this, kClientWidth, 585, QStringLiteral("Corvessa数据检查"),
                                                        QRect(300, 120, 4215, 225), titleFont);
    header.band->setObjectName(QStringLiteral("Picture1"));
    header.title->setObjectName(QStringLiteral("Label1"));
    ui::AddStandardIcon(header.band, QStyle::SP_FileDialogContentsView, 5850, 30, 480)
        ->setObjectName(QStringLiteral("Image1"));

    auto* label2 = new QLabel(
        QStringLiteral("请先指定检查数据库路径，缺省为本机数据库。主要检查指定的Corvessa基本数据项是否填写。"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    SetTwipsGeometry(label2, 360, 630, 6015, 375);

    auto* frame = new QGroupBox(QStringLiteral("检查数据库路径"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    SetTwipsGeometry(frame, 420, 1410, 6045, 855);
    Text1 = new QLineEdit(frame);
    Text1->setObjectName(QStringLiteral("Text1"));
    SetTwipsGeometry(Text1, 120, 330, 5325, 285);
    Command3 = new QPushButton(QStringLiteral("..."), frame);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAutoDefault(false);
    SetTwipsGeometry(Command3, 5430, 330, 495, 300);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    SetTwipsGeometry(PBar, 630, 2430, 5535, 165);
    PBar->setVisible(false);

    ui::AddLine(this, 0, 3060, kClientWidth, 45);

    const char* captions[] = {"开  始", "退  出", "浏览结果"};
    const int lefts[] = {3450, 5100, 570};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        // Without auto-default, Enter typed in the path box does not press one of these buttons.
        b->setAutoDefault(false);
        SetTwipsGeometry(b, lefts[i], 3240, 1125, 285);
        // The index is captured by value, since i is gone when the click comes; it is also the
        // case number in Command2_Click.
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void DataCheck::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    // The scope object sits in an optional so that Form_Unload can end it before the dialog itself
    // is destroyed.
    status_.emplace(QStringLiteral("CHECK"), QStringLiteral("固体矿产资源储量数据检查..."));
    const shell::MainWindowPort* main = shell::MainWindow();
    Text1->setText(main ? main->statusText(2) : myvbs::RegistrationDbPath());
    Command2[2]->setVisible(false);
}

void DataCheck::Form_Unload() { status_.reset(); }

// QDialog's accept() and reject() both end here, so the status is given back as soon as the window
// closes, even if the object lives on.
void DataCheck::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

bool DataCheck::isRegistrationDb(const QString& trimmedPath) const
{
    // The comparison is exact: the same file spelled with other letter case or separators does not
    // match and is opened as a separate database.
    return trimmedPath == myvbs::RegistrationDbPath();
}

int DataCheck::OpenCheckDb(const QString& path)
{
    // CheckConn takes whatever connection came back, so callers look at the result first and use
    // the connection only when it is neither 0 nor -1.
    exchange::ImportFile f = exchange::OpenImportFile(path);
    CheckConn = f.conn;
    return f.result;
}

void DataCheck::Command3_Click()
{
    const QString chosen = ui::GetOpenFile(QStringLiteral("选择检查数据库文件"), KCUTIL::FileNameOfPath(Text1->text()),
                                           QStringLiteral("MS Access Files(*.mdb)|*.mdb"));
    if (chosen.isEmpty())
        return;
    if (!myvbs::FileExists(chosen)) {
        Tell(QStringLiteral("文件不存在,请重新选择！"));
        return;
    }
    // The path goes into the box before it is judged, so a refused file stays visible there;
    // startCheck makes its own test of it.
    Text1->setText(chosen);
    if (isRegistrationDb(textrules::Trim(Text1->text()))) {
        CheckConn.reset();
        return;
    }
    switch (OpenCheckDb(chosen)) {
    case 0:
        Tell(QStringLiteral("指定的数据库文件非固体查明登记数据库,请重新选择！"));
        Text1->setFocus();
        break;
    case -1:
        Tell(QStringLiteral("指定的数据库文件打开出现错误,请检查是否允许打开该数据库！"));
        break;
    default:
        // The opening was only a test. The connection is let go because startCheck opens the file
        // anew.
        CheckConn.reset();
        break;
    }
}

void DataCheck::Command2_Click(int index)
{
    switch (index) {
    case 0:
        ui::Guarded([this] { startCheck(); });
        break;
    case 1:
        reject();
        break;
    case 2:
        ui::OpenTextEditor(checks::FieldCheckReportPath());
        break;
    default:
        break;
    }
}

void DataCheck::startCheck()
{
    const QString typed = Text1->text();
    // The trimmed text serves the test for emptiness and the comparison with the registration
    // path; the file functions get the text as typed.
    const QString trimmed = textrules::Trim(typed);
    if (trimmed.isEmpty()) {
        Tell(QStringLiteral("请先指定检查数据库文件名！"));
        Text1->setFocus();
        return;
    }
    if (!myvbs::FileExists(typed)) {
        Tell(QStringLiteral("指定的数据库文件不存在，请重新选择！"));
        Text1->setFocus();
        return;
    }
    // Matching the path is not enough: while the shared connection is not open, the registration
    // file goes through OpenCheckDb as well.
    UseRegistrationDb = isRegistrationDb(trimmed) && MAINBAS::vars.AdoConn;
    if (!UseRegistrationDb) {
        const int found = OpenCheckDb(typed);
        if (found == 0) {
            Tell(QStringLiteral("指定的数据库文件非固体查明登记数据库,请重新选择！"));
            Text1->setFocus();
            return;
        }
        if (found == -1) {
            Tell(QStringLiteral("指定的数据库文件打开出现错误,请检查是否允许打开该数据库！"));
            return;
        }
    }
    // Dereferencing CheckConn relies on the returns above, which leave for the results 0 and -1.
    db::Connection& conn = UseRegistrationDb ? MAINBAS::SharedConnection() : *CheckConn;
    BarProgress bar(PBar);
    // The errors met are gathered and told once the check is over.
    QStringList errors;
    // Must be called while an exception is being handled, since the bare throw would otherwise
    // terminate the program. After a stop request the exception is passed on instead of being
    // listed as an error.
    const auto gather = [&errors](const std::exception& e) {
        if (run::StopRequested())
            throw;
        const auto* app = dynamic_cast<const platform::AppError*>(&e);
        errors << (app ? platform::StandardErrorText(app->number(), app->source(), app->description())
                       : QString::fromUtf8(e.what()))
                      .replace(u'\r', u' ');
    };
    checks::FieldCheckOutcome outcome = checks::FieldCheckOutcome::NothingDone;
    // A stop leaves the previous report in place.
    const bool done = ui::RunLong(this, Command2[1], [&] {
        outcome = checks::RunFieldCheck(conn, typed, checks::FieldCheckReportPath(), gather, &bar);
    });
    if (!done) {
        bar.hide();
        ui::TellStopped(QStringLiteral("提示"));
        return;
    }
    ui::TellRefusals(errors, typed, QStringLiteral("数据检查错误"),
                     checks::msg::FieldCheckErrorCount(errors.size()), QStringLiteral("错误"), typed);
    switch (outcome) {
    case checks::FieldCheckOutcome::Completed:
        Tell(QStringLiteral("数据检查完成！"));
        Command2[2]->setVisible(true);
        break;
    case checks::FieldCheckOutcome::NoRegistration:
        Tell(QStringLiteral("所查数据库没有“Corvessa”数据,请填写!"), QStringLiteral("结果"));
        Command2[2]->setVisible(false);
        break;
    case checks::FieldCheckOutcome::NothingDone:
        // No closing message here, and the report button stays as an earlier check left it.
        break;
    }
}

namespace checks {

void RegisterCheckers()
{
    shell::Windows().add(QStringLiteral("DataCheck"), [] {
        DataCheck dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
    shell::Windows().add(QStringLiteral("FrmCheckData"), [] {
        FrmCheckData dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace checks
