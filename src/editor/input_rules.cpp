/*
 * Answers what the form should do with a box's text or a combo's choice, and leaves the acting on
 * it to the caller. The numeric check and the group look-up ask the control table, while box
 * lengths and combo targets are listed here by index. ComboClickEffect gathers box writes in order
 * and passes the code it split off to ReasonBoxesEnabled. An array or index without a rule yields
 * -1, an empty text or no writes.
 */
#include "input_rules.h"

#include "form_table.h"
#include "text_rules.h"

#include <algorithm>

namespace editor {

namespace {

bool In(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

// "code. name" -> position of the first full stop, counted from 1; 0 without one.
int StopPosition(const QString& t) { return static_cast<int>(t.indexOf(u'.')) + 1; }

} // namespace

// A box without a control entry counts as non-numeric, so NumericTextAccepted lets any text stand
// in it.
bool IsNumericBox(const QString& array, int index)
{
    const ControlEntry* s = FindControl(array, index);
    return s && s->number;
}

bool NumericTextAccepted(const QString& array, int index, const QString& text)
{
    if (!IsNumericBox(array, index) || text.trimmed().isEmpty())
        return true;
    const bool halfTyped = (array == QStringLiteral("Kn2Data") && index != 4) || array == QStringLiteral("Kn6Data");
    // Tested before the strict check, so "12." can stand whatever StrictNumber makes of it.
    if (halfTyped && text.endsWith(u'.'))
        return true;
    return textrules::StrictNumber(text).has_value();
}

int FullBoxNext(const QString& array, int index, const QString& text)
{
    // Blanks count here, and only the exact length moves on: in Kn1Data box 3, 4 characters give
    // 4, but 3 or 5 give -1.
    const qsizetype n = text.size();
    if (array == QStringLiteral("Kn1Data")) {
        if (In(index, {3, 10, 16, 22}))
            return n == 4 ? index + 1 : -1;
        if (In(index, {4, 5, 11, 12, 17, 18, 23}))
            return n == 2 ? index + 1 : -1;
        return -1;
    }
    if (array == QStringLiteral("Kn2Data")) {
        switch (index) {
        case 6:
            return n == 18 ? 7 : -1;
        case 8:
            return n == 6 ? 9 : -1;
        case 9:
        case 14:
            return n == 4 ? index + 1 : -1;
        case 10:
            return n == 8 ? 11 : -1;
        case 15:
        case 16:
            return n == 2 ? index + 1 : -1;
        default:
            return -1;
        }
    }
    if (array == QStringLiteral("Kn3Data")) {
        if (In(index, {1, 4, 18, 25, 31}))
            return n == 4 ? index + 1 : -1;
        if (In(index, {2, 3, 5, 6, 19, 20, 26, 27, 32, 33}))
            return n == 2 ? index + 1 : -1;
    }
    return -1;
}

QString EnterLengthMessage(int kn2Index, const QString& text)
{
    // Trimmed, unlike in FullBoxNext, so a blank box counts as 0 and passes; "1000" in box 8 gets
    // the postcode message.
    const qsizetype n = text.trimmed().size();
    if (kn2Index == 8 && n >= 1 && n <= 5)
        return QString::fromUtf8(kPostcodeMessage);
    if (kn2Index == 6 && n >= 1 && n <= 12)
        return QString::fromUtf8(kLicenceMessage);
    return {};
}

ComboEffect ComboClickEffect(const QString& comboArray, int index, const QString& comboText)
{
    ComboEffect out;
    const QString t = comboText.trimmed();
    const int p = StopPosition(t);
    // p counts from 1, so p - 1 is the code's length and p + 1 skips the stop and one more
    // character: "3. abc" has p = 2 and gives "3" and "abc". Without a stop both boxes are
    // emptied.
    const auto split = [&](const char* array, int codeBox, int nameBox) {
        const QString a = QString::fromUtf8(array);
        out.writes.push_back({a, codeBox, p == 0 ? QString() : t.left(p - 1)});
        out.writes.push_back({a, nameBox, p == 0 ? QString() : t.mid(p + 1)});
    };
    const auto whole = [&](const char* array, int box, const QString& text) {
        out.writes.push_back({QString::fromUtf8(array), box, text});
    };
    if (comboArray == QStringLiteral("Combo1")) {
        switch (index) {
        case 0:
            split("Kn3Data", 10, 11);
            break;
        case 1:
            split("Kn3Data", 12, 13);
            out.hideReasonButton = true;
            // Must follow split, which pushes the code first: front() is the text bound for box
            // 12.
            out.reasonBoxesEnabled = ReasonBoxesEnabled(out.writes.front().text);
            break;
        case 2:
            whole("Kn3Data", 8, t);
            break;
        case 3:
            split("Kn3Data", 34, 35);
            break;
        default:
            break;
        }
    } else if (comboArray == QStringLiteral("Combo5")) {
        switch (index) {
        case 0:
            // The deposit-type code is kept as a plain number: leading zeros go.
            if (p == 0) {
                whole("Kn2Data", 32, QString());
                whole("Kn2Data", 33, QString());
            } else {
                // The name takes the lower index here, the reverse of split: "03. x" writes "x" to
                // 32 and "3" to 33.
                whole("Kn2Data", 32, t.mid(p + 1));
                whole("Kn2Data", 33, textrules::GeneralNumber(textrules::Val(comboText)));
            }
            break;
        case 1:
            whole("Kn2Data", 25, comboText);
            break;
        case 2:
            whole("Kn2Data", 34, t);
            break;
        case 3:
            whole("Kn2Data", 54, comboText);
            break;
        case 4:
            whole("Kn2Data", 63, comboText);
            break;
        case 5:
            split("Kn2Data", 51, 52);
            break;
        default:
            break;
        }
    }
    return out;
}

bool ReasonBoxesEnabled(const QString& usabilityCode)
{
    const double v = textrules::Val(usabilityCode);
    for (double code : {3.0, 4.0, 5.0, 10.0, 11.0, 13.0})
        if (v == code)
            return true;
    return false;
}

QString PickedReasonCode(const QString& entry) { return textrules::GeneralNumber(textrules::Val(entry)); }

int GroupHiddenBox(const QString& group)
{
    // Member 0 stands for the whole group; the hidden box is matched to it by their shared column.
    const ControlEntry* first = FindControl(group, 0);
    if (!first)
        return -1;
    for (const ControlEntry* s : ArrayMembers(QStringLiteral("Kn2Data")))
        if (s->kind == ControlKind::GroupHidden && s->column == first->column)
            return s->index;
    return -1;
}

} // namespace editor
