/*
 * Hands an import's gathered date notes to the shared refusal report, with their number as the
 * count told.
 */
#include "date_notes.h"

#include "exchange_messages.h"
#include "program_state.h"
#include "refusal_report.h"

namespace exchange {

void TellDateNotes(const QStringList& notes, const QString& source)
{
    ui::TellRefusals(notes, myvbs::RegistrationDbPath(), QStringLiteral("导入日期数据错误"),
                     msg::DatesEmptiedCount(notes.size()), QStringLiteral("错误"), source);
}

} // namespace exchange
