#pragma once
#include <QString>

// What printing tells the clerk beyond the texts of the print dialogs, in one table.
namespace printing::msg {

inline QString BatchStopped(int printed, int count)
{
    return QStringLiteral("打印已取消：已输出%1/%2个登记书。").arg(printed).arg(count);
}

} // namespace printing::msg
