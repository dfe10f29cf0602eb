/*
 * Lets the user change the province code and the paths of two databases, and applies the changes
 * together on OK. Form_Load fills the controls from the current settings; the "..." buttons test a
 * chosen file and put its path into a box, and Command2_Click(0) compares the boxes with the
 * settings and carries out what differs. The settings in use live in myvbs::vars, shared with the
 * rest of the program. testConn_ links the steps of a database choice: the test is given it, and
 * ReadProvinceFromDb reads the province through it.
 */
#include "frm_para.h"

#include "dialog_parts.h"
#include "errors.h"
#include "file_helpers.h"
#include "messages.h"
#include "parameters.h"
#include "program.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "settings_files.h"
#include "twips.h"
#include "ui_service.h"
#include "whole_lines.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextOption>

namespace {

// The window's outer size in twips; the client area is what title bar and borders leave of it.
constexpr int kClientWidth = 6645;
constexpr int kClientHeight = 3330;

const QString kFileFilter = QStringLiteral("MS Access Files (*.mdb)");
// Shown by both database pickers when the test of the chosen file returns -1.
const QString kNotOpenable = QStringLiteral("指定的数据库文件打开出现错误,请检查是否允许打开该数据库！");

// The box takes no typing, so the path Command2_Click later reads from it is one this dialog put
// there. The parent owns the returned box.
QPlainTextEdit* makePathBox(QWidget* parent, const char* name)
{
    auto* box = new ui::WholeLinesEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setEnabled(false);
    // A path has no blanks to break at: wrap it anywhere, on the box's two lines.
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAnywhere);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return box;
}

} // namespace

FrmPara::FrmPara(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("FrmPara"), QStringLiteral("参数设置"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

FrmPara::~FrmPara() { Form_Unload(); }

void FrmPara::buildControls()
{
    using ui::SetTwipsGeometry;

    const ui::DialogHeader header = ui::AddDialogHeader(this, kClientWidth, 600, QStringLiteral("系统参数设置"),
                                                        QRect(300, 180, 4000, 270), QFont(QStringLiteral("宋体"), 9));
    ui::AddStandardIcon(header.band, QStyle::SP_FileDialogInfoView, 5900, 60, 480);

    auto* hint = new QLabel(QStringLiteral("请设置所在省级行政区代码，在系统运行时将提高加载效率。"), this);
    SetTwipsGeometry(hint, 720, 660, 5600, 255);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SetTwipsGeometry(SSTab1, 720, 960, 5295, 1935);

    auto* page0 = new QWidget;
    // Pages are numbered in the order they are added: 0 province code, 1 registration database, 2
    // statistics database. The setCurrentIndex calls in Form_Load and Command2_Click depend on
    // this order.
    SSTab1->addTab(page0, QStringLiteral("省代码"));
    SetTwipsGeometry(new QLabel(QStringLiteral("省代码："), page0), 240, 200, 900, 255);
    Text1 = new QLineEdit(page0);
    Text1->setObjectName(QStringLiteral("Text1"));
    SetTwipsGeometry(Text1, 1140, 160, 3000, 300);
    Command1 = new QPushButton(QStringLiteral("..."), page0);
    Command1->setObjectName(QStringLiteral("Command1"));
    SetTwipsGeometry(Command1, 4140, 160, 375, 300);
    List1 = new QListWidget(page0);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();

    // The two database pages: a caption, the path box and its "..." button.
    const auto addPathPage = [this](const char* title, const char* caption, const char* boxName,
                                    const char* buttonName, QPlainTextEdit*& box, QPushButton*& button) {
        // The page starts without a parent and belongs to the tab control once added. Box and
        // button are stored straight into the members passed by reference; the page is returned so
        // that the caller can add to it, as is done with Check1.
        auto* page = new QWidget;
        SSTab1->addTab(page, QString::fromUtf8(title));
        SetTwipsGeometry(new QLabel(QString::fromUtf8(caption), page), 240, 200, 2400, 255);
        box = makePathBox(page, boxName);
        SetTwipsGeometry(box, 240, 480, 4320, 600);
        button = new QPushButton(QStringLiteral("..."), page);
        button->setObjectName(QString::fromUtf8(buttonName));
        SetTwipsGeometry(button, 4620, 480, 375, 300);
        return page;
    };
    QWidget* page1 = addPathPage("数据库", "系统连接数据库：", "Text2", "Command3", Text2, Command3);
    Check1 = new QCheckBox(QStringLiteral("设为默认数据库"), page1);
    Check1->setObjectName(QStringLiteral("Check1"));
    SetTwipsGeometry(Check1, 240, 1140, 2400, 255);
    QWidget* page2 = addPathPage("统计库", "统计数据库连接：", "txtTJK", "Command4", txtTJK, Command4);

    ui::AddLine(this, 0, 2925, kClientWidth, 30);
    const char* captions[] = {"确 定", "退  出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        // A push button in a dialog is auto-default unless told otherwise, which would let Enter
        // in another field press it.
        b->setAutoDefault(false);
        // The step of 1320 puts the buttons at 3960 and 5280; the second ends at 6495, inside the
        // 6645 of the window.
        SetTwipsGeometry(b, 3960 + i * 1320, 2970, 1215, 330);
        connect(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[static_cast<size_t>(i)] = b;
    }

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    // A click, or the keyboard moving the selection, copies the item.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            List1_Click();
    });
    // Needed beside the row change: a click on the item that is already current changes no row,
    // yet has to restore its text after Text1 was edited by hand. On a new row both run and set
    // the same text.
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { List1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { List1_DblClick(); });
    List1->installEventFilter(this);
    // The tab bar and the pages receive their own presses, so each needs the filter; a press on
    // the bare dialog arrives in mousePressEvent instead.
    SSTab1->tabBar()->installEventFilter(this);
    for (QWidget* page : {page0, page1, page2})
        page->installEventFilter(this);
}

// List1 is tested first, so a press delivered to the list itself does not hide it. Events are only
// observed and still reach their widgets.
bool FrmPara::eventFilter(QObject* watched, QEvent* event)
{
    // The province list goes away when it loses the focus and when the tab control is pressed.
    if (watched == List1) {
        if (event->type() == QEvent::FocusOut)
            List1->hide();
    } else if (event->type() == QEvent::MouseButtonPress) {
        List1->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPara::mousePressEvent(QMouseEvent* event)
{
    List1->hide();
    QDialog::mousePressEvent(event);
}

void FrmPara::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    status_.emplace(QStringLiteral("PARA"), QStringLiteral("参数设置..."));

    auto& v = myvbs::vars;
    Text1->clear();
    // Only the province part is guarded: when it fails, the error is shown and the database boxes
    // below are still filled. A code without a name leaves Text1 empty.
    try {
        const QString name = parameters::ProvinceName(MAINBAS::SharedConnection(), v.SysConfig.ProvinceCode);
        if (!name.isEmpty())
            Text1->setText(parameters::ProvinceItemText(QString::number(v.SysConfig.ProvinceCode), name));
        LoadProvinceList();
    } catch (const std::exception& e) {
        ui::ShowError(e);
    }
    // Has to come before the visibility of Check1 is decided, which reads the path back from this
    // box.
    Text2->setPlainText(myvbs::RegistrationDbPath());
    Check1->setChecked(false);
    // Offered while the current database is one connected for this run only.
    Check1->setVisible(v.RunOnlyDbPath == Text2->toPlainText());
    txtTJK->setPlainText(parameters::StatisticsDbText());
    SSTab1->setCurrentIndex(1);
}

// Runs from done() and again from the destructor; resetting what is already empty does nothing.
void FrmPara::Form_Unload()
{
    status_.reset();
    testConn_.reset();
}

void FrmPara::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

// The list is emptied before the query, so a repeated call adds no duplicates and a failing one
// leaves it empty. Clearing may report row -1, which the row handler ignores.
void FrmPara::LoadProvinceList()
{
    List1->clear();
    List1->addItems(parameters::ProvinceListItems(MAINBAS::SharedConnection()));
}

void FrmPara::Command1_Click()
{
    const QRect box = Text1->geometry();
    // Places the list right under Text1, reaching to the right edge of Command1. QRect's right and
    // bottom are the last pixels inside, hence each + 1: with Text1 at left 76 and 200 wide and
    // the button ending at pixel 300, the width is 300 - 76 + 1 = 225, that is 200 plus the
    // button's 25.
    List1->setGeometry(box.left(), box.bottom() + 1, Command1->geometry().right() - box.left() + 1,
                       ui::TwipsToPixelsY(1000));
    List1->show();
    List1->raise();
    // The list must own the focus, or the FocusOut that hides it would not come.
    List1->setFocus();
}

void FrmPara::List1_Click()
{
    if (const QListWidgetItem* item = List1->currentItem())
        Text1->setText(item->text());
}

void FrmPara::List1_DblClick()
{
    List1_Click();
    List1->hide();
}

// Reads from the newly chosen database, not from the one in use. A database that gives no text
// leaves Text1 as it is. Errors end here with a message, so Command3_Click goes on and still
// accepts the path.
void FrmPara::ReadProvinceFromDb()
{
    try {
        if (!testConn_)
            throw MAINBAS::NoDatabaseOpen();
        if (const auto text = parameters::ReadProvinceText(*testConn_))
            Text1->setText(*text);
    } catch (const std::exception&) {
        ui::MsgBox(QStringLiteral("取系统参数出错！"), ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误"));
    }
}

// Text2 is changed only in the last step, so a cancelled dialog, a declined creation, a refused
// file or an exception keeps the former path.
void FrmPara::Command3_Click()
{
    try {
        const QString chosen = ui::GetOpenFile(QStringLiteral("选择数据库"), Text2->toPlainText(), kFileFilter, false);
        if (chosen.isEmpty())
            return;
        if (!myvbs::FileExists(chosen)) {
            if (ui::MsgBox(QStringLiteral("文件不存在,是否创建新数据库？"), ui::vbYesNo | ui::vbQuestion,
                           QStringLiteral("提示")) != ui::vbYes)
                return;
            if (!parameters::CreateFromTemplate(chosen))
                return;
        }
        // The database in use needs no test. The comparison is by text, so another spelling of the
        // same path counts as a different file and is tested.
        if (chosen != myvbs::RegistrationDbPath()) {
            switch (parameters::IsDjkDb(chosen, testConn_)) {
            case 0:
                ui::MsgBox(QStringLiteral("指定的数据库文件非固体查明数据库,请重新选择！"),
                           ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
                return;
            case -1:
                ui::MsgBox(kNotOpenable, ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
                return;
            default:
                break;
            }
            ReadProvinceFromDb();
            Check1->setChecked(false);
            Check1->show();
        } else {
            Check1->setChecked(false);
            Check1->hide();
        }
        Text2->setPlainText(chosen);
    } catch (const std::exception&) {
        // A choice that fails ends as a cancelled one does, without a word.
    }
}

// Unlike Command3_Click, a missing file is refused and never created. A path equal to the attached
// one is taken without tests.
void FrmPara::Command4_Click()
{
    try {
        const QString chosen = ui::GetOpenFile(QStringLiteral("选择统计库"), txtTJK->toPlainText(), kFileFilter);
        if (chosen.isEmpty())
            return;
        if (!myvbs::FileExists(chosen)) {
            ui::MsgBox(QStringLiteral("文件不存在,请重新选择！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
            return;
        }
        const auto& t = myvbs::vars.TjkConfig;
        if (chosen != program::JoinPath(t.TjkFolder, t.TjkFileName)) {
            QString refusal;
            switch (parameters::IsTjkDb(chosen)) {
            case 0:
                refusal = QStringLiteral("指定的数据库文件非储量统计数据库,请重新选择！");
                break;
            case -1:
                refusal = kNotOpenable;
                break;
            default:
                // The version is looked at only after the file has proved to be a statistics
                // database, since the other two results have their own refusals.
                if (!parameters::TjkVersionOk(chosen))
                    refusal = QStringLiteral("指定的储量统计数据库版本太低，请先升级，再重新选择！");
                break;
            }
            if (!refusal.isEmpty()) {
                ui::MsgBox(refusal, ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
                // A refused file empties the box, where Command3_Click would keep the old path. If
                // a statistics database is attached, OK then sees a difference and asks about
                // changing it.
                txtTJK->clear();
                return;
            }
        }
        txtTJK->setPlainText(chosen);
    } catch (const std::exception&) {
        // As with the registration database: a failed choice ends silently.
    }
}

// Works in a fixed order: check the province, switch or keep the registration database, then
// handle the statistics database, then close. A "no" or a failure leaves the dialog open, and
// steps already carried out are not taken back.
void FrmPara::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    auto& v = myvbs::vars;
    try {
        if (!parameters::ProvinceCodeValid(MAINBAS::SharedConnection(), Text1->text())) {
            ui::MsgBox(QStringLiteral("省代码填写错误！请重新填写！"), ui::vbOKOnly | ui::vbExclamation,
                       QStringLiteral("提示"));
            // The page comes first, because Text1 cannot take the focus while another page covers
            // it.
            SSTab1->setCurrentIndex(0);
            Text1->setFocus();
            return;
        }
        // isHidden() reports only the box's own state. isVisible() would also be false when the
        // user ticks the box and then moves to another page, and the tick would be lost.
        const bool makeDefault = !Check1->isHidden() && Check1->isChecked();
        const QString chosen = Text2->toPlainText();
        if (chosen != myvbs::RegistrationDbPath()) {
            if (ui::MsgBox(QStringLiteral("确定要修改系统连接的数据库吗？"), ui::vbOKCancel | ui::vbQuestion,
                           QStringLiteral("重要提示")) != ui::vbOK)
                return;
            const parameters::SwitchOutcome outcome =
                parameters::SwitchRegistrationDb(chosen, Text1->text(), makeDefault, ui::MsgBox);
            if (!outcome.refusal.empty())
                ui::Current().restorePointer();
            // Notices and the switched flag are looked at separately, so notices alone do not end
            // the method.
            for (const ui::Notice& refusal : outcome.refusal)
                ui::Show(refusal);
            if (!outcome.switched)
                return;
            // Empties a statistics path picked before the switch; the comparison below then uses
            // StatisticsDbText() as it stands after the switch.
            txtTJK->clear();
            // The status bar names the database in use from the moment of the switch.
            if (shell::MainWindowPort* main = shell::MainWindow())
                main->setStatusText(2, myvbs::RegistrationDbPath());
        } else {
            if (makeDefault) {
                const QString ini = MAINBAS::SettingsPath("djk.ini");
                if (!MAINBAS::WriteDjkIni(ini))
                    ui::Show(MAINBAS::UnwritableSettings(ini));
                // Form_Load offers Check1 while this equals the path in use, so clearing it ends
                // the offer. This happens after a failed write too, once the message is shown.
                v.RunOnlyDbPath.clear();
            }
            // Saved here only when the database stays the same; for a switch the province text is
            // handed to SwitchRegistrationDb.
            v.SysConfig.ProvinceCode = parameters::SaveProvinceCode(MAINBAS::SharedConnection(), Text1->text());
        }

        const QString statistics = txtTJK->toPlainText();
        if (statistics != parameters::StatisticsDbText()) {
            if (ui::MsgBox(QStringLiteral("确定要修改统计库连接的数据库吗？"), ui::vbOKCancel | ui::vbQuestion,
                           QStringLiteral("重要提示")) != ui::vbOK)
                return;
            // Split as "D:/data/a.mdb" into "a.mdb" and "D:/data"; an empty box stores two empty
            // texts. Both are set before WriteTjkIni, which receives nothing but the path of the
            // settings file. Command4_Click joins them again to recognise the attached file.
            v.TjkConfig.TjkFileName = KCUTIL::FileNameOfPath(statistics);
            v.TjkConfig.TjkFolder = KCUTIL::ParentFolder(statistics);
            const QString ini = MAINBAS::SettingsPath("tjk.ini");
            if (!MAINBAS::WriteTjkIni(ini))
                ui::Show(MAINBAS::UnwritableSettings(ini));
        }

        // There may be no main window, hence the test before the status text is set.
        if (shell::MainWindowPort* main = shell::MainWindow())
            main->setStatusText(2, myvbs::RegistrationDbPath());
        close();
    } catch (const std::exception& e) {
        ui::ShowError(e);
    }
}

namespace shell {

// Each opening builds a new dialog, so choices not confirmed with OK are gone the next time.
void RegisterParameters()
{
    Windows().add(QStringLiteral("FrmPara"), [] {
        FrmPara dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace shell
