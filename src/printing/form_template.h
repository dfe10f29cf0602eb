#pragma once
// The registration form as the printer reads it: the controls of the editor's pages from the
// editor's control table (place, kind, container, tag, font, alignment), and their values through a
// small source (the open editor's in editor_form_source.h, a registration's stored rows in
// stored_form.h; tests replace it).
#include <QRect>
#include <QString>
#include <vector>

namespace db {
class Connection;
}
namespace printer {
class Surface;
}
namespace printing {
struct PrintJob;
}

namespace Module_PrintTable {

enum class PrintKind { TextBox, Label, ComboBox, OptionButton, CheckBox, Line, Shape, Other };

struct PrintControl {
    QString name;        // object name: "Kn2Data_5"
    PrintKind kind = PrintKind::Other;
    QString container;   // "KNPIC" for a page panel, else the frame array ("Frame1")
    int containerIndex = 0;
    QPoint containerOrigin; // the frame's left and top on its page; (0, 0) for a page panel
    QRect place;         // left, top, width, height; a line runs from (left, top) to (left + width, top + height)
    QString tag;
    QString tooltip;     // a bound box's column
    QString caption;
    QString fontName = QStringLiteral("宋体");
    double fontSize = 9;
    bool fontBold = false;
    int alignment = 0;   // 0 left, 1 right, 2 centre
    bool multiline = false;
    int scrollBars = 0;  // 2: vertical only (a multi-line box)
};

// The print template: every control of the four pages in the form's order.
const std::vector<PrintControl>& FormTemplate();

// The record a form shows: the connection the form reads through and the registration. The reserves
// table beside the form reads them; without a connection it prints no rows.
struct FormRecord {
    db::Connection* conn = nullptr;
    QString regNumber;
};

// What the printing reads of the open editor.
class FormSource {
public:
    virtual ~FormSource() = default;
    // The record the form shows: the connection it reads through and the registration.
    virtual FormRecord record() const = 0;
    // Text of a box or combo; a multi-line box's breaks as CR LF.
    virtual QString text(const PrintControl& c) const = 0;
    // A check box: 0 unticked, 1 ticked, 2 grey; an option button: 1 when it is on.
    virtual int value(const PrintControl& c) const = 0;
    // The control's own visible setting (not whether its page is shown).
    virtual bool visible(const PrintControl& c) const = 0;
    // The page panels the driver shows while it prints a hidden page.
    virtual bool pageVisible(int page) const = 0;
    virtual void setPageVisible(int page, bool visible) = 0;
    // The coordinate grids: row count and cell text.
    virtual int gridRows(int grid) const = 0;
    virtual QString gridCell(int grid, int row, int column) const = 0;
    // The sketch map of the coordinates page onto the printer, placed as the job says (nothing
    // without an editor); the job keeps the frame the map's tag gave.
    virtual void drawSketchMap(printer::Surface&, printing::PrintJob&) {}
};

} // namespace Module_PrintTable
