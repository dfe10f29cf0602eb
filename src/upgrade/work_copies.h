#pragma once
// Veltrane's work copies of the template: made beside a target, recorded in the program folder until
// they are gone, and removed when a killed run left them behind.
#include <QDateTime>
#include <QString>

namespace Module1 {

// Makes a work copy of the template in the folder of `beside` and answers its path. The file is
// created anew (never over another) and is writable.
QString CreateWorkCopy(const QString& beside);
// The work copy's name for a moment: "." yyyy年MM月dd日HH时mm分ss秒 ".mdb".
QString WorkCopyName(const QDateTime& when);
// Deletes the work copies (and their journals) an interrupted run left in the folder, but one that
// another process is filling now. Making a work copy does this first.
void RemoveLeftoverWorkCopies(const QString& folder);
// At the program's start: deletes the work copies (and journals) this program made, wherever they
// are, that a killed run left behind, but one that another process is filling now. Only files named
// as work copies and recorded when made are touched.
void RemoveRecordedWorkCopies();
// Drops from that record the work copies that are gone (put in place or deleted).
void ForgetGoneWorkCopies();
// Removes a work copy and SQLite's files beside it; false when another process is filling it now.
bool RemoveWorkCopy(const QString& copy);
// "\\" or "/": the path up to and including its last separator; empty without one.
QString StripPathName(const QString& path);

} // namespace Module1
