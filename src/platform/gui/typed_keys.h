#pragma once
// What a key press types, for the filters of boxes that refuse characters. Filters judge only the
// printable character; the keys that move and edit (Tab, Backtab, Enter, Esc, arrows, Home, End,
// Page Up and Down, Backspace, Delete, Insert) and every shortcut with Ctrl, Alt or Meta (select all,
// copy, paste, cut, undo) are no characters and always pass.
#include <functional>

class QKeyEvent;
class QChar;

namespace ui {

// The printable character of the press; a null character for keys that type none.
QChar TypedCharacter(const QKeyEvent& key);

// Tells the clerk that a typed character was refused: the system's beep, or what a test put in its
// place (SetBeep answers the previous one; an empty function puts the beep back).
void Beep();
std::function<void()> SetBeep(std::function<void()> beep);

} // namespace ui
