#pragma once
// The navigation panel of the registration editor: the mode combo, the region tree, the
// registration list and the query button. It builds the trees for the mode under the query filter
// it keeps, and tells its owner which registration the clerk chose; it knows nothing of the pages.
#include "frame_layout.h"
#include "query_conditions.h"

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QModelIndex;
class QPushButton;

namespace editor {

class NavTree;
class NavTreeModel;
class NavTreeView;

class NavigationPanel : public QWidget {
    Q_OBJECT
public:
    // What the panel asks of the editor that owns it.
    struct Owner {
        // The question about unsaved changes before the shown registration is replaced or locked,
        // with Cancel: false keeps it on screen.
        std::function<bool()> askLeave;
        // The registration the pages show, where a rebuild puts the selection again.
        std::function<QString()> shownNumber;
        // Whether the question about unsaved changes would be asked now.
        std::function<bool()> leaveAsks;
        // Whether the pages show the list's selected node, loaded and open for editing.
        std::function<bool()> showsSelected;
    };
    // Why a click locks the pages without loading anything.
    enum class Lock {
        Rebuild, // the trees are built again
        Region,  // a region node was clicked
        Area,    // a mining area of the list was clicked
    };

    // `query` is the filter the builders read and the query dialog writes; it outlives the panel.
    NavigationPanel(QueryState& query, Owner owner, QWidget* parent);

    QComboBox* cobNavigate = nullptr;
    NavTreeView* TvDataList = nullptr;
    NavTreeView* TvmDataList = nullptr;
    QPushButton* Command6 = nullptr;
    NavTreeModel& regionTree() const { return *regionModel_; }
    NavTreeModel& listTree() const { return *listModel_; }
    QueryState& query() const { return query_; }

    // The refresh other windows call (RefreshNavigation): rebuilds without asking, then selects and
    // loads the shown registration again.
    void cobNavigate_Click();
    // The clerk picked a mode: asks about unsaved changes first, then rebuilds.
    void cobNavigate_Activated();
    void positionDJH(const QString& number, NavTreeModel& tree);
    void positionXZQ(const QString& number, NavTreeModel& tree);
    void TvDataList_NodeClick(int node);
    void TvmDataList_NodeClick(int node);
    // Chooses the list's selected node, which the caller selected first.
    void TvmDataList_NodeClick();
    void Get_Data_All();
    void navigate_djh();
    void Data_All_Refresh();
    void Command6_Click();
    // Lists the one registration `number` and selects it, without choosing it.
    void ListOnly(const QString& number);
    // Selects the new-entry node for the record buttons, leaving the list scrolled where it stands.
    void SelectNewEntryInPlace();
    // The list's text and tag change places on the mining-area modes.
    void SwapNodeTextAndTag();
    // "共有" N "个项目" on the main window's status panel 3: N registrations in the list.
    void ShowListedCount();
    // Puts the focus in the tree the clerk starts from.
    void FocusList();

    // The question about unsaved changes, unless the operation running has asked already.
    bool ConfirmLeave();
    // While it lives, the question about unsaved changes has been answered for the operation.
    class LeaveConfirmed {
    public:
        explicit LeaveConfirmed(NavigationPanel& panel) : panel_(panel) { ++panel_.leaveConfirmed_; }
        ~LeaveConfirmed() { --panel_.leaveConfirmed_; }
        LeaveConfirmed(const LeaveConfirmed&) = delete;
        LeaveConfirmed& operator=(const LeaveConfirmed&) = delete;

    private:
        NavigationPanel& panel_;
    };

    // The builders on the panel's trees, with the panel's layout and its controls disabled while
    // they fill. They do nothing while no database is open.
    void ResetNavigationList();
    void LoadRegNoList();
    void LoadRegNoListOfRegion(const QString& code);
    void LoadNavRegionTree();
    void LoadMiningAreaTreeOfRegion(const QString& code);
    void LoadMiningAreaTree();

    // Layout: the panel's part of the frame's inputs, its place in the frame, and its starting width
    // in twips (the splitter's start position).
    void DescribeLayout(FrameInputs& in) const;
    void Place(const FrameLayout& l);
    int PreferredWidth() const;

    // Disables the panel's controls while a tree fills, without pumping events.
    class PanelBusy {
    public:
        explicit PanelBusy(NavigationPanel& panel);
        ~PanelBusy();
        PanelBusy(const PanelBusy&) = delete;
        PanelBusy& operator=(const PanelBusy&) = delete;

    private:
        std::vector<std::pair<QWidget*, bool>> states_;
    };

Q_SIGNALS:
    // The clerk chose a registration of the list ("..." the new entry): the owner loads it. Sent
    // while the leave question counts as answered.
    void registrationChosen(const QString& number);
    // The pages are to be locked without a load.
    void lockRequested(editor::NavigationPanel::Lock why);

private:
    void applyTreeLayout(bool regionLayout);
    void placeTrees(const PanelLayout& l);
    void listNodeClicked(int node);
    void regionNodeClicked(int node);
    void fillAlive(NavTreeModel& model, const std::function<void(NavTree&)>& fill);
    void fillRegionList(const QString& code, const std::function<void(const db::Connection&, int64_t, NavTree&)>& fill);
    void listRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);

    QueryState& query_;
    Owner owner_;
    NavTreeModel* regionModel_ = nullptr;
    NavTreeModel* listModel_ = nullptr;
    QRect twips_;          // the panel's place in the frame, in twips, as last laid out
    QString shownMode_;    // the navigation mode the trees were built for
    int leaveConfirmed_ = 0; // > 0 while an operation has asked already
    int listedCount_ = -1;   // registrations in the list; -1: to be counted
};

} // namespace editor
