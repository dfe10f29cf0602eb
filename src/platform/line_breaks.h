#pragma once
// Breaking a cell's text into lines, character by character as the printed form does, but never
// inside a unit or a short word: "矿石  千吨" breaks after its blanks ("矿石  " / "千吨"), not as
// "矿石  千" / "吨", and the last character of a text never stands alone ("单一矿产" gives
// "单一" / "矿产", not "单一矿" / "产").
#include <QString>
#include <functional>

namespace textrules {

// Whether the line, with the next character, must break before that character.
using BreakBefore = std::function<bool(const QString& line, QChar next)>;

// The text with line feeds where it breaks; existing line feeds stay and count. lineCount receives
// the number of lines.
QString BreakLines(const QString& text, const BreakBefore& breakBefore, int* lineCount = nullptr);

} // namespace textrules
