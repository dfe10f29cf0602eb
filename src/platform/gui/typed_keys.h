#pragma once
// What a key press types, for the filters of boxes that refuse characters. Filters judge only the
// printable character; the keys that move and edit (Tab, Backtab, Enter, Esc, arrows, Home, End,
// Page Up and Down, Backspace, Delete, Insert) and every shortcut with Ctrl, Alt or Meta (select all,
// copy, paste, cut, undo) are no characters and always pass.
class QKeyEvent;
class QChar;

namespace ui {

// The printable character of the press; a null character for keys that type none.
QChar TypedCharacter(const QKeyEvent& key);

} // namespace ui
