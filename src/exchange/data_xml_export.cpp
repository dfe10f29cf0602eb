/*
 * Lets the clerk write a single chosen registration to an XML file. The constructor builds the
 * controls, then Form_Load proposes a path and fills the chooser from the shared database
 * connection. The export button insists on a path and a chosen number and asks for confirmation
 * before ExportXml runs. ExportXml first looks for values an import would refuse, and calls the
 * XML writer only when it finds none.
 */
#include "data_xml_export.h"

#include "dialog_parts.h"
#include "exchange_file.h"
#include "exchange_messages.h"
#include "file_helpers.h"
#include "listed_numbers.h"
#include "number_chooser.h"
#include "program.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "refusal_report.h"
#include "twips.h"
#include "ui_service.h"
#include "xml_tools.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 6540;
constexpr int kClientHeight = 5400;
const QString kTitle = QStringLiteral("提示");
const QString kOverwrite = QStringLiteral("文件已经存在,是否覆盖?");

void Tell(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kTitle); }

} // namespace

namespace exchange_xml {

// Month and day are not padded: month 3, day 5 gives 3月5日. A second export on the same day is
// offered the same name.
QString DefaultXmlExportPath()
{
    const QDate d = program::Now().date();
    return program::JoinPath(program::Folder(), QStringLiteral("%1年%2月%3日.xml").arg(d.year()).arg(d.month()).arg(d.day()));
}

} // namespace exchange_xml

DataXmlExport::DataXmlExport(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("DataXmlExport"), QStringLiteral("数据导出XML"),
                         kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

DataXmlExport::~DataXmlExport() { Form_Unload(); }

void DataXmlExport::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, kClientWidth, 780, QStringLiteral("Corvessa数据导出XML"), QRect(240, 120, 6000, 300));
    auto* text = new QLabel(QStringLiteral("请先指定数据库导出XML文件路径，然后选择登记号进行数据导出。"), this);
    text->setObjectName(QStringLiteral("Label2"));
    SetTwipsGeometry(text, 480, 450, 5900, 300);

    const exchange::ExportFileBox file = exchange::AddExportFileBox(this, QStringLiteral("导出XML文件路径"), QRect(480, 900, 5580, 660));
    Text1 = file.path;
    Command3 = file.browse;
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    Chooser = exchange::AddExportChooserFrame(this, exchange::ChooserVariant::XmlOne, 480, 1650);

    const char* captions[] = {"导出", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 3480 + i * 1500, 4740, 1215, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

// Writes to Text1 and Chooser, so buildControls has to come first. The status scope made here
// lasts until Form_Unload empties it.
void DataXmlExport::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    status_.emplace(QString(), QStringLiteral("XML数据导出..."));
    Text1->setText(QDir::toNativeSeparators(exchange_xml::DefaultXmlExportPath()));
    ui::Guarded([this] { LoadXmlExportDjhList(); });
    Chooser->opened();
}

// Resetting an empty optional does nothing, so done() and the destructor can both call this.
void DataXmlExport::Form_Unload() { status_.reset(); }

void DataXmlExport::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void DataXmlExport::LoadXmlExportDjhList()
{
    Chooser->load(exchange::ListedRegistrationNumbers(MAINBAS::SharedConnection()));
}

void DataXmlExport::Command3_Click()
{
    // Cancelling, or any error of the chooser, ends the step silently.
    try {
        // Only the file name of the current path is offered, without its folder. An empty answer,
        // or anything but Yes to the overwrite question, leaves the path box unchanged.
        const QString chosen = ui::GetSaveFile(QStringLiteral("选择导出文件"), KCUTIL::FileNameOfPath(Text1->text()),
                                               QStringLiteral("XML(*.xml)"));
        if (chosen.isEmpty())
            return;
        if (myvbs::FileExists(chosen)) {
            if (ui::MsgBox(kOverwrite, ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
                return;
            QFile::remove(chosen);
        }
        Text1->setText(chosen);
    } catch (const std::exception&) {
    }
}

void DataXmlExport::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    if (Text1->text().trimmed().isEmpty()) {
        Tell(QStringLiteral("请先指定导出文件名！"));
        Text1->setFocus();
        return;
    }
    // This test also serves ExportXml, which reads chosenAt(0) without checking that there is one.
    if (Chooser->model().chosenCount() == 0) {
        Tell(QStringLiteral("请先指定导出数据登记号！"));
        return;
    }
    // One box covers both cases: when a file is already at the path, the overwrite question takes
    // the place of the plain one, so the clerk answers once.
    const QString question = myvbs::FileExists(Text1->text()) ? kOverwrite : QStringLiteral("确定要导出数据吗?");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, kTitle) == ui::vbYes)
        ExportXml();
}

void DataXmlExport::ExportXml()
{
    // Restored by hand before each message box, on the refusal, result and error paths alike, so
    // that the clerk does not have to answer a box under the wait pointer.
    ui::WaitPointer wait;
    try {
        // A registration holding a value its import would refuse is not written: its values are
        // listed as the other exports list them, and a file already at the path stays as it was.
        const QString number = Chooser->model().chosenAt(0);
        const QStringList refused = exchange::RefusedValuesOf(MAINBAS::SharedConnection(), number, exchange::ExportTables());
        if (!refused.isEmpty()) {
            wait.restore();
            QStringList lines;
            // One line per refused value, all under the same number. Three such values give three
            // lines, yet the count told is 1, since it counts registrations.
            for (const QString& why : refused)
                lines << exchange::msg::ExportLeftOutLine(number, why);
            ui::TellRefusals(lines, myvbs::RegistrationDbPath(), exchange::msg::ExportLeftOutStem(),
                             exchange::msg::ExportLeftOutCount(1), kTitle);
            Tell(exchange::msg::XmlExportLeftOut(number));
            return;
        }
        QString refusal;
        const bool ok = XMLTools::ExportToXml(MAINBAS::SharedConnection(), Text1->text(), number, &refusal);
        wait.restore();
        // A registration its own import would refuse is named with why, in place of the bare failure.
        Tell(ok ? QStringLiteral("导出成功！") : refusal.isEmpty() ? QStringLiteral("导出失败！") : refusal);
    } catch (const std::exception& e) {
        wait.restore();
        ui::ShowError(e);
    }
}
