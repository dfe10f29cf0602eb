#pragma once
// "系统选项": whether the editor's navigation list shows mining areas by name or by number.
#include "main_window_port.h"

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QPushButton;
class QRadioButton;

namespace sys_view {

// Stores the chosen display mode ("1" names, "0" numbers) when it differs from the mode the window
// opened with: NavViewMode, view.ini, and the labels of the open editor's navigation list.
void ApplyNavViewMode(const QString& chosen, const QString& modeAtOpening);

} // namespace sys_view

class FrmSysView : public QDialog {
public:
    explicit FrmSysView(QWidget* parent = nullptr);
    ~FrmSysView() override;

    void Form_Load();
    void Form_Unload();
    // "确定" (0) and "取消" (1).
    void Command1_Click(int index);

    void done(int result) override;

private:
    void buildControls();

    QRadioButton* view_name = nullptr;
    QRadioButton* view_num = nullptr;
    std::array<QPushButton*, 2> Command1{};

    QString modeAtOpening_;
    std::optional<shell::DialogStatusScope> status_;
};

namespace shell {
// Makes the system options reachable under "FrmSysView".
void RegisterSystemOptions();
} // namespace shell
