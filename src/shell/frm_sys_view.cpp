/*
 * Asks whether names or numbers are shown and applies the answer on OK. Form_Load ticks the button
 * for the current mode and remembers it in modeAtOpening_; Command1_Click passes the new choice
 * and that value to ApplyNavViewMode, which acts only when they differ. The mode is kept in
 * myvbs::vars as text, "0" for numbers and "1" for names.
 */
#include "frm_sys_view.h"

#include "dialog_parts.h"
#include "editor_port.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "settings_files.h"
#include "twips.h"
#include "ui_service.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace sys_view {

// The early return matters beyond saving a write: the editor call below is told no mode, so it may
// be made only when the mode really changes.
void ApplyNavViewMode(const QString& chosen, const QString& modeAtOpening)
{
    if (chosen == modeAtOpening)
        return;
    auto& v = myvbs::vars;
    // Set before the write, because WriteViewIni gets only the file's path. If the write fails, a
    // message appears and the new mode still holds for this run.
    v.ViewConfig.NavViewMode = chosen;
    const QString ini = MAINBAS::SettingsPath("view.ini");
    if (!MAINBAS::WriteViewIni(ini))
        ui::Show(MAINBAS::UnwritableSettings(ini));
    if (shell::EditorPort* editor = shell::Editor())
        editor->SwapNodeTextAndTag();
}

} // namespace sys_view

namespace {

constexpr int kClientWidth = 3510;
constexpr int kClientHeight = 1560;

} // namespace

FrmSysView::FrmSysView(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("FrmSysView"), QStringLiteral("系统选项"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

FrmSysView::~FrmSysView() { Form_Unload(); }

void FrmSysView::buildControls()
{
    using ui::SetTwipsGeometry;

    auto* frame = new QGroupBox(QStringLiteral("显示方式"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 120, 60, 3270, 930);
    SetTwipsGeometry(new QLabel(QStringLiteral("显示名称："), frame), 360, 270, 1100, 255);
    // Both radio buttons share the frame as parent, so checking one unchecks the other and
    // Command1_Click needs to read only view_num.
    view_name = new QRadioButton(QStringLiteral("名称"), frame);
    view_name->setObjectName(QStringLiteral("view_name"));
    SetTwipsGeometry(view_name, 1500, 250, 1200, 280);
    SetTwipsGeometry(new QLabel(QStringLiteral("显示编号："), frame), 360, 600, 1100, 255);
    view_num = new QRadioButton(QStringLiteral("编号"), frame);
    view_num->setObjectName(QStringLiteral("view_num"));
    SetTwipsGeometry(view_num, 1500, 580, 1200, 280);

    const char* captions[] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 1080 + i * 1170, 1110, 1095, 330);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
}

// The remembered mode is reduced to "0" or "1". With an empty setting it becomes "1", so OK
// without a change compares "1" with "1" and writes nothing.
void FrmSysView::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    status_.emplace(QStringLiteral("SYS"), QStringLiteral("系统选项..."));
    // Every value but "0" (none at all included) means names.
    if (myvbs::vars.ViewConfig.NavViewMode == QStringLiteral("0")) {
        view_num->setChecked(true);
        modeAtOpening_ = QStringLiteral("0");
    } else {
        view_name->setChecked(true);
        modeAtOpening_ = QStringLiteral("1");
    }
}

// Called by done() and once more by the destructor, where the repeated reset has no effect.
void FrmSysView::Form_Unload() { status_.reset(); }

void FrmSysView::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

// Both buttons close the window. When applying fails, the error is shown first and the window
// closes all the same.
void FrmSysView::Command1_Click(int index)
{
    if (index == 0) {
        try {
            sys_view::ApplyNavViewMode(view_num->isChecked() ? QStringLiteral("0") : QStringLiteral("1"), modeAtOpening_);
        } catch (const std::exception& e) {
            ui::ShowError(e);
        }
    }
    close();
}

namespace shell {

// A new dialog for each opening makes Form_Load take the mode from the current settings every
// time.
void RegisterSystemOptions()
{
    Windows().add(QStringLiteral("FrmSysView"), [] {
        FrmSysView dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace shell
