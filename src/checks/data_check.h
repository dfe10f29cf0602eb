#pragma once
// "数据检查": the field-report checker's window. It chooses the database, runs the check and shows
// the report; the check itself is in field_check.h.
#include "db.h"
#include "main_window_port.h"

#include <QDialog>
#include <array>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;

class DataCheck : public QDialog {
public:
    explicit DataCheck(QWidget* parent = nullptr);
    ~DataCheck() override;

    void Form_Load();
    void Form_Unload();
    void Command2_Click(int index);
    void Command3_Click();
    // 1 a registration database, 0 no table 查明, -1 cannot be opened; the file is opened read-only.
    int OpenCheckDb(const QString& path);

    void done(int result) override;

    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    QProgressBar* PBar = nullptr;
    std::array<QPushButton*, 3> Command2{};

    db::ConnectionPtr CheckConn;
    bool UseRegistrationDb = true;

private:
    void buildControls();
    void startCheck();
    bool isRegistrationDb(const QString& trimmedPath) const;

    std::optional<shell::DialogStatusScope> status_;
};

namespace checks {
// Makes the two checkers reachable under "DataCheck" and "FrmCheckData".
void RegisterCheckers();
} // namespace checks
