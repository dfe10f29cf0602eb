/*
 * Lets the user choose the databases of an upgrade and drives the run. The pickers fill four
 * disabled path boxes, whose texts are the only record of the choice. A start takes those texts
 * through boxes(), validates them, builds an UpgradeJob and goes on only when the source proves
 * outdated. After a confirmation the job's copy is made and doBusiness is called, which by default
 * is runInWindow with its progress bar and stop button. The same job is passed by reference
 * through each step, and an exception from the copy or the run ends in failurePath.
 */
#include "frm_main.h"

#include "dialog_parts.h"
#include "long_run.h"
#include "qt_dialogs.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"
#include "upgrade_progress.h"
#include "upgrade_run.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kFilter = QStringLiteral("MS Access Files(*.mdb)");
const QString kProposedName = QStringLiteral("DJK.mdb");
constexpr int kClientWidth = 7905;
constexpr int kClientHeight = 3960;

// The parent widget owns what these helpers create, so the raw pointers kept in the class must not
// be deleted by hand. Positions count from the parent's corner, which for most controls is a frame
// and not the window.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    ui::SetTwipsGeometry(b, l, t, w, h);
    return b;
}

QLineEdit* PathBox(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(false); // changed only through the pickers
    ui::SetTwipsGeometry(e, l, t, w, h);
    return e;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h, bool right)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Without the flag the label keeps Qt's default, left and vertically centred.
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetTwipsGeometry(label, l, t, w, h);
    return label;
}

QGroupBox* Frame(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(QString::fromLatin1(name));
    ui::SetTwipsGeometry(frame, l, t, w, h);
    return frame;
}

} // namespace

// Qt::Window keeps this a window of its own even with a parent. The hints name a title and a close
// button but no minimize or maximize button, in keeping with the fixed size.
Frm_Main::Frm_Main(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(QStringLiteral("数据库升级"));
    ui::SetFixedTwipsSize(this, kClientWidth, kClientHeight);

    cmdStart = Button(this, "cmdStart", QStringLiteral("开始"), 5280, 3480, 975, 375);
    cmdExit = Button(this, "cmdExit", QStringLiteral("退出"), 6600, 3480, 1095, 375);

    Frame1 = Frame(this, "Frame1", 120, 360, 7575, 1455);
    Label1 = Label(Frame1, "Label1", QStringLiteral("新增登记库路径："), 240, 360, 1455, 255, true);
    txtSource = PathBox(Frame1, "txtSource", 1680, 240, 4695, 375);
    cmdSourceSearch = Button(Frame1, "cmdSourceSearch", QStringLiteral("浏览..."), 6480, 240, 855, 375);
    Label2 = Label(Frame1, "Label2", QStringLiteral("补办登记库路径："), 240, 840, 1455, 255, false);
    txtRepairSource = PathBox(Frame1, "txtRepairSource", 1680, 720, 4695, 375);
    comSearchRepair = Button(Frame1, "comSearchRepair", QStringLiteral("浏览..."), 6480, 720, 855, 375);

    Frame2 = Frame(this, "Frame2", 120, 1800, 7575, 1455);
    Label3 = Label(Frame2, "Label3", QStringLiteral("目标数据库路径："), 240, 480, 1455, 375, true);
    txtDesSource = PathBox(Frame2, "txtDesSource", 1680, 360, 4695, 375);
    cmdSearchDes = Button(Frame2, "cmdSearchDes", QStringLiteral("浏览..."), 6480, 360, 855, 375);
    Label4 = Label(Frame2, "Label4", QStringLiteral("补办登记库路径："), 240, 960, 1455, 255, false);
    txtRepairDesPath = PathBox(Frame2, "txtRepairDesPath", 1680, 840, 4695, 375);
    cmdSearchRepairDesPath = Button(Frame2, "cmdSearchRepairDesPath", QStringLiteral("浏览..."), 6480, 840, 855, 375);

    // "开始" first and "退出" second in the tab order; the pickers follow.
    QWidget::setTabOrder(cmdStart, cmdExit);
    // Each call places its second widget right after its first, so the calls must stay in chain
    // order. The path boxes are disabled and take no focus, so they are left out.
    QWidget::setTabOrder(cmdExit, cmdSourceSearch);
    QWidget::setTabOrder(cmdSourceSearch, comSearchRepair);
    QWidget::setTabOrder(comSearchRepair, cmdSearchDes);
    QWidget::setTabOrder(cmdSearchDes, cmdSearchRepairDesPath);
    cmdStart->setFocus();

    connect(cmdSourceSearch, &QPushButton::clicked, this, [this] { cmdSourceSearch_Click(); });
    connect(comSearchRepair, &QPushButton::clicked, this, [this] { comSearchRepair_Click(); });
    connect(cmdSearchDes, &QPushButton::clicked, this, [this] { cmdSearchDes_Click(); });
    connect(cmdSearchRepairDesPath, &QPushButton::clicked, this, [this] { cmdSearchRepairDesPath_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Set as a replaceable function, so the steps before the run, the question and the copy, work
    // the same with another run in its place.
    doBusiness = [this](Module1::UpgradeJob& job) { runInWindow(job); };
}

void Frm_Main::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes with every show, so the flag limits the centring to the first one and a
    // window the user has moved stays put. frameGeometry is used because it counts the title bar
    // and borders.
    if (!centred_) {
        centred_ = true;
        ui::CenterOnScreen(this, ui::PixelsToTwipsX(frameGeometry().width()), ui::PixelsToTwipsY(frameGeometry().height()));
        cmdStart->setFocus();
    }
}

Module1::PathBoxes Frm_Main::boxes() const
{
    // PathBoxes is filled by position: source, target, repair source, repair target. Reordering
    // its fields without changing this line would swap paths silently.
    return {txtSource->text(), txtDesSource->text(), txtRepairSource->text(), txtRepairDesPath->text()};
}

QString Frm_Main::SelectDatabaseFile()
{
    // A cancel comes back as an empty path. Empty is already the answer for a path without a file,
    // so the cancel gets the word "err" to let pickSource stay quiet about it.
    const QString p = ui::GetOpenFile(QStringLiteral("选择数据库"), kProposedName, kFilter, false);
    if (p.isEmpty())
        return QStringLiteral("err");
    return Module1::PathExists(p) ? p : QString();
}

// Sets a source box and its target box together. Every way out but success empties both, so even a
// cancel drops an earlier choice and no target is left without its source.
void Frm_Main::pickSource(QLineEdit* source, QLineEdit* target, QLineEdit* first, const QString& firstRefusal,
                          QLineEdit* second, const QString& secondRefusal)
{
    const QString p = SelectDatabaseFile();
    const auto clearPair = [&] {
        source->clear();
        target->clear();
    };
    if (p.isEmpty()) {
        ui::MsgBox(QStringLiteral("指定的文件路径不存在"));
        clearPair();
        return;
    }
    if (p == QLatin1String("err")) {
        clearPair();
        return;
    }
    // Only the two boxes of the other pair are compared; the picker's own pair is about to be
    // overwritten. Empty boxes never match, so the order in which the pairs are picked does not
    // matter.
    for (const auto& [box, refusal] : {std::pair{first, firstRefusal}, std::pair{second, secondRefusal}}) {
        if (Module1::BoxHolds(box->text(), p)) {
            ui::MsgBox(refusal, ui::vbOKOnly, kTitle);
            clearPair();
            return;
        }
    }
    // A newly picked source is also its own target until a target is picked.
    source->setText(p);
    target->setText(p);
}

// Changes one target box and never its source. A cancel, a refused overwrite or a clash with the
// other pair leaves the box empty, and isNull then asks for a target at the start if one is
// required.
void Frm_Main::pickTarget(QLineEdit* box, const QString& title, QLineEdit* first, const QString& firstRefusal,
                          QLineEdit* second, const QString& secondRefusal)
{
    const QString p = ui::GetOpenFile(title, kProposedName, kFilter, false);
    if (p.isEmpty()) {
        box->clear();
        return;
    }
    // A path without a file needs no overwrite question and is taken at once, before the
    // comparisons below. Two targets naming the same new file are still caught by isNull when the
    // start is pressed.
    if (!Module1::PathExists(p)) {
        box->setText(p);
        return;
    }
    // No and Cancel count alike: anything but Yes empties the box.
    if (ui::MsgBox(QStringLiteral("文件已经存在是否要覆盖？"), ui::vbYesNoCancel | ui::vbQuestion, kTitle) != ui::vbYes) {
        box->clear();
        return;
    }
    for (const auto& [other, refusal] : {std::pair{first, firstRefusal}, std::pair{second, secondRefusal}}) {
        if (Module1::BoxHolds(other->text(), p)) {
            box->clear();
            ui::MsgBox(refusal, ui::vbOKOnly, kTitle);
            return;
        }
    }
    box->setText(p);
}

void Frm_Main::cmdSourceSearch_Click()
{
    // The first two boxes are the pair to fill, the other two the pair it must not clash with.
    // Each refusal text belongs to the box just before it, so they must be moved together.
    pickSource(txtSource, txtDesSource, txtRepairSource,
               QStringLiteral("不能选择已挂补办库作为源库，请重新选择源库或者补办库"), txtRepairDesPath,
               QStringLiteral("不能选择已挂补办目标库作为源库，请重新选择源库或者补办库"));
}

void Frm_Main::comSearchRepair_Click()
{
    pickSource(txtRepairSource, txtRepairDesPath, txtSource,
               QStringLiteral("不能选择已挂源库作为补办库，请重新选择补办库或者源库"), txtDesSource,
               QStringLiteral("不能选择已挂目标库作为补办目标库，请重新选择补办库或者源库"));
}

void Frm_Main::cmdSearchDes_Click()
{
    // The own source is not among the compared boxes, so it may be picked as its own target, which
    // is also what pickSource proposes.
    pickTarget(txtDesSource, QStringLiteral("请选择目标数据库"), txtRepairSource,
               QStringLiteral("不能选择补办源数据库作为另存库！"), txtRepairDesPath,
               QStringLiteral("不能选择补办目标库作为另存库！"));
}

void Frm_Main::cmdSearchRepairDesPath_Click()
{
    pickTarget(txtRepairDesPath, QStringLiteral("请选择补办数据库目标数据库"), txtSource,
               QStringLiteral("不能选择源数据库作为新保存数据库！"), txtDesSource,
               QStringLiteral("不能选择目标数据库作为新保存数据库！"));
}

void Frm_Main::cmdStart_Click()
{
    // The texts are checked before the job is built, because the job takes the paths as they are
    // and the source checks open the files.
    const QString message = Module1::isNull(boxes());
    if (!message.isEmpty()) {
        ui::MsgBox(message);
        return;
    }
    // The job lives for this press of 开始 only: nothing of it outlasts the run.
    Module1::UpgradeJob job(boxes());
    const Module1::StartCheck check = Module1::CheckSources(job);
    // Outdated is the only result that leads on. An up-to-date source, a wrong kind of database
    // and a failed connection each end here with their own message.
    if (check != Module1::StartCheck::Outdated) {
        ui::MsgBox(Module1::StartCheckMessage(check));
        return;
    }
    // The job is a local passed by reference, so everything below must finish with it before this
    // call returns.
    isUpGrade(job);
}

void Frm_Main::isUpGrade(Module1::UpgradeJob& job)
{
    if (ui::MsgBox(QStringLiteral("数据库不一致！是否要升级？"), ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
        return;
    ui::WaitPointer wait;
    // The copy and the run share one handler: if the copy throws, the run is never entered and
    // failurePath still removes what the job recorded.
    try {
        Module1::CreateUpgradeCopy(job);
        RunUpgrade(job);
    } catch (const std::exception& e) {
        // Without this the wait pointer would last through the error box, since wait is destroyed
        // only when the function ends.
        wait.restore();
        failurePath(job, e);
    }
}

void Frm_Main::RunUpgrade(Module1::UpgradeJob& job) { doBusiness(job); }

void Frm_Main::runInWindow(Module1::UpgradeJob& job)
{
    // A modal bar: the window takes no clicks until the run ends.
    UpgradeProgress progress(this);
    progress.show();
    Module1::RunHooks hooks;
    // The hooks hold references to locals of this function, so they must not be kept beyond the
    // run.
    hooks.progress = [&](int64_t done, int64_t total) {
        // The bar counts in thousandths: 250 of 2000 gives 125. A total of zero shows a full bar
        // and avoids the division. The product is taken in 64 bits and narrowed only afterwards.
        const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
        // Setting only a changed value spares the bar needless updates: with a total of 100000, a
        // hundred units share one value. run::Step stands outside the test and is called for every
        // report.
        if (permille != progress.value())
            progress.setValue(permille);
        run::Step();
    };
    hooks.errorsFound = [&](const QStringList& errorList) {
        // Kept in the member as well, so the list can still be read after the run has ended.
        ErrorList = errorList;
        // The bar is hidden while the question and the save dialog are up, and shown again only if
        // the run goes on.
        progress.hide();
        const int answer = ui::MsgBox(
            QStringLiteral("储量扣减的原登记号有错误，扣减矿区编号和扣减登记分类编号被指定为假定值,请注意修改！是否保存错误信息的列表？"),
            ui::vbYesNoCancel | ui::vbQuestion, kTitle);
        // Cancel answers false, which gives up the run. No goes on without saving, and Yes goes on
        // even if the saving is cancelled or fails, as SaveErrorList returns nothing.
        if (answer == ui::vbCancel)
            return false;
        if (answer == ui::vbYes)
            SaveErrorList(ErrorList);
        progress.show();
        return true;
    };
    // 停 止 takes its place at the window's bottom right; a stop rolls the work copy back and deletes
    // it within the run, and the source and the target stay untouched.
    Module1::RunOutcome outcome;
    // outcome is declared outside the lambda so that it outlives it. It is read only when done is
    // true; after a stop it may hold nothing but its defaults.
    const bool done = ui::RunLong(&progress, progress.stopPlace(),
                                  [&] { outcome = Module1::doBusinessSteps(job, hooks); });
    progress.close();
    // The bar is closed and the pointer restored before any of the closing boxes appears.
    ui::Current().restorePointer();
    if (!done) {
        ui::TellStopped(kTitle);
        return;
    }
    if (outcome.completed)
        ui::MsgBox(outcome.foundOrigins ? QStringLiteral("升级完成！") : QStringLiteral("升级完成"));
    else
        ui::TellStopped(kTitle); // 取消 at the error-list question: the work copy is gone, nothing written
}

void Frm_Main::SaveErrorList(const QStringList& errorList)
{
    // Only a refused overwrite goes round again; a cancel, a successful write and a failed write
    // all leave the loop.
    for (;;) {
        const QString p = ui::GetOpenFile(QStringLiteral("请选择保存文件路径"), QStringLiteral("错误列表.txt"),
                                          QStringLiteral("(*.txt)"), false);
        if (p.isEmpty())
            return;
        if (Module1::PathExists(p) &&
            ui::MsgBox(QStringLiteral("文件已经存在是否要覆盖？"), ui::vbYesNoCancel | ui::vbQuestion, kTitle) != ui::vbYes)
            continue; // the dialog again, with the proposed name
        // A failed write is reported and not retried, and the upgrade that asked for the list
        // carries on.
        if (!Module1::WriteTxt(p, errorList))
            ui::MsgBox(QStringLiteral("错误列表无法保存到文件“%1”。请检查该文件夹的写入权限和磁盘空间。").arg(QDir::toNativeSeparators(p)));
        return;
    }
}

// Reached only from the handler in isUpGrade. The job must still be alive here, because it holds
// the paths of the copies to delete.
void Frm_Main::failurePath(Module1::UpgradeJob& job, const std::exception& e)
{
    // Connections are closed as the failed step unwinds; only the work copies are left to remove
    // (a failure inside the run removed them already).
    ui::MsgBox(Module1::ErrorDescription(e));
    Module1::DeleteNewCopies(job);
}

// By Qt's default, closing the last window ends the event loop, and main then returns.
void Frm_Main::cmdExit_Click() { close(); }
