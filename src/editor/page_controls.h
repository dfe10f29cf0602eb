#pragma once
// The widgets of the editor's pages, made from the lines of the form's table of controls.
class QWidget;

namespace editor {

struct ControlEntry;

// The widget of a control of the form's table inside `parent`, of the control's kind, with what it
// takes from its line: name, print tag, column as tooltip, place in twips, font, and whether it is
// shown, enabled and behind the others.
QWidget* NewPageControl(const ControlEntry& entry, QWidget* parent);

} // namespace editor
