#pragma once
// Veltrane's only window: the four path boxes with their pickers, "开始" and "退出".
#include "module1.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Frm_Main : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Main(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtSource;
    QPushButton* cmdSourceSearch;
    QLabel* Label2;
    QLineEdit* txtRepairSource;
    QPushButton* comSearchRepair;
    QGroupBox* Frame2;
    QLabel* Label3;
    QLineEdit* txtDesSource;
    QPushButton* cmdSearchDes;
    QLabel* Label4;
    QLineEdit* txtRepairDesPath;
    QPushButton* cmdSearchRepairDesPath;
    QPushButton* cmdStart;
    QPushButton* cmdExit;

    void cmdSourceSearch_Click();
    void comSearchRepair_Click();
    void cmdSearchDes_Click();
    void cmdSearchRepairDesPath_Click();
    void cmdStart_Click();
    void cmdExit_Click();

    // The chosen path when a file exists there, empty when none does, "err" on cancel.
    QString SelectDatabaseFile();
    Module1::PathBoxes boxes() const;
    // Asks, then makes the job's work copy and runs the upgrade; an error takes the failure path.
    void isUpGrade(Module1::UpgradeJob& job);
    void RunUpgrade(Module1::UpgradeJob& job);

    // Asks for the error list's file and writes it; a cancel ends the saving quietly.
    void SaveErrorList(const QStringList& errorList);
    // The unresolved references of the last check.
    QStringList ErrorList;

    // The run RunUpgrade calls with the job 开始 made; a test may put its own in place.
    std::function<void(Module1::UpgradeJob& job)> doBusiness;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickSource(QLineEdit* source, QLineEdit* target, QLineEdit* first, const QString& firstRefusal,
                    QLineEdit* second, const QString& secondRefusal);
    void pickTarget(QLineEdit* box, const QString& title, QLineEdit* first, const QString& firstRefusal,
                    QLineEdit* second, const QString& secondRefusal);
    void failurePath(Module1::UpgradeJob& job, const std::exception& e);
    void runInWindow(Module1::UpgradeJob& job);
    bool centred_ = false;
};
