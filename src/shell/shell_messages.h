#pragma once
#include <QString>

// What the shell tells the clerk beyond the run-time errors, in one table.
namespace shell::msg {

inline QString NotACodeTable(const QString& table) { return QStringLiteral("表“%1”不是代码表。").arg(table); }

} // namespace shell::msg
