#pragma once
#include <QString>
#include <functional>

namespace help {

// Opens the help file with the desktop's opener when the file exists; does nothing otherwise.
void Open(const QString& path);
// Tests replace the opener; empty: the desktop's.
void SetOpener(std::function<void(const QString&)> opener);

} // namespace help
