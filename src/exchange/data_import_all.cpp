/*
 * Runs a modal dialog that appends another registration database to the one in use. Choosing a
 * file puts its path in the box and its open connection in importConn_. The import button checks
 * the path, opens the file itself when no connection is held, settles editor edits, then runs a
 * backup and the append inside ui::RunLong. Left-out rows, date notes and left-out columns are
 * gathered during the run and told only after it. The main window's status text and IMPORT button
 * are handed back once, through Form_Unload.
 */
#include "data_import_all.h"

#include "data_export.h"
#include "date_notes.h"
#include "dialog_parts.h"
#include "editor_port.h"
#include "exchange_messages.h"
#include "field_copy_rule.h"
#include "file_helpers.h"
#include "append_list.h"
#include "import_all.h"
#include "import_file_dialogs.h"
#include "long_run.h"
#include "main_window_port.h"
#include "number_import.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "refusal_report.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 6600;
constexpr int kClientHeight = 4380;
const QString kTitle = QStringLiteral("提示");

void Tell(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kTitle); }

} // namespace

DataImportAll::DataImportAll(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("DataImportAll"), QStringLiteral("全部导入"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

DataImportAll::~DataImportAll() { Form_Unload(); }

void DataImportAll::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, kClientWidth, 1260, QStringLiteral("Corvessa数据全部追加导入"), QRect(240, 120, 6000, 300));
    auto* text = new QLabel(QStringLiteral("请指定导入数据库文件路径，然后进行数据导入。导入时保持原登记号不变，重复数据不予导入，"
                                           "其余数据全部追加至当前数据库中。可用以进行数据库合并等。"),
                            this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setWordWrap(true);
    SetTwipsGeometry(text, 480, 450, 5900, 720);

    auto* frame = new QGroupBox(QStringLiteral("导入文件路径"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 120, 1380, 6360, 1740);
    Text1 = new QLineEdit(frame);
    Text1->setObjectName(QStringLiteral("Text1"));
    // It only shows the chosen file: typing is refused, and its ground is the dialog's, not a box's
    // white that invites typing. The path can still be selected and copied.
    Text1->setReadOnly(true);
    QPalette ground = Text1->palette();
    ground.setColor(QPalette::Base, ground.color(QPalette::Window));
    Text1->setPalette(ground);
    SetTwipsGeometry(Text1, 240, 360, 5340, 330);
    Command4 = new QPushButton(QStringLiteral("..."), frame);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAutoDefault(false);
    SetTwipsGeometry(Command4, 5700, 360, 480, 330);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    const char* kinds[] = {"仅查明登记", "查明、占用、停办、压覆全部登记"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(kinds[i]), frame);
        o->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // Twips inside the frame: the first choice spans 240 to 1940, the second starts at 240 +
        // 1900 = 2140, is 3600 wide for its longer caption and ends at 5740, within the frame's
        // 6360.
        SetTwipsGeometry(o, 240 + i * 1900, 900, i == 0 ? 1700 : 3600, 300);
        Option1[static_cast<size_t>(i)] = o;
    }
    Option1[0]->setChecked(true);
    PBar = new QProgressBar(frame);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    SetTwipsGeometry(PBar, 240, 1320, 5940, 255);
    PBar->hide();

    const char* captions[] = {"导入", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 3780 + i * 1380, 3480, 1215, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void DataImportAll::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->setStatusText(1, QStringLiteral("数据库追加导入..."));
}

// No button is pressed while the window is open, but IMPORT is released on closing.
void DataImportAll::Form_Unload()
{
    // Both done() and the destructor come here, so a normal close calls this twice; the flag keeps
    // the second call from overwriting a status text set in between.
    if (unloaded_)
        return;
    unloaded_ = true;
    if (shell::MainWindowPort* main = shell::MainWindow()) {
        main->setButtonPressed(QStringLiteral("IMPORT"), false);
        main->setStatusText(1, QString::fromUtf8(shell::kIdleText));
    }
}

// The close button, Escape and close() reach this through reject(), so the main window is released
// as the dialog closes, not only when the object is destroyed.
void DataImportAll::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void DataImportAll::Command4_Click()
{
    // Cancelling, or any error of the chooser, ends the step silently; a refused file leaves the
    // path box and the connection as they were.
    try {
        // Path and connection change together, so the box names the file that importConn_ reads.
        if (auto adopted = exchange::ChooseImportFile(Text1->text())) {
            Text1->setText(adopted->path);
            importConn_ = std::move(adopted->conn);
        }
    } catch (const std::exception&) {
    }
}

// Returns the opener's result: Command2_Click takes 1 as opened and 0 as not a registration
// database, and words any other value from openError_. The connection is stored whatever the
// result, so the caller has to reset it on a refusal.
int DataImportAll::OpenImportFileForAppend(const QString& path)
{
    exchange::ImportFile f = exchange::OpenImportFile(path);
    importConn_ = std::move(f.conn);
    openError_ = f.error;
    return f.result;
}

// Needs importConn_ set, since it is dereferenced without a test; Command2_Click sees to that. The
// hooks refer to leftOut and list, so both must outlive the append.
void DataImportAll::ImportAll(exchange::LeftOutColumns& leftOut, import_all::AppendList& list)
{
    // Refusals are gathered, never told inside the write transaction: another desk's save would
    // wait on the clerk reading boxes.
    import_all::AppendHooks hooks;
    hooks.rowLeftOut = [&list](const import_all::LeftOutRow& row) { list.add(row); };
    hooks.progress = [this](const QString&, int64_t done, int64_t total) {
        if (total <= 0)
            return;
        // The bar takes int, so 64-bit counts are capped at INT32_MAX. At 300 of 1000 the bar
        // shows; at 1000 of 1000 done < total is false and it hides.
        PBar->setMaximum(static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
        PBar->setValue(static_cast<int>(std::min<int64_t>(done, INT32_MAX)));
        PBar->setVisible(done < total);
        run::Step();
    };
    hooks.leftOut = &leftOut;
    import_all::AppendAllTables(*importConn_, MAINBAS::SharedConnection(), Option1[1]->isChecked(), hooks);
}

void DataImportAll::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    const QString path = Text1->text();
    if (path.trimmed().isEmpty()) {
        Tell(QStringLiteral("请先指定导入文件名！"));
        return;
    }
    if (!myvbs::FileExists(path)) {
        Tell(QStringLiteral("指定的导入文件不存在,请重新选择！"));
        return;
    }
    // A file picked with the chooser is already open. After a finished import the connection is
    // gone while the path stays in the box, so another press opens the file again here.
    if (!importConn_) {
        const int opened = OpenImportFileForAppend(path);
        if (opened != 1) {
            Tell(opened == 0 ? QStringLiteral("指定的导入文件非固体登记数据库,请重新选择！")
                             : exchange::CannotOpenImportFileText(openError_));
            importConn_.reset();
            return;
        }
    }
    // Unsaved edits of the editor are settled before the database changes.
    if (!shell::SettleEditorEdits())
        return;
    import_all::AppendList refused;
    exchange::GatheredDateNotes notes;
    exchange::LeftOutColumns leftOut;
    try {
        // A backup that throws keeps ImportAll from being reached, and false means the clerk
        // stopped the run. After a stop or an error importConn_ stays open, so import can be
        // pressed again without choosing the file anew.
        if (!ui::RunLong(this, Command2[1], [&] {
                // The way back, written before every import: without it nothing is appended, since an
                // older backup taken for the way back would lose everything stored since.
                exchange::BackupBeforeImport(PBar);
                ImportAll(leftOut, refused);
            })) {
            PBar->hide();
            ui::TellStopped(kTitle);
            return;
        }
    } catch (const std::exception& e) {
        PBar->hide();
        ui::ShowError(e);
        return;
    }
    PBar->hide();
    exchange::TellDateNotes(notes.lines, Text1->text());
    ui::TellRefusals(refused.lines(), myvbs::RegistrationDbPath(), exchange::msg::AppendListStem(), refused.countText(),
                     kTitle, Text1->text());
    Tell(leftOut.closing(QStringLiteral("数据导入完成！")));
    importConn_.reset();
    if (shell::EditorPort* editor = shell::Editor())
        editor->ListAll();
}

namespace exchange_append {

// Stores a factory, not a dialog: each opening builds a new DataImportAll and destroys it when the
// modal run ends, so neither path nor connection carries over to the next one.
void RegisterAppendImport()
{
    shell::Windows().add(QStringLiteral("DataImportAll"), [] {
        DataImportAll dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace exchange_append
