#pragma once
// The reserve-row editor: the registration's own reserve rows, each a mineral, statistic object,
// ore type and grade (or an average-content record), with their quality and reserve dialogs.
#include "row_editor.h"

#include <array>

class QPushButton;

class FrmEdit : public reserves::RowEditorWindow {
public:
    explicit FrmEdit(QWidget* parent = nullptr);

    void Form_Load();
    void LoadEditGrid();
    void Command2_Click(int index);

    std::array<QPushButton*, 3> Command2{};

protected:
    void setRowButtonsEnabled(bool enabled) override;
    void openMarkDialog(int column) override;
    bool applyListChoice(int listIndex, int32_t code, const QString& name) override;
    // After a dialog that gave up its edit and showed the stored rows: the grid shows them too.
    bool reloadIfReread(const reserves::ReserveOutcome& outcome);
    bool ignoresChoice(int listIndex, int32_t code) const override;
    QString rowsWithoutDataText() const override;
};

namespace reserves {
// Registers "FrmEdit" with the window registry.
void RegisterRowEditor();
} // namespace reserves
