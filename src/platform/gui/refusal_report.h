#pragma once
// Refusals gathered during a run and told once at its end, never one box per row: the lines are
// saved as a report beside the database, named with the date, one box says how many and where the
// list is, and the text editor shows the list. A later run of the same day puts its list in front of
// the earlier ones in the same file, so no list is lost.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ui {

// "<folder of besideFile>/<stem>_yyyyMMdd.txt", dated by the program's clock.
QString RefusalReportPath(const QString& besideFile, const QString& stem);

// One run's list as it stands in the report: a header (what, when, from which file, how many),
// the lines sorted, and an empty line that parts it from the earlier lists. No source: no line for it.
QStringList RefusalReportSection(const QStringList& lines, const QString& stem, const QString& source,
                                 const QDateTime& when);

// The box's text: the count, then where the list was saved.
QString RefusalCountText(const QString& countText, const QString& reportPath);

// Nothing when there are no lines. A report that cannot be written is told with the standard error
// box after the count.
void TellRefusals(const QStringList& lines, const QString& besideFile, const QString& stem, const QString& countText,
                  const QString& title, const QString& source = {});

} // namespace ui
