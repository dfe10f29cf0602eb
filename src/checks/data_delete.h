#pragma once
// "数据删除" by registration number: the chosen registrations of kind 1 are deleted from the six
// registration tables (the work is in registration_delete.h).
#include <QDialog>

class QProgressBar;
class QPushButton;

namespace exchange {
class RegistrationNumberChooser;
}

class DataDelete : public QDialog {
public:
    explicit DataDelete(QWidget* parent = nullptr);

    void Form_Load();
    void LoadRegistrationNumbers();
    void CommandDelete_Click();
    void CommandOut_Click();

    exchange::RegistrationNumberChooser* chooser() const { return Chooser; }
    QProgressBar* progressBar() const { return PBar; }

private:
    void buildControls();

    exchange::RegistrationNumberChooser* Chooser = nullptr;
    QProgressBar* PBar = nullptr;
    QPushButton* CommandDelete = nullptr;
    QPushButton* CommandOut = nullptr;
};

namespace checks {
// Makes the deletion by number reachable under "DataDelete".
void RegisterDeletionByNumber();
} // namespace checks
