#pragma once
// A registration and its check: every value against the database's columns, the registration's
// shape against its rule. The import writes inside one transaction only what passed, and rolls it
// back at the first fault, so a damaged file is refused whole, never half imported.
#include "column_rule.h"
#include "tallyport_core.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>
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

// The columns of a table of the database, by name (case-insensitive, as SQLite matches them).
struct Columns {
    std::vector<std::pair<QString, columnrule::Rule>> list;
    const columnrule::Rule* find(const QString& name) const
    {
        for (const auto& [n, k] : list)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return &k;
        return nullptr;
    }
};

// A registration's rows against their tables' columns, one row at a time: each value valid for its
// column, and the key column present in every row as a text equal to the registration's number. A
// value outside its column is Refused; a column the table lacks, or a row of another registration,
// fails.
class RowCheck {
public:
    RowCheck(sqlite3* db, QString key, QString keyName);
    ~RowCheck();
    CheckedRow operator()(const QString& table, const Row& row);

private:
    sqlite3* db_;
    QString key_, keyName_;
    std::map<QString, std::unique_ptr<Columns>> columns_; // read once a table
};

// Every row of the document checked so, beating between rows.
void checkDocument(sqlite3* db, const Document& doc, const QString& keyName);

// A registration travels whole and sound: its number, its common row and main row once each, the
// tables of one row at most so. A file of a kind the import does not take is no registration.
void requireWhole(const Document& doc, const Format& format, const QStringList& allowed);
// The same for a registration read as a stream: its number and each table's row count.
void requireWhole(const QString& key, const Format& format, const QStringList& allowed,
                  const std::function<qsizetype(const QString& table)>& rowsOf);

} // namespace tallyport
