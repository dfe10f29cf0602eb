#pragma once
// "数据导入": chosen registrations of an exchange file appended to the registration database.
#include "db.h"
#include "main_window_port.h"
#include "number_import.h"

#include <QDialog>
#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace exchange {
class RegistrationNumberChooser;
}

class DataImport : public QDialog {
public:
    explicit DataImport(QWidget* parent = nullptr);
    ~DataImport() override;

    void Form_Load();
    void Form_Unload();
    // "...": picks, checks and adopts a file.
    void Command4_Click();
    void Check1_Click();
    void LoadDjhListCm();
    // "导入" (0) and "退出" (1).
    void Command2_Click(int index);
    // 0 when nothing is chosen; otherwise -1, with the number condition set.
    int BuildDjhFilter();
    // False when the clerk stopped it (nothing imported).
    bool ImportTables(exchange::LeftOutColumns& leftOut);

    void done(int result) override;

    QLineEdit* Text1 = nullptr;
    QPushButton* Command4 = nullptr;
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 2> Command2{};
    QProgressBar* PBar = nullptr;
    exchange::RegistrationNumberChooser* Chooser = nullptr;
    db::ConnectionPtr ImportFileConn;
    exchange::RenumberMap RenumberMap;

private:
    void buildControls();
    void loadList(bool all);
    std::optional<exchange::NumberCondition> condition_;
    // The query that filled the lists from ImportFileConn: every number (true) or those beginning
    // with "1" (false). None while the lists do not come from the open connection.
    std::optional<bool> listedAll_;
    std::optional<shell::DialogStatusScope> status_;
};
