#pragma once
// The append import of a whole registration database: every registration of the chosen kinds that
// the import file holds is appended with its number unchanged; one the registration database already
// holds is left out whole and reported. No window is involved.
#include "db.h"
#include "field_copy_rule.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace import_all {

// The kind tables, in their order: 查明 alone, or 查明, 占用, 停办, 压覆.
QStringList KindTables(bool allKinds);
// The child tables of a registration, in their order.
QStringList ChildTables();

// A row of the import file left out, and what became of its registration.
struct LeftOutRow {
    QString number; // as the import file has it (empty for a Null)
    QString table;
    // The registration is left out whole (its kind-table row was refused, its children go with it);
    // else it is appended without this row.
    bool whole = false;
    QString why; // the value rule's reason, the number held, or the number listed again
};

struct AppendHooks {
    // A registration or a row left out: called once per number, with the number as the import file has it.
    std::function<void(const QString& number)> refused;
    // Rows of the current table read so far, of its total.
    std::function<void(const QString& table, int64_t done, int64_t total)> progress;
    // Where the columns the field-copy rule leaves out are told, when given.
    exchange::LeftOutColumns* leftOut = nullptr;
    // Every row left out, in order (a registration left out whole once, at its kind-table row).
    std::function<void(const LeftOutRow& row)> rowLeftOut;
};

// Appends the kind tables first, then kind by kind their child tables, every column by name, in one
// transaction on `target`. A registration whose number 登记 or a kind table of the target holds is
// refused at its kind-table row, and its child rows are left out too. A number the file lists again
// in a kind table is appended once: the later row alone is refused, and the children come once. A row
// with a value its column refuses is left out alone (a kind-table row with its children). Anything
// else that fails throws, and nothing is appended.
// A table whose rows need no per-row work (no value to convert, no date to judge) is copied by one
// INSERT … SELECT from the file attached for the run, its numbers decided first in the same order;
// the rows, the refusals and their order are those of the row by row copy. Whether every row taken
// is one the set-wise copy stores as the row copy would is judged in the same read, not by a scan
// of its own; a table where one is not goes row by row.
struct AppendResult {
    int setWiseTables = 0; // tables (a kind table, or a child table for one kind) copied in one statement
};
AppendResult AppendAllTables(const db::Connection& source, db::Connection& target, bool allKinds,
                             const AppendHooks& hooks);

} // namespace import_all
