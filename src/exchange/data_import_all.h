#pragma once
// "全部导入": appends every registration of another registration database (the work is in import_all.h).
#include "db.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace exchange {
class LeftOutColumns;
}
namespace import_all {
class AppendList;
}

class DataImportAll : public QDialog {
public:
    explicit DataImportAll(QWidget* parent = nullptr);
    ~DataImportAll() override;

    void Form_Load();
    void Form_Unload();
    // "...": the file chooser.
    void Command4_Click();
    // "导入" (0) and "退出" (1).
    void Command2_Click(int index);
    int OpenImportFileForAppend(const QString& path);
    // Appends; gathers what was left out into `list`, told once the transaction is over.
    void ImportAll(exchange::LeftOutColumns& leftOut, import_all::AppendList& list);

    bool importFileOpen() const { return importConn_ != nullptr; }
    void done(int result) override;

private:
    void buildControls();

    QLineEdit* Text1 = nullptr;
    QPushButton* Command4 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QProgressBar* PBar = nullptr;
    std::array<QPushButton*, 2> Command2{};
    db::ConnectionPtr importConn_;
    QString openError_; // why the file could not be opened, told with the refusal
    bool unloaded_ = false;
};

namespace exchange_append {
// Makes "DataImportAll" reachable.
void RegisterAppendImport();
} // namespace exchange_append
