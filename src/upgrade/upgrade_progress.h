#pragma once
// The window a run of the upgrade shows over Frm_Main: what runs, its progress in thousandths, and
// the place of 停 止 at the bottom right, which the long run fills with its own button.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class UpgradeProgress : public QDialog {
public:
    explicit UpgradeProgress(QWidget* parent);

    // From 0 to 1000.
    void setValue(int permille);
    int value() const;
    // The place 停 止 takes while the run lasts.
    QPushButton* stopPlace() const { return stopPlace_; }

private:
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* stopPlace_;
};
