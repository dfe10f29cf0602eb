/*
 * Turns the editor's control table into the list of controls the printer reads. Each entry is
 * copied once, its kind narrowed to a print kind and its parent resolved to a container, index and
 * origin.
 */
#include "form_template.h"

#include "form_table.h"

namespace Module_PrintTable {

namespace {

PrintKind KindOf(editor::ControlKind k)
{
    using K = editor::ControlKind;
    switch (k) {
    case K::CodeCombo: return PrintKind::ComboBox;
    case K::GroupMember:
    case K::CheckBox: return PrintKind::CheckBox;
    case K::Label: return PrintKind::Label;
    case K::Line: return PrintKind::Line;
    case K::Shape: return PrintKind::Shape;
    case K::Frame:
    case K::Button:
    case K::List:
    case K::Grid: return PrintKind::Other;
    // Kinds not named above print as text boxes, so a new kind without a text value needs its own
    // case.
    default: return PrintKind::TextBox;
    }
}

std::vector<PrintControl> BuildTemplate()
{
    std::vector<PrintControl> out;
    const auto& entries = editor::FormControls();
    out.reserve(entries.size());
    for (const editor::ControlEntry& s : entries) {
        PrintControl c;
        c.name = s.objectName();
        c.kind = KindOf(s.kind);
        if (s.parent.isEmpty()) {
            c.container = QStringLiteral("KNPIC");
            c.containerIndex = s.page;
        } else {
            // Splitting at the last underscore keeps earlier ones in the array's name: "Frame1_2"
            // gives "Frame1" and 2.
            const qsizetype cut = s.parent.lastIndexOf(u'_');
            c.container = s.parent.left(cut);
            c.containerIndex = s.parent.mid(cut + 1).toInt();
            // A frame that is not found leaves the origin at (0, 0).
            if (const editor::ControlEntry* frame = editor::FindControl(c.container, c.containerIndex))
                c.containerOrigin = frame->place.topLeft();
        }
        c.place = s.place;
        // A group member's tag holds its stored text, which starts with no print-tag letter.
        c.tag = s.tag;
        c.tooltip = s.column;
        c.caption = s.caption;
        c.fontName = s.fontName;
        c.fontSize = s.fontSize;
        c.fontBold = s.fontBold;
        c.alignment = s.right ? 1 : s.center ? 2 : 0;
        c.multiline = s.multiline;
        c.scrollBars = s.multiline ? 2 : 0;
        out.push_back(c);
    }
    return out;
}

} // namespace

const std::vector<PrintControl>& FormTemplate()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<PrintControl> controls = BuildTemplate();
    return controls;
}

} // namespace Module_PrintTable
