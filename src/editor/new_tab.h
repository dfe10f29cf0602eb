#pragma once
// The registration editor: the main window's only child window, with the navigation panel on the
// left and the four pages of the registration form on the right.
#include "editor_port.h"
#include "frame_layout.h"
#include "navigation_panel.h"
#include "new_tab_parts.h"
#include "pages_view.h"

#include <QByteArray>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QTreeWidgetItem; // the other controls' classes come with new_tab_parts.h

struct NewTabTestAccess;

class NewTab : public QWidget,
               public shell::EditorPort,
               public editor::PagesView,
               private editor::NewTabParts {
    Q_OBJECT
    // The controls and state are the editor's own: its files and the tests reach them through these.
    friend struct editor::TabInside;
    friend struct ::NewTabTestAccess;
public:
    // `query` is the navigation's filter, which outlives the editor; without one the editor keeps
    // its own.
    explicit NewTab(QWidget* parent = nullptr, editor::QueryState* query = nullptr);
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
    void HScroll1_Change();
    void TEMPPIC_MouseDown();
    void TEMPPIC_MouseMove(int x);
    void TEMPPIC_MouseUp(int x);
    void Form_MouseMove(int button, int shift, int x, int y);
    void ShowCurrentPage();
    // The first control of the shown page, in the form's entry order, that takes typing gets the focus.
    void FocusFirstControlOfPage();
    void LoadGradeUnitList();

    // Navigation panel: the mode combo, the trees and the query button (navigation_panel.h). It
    // hands the chosen registration to OutDataMove and asks the leave question through the editor.
    editor::NavigationPanel& navigation() const { return *navigation_; }
    void RefreshNavigation() override;
    void RefreshNavigationAt(const QString& number) override;
    void LoadSelected() override;
    void ListAll() override;
    bool LoadSingleRegistration(const QString& number) override;
    // The second page's edit buttons: the reserve-row editor (the reserves table reloads after it)
    // and the overlap reserves editor, registered by the reserves subsystem as "FrmEdit" and "FrmEditOver".
    void Command2_Click();
    void Command3_Click();

    // Loading and clearing the pages.
    // Loads the registration `number` (a node's text of the list; "..." the new entry, which empties
    // the pages) and makes it CurrentRegNumber. A refresh after a save under the same number reads
    // back only the boxes: the grids, the reserves table, the lists and ticks hold what was saved.
    void OutDataMove(const QString& number, bool refreshAfterSave = false);
    void clear_data();
    void ClearPages() override;
    // The DateText to store for the date boxes that begin at `yearIndex` of an array ("Kn1Data"...):
    // a stored text of another form than the save writes comes back unchanged while untouched.
    QString DateTextToSave(const QString& array, int yearIndex) const;
    // Whether the date boxes that begin at `yearIndex` still show what the load put there from a
    // stored text: such a date is written back unchanged, so the save does not check it.
    bool DateAsLoaded(const QString& array, int yearIndex) const;
    // The kind table (查明, 占用, 停办, 压覆) that held the shown registration when it was loaded or
    // last saved; empty when none did. The save checks that it still does.
    const QString& StoredKindTable() const { return storedKindTable_; }
    // A part of the last load could not be read: the pages are locked and nothing may be saved over
    // what is stored.
    bool LoadIncomplete() const { return loadFailed_; }
    void SetStoredKindTable(const QString& table) { storedKindTable_ = table; }
    // The digest of the shown registration's rows (RegistrationDigest) when it was loaded or last
    // saved; empty for a new one. The save writes only over rows that still have it.
    const QByteArray& LoadedDigest() const { return loadedDigest_; }
    void SetLoadedDigest(const QByteArray& digest) { loadedDigest_ = digest; }
    // A write of this desk (the reserve editors) took the rows from `before` to `after`: pages loaded
    // from `before` still show the rows as stored, apart from what that write changed itself.
    void OwnWriteDone(const QByteArray& before, const QByteArray& after) override
    {
        if (!loadedDigest_.isEmpty() && loadedDigest_ == before)
            loadedDigest_ = after;
    }

    // Field input rules.
    void Kn1Data_Change(int index);
    void Kn2Data_Change(int index);
    void Kn3Data_Change(int index);
    void Kn6Data_Change(int index);
    // Key codes as the keyboard reports them (38 up, 40 down, 13 Enter); `handled` is set when the
    // key moved the focus or stopped at a check, so that the box does not take it.
    void Kn1Data_KeyDown(int index, int keyCode, int shift, bool& handled);
    void Kn2Data_KeyDown(int index, int keyCode, int shift, bool& handled);
    void Kn3Data_KeyDown(int index, int keyCode, int shift, bool& handled);
    void Kn6Data_KeyDown(int index, int keyCode, int shift, bool& handled);
    // Characters: the handler sets `keyAscii` to 0 to swallow it.
    void Kn1Data_KeyPress(int index, int& keyAscii);
    void Kn2Data_KeyPress(int index, int& keyAscii);
    void Kn3Data_KeyPress(int index, int& keyAscii);
    void Kn6Data_KeyPress(int index, int& keyAscii);
    void Combo1_KeyDown(int index, int keyCode, int shift, bool& handled);
    void Combo5_KeyDown(int index, int keyCode, int shift, bool& handled);
    void Combo1_Click(int index);
    void Combo5_Click(int index);
    void Kn2Data_GotFocus(int index);
    void Kn3Data_GotFocus(int index);
    void Command4_Click();
    void Command5_Click();
    void List1_Click();
    void List2_Click();
    void List1_LostFocus();
    void List2_LostFocus();
    void SetExclusiveCheck(const std::vector<QCheckBox*>& group, int member, int hiddenBox);

    // The question about unsaved changes that closing asks: Yes saves (and answers false when that
    // save did not go through), No drops the changes. Asked only while SAVE is enabled.
    bool AskToSaveChanges() override;
    bool SettleUnsavedEdits() override;
    void SwapNodeTextAndTag() override;
    void ForgetRegistration() override;

    // Writes what is typed into a cell still open for editing (a coordinate grid's box) into its cell,
    // which marks the registration changed: every save, and the question before one, take the pages
    // as the clerk sees them.
    void CommitOpenEdits();

    // shell::EditorPort: the check, the save and the delete (KCUTIL, registration_commands.h).
    shell::SaveCheck ValidateRegistrationForm() override;
    shell::SaveOutcome SaveRegistration() override;
    QString ShownRegNumber() const override { return CurrentRegNumber; }
    editor::PagesView* Pages() override { return this; }

    void DeleteRegistration() override;
    void RunGridEditCommand(int command) override;
    void RedrawMap() override;

    // editor::PagesView: what the coordinates, the reserves table and printing see of the pages.
    QWidget* control(const QString& objectName) const override;
    QWidget* page(int index) const override;
    void setPageShown(int index, bool shown) override;
    QTableWidget* coordGrid(int index) const override;
    QCheckBox* degreesBox(int index) const override;
    QString mapTag() const override;
    QTableWidget* reserveHeader() const override { return THFLEX0; }
    QTableWidget* reserveBody() const override { return TBFLEX0; }
    QString shownRegNumber() const override { return CurrentRegNumber; }
    void markEdited() override;
    void syncRegMenu() override;

    // Geometry in twips, as the layout rules read and write it.
    QRect pic1Twips() const { return pic1_; }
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
    void placePage(int page);
    editor::FrameInputs frameInputs() const;

    // Input rules (input wiring and handlers).
    void wireRules();
    QWidget* box(const QString& array, int index) const;
    void markChanged();
    bool checkNumeric(const QString& array, int index);
    bool CheckKn1Numeric(int index);
    bool CheckKn2Numeric(int index);
    bool CheckKn3Numeric(int index);
    bool CheckKn6Numeric(int index);
    void moveOnWhenFull(const QString& array, int index);
    void boxKeyDown(const QString& array, int index, int keyCode, bool& handled);
    void boxKeyPress(int index, const QWidget* box, int& keyAscii);
    void moveFocus(QWidget* from, bool forward);
    void checkGroupClick(const QString& group, int member);
    void comboClick(const QString& array, int index);
    void placePickButton(QPushButton* button, QWidget* forBox, int index);
    bool handleBoxEvent(QObject* watched, QEvent* e);
    bool pageWheel(QObject* watched, QEvent* e);
    // Installed on the application, so that it sees a wheel turn before the control under the pointer.
    class WheelFilter : public QObject {
    public:
        explicit WheelFilter(NewTab& tab);
        bool eventFilter(QObject* watched, QEvent* e) override;

    private:
        NewTab& tab_;
    };
    void wheelAt(QPointF pos, QPoint angleDelta);

    // Loading.
    class PagesTarget; // the pages as the load rules fill them
    void loadFailed(const std::exception& e);
    void splitDate(const QString& array, int yearIndex, const QString& stored);

    // The navigation panel's side.
    enum class Ask { YesNo, YesNoCancel };
    bool askSaveChanges(Ask style);
    void buildNavigation(editor::QueryState& query);
    // The registration the clerk chose in the panel is loaded; the pages locked at the panel's wish.
    void loadChosen(const QString& number);
    void lockPages(editor::NavigationPanel::Lock why);

    std::unique_ptr<editor::QueryState> ownQuery_; // when no query was handed in
    editor::NavigationPanel* navigation_ = nullptr;
    QRect pic3_, pic1_, tempPic_;
    std::array<QPoint, 4> pageOrigins_{};
    std::map<QString, QWidget*> controls_;
    std::map<QObject*, std::pair<QString, int>> boxIds_; // bound box or combo -> array and index
    bool loadFailed_ = false;                       // a part of the last load could not be read
    std::array<QWidget*, 4> firstEntry_{}; // each page's first control in the form's entry order
    struct LoadedDate {
        QString stored;                             // the DateText the load split
        std::array<QString, 3> shown;               // what the year, month and day boxes showed then
    };
    std::map<QString, LoadedDate> storedDates_;     // "Kn1Data_3" -> its loaded date
    QString storedKindTable_;                       // see StoredKindTable()
    QByteArray loadedDigest_;                       // see LoadedDigest()
    const std::vector<QWidget*>& dateBoxes(const QString& array) const;
    std::array<QString, 3> dateShown(const QString& array, int yearIndex) const;

public:
    // Region picker: the "..." button beside the region-code box and its drop-down tree.
    void Command7_Click();
    void LoadRegionPickerTree();
    void TreeView2_Expand(QTreeWidgetItem* node);
    void TreeView2_NodeClick(QTreeWidgetItem* node);
    void TreeView2_DblClick();
    void TreeView2_LostFocus();
    void KNPIC_Click(int index);

private:
    void wireRegionPicker();
};

namespace editor {
// Registers the editor with the main window's commands.
void RegisterWindows();
} // namespace editor
