#include "upgrade_progress.h"

#include "dialog_parts.h"
#include "twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 5655;
constexpr int kClientHeight = 1815;

} // namespace

UpgradeProgress::UpgradeProgress(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    // The title is the upgrade window's own; the run's questions come from the same program.
    ui::SetUpFixedDialog(this, QStringLiteral("upgradeProgress"), parent ? parent->windowTitle() : QString(), kClientWidth,
                         kClientHeight);
    setWindowModality(Qt::WindowModal);
    label_ = new QLabel(QStringLiteral("正在升级数据库..."), this);
    label_->setObjectName(QStringLiteral("Label1"));
    ui::SetTwipsGeometry(label_, 240, 240, 5175, 300);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("PBar"));
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    ui::SetTwipsGeometry(bar_, 240, 660, 5175, 300);
    // Like 退出 of the upgrade window; never the default button, so no frame of one is drawn round it.
    stopPlace_ = new QPushButton(QStringLiteral("停 止"), this);
    stopPlace_->setObjectName(QStringLiteral("cmdStopPlace"));
    stopPlace_->setAutoDefault(false);
    ui::SetTwipsGeometry(stopPlace_, 4320, 1200, 1095, 375);
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
}

void UpgradeProgress::setValue(int permille) { bar_->setValue(permille); }

int UpgradeProgress::value() const { return bar_->value(); }
