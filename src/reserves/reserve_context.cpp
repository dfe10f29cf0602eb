/*
 * Judges typed quantities, leniently while the user types and strictly before storing, and asks
 * before a dialog with unsaved edits closes.
 */
#include "reserve_context.h"

#include "text_rules.h"

namespace reserves {

TypedNumber ReadTypedNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.endsWith(u'.'))
        t.chop(1);
    const auto n = textrules::StrictNumber(t);
    // Callers must test ok first: unreadable text is not null either, and its value is 0.
    if (!n)
        return {false, false, 0};
    return {true, false, *n};
}

bool LiveNumberAccepted(const QString& text, bool allowMinus)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || text.endsWith(u'.') || (allowMinus && text.startsWith(u'-')))
        return true;
    return textrules::StrictNumber(text).has_value();
}

bool ConfirmClose(bool unsavedEdits, const QString& question, const ui::Ask& ask)
{
    return !unsavedEdits || ask(question, ui::vbInformation | ui::vbOKCancel, QString::fromUtf8(kPromptTitle)) == ui::vbOK;
}

} // namespace reserves
