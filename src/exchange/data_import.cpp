/*
 * Imports chosen registrations from an exchange file into the shared database. Command4_Click
 * opens the file and fills the chooser, Check1_Click lists the numbers anew, and Command2_Click
 * turns the choice into a condition and runs a backup and the import as one long run. The file's
 * connection, the condition built on it and the note of which query filled the list belong
 * together: they are replaced in step, and released after a successful import so that the file is
 * free again. The path stays in its box, from which the file can be reopened.
 */
#include "data_import.h"

#include "data_export.h"
#include "dialog_parts.h"
#include "editor_port.h"
#include "field_copy_rule.h"
#include "import_file_dialogs.h"
#include "long_run.h"
#include "number_chooser.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "twips.h"
#include "ui_service.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kWidth = 7200;
constexpr int kHeight = 5700;
const QString kTitle = QStringLiteral("提示");

void Tell(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kTitle); }

} // namespace

DataImport::DataImport(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    setObjectName(QStringLiteral("DataImport"));
    setWindowTitle(QStringLiteral("数据导入"));
    buildControls();
    Form_Load();
}

DataImport::~DataImport() { Form_Unload(); }

void DataImport::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    ui::AddDialogHeader(this, 8000, 585, QStringLiteral("Corvessa数据导入"), QRect(300, 120, 3000, 300),
                        QFont(QStringLiteral("宋体"), 9));
    auto* text = new QLabel(QStringLiteral("请先指定导入数据库文件路径，然后选择登记号进行数据导入。所选数据将追加至数据库中，"
                                           "如已选登记号在数据库中已经存在，则导入时将对其重新编号。"),
                            this);
    text->setObjectName(QStringLiteral("Label2_1"));
    text->setWordWrap(true);
    SetTwipsGeometry(text, 330, 660, 6615, 555);

    auto* frame2 = new QGroupBox(QStringLiteral("导入文件路径"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    SetTwipsGeometry(frame2, 780, 1260, 5565, 615);
    Text1 = new QLineEdit(frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Not open to typing, so the path comes from the file dialog and matches the file whose
    // numbers are listed.
    Text1->setEnabled(false);
    SetTwipsGeometry(Text1, 120, 240, 4815, 285);
    Command4 = new QPushButton(QStringLiteral("..."), frame2);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAutoDefault(false);
    SetTwipsGeometry(Command4, 4950, 240, 495, 300);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    auto* frame1 = new QGroupBox(QStringLiteral("登记号选择"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame1, 780, 1890, 5565, 2985);
    Chooser = new exchange::RegistrationNumberChooser(exchange::ChooserVariant::Import, frame1,
                                                      QStringLiteral("可选登记号："), QStringLiteral("已选登记号："));
    SetTwipsGeometry(Chooser, 0, 0, 5565, 2685);
    Check1 = new QCheckBox(QStringLiteral("全部登记号"), frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Of no use before a file is open; Command4_Click enables it after the first list has been
    // read.
    Check1->setEnabled(false);
    SetTwipsGeometry(Check1, 240, 2640, 1635, 255);
    // Bound to clicked and not toggled, so that setting the box from code would not read the list
    // again.
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    SetTwipsGeometry(PBar, 780, 4920, 5535, 165);
    PBar->hide();
    ui::AddLine(this, 0, 5130, kWidth, 30);
    const char* captions[] = {"导入", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, i == 0 ? 3240 : 5190, 5220, 1125, 285);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void DataImport::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    status_.emplace(QStringLiteral("IMPORT"), QStringLiteral("数据库导入..."));
    Chooser->opened();
}

void DataImport::Form_Unload()
{
    // The condition was built on the import file's connection, so it goes before the connection.
    // Both done() and the destructor come here, and resetting twice does no harm.
    condition_.reset();
    ImportFileConn.reset();
    status_.reset();
}

void DataImport::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void DataImport::Command4_Click()
{
    try {
        // A choice that yields no file leaves the former file, its path and its list as they were.
        auto adopted = exchange::ChooseImportFile(Text1->text());
        if (!adopted)
            return;
        // A condition from the former file must not outlive the change of connection; the next
        // import builds its own.
        condition_.reset();
        ImportFileConn = adopted->conn;
        Text1->setText(adopted->path);
        LoadDjhListCm();
        Check1->setEnabled(true);
    } catch (const std::exception&) {
        // Any other failure of the choice ends it without a message.
    }
}

void DataImport::Check1_Click()
{
    ui::Guarded([this] {
        // After an import released the file, the lists are read from it opened again.
        if (!ImportFileConn) {
            const QString path = Text1->text().trimmed();
            // If the path fails its check or the file can't be opened, the numbers on show can't
            // be vouched for, so the list is emptied. An empty path falls through to loadList,
            // which leaves the list empty as well.
            if (!path.isEmpty() && !(exchange::CheckImportPath(path) && exchange::ReopenImportFile(path, ImportFileConn))) {
                Chooser->load(exchange::NumberList());
                return;
            }
        }
        loadList(Check1->isChecked());
    });
}

void DataImport::LoadDjhListCm() { loadList(false); }

void DataImport::loadList(bool all)
{
    Chooser->load(exchange::NumberList());
    // Unknown until a read succeeds, so a failed or broken-off read can't pass for a complete list
    // in BuildDjhFilter.
    listedAll_.reset();
    if (!ImportFileConn)
        return;
    // Without `all`, just the numbers whose first character is 1 are listed: "1005" is, "2005" is
    // not.
    db::Statement st = ImportFileConn->prepare(
        all ? QStringLiteral("SELECT \"登记号\" FROM \"登记\" ORDER BY \"登记号\"")
            : QStringLiteral("SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,1)='1' ORDER BY \"登记号\""));
    exchange::NumberList numbers;
    if (!ui::ReadAlive(this, [&] { numbers = exchange::ReadNumbers(st); }))
        return;
    Chooser->load(std::move(numbers));
    listedAll_ = all;
}

// Answers 0 when nothing is chosen and -1 when a condition was built. The import file must be
// open, since its connection is dereferenced here; Command2_Click reopens it first.
int DataImport::BuildDjhFilter()
{
    const auto& model = Chooser->model();
    if (model.chosenCount() == 0)
        return 0;
    condition_.reset();
    // The short condition stands for the listed numbers only when it is the query that listed them.
    condition_.emplace(*ImportFileConn, model.chosen(), listedAll_ && model.everyNumberChosen(), listedAll_.value_or(false));
    return -1;
}

bool DataImport::ImportTables(exchange::LeftOutColumns& leftOut)
{
    // What the import tells about single rows is told once its transaction is over.
    ui::LaterBoxes later;
    exchange::GatheredDateNotes notes(
        [&later](const QString& note) { later.message(note, ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误")); });
    exchange::NumberImportHooks hooks;
    hooks.error = [&later](const std::exception& e) { later.error(e); };
    hooks.noSerial = [&later](const QString& number) {
        later.message(QStringLiteral("登记号[%1]已存在且无可用的新编号,未导入！").arg(number),
                      ui::vbOKOnly | ui::vbInformation, kTitle);
    };
    // The box appears later, so no real answer can be waited for; the import gets OK at once and
    // goes on.
    hooks.tell = [&later](const QString& prompt, int style, const QString& title) {
        later.message(prompt, style, title);
        return static_cast<int>(ui::vbOK);
    };
    hooks.progress = [this](const QString&, int64_t done, int64_t total) { exchange::ShowCopyProgress(PBar, done, total); };
    hooks.leftOut = &leftOut;
    bool done = false;
    try {
        // The backup comes first within the same run: if it throws, the import never starts.
        done = ui::RunLong(this, Command2[1], [&] {
            exchange::BackupBeforeImport(PBar);
            exchange::ImportTables(*ImportFileConn, *condition_, MAINBAS::SharedConnection(), Check1->isChecked(),
                                   RenumberMap, hooks);
        });
    } catch (...) {
        // The import rolled back whole: what it gathered about single rows no longer holds.
        PBar->hide();
        // Passed on to the guarded block in Command2_Click; the gathered boxes are dropped unshown
        // with this function.
        throw;
    }
    PBar->hide();
    // A stopped run is treated like a failed one, and its notes about single rows are not shown.
    if (done)
        later.show();
    return done;
}

void DataImport::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    ui::Guarded([this] {
        const QString path = Text1->text().trimmed();
        if (!exchange::CheckImportPath(path))
            return;
        // Needed before each import, because the end of the previous one released the connection.
        if (!exchange::ReopenImportFile(path, ImportFileConn))
            return;
        if (ui::MsgBox(QStringLiteral("确定要导入数据吗?"), ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
            return;
        if (BuildDjhFilter() == 0) {
            Tell(QStringLiteral("未指定任何导入数据,请先设置！"));
            return;
        }
        // Unsaved edits of the editor are settled before the database changes.
        if (!shell::SettleEditorEdits())
            return;
        // Declared outside the block below because its closing text is used after the wait pointer
        // has gone.
        exchange::LeftOutColumns leftOut;
        bool done = false;
        {
            ui::WaitPointer wait;
            done = ImportTables(leftOut);
        }
        // A stop returns before the releases below, so file and list stay ready for another try.
        if (!done) {
            ui::TellStopped(kTitle);
            return;
        }
        Tell(leftOut.closing(QStringLiteral("数据导入完成！")));
        condition_.reset();
        ImportFileConn.reset();
        // The numbers stay on show but count as unread from here: another import from the same
        // list goes by the single numbers until the list is read again.
        listedAll_.reset();
        // There may be no editor open; if there is one, its navigation must take in the
        // registrations just added.
        if (shell::EditorPort* editor = shell::Editor())
            editor->RefreshNavigation();
    });
}
