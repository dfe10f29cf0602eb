#pragma once
// "数据导出XML": writes one registration to an XML file through tallyport.
#include "main_window_port.h"

#include <QDialog>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

namespace exchange {
class RegistrationNumberChooser;
}

class DataXmlExport : public QDialog {
public:
    explicit DataXmlExport(QWidget* parent = nullptr);
    ~DataXmlExport() override;

    void Form_Load();
    void Form_Unload();
    void LoadXmlExportDjhList();
    // "...": the save-file chooser.
    void Command3_Click();
    // "导出" (0) and "退出" (1).
    void Command2_Click(int index);
    void ExportXml();

    exchange::RegistrationNumberChooser* chooser() const { return Chooser; }
    void done(int result) override;

private:
    void buildControls();

    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    exchange::RegistrationNumberChooser* Chooser = nullptr;
    std::array<QPushButton*, 2> Command2{};
    std::optional<shell::DialogStatusScope> status_;
};

namespace exchange_xml {
// The program folder and today's date as "YYYY年M月D日.xml".
QString DefaultXmlExportPath();
} // namespace exchange_xml
