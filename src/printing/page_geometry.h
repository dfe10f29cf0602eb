#pragma once
// Where page numbers stand on the sheet, how a text is fitted into a printed box,
// and the Chinese numerals of printed dates.
#include <QString>
#include <cstdint>

namespace printer {
class Surface;
}

namespace Module_PrintTable {

// The text without blanks and tabs.
QString StripBlanks(const QString& text);

// Where page numbers and continuation footers stand, in twips of the sheet.
inline constexpr double kFooterX = (210.0 / 2 - 8) * 56.7;
inline constexpr double kFooterY = 275 * 56.7;

} // namespace Module_PrintTable

namespace MAINBAS {

// Breaks `text` into lines no wider than the box (each ended by CR, a CR LF of the input kept) and
// shrinks the target's font by 0.5 point until the lines fit the box; answers the line count and
// moves the offsets to where the first line starts for the alignments (horizontal 0 left, 1 right,
// 2 centre; vertical 0 top, 1 bottom, 2 middle). An empty text gives 0 lines and changes nothing.
int16_t FitTextInBox(printer::Surface& target, int32_t boxWidth, int32_t boxHeight, int32_t& xOffset,
                     int32_t& yOffset, QString& text, int16_t hAlign, int16_t vAlign, double& fontSize);

} // namespace MAINBAS

namespace KCUTIL {

// 2008 -> "二○○八" (a minus sign dropped).
QString DigitsToChinese(int16_t n);
// 25 -> "二十五", 10 -> "十"; 0 and numbers of three or more characters give the empty text.
QString NumberToChinese(int16_t n);

} // namespace KCUTIL
