#pragma once
// "导入XML数据": reads a registration from an XML file into the registration database through tallyport.
#include "main_window_port.h"

#include <QDialog>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

class XMLImport : public QDialog {
public:
    explicit XMLImport(QWidget* parent = nullptr);
    ~XMLImport() override;

    void Form_Load();
    void Form_Unload();
    // "..." : the open-file chooser.
    void Command4_Click();
    // "导入" (0) and "退出" (1).
    void Command2_Click(int index);
    void ImportXmlFile(const QString& path);

    void done(int result) override;

private:
    void buildControls();

    QLineEdit* Text1 = nullptr;
    QPushButton* Command4 = nullptr;
    std::array<QPushButton*, 2> Command2{};
    std::optional<shell::DialogStatusScope> status_;
};

namespace exchange_xml {
// Makes "XMLImport" and "DataXmlExport" reachable.
void RegisterXmlWindows();
} // namespace exchange_xml
