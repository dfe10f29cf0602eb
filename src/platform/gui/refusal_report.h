#pragma once
// Refusals gathered during a run and told once at its end, never one box per row: the lines are
// saved as a report beside the database, named with the date, one box says how many, and the text
// editor shows the list.
#include <QString>
#include <QStringList>

namespace ui {

// "<folder of besideFile>/<stem>_yyyyMMdd.txt", dated by the program's clock.
QString RefusalReportPath(const QString& besideFile, const QString& stem);

// Nothing when there are no lines. A report that cannot be written is told with the standard error
// box after the count.
void TellRefusals(const QStringList& lines, const QString& besideFile, const QString& stem, const QString& countText,
                  const QString& title);

} // namespace ui
