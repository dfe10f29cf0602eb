#pragma once
// The rules that run while the clerk types into the form's boxes, as plain functions: which boxes
// take numbers only, when a full box hands the focus on, the length checks on Enter, what choosing
// a code-list entry writes into the boxes behind the combo, and the pick lists.
#include <QString>
#include <optional>
#include <vector>

namespace editor {

inline constexpr const char* kNumericMessage = "请填写数值型数据！";
inline constexpr const char* kPostcodeMessage = "请填写6位数值型数据！";
inline constexpr const char* kLicenceMessage = "请填写13位数值型数据！";
inline constexpr const char* kPromptTitle = "提示";

// Whether the box (array "Kn1Data", "Kn2Data", "Kn3Data" or "Kn6Data" and index) takes numbers only.
bool IsNumericBox(const QString& array, int index);
// Whether the text may stand in the box: always for a box that takes any text and for an empty
// (or blank) text; else a decimal number (blanks around it, a sign, one point, an exponent), or in
// Kn2Data (but box 4) and Kn6Data a text ending in "." while the clerk is still typing it.
bool NumericTextAccepted(const QString& array, int index, const QString& text);

// The index of the box of the same array that takes the focus once this box holds exactly its full
// length; -1 when the box hands nothing on.
int FullBoxNext(const QString& array, int index, const QString& text);

// The message that keeps the focus in a Kn2Data box on Enter (postal code of 1 to 5, licence number
// of 1 to 12 characters), or the empty text.
QString EnterLengthMessage(int kn2Index, const QString& text);

// A box written by the choice of a code-list entry.
struct BoxWrite {
    QString array;
    int index = 0;
    QString text;
    bool operator==(const BoxWrite& o) const { return array == o.array && index == o.index && text == o.text; }
};
struct ComboEffect {
    std::vector<BoxWrite> writes;
    bool hideReasonButton = false;         // Combo1(1) hides the reason pick button
    std::optional<bool> reasonBoxesEnabled; // Combo1(1) enables or disables the three reason boxes
};
// What choosing the entry `comboText` of Combo1(index) or Combo5(index) does. A "code. name" entry
// splits at its first full stop: the code before it, the name from the second character after it.
ComboEffect ComboClickEffect(const QString& comboArray, int index, const QString& comboText);
// The reason boxes take codes only while the usability code reads as 3, 4, 5, 10, 11 or 13.
bool ReasonBoxesEnabled(const QString& usabilityCode);
// The code a reason-list entry writes: its leading number as a plain number ("0" for the empty entry).
QString PickedReasonCode(const QString& entry);

// The Kn2Data box that keeps the stored text of a single-choice group's ticked member ("Check11" -> 28).
int GroupHiddenBox(const QString& group);

} // namespace editor
