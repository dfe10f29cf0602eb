#pragma once
// A registration read from a file and checked: the whole file is read and every value checked against
// the database's columns before anything is written, so a damaged file is refused whole, never half
// imported.
#include "column_rule.h"
#include "tallyport_core.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <vector>

namespace tallyport {

// A value as the file carries it: its type letter and its text.
struct Value {
    char type = 'n';
    QString text;
};
struct Row {
    std::vector<std::pair<QString, Value>> values;
};
struct Table {
    QString name;
    std::vector<Row> rows;
};
struct Document {
    QString key;
    std::vector<Table> tables;
};

// The file's registration, read in pieces beating between them and checked as it is parsed.
Document readDocument(const QString& xmlPath, const Format& format, const QString& system, const QString& keyTag,
                      const QStringList& allowed);

// A value as it will be bound, checked whole.
struct Cell {
    char type = 'n'; // n Null, i integer, r double, t text, b bytes
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;
};

void bindCell(sqlite3_stmt* st, int i, const Cell& c);

// The document's rows as they will be stored: the quoted column names and their values.
struct CheckedRow {
    QStringList columns;
    std::vector<Cell> cells;
};
struct CheckedTable {
    QString name;
    std::vector<CheckedRow> rows;
};

// Every row of the document against its table's columns: each value valid for its column, and the
// key column present in every row as a text equal to the document's key.
std::vector<CheckedTable> checkDocument(sqlite3* db, const Document& doc, const QString& keyName);

// A registration travels whole and sound: its number, its common row and main row once each, the
// tables of one row at most so. A file of a kind the import does not take is no registration.
void requireWhole(const Document& doc, const Format& format, const QStringList& allowed);

} // namespace tallyport
