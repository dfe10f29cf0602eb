#pragma once
// The registration editor's controls and window state. NewTab keeps them private: the editor's own
// files reach them through new_tab_inside.h, the tests through their own access point, and every
// other subsystem through the editor's port and the page services.
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

class NewTab;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTableWidget;
class QWidget;

namespace editor {
class RegionPicker;
struct TabInside;

struct NewTabParts {
    // The registration the pages show, as loaded or last saved; empty for a new entry or none.
    QString CurrentRegNumber;
    // The clerk changed a key field (the number, the mining area, the region) since the last save or
    // load: a save then rebuilds the navigation.
    bool KeyFieldsChanged = false;

    // Frame controls.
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
    RegionPicker* TreeView2 = nullptr; // made at the first press of Command7

    // Window state.
    uint8_t CurrentPage = 0;
    bool ScrollSyncing = false;
    bool SplitterDragging = false;
    bool FieldsLoading = false;
};
} // namespace editor
