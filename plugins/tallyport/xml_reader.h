#pragma once
// A registration's file read as a stream, a piece of the file at a time, beating between pieces and
// rows: nothing but the row at hand is held, so a large file keeps the caller's window alive and its
// memory near the file's own size.
#include "xml_document.h"

#include <functional>
#include <utility>
#include <vector>

namespace tallyport {

// What one pass over the file found: the registration number and each table's row count, in the
// file's order.
struct FileShape {
    QString key;
    std::vector<std::pair<QString, qsizetype>> tables;
    qsizetype rowsOf(const QString& table) const;
    bool operator==(const FileShape&) const = default;
};

// Takes each row of the file, in order, as it is read.
using RowSink = std::function<void(const QString& table, Row& row)>;

// One pass over the file: every byte checked as UTF-8 and the whole layout checked (a damaged or
// truncated file, one of another format or system, a table not asked for or given twice, a column
// given twice in a row all fail). With `rows`, each row goes to it with its values; without, the
// values' texts are checked but not kept. With `keyOnly` the pass ends at the registration number.
FileShape readFile(const QString& xmlPath, const Format& format, const QString& system, const QString& keyTag,
                   const QStringList& allowed, const RowSink* rows = nullptr, bool keyOnly = false);

} // namespace tallyport
