#pragma once
#include <QString>

// What the checks and maintenance windows tell the clerk beyond the run-time errors, in one table.
namespace checks::msg {

inline QString RegionNotChosen()
{
    return QStringLiteral("未选择行政区，未删除任何数据。请先选择要删除数据的行政区。");
}

// Told once after the field check, before the list is saved (ui::RefusalCountText).
inline QString FieldCheckErrorCount(qsizetype count) { return QStringLiteral("检查过程中共有%1个错误。").arg(count); }

} // namespace checks::msg
