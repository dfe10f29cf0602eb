/*
 * Lets the clerk pick an XML file and has its registration added to the shared database, and puts
 * this dialog and the export dialog into the window table. The chooser fills the path box, and the
 * import button hands that path to ImportXmlFile, which runs XMLTools::ImportXml inside
 * ui::RunLong. The result comes back either as an outcome, which a switch turns into a message, or
 * as an exception, which is shown as an error. The status text is held from construction until the
 * dialog is done or destroyed.
 */
#include "xml_import.h"

#include "data_xml_export.h"
#include "dialog_parts.h"
#include "exchange_messages.h"
#include "file_helpers.h"
#include "long_run.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "registration_shape.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"
#include "xml_tools.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 6300;
constexpr int kClientHeight = 3240;

} // namespace

XMLImport::XMLImport(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("XMLImport"), QStringLiteral("导入XML数据"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

// A dialog destroyed without passing through done() still gives up its status text here; after
// done() the optional is already empty and the reset does nothing.
XMLImport::~XMLImport() { Form_Unload(); }

void XMLImport::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, kClientWidth, 900, QStringLiteral("CorvessaXML数据全部追加导入"), QRect(240, 120, 5800, 300));
    auto* text = new QLabel(QStringLiteral("请指定导入XML文件路径，然后进行数据导入。"), this);
    text->setObjectName(QStringLiteral("Label2"));
    SetTwipsGeometry(text, 480, 480, 5600, 300);

    auto* frame = new QGroupBox(QStringLiteral("导入XML文件路径"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 120, 1020, 6060, 1200);
    Text1 = new QLineEdit(frame);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Disabled for typing, so a path gets in only through Command4_Click, which has checked that
    // the file exists.
    Text1->setEnabled(false);
    SetTwipsGeometry(Text1, 240, 480, 5040, 330);
    Command4 = new QPushButton(QStringLiteral("..."), frame);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAutoDefault(false);
    SetTwipsGeometry(Command4, 5400, 480, 480, 330);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    const char* captions[] = {"导入", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setAutoDefault(false);
        // In twips: the buttons start at 3480 and 4860, and the second ends at 6075, inside the
        // client width of 6300.
        SetTwipsGeometry(b, 3480 + i * 1380, 2520, 1215, 375);
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives.
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void XMLImport::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    status_.emplace(QString(), QStringLiteral("XML数据追加导入..."));
}

void XMLImport::Form_Unload() { status_.reset(); }

// Closing a visible dialog also ends up here through QDialog's reject(), so the status text is
// released before the base class hides the window and ends its modal loop.
void XMLImport::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void XMLImport::Command4_Click()
{
    // Cancelling, or any error of the chooser, ends the step silently.
    try {
        const QString chosen = ui::GetOpenFile(QStringLiteral("选择导入文件"), KCUTIL::FileNameOfPath(Text1->text()),
                                               QStringLiteral("XML(*.xml)"), false);
        if (chosen.isEmpty())
            return;
        if (myvbs::FileExists(chosen))
            Text1->setText(chosen);
        else
            ui::MsgBox(QStringLiteral("文件不存在,请重新选择！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
    } catch (const std::exception&) {
    }
}

void XMLImport::Command2_Click(int index)
{
    if (index == 0)
        ImportXmlFile(Text1->text());
    else
        close();
}

void XMLImport::ImportXmlFile(const QString& path)
{
    if (path.isEmpty()) {
        ui::MsgBox(exchange::msg::XmlNoFile(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        return;
    }
    // Declared outside the try so that the switch can read it after the run. Its kind starts as
    // Refused, so a library result that ImportXml does not recognise is reported as a refused
    // file.
    XMLTools::ImportOutcome outcome;
    try {
        ui::WaitPointer wait;
        // A large file takes a while to read: the window paints, and 停 止 or Esc ends the import with
        // nothing stored.
        const bool done = ui::RunLong(this, Command2[1], [&] {
            run::Phase(QStringLiteral("正在读取XML文件..."));
            outcome = XMLTools::ImportXml(MAINBAS::SharedConnection(), path);
        });
        // Ends the wait pointer before the stop message or an outcome message opens.
        wait.restore();
        if (!done) {
            ui::TellStopped(QStringLiteral("提示"));
            return;
        }
    } catch (const std::exception& e) {
        ui::ShowError(e);
        return;
    }
    using Kind = XMLTools::ImportOutcome::Kind;
    switch (outcome.kind) {
    // No message here, and the dialog stays open with its path; importing the same file again then
    // gives NumberHeld while its number is in the database.
    case Kind::Imported:
        break;
    case Kind::NumberHeld:
        ui::MsgBox(exchange::msg::XmlNumberHeld(outcome.heldNumber), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        break;
    case Kind::DatabaseBusy:
        ui::MsgBox(exchange::msg::XmlDatabaseBusy(MAINBAS::SharedConnection().path(), path),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        break;
    // Decided from the file size before the library is loaded; a file of exactly the limit still
    // goes on to be read.
    case Kind::TooLarge:
        ui::MsgBox(exchange::msg::XmlFileTooLarge(path, outcome.fileBytes, regshape::kLargestXmlFileBytes),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        break;
    // Both this and Refused can come from result "5": it is Unsound when the library gives a
    // reason, and Refused when the reason is empty.
    case Kind::Unsound:
        ui::MsgBox(exchange::msg::XmlRegistrationRefused(path, outcome.heldNumber, outcome.why), ui::vbOKOnly,
                   QStringLiteral("提示"));
        break;
    case Kind::Refused:
        ui::MsgBox(exchange::msg::XmlFileRefused(path), ui::vbOKOnly, QStringLiteral("提示"));
        break;
    }
}

namespace exchange_xml {

// Only the two functions are stored now. Each dialog is built when its entry runs, so every
// opening starts with an empty path and the main widget is looked up at that moment.
void RegisterXmlWindows()
{
    shell::Windows().add(QStringLiteral("XMLImport"), [] {
        XMLImport dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
    shell::Windows().add(QStringLiteral("DataXmlExport"), [] {
        DataXmlExport dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace exchange_xml
