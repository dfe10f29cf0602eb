#pragma once
// File, path and text helpers shared by every window. Paths split at "/" and also at "\".
#include <QString>
#include <QStringList>
#include <cstdint>

namespace myvbs {

// True when the file can be opened for reading; never fails.
bool FileExists(const QString& path);
// Bytes of the text in the double-byte code page: a CJK character counts 2.
int16_t AnsiByteLength(const QString& text);
// The text without carriage returns and line feeds.
QString StripLineBreaks(const QString& text);
// True for a date (or date-time) from 1900/1/1 to 4000/1/1 inclusive.
bool IsValidDate(const QString& text);

// Index of the code-list item that shows the stored value, or -1: on the "含矿层位" combo an item
// equal to the value; elsewhere the first item in which " " + item contains the value.
int FindComboItemByCode(const QStringList& items, const QString& tooltip, const QString& value);
// Index of the first box whose caption or tag equals the value, or -1.
int FindCheckBoxByCaptionOrTag(const QStringList& captions, const QStringList& tags, const QString& value);

} // namespace myvbs

namespace KCUTIL {

// The text after the last separator; the whole path without one.
QString FileNameOfPath(const QString& path);
// The text before the last separator; empty without one.
QString ParentFolder(const QString& path);
// ParentFolder, with a separator appended to a result of two characters or fewer (a drive stays its root).
QString FolderOfPath(const QString& path);

} // namespace KCUTIL
