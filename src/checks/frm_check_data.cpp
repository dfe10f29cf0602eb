/*
 * Runs the SQL data check on the registration database from a fixed-size dialog. The constructor
 * builds the controls and then calls Form_Load, which takes the database path and hides the button
 * for viewing the result. Command2_Click passes the start button on to run(), which turns the
 * check boxes into groups, carries the check out through ui::RunLong and answers its outcome with
 * a message. Only a completed check shows the view button again, and that button opens the report
 * belonging to the same dbPath_.
 */
#include "frm_check_data.h"

#include "dialog_parts.h"
#include "long_run.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "sql_check.h"
#include "text_viewer.h"
#include "twips.h"

#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Twips, 1440 to the inch: at 96 dpi 6810 by 2895 is 454 by 193 pixels.
constexpr int kClientWidth = 6810;
constexpr int kClientHeight = 2895;

// Titles the messages about an empty choice, a stop and the two refused databases; the missing
// template and the completion have their own titles.
const QString kRunTitle = QStringLiteral("数据检查2");

} // namespace

FrmCheckData::FrmCheckData(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("FrmCheckData"), QStringLiteral("登记库DJK数据检查"),
                         kClientWidth, kClientHeight);
    // Must come before Form_Load, which hides Command2[2]; that pointer is null until the buttons
    // exist.
    buildControls();
    Form_Load();
}

void FrmCheckData::buildControls()
{
    using ui::SetTwipsGeometry;
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(9);
    const ui::DialogHeader header = ui::AddDialogHeader(
        this, kClientWidth, 600, QStringLiteral("矿产资源储量登记库DJK数据检查（必填项）"), QRect(300, 180, 5400, 270), titleFont);
    header.title->setObjectName(QStringLiteral("Label1"));
    ui::AddStandardIcon(header.band, QStyle::SP_FileDialogContentsView, 6150, 60, 480);

    auto* frame = new QGroupBox(QStringLiteral("数据检查分类"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 240, 840, 6330, 855);
    const char* captions[] = {"必填数据项检查", "平衡检查", "数值逻辑检查", "数据一致性检查"};
    // Each box as wide as its caption needs, the next one after it.
    int left = ui::TwipsToPixelsX(180);
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(captions[i]), frame);
        box->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // Supplies the box's y, height and least width; its x is replaced at once by the running
        // left edge.
        SetTwipsGeometry(box, 180 + i * 1560, 360, 1500, 300);
        box->setGeometry(left, box->y(), std::max(box->width(), box->sizeHint().width()), box->height());
        // QRect::right() is x + width - 1, hence the added 1. With 15 twips to the pixel and a
        // caption that fits, the first box covers 12 to 111 and the next starts at 116.
        left = box->geometry().right() + 1 + ui::TwipsToPixelsX(60);
        Check1[static_cast<size_t>(i)] = box;
    }
    frame->resize(std::max(frame->width(), left + ui::TwipsToPixelsX(120)), frame->height());
    Check1[1]->setEnabled(false);

    ui::AddLine(this, 0, 1920, kClientWidth, 45);

    const char* buttons[] = {"开始", "退 出", "浏览检查结果"};
    const int lefts[] = {3600, 5160, 360};
    const int widths[] = {1215, 1215, 1455};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttons[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        // Keeps Enter from pressing a button that does not have the focus.
        b->setAutoDefault(false);
        SetTwipsGeometry(b, lefts[i], 2160, widths[i], 375);
        // i is captured by value and is both the place in Command2 and the case in Command2_Click;
        // it does not follow the screen order, as button 2 stands leftmost.
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }
}

void FrmCheckData::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    dbPath_ = myvbs::RegistrationDbPath();
    Command2[2]->setVisible(false);
}

void FrmCheckData::Command2_Click(int index)
{
    switch (index) {
    case 0:
        run();
        break;
    case 1:
        reject();
        break;
    case 2:
        ui::OpenTextEditor(checks::SqlCheckReportPath(dbPath_));
        Command2[2]->setVisible(false);
        break;
    default:
        break;
    }
}

void FrmCheckData::run()
{
    checks::SqlCheckGroups groups;
    groups.required = Check1[0]->isChecked();
    groups.valueLogic = Check1[2]->isChecked();
    groups.consistency = Check1[3]->isChecked();
    if (!groups.any()) {
        ui::MsgBox(QStringLiteral("请选择相应的数据检查项！"), ui::vbExclamation, kRunTitle);
        return;
    }
    // Hidden before the new run, so a stop, an error or a refusal leaves no way to open an earlier
    // report as if it were this one's.
    Command2[2]->setVisible(false);
    ui::WaitPointer wait;
    checks::SqlCheckOutcome outcome = checks::SqlCheckOutcome::Completed;
    try {
        // A stopped run may leave outcome at its initial Completed, so the false return has to be
        // dealt with before the switch.
        if (!ui::RunLong(this, Command2[1], [&] { outcome = checks::RunSqlCheck(dbPath_, groups); })) {
            wait.restore();
            ui::TellStopped(kRunTitle);
            return;
        }
    } catch (const std::exception& e) {
        wait.restore();
        ui::ShowError(e);
        return;
    }
    wait.restore();
    switch (outcome) {
    case checks::SqlCheckOutcome::ReportIsDatabase:
        ui::MsgBox(QStringLiteral("登记数据库") + QDir::toNativeSeparators(dbPath_) +
                       QStringLiteral("与检查结果文件同名，检查会删除它，不能检查！"),
                   ui::vbExclamation, kRunTitle);
        return;
    case checks::SqlCheckOutcome::ScratchIsDatabase:
        ui::MsgBox(QStringLiteral("登记数据库") + QDir::toNativeSeparators(dbPath_) +
                       QStringLiteral("是检查用的临时数据库，检查会删除它，不能检查！"),
                   ui::vbExclamation, kRunTitle);
        return;
    case checks::SqlCheckOutcome::TemplateMissing:
        ui::MsgBox(QStringLiteral("系统文件DJK.SYS破坏！"), ui::vbYesNo | ui::vbInformation, QStringLiteral("提示"));
        return;
    // The one outcome that goes on to the closing message and the view button.
    case checks::SqlCheckOutcome::Completed:
        break;
    }
    ui::MsgBox(QStringLiteral("完成对储量登记库DJK的数据检查！"), ui::vbExclamation, QStringLiteral("数据检查"));
    Command2[2]->setVisible(true);
}
