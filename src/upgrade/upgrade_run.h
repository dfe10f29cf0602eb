#pragma once
// The upgrade run: a work copy of the template beside the target, filled from the source, keyed,
// recoded and put in the target's place in one step.
#include <QDateTime>
#include <QString>

class QWidget;

namespace Module1 {

// Makes the main work copy: a copy of djk.sys in the target's folder, named "." and the local date
// and time; sets NewMainCopyPath and NewMainConn. A missing template fails, naming it.
void CreateUpgradeCopy();
// Makes a work copy of the template in the folder of `beside` and answers its path.
QString CreateWorkCopy(const QString& beside);
// The work copy's name for a moment: "." yyyy年MM月dd日HH时mm分ss秒 ".mdb".
QString WorkCopyName(const QDateTime& when);

// The run, with the window that shows its progress and messages.
void doBusiness(QWidget* window);

} // namespace Module1
