#pragma once
// The registration form as data: one row per control of the four pages (bound boxes, combos,
// single-choice groups and their members, labels, frames, buttons, lists, grids). The editor builds
// its pages from it, and the printing of the form reads the same rows.
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace editor {

enum class ControlKind {
    Text,           // a bound text box
    RegNumber,      // Kn1Data(0), the registration number
    DateYear,       // the three boxes of one DateText column
    DateMonth,
    DateDay,
    PhoneFirst,     // 电话号码 before the first "-"
    PhoneSecond,    // 电话号码 after the first "-"
    CodeBox,        // the code part of a combo's chosen item
    NameBox,        // the name part of a combo's chosen item
    ComboText,      // takes the whole text of a combo's chosen item
    GroupHidden,    // holds the stored text of a single-choice group's ticked member
    Grade4,         // a beneficiation grade, rounded to four places when loaded
    CopyOfExplorer, // the disabled copy of the explorer typed on the cover
    ReasonCode,     // a text box that also takes a code picked from List1
    GradeUnit,      // a text box that also takes a unit picked from List2
    Unbound,        // Kn7Data: carries a column name but is neither loaded nor saved
    CodeCombo,      // a drop-down list of a code table
    GroupMember,    // a check box of a single-choice group (caption shown, tag stored)
    Frame,          // the frame around a group
    Label,
    Button,
    List,           // List1, List2
    Grid,           // Area_Flex, THFLEX, TBFLEX
    CheckBox,       // Check1: "经纬度坐标"
    Shape,          // Shape1(0): where the reserves table stands
    Line,
};

struct ControlEntry {
    QString array;       // control array name ("Kn2Data"), or the name of a single control ("Kn7Data")
    int index = -1;      // index in the array; -1 for a single control
    ControlKind kind = ControlKind::Text;
    int page = 0;        // 0 cover, 1 first page, 2 second page, 3 coordinates page
    QString parent;      // object name of the frame holding it ("Frame1_0"), empty: the page itself
    QString table;       // bound table: 登记, 查明, 报告, 坐标
    QString column;      // the column, which is also the tooltip text
    int maxLength = 0;   // 0: no limit
    QString tag;         // print tag; for a group member its stored text
    bool number = false; // accepts numbers only
    bool right = false;  // right-aligned
    bool multiline = false;
    bool hidden = false;
    bool disabled = false;
    bool center = false;  // a centred label
    QRect place;         // left, top, width, height in twips on its page (or frame)
    int entryOrder = -1; // position in the page's entry order; -1: not visited by Tab
    QString caption;     // labels, check boxes, frames, buttons
    QString source;      // pick-list source of a combo: "cb01:15", "cb05", "cb09:DM"
    QStringList fills;   // boxes a combo fills: "Kn3Data_10:code", "Kn3Data_11:name", "Kn2Data_25:text"
    QString tooltip;     // a tooltip that is not a column (grids, page panels, KnLAB(1))
    // The control's font where it is not the pages' 宋体 9: "宋体 10.5", "宋体 20 bold".
    QString fontName = QStringLiteral("宋体");
    double fontSize = 9;
    bool fontBold = false;

    // "Kn2Data_5" for an array member, the plain name for a single control.
    QString objectName() const { return index < 0 ? array : array + u'_' + QString::number(index); }
};

// Every control of the form, in the order of the form's tables.
const std::vector<ControlEntry>& FormControls();
// The frame of the coordinates page's sketch map on the page, in twips: "(left,top)-(right,bottom)".
inline constexpr const char* kSketchMapFrameTag = "(362,3160)-(7843,5508)";
// The member of an array, or null.
const ControlEntry* FindControl(const QString& array, int index = -1);
// The most characters the form's box of a table's column takes (0: no box with a limit). Other windows
// whose boxes take a value of the same column take no more.
int FormBoxLength(const QString& table, const QString& column);
// Members of an array by index (Kn1Data: 25, Kn2Data: 93, Kn3Data: 39, Kn6Data: 9, Combo1: 4, Combo5: 6).
const std::vector<const ControlEntry*>& ArrayMembers(const QString& array);

} // namespace editor

namespace KCUTIL {

// The DateText stored for three date boxes: empty without a year; else year "年", month "月" and
// day "日" for the parts that are not empty, each as typed.
QString JoinDateParts(const QString& year, const QString& month, const QString& day);
// The part of a DateText before "年", between "年" and "月", or between "月" and "日".
QString DatePartFromText(const QString& text, const QString& unit);

} // namespace KCUTIL
