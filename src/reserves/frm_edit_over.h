#pragma once
// The overlap reserves editor: the reserves of overlapped earlier areas, by deduction key.
#include "row_editor.h"

#include <array>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class FrmEditOver : public reserves::RowEditorWindow {
public:
    explicit FrmEditOver(QWidget* parent = nullptr);

    void Form_Load();
    void LoadOverlapKeyList();
    void LoadOverlapGrid(const QString& areaNumber, const QString& classNumber);
    void ClearOverlapGrid();
    void List2_Click();
    void Command2_Click(int index);
    void Command3_Click();
    void Command4_Click();
    void Combo1_Click();
    // The boxes hold a key other than the chosen one: typed, and not yet added with 增 加.
    bool KeyTypedNotAdded() const;

    // The current key (empty while none is chosen) and the statistics year of the registration.
    QString DeductAreaNumber;
    QString DeductClassNumber;
    QString StatsYear;

    QListWidget* List2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    std::array<QPushButton*, 5> Command2{};

protected:
    reserves::ReserveContext editorContext() const override;
    void setRowButtonsEnabled(bool enabled) override;
    bool gridClickAllowed() override;
    void openMarkDialog(int column) override;
    bool applyListChoice(int listIndex, int32_t code, const QString& name) override;
    QString rowsWithoutDataText() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks before a key typed into the boxes and not yet added is dropped.
    bool mayClose() override;

private:
    void selectKey(int index);
    void askForKey();
    // After a write the clerk gave up for another desk's change: the keys and rows as stored.
    void ShowStoredRows();
};

namespace reserves {
// Registers "FrmEditOver" with the window registry.
void RegisterOverlapEditor();
} // namespace reserves
