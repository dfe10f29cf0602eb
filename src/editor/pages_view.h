#pragma once
// The four pages of the registration form as the coordinate grids, the reserves table and the
// printing see them: the only face of the editor those folders use.
//
// An interface the editor window implements, not a class the window owns: the pages' widgets are
// built, laid out and read throughout the editor's own files, and moving them into a class of their
// own would move all those readers with them. Behind this interface they stay where they are, and the
// other folders see functions, not fields. Objects that attach to the pages (the grids' editor, the
// map) keep the widgets they read from events, so that nothing calls into the view while the window
// is being destroyed.
#include <QString>

class QCheckBox;
class QTableWidget;
class QWidget;

namespace editor {

class PagesView {
public:
    virtual ~PagesView() = default;

    // Page `index` of the form (0 the cover, 1 and 2 the first and second page, 3 the coordinates
    // page with the sketch map); null outside 0 to 3.
    virtual QWidget* page(int index) const = 0;
    // Shows or hides page `index` in the pages' frame (printing shows each page it prints).
    virtual void setPageShown(int index, bool shown) = 0;
    // Any control of the pages by its object name ("Kn2Data_5", "Kn1lab_19"); null when none.
    virtual QWidget* control(const QString& objectName) const = 0;

    // The coordinate grid `index` (0 the mining-right boundary, 1 the reserve-calculation range) and
    // the box beside it that tells whether it holds degrees; null outside 0 and 1.
    virtual QTableWidget* coordGrid(int index) const = 0;
    virtual QCheckBox* degreesBox(int index) const = 0;
    // The tag the sketch map's frame is drawn with.
    virtual QString mapTag() const = 0;

    // The reserves table of the second page: its fixed two heading rows and its body.
    virtual QTableWidget* reserveHeader() const = 0;
    virtual QTableWidget* reserveBody() const = 0;

    // The registration the pages show, as loaded or last saved; empty for a new entry or none.
    virtual QString shownRegNumber() const = 0;

    // The clerk changed what the pages show: SAVE is enabled and the menu follows.
    virtual void markEdited() = 0;
    // The registration menu's 保存, 删除 and 打印 take the state of SAVE, DEL and PRINT again.
    virtual void syncRegMenu() = 0;
};

} // namespace editor
