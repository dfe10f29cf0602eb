#include "date_notes.h"

#include "program_state.h"
#include "refusal_report.h"

namespace exchange {

void TellDateNotes(const QStringList& notes, const QString& source)
{
    ui::TellRefusals(notes, myvbs::RegistrationDbPath(), QStringLiteral("导入日期数据错误"),
                     QStringLiteral("共有 %1 个日期型数据错误，已置为空值。").arg(notes.size()), QStringLiteral("错误"), source);
}

} // namespace exchange
