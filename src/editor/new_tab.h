#pragma once
// The registration editor: the main window's only child window, with the navigation panel on the
// left and the four pages of the registration form on the right.
#include "editor_port.h"
#include "frame_layout.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class NewTab : public QWidget, public shell::EditorPort {
    Q_OBJECT
public:
    explicit NewTab(QWidget* parent = nullptr);
    ~NewTab() override;

    // The open editor, or null.
    static NewTab* instance();
    // Opens the editor in the main window, or brings the open one to the front.
    static void Open();

    // Handlers, named after the controls and events they serve.
    void Form_Load();
    void Form_Activate();
    // Answers true when the closing is cancelled.
    bool Form_Unload();
    void Form_Resize();
    void Tab1_Click();
    void VScroll1_Change();
    void VScroll1_Scroll() { VScroll1_Change(); }
    void HScroll1_Change();
    void HScroll1_Scroll() { HScroll1_Change(); }
    void TEMPPIC_MouseDown();
    void TEMPPIC_MouseMove(int x);
    void TEMPPIC_MouseUp(int x);
    void Form_MouseMove(int button, int shift, int x, int y);
    void ShowCurrentPage();
    void LoadGradeUnitList();
    void Get_Data_All() override;
    void navigate_djh();

    // shell::EditorPort: the rest comes with loading, saving and navigation.
    bool ValidateRegistrationForm() override { return false; }
    void SaveRegistration() override {}
    void DeleteRegistration() override {}
    void cobNavigate_Click() override {}
    void clear_data() override {}
    void TvmDataList_NodeClick() override {}
    void RunGridEditCommand() override {}
    void RedrawMap() override;

    // Frame controls.
    QWidget* Pic3 = nullptr;
    QComboBox* cobNavigate = nullptr;
    QTreeWidget* TvDataList = nullptr;
    QTreeWidget* TvmDataList = nullptr;
    QPushButton* Command6 = nullptr;
    QWidget* TEMPPIC = nullptr;
    QTabBar* Tab1 = nullptr;
    QWidget* Pic1 = nullptr;
    std::array<QWidget*, 4> KNPIC{};
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;

    // Page controls, by array and index.
    std::vector<QWidget*> Kn1Data, Kn2Data, Kn3Data, Kn6Data;
    QWidget* Kn7Data = nullptr;
    std::vector<QComboBox*> Combo1, Combo5;
    std::map<QString, std::vector<QCheckBox*>> CheckGroups; // "Check11" ... "Check21"
    std::array<QCheckBox*, 2> Check1{};
    QPushButton *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr,
                *Command7 = nullptr;
    QListWidget *List1 = nullptr, *List2 = nullptr;
    std::array<QTableWidget*, 2> Area_Flex{};
    QTableWidget* THFLEX0 = nullptr;
    QTableWidget* TBFLEX0 = nullptr;
    // Any control of the pages by its object name ("Kn2Data_5", "Kn1lab_19").
    QWidget* control(const QString& objectName) const;

    // Window state.
    uint8_t CurrentPage = 0;
    bool ScrollSyncing = false;
    bool SplitterDragging = false;
    bool FieldsLoading = false;

    // Geometry in twips, as the layout rules read and write it.
    QRect pic3Twips() const { return pic3_; }
    QRect pic1Twips() const { return pic1_; }
    QRect tempPicTwips() const { return tempPic_; }
    QPoint pageOrigin(int page) const { return pageOrigins_[static_cast<size_t>(page)]; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildFrame();
    void buildPages();
    void fillPickLists();
    void applyGeometry();
    void placePage(int page);
    void setTwipsGeometry(QWidget* w, const QRect& twips);

    QRect pic3_, pic1_, tempPic_;
    std::array<QPoint, 4> pageOrigins_{};
    std::map<QString, QWidget*> controls_;
};

namespace NAVIGATE {
// Locks (1) or unlocks (2) the pages' data controls with SAVE and DEL; other modes do nothing.
void SetEditMode(int mode);
} // namespace NAVIGATE

namespace KCUTIL {
// DEL and PRINT from the selected registration node, then the menu mirror.
void UpdateRecordButtons();
// 保存, 删除 and 打印 of the main menu take the enabled state of SAVE, DEL and PRINT.
void SyncRegMenuWithToolbar();
} // namespace KCUTIL

namespace editor {
// Registers the editor with the main window's commands.
void RegisterWindows();
} // namespace editor
