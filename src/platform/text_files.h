#pragma once
// Line files (settings, reports): read in UTF-8 or GBK, written in the program's code page with CR LF.
#include <QString>
#include <QStringList>
#include <optional>

namespace textfiles {

// The file's lines; a line ends at CR LF, a lone CR or a lone LF. Empty when the file cannot be read.
std::optional<QStringList> ReadLines(const QString& path);

// Creates or overwrites the file in the system code page: every line followed by CR LF. False when
// it cannot be written.
bool WriteLines(const QString& path, const QStringList& lines);

} // namespace textfiles
