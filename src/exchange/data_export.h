#pragma once
// "数据导出": chosen 查明 registrations written into an exchange file.
#include "db.h"
#include "export_whole.h"
#include "main_window_port.h"

#include <QDialog>
#include <array>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace exchange {
class RegistrationNumberChooser;
}

class DataExport : public QDialog {
public:
    explicit DataExport(QWidget* parent = nullptr);
    ~DataExport() override;

    void Form_Load();
    void Form_Unload();
    void LoadExportDjhList();
    // "...": the save dialog for the target.
    void Command3_Click();
    // "导出" (0) and "退出" (1).
    void Command2_Click(int index);
    // Fills the work file from the chosen numbers; a table that fails shows the error box and the
    // export goes on with the next one. A registration holding a value its import would refuse is
    // left out whole and named in the outcome.
    exchange::ExportOutcome ExportSelected(db::Connection& work);

    void done(int result) override;

    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    std::array<QPushButton*, 2> Command2{};
    QProgressBar* PBar = nullptr;
    exchange::RegistrationNumberChooser* Chooser = nullptr;

private:
    void buildControls();
    std::optional<shell::DialogStatusScope> status_;
};

namespace exchange {
// The progress bar's maximum is at most 32767.
int ProgressMaximum(int64_t count);
// Both show a count on a dialog's progress bar, scaled to the bar's maximum (ProgressMaximum), so
// that the bar is full only when the count is done.
// A table's copy, reported row by row: the bar shown empty at the first row, moved every few hundred.
void ShowCopyProgress(QProgressBar* bar, int64_t done, int64_t total);
// The pages of a whole file's copy (a backup), reported in pieces: moved at each.
void ShowFileCopyProgress(QProgressBar* bar, int64_t done, int64_t total);
// The backup of the registration database before an import, as the first part of the import's long
// run, its pages on the dialog's bar.
void BackupBeforeImport(QProgressBar* bar);
// The check of both exports' target folder (ExportFolderRefusal): its text (exclamation icon, title
// "提示") and the focus into the path box; false, with nothing shown, when the folder is there.
bool RefuseExportFolder(const QString& target, QLineEdit* pathBox);
// The end of an export: the list of the registrations left out saved and shown (as the append's),
// then how many were written and left out; "数据导出完成！" alone when none was.
void TellExportEnd(const ExportOutcome& outcome, const QString& title);
} // namespace exchange
