#pragma once
// What a genuine Access file's table definition may state about one column: its type, size and
// flags agree with each other, or the definition is damaged. A damaged type byte otherwise makes the
// reader take the column's bytes for another kind of value (a text read as a number, a number read
// as a Yes/No) without any other sign.
#include <QString>

namespace accessdb {

// A column as its table definition stores it (libmdb's type codes).
struct StoredColumn {
    int type = 0;
    int size = 0;        // bytes: a text's width, a fixed value's size
    bool fixed = false;  // stored among the row's fixed values
    bool longAuto = false; // an autonumber
    bool uuidAuto = false; // a generated replication id
    bool compressible = false; // its values may be stored compressed (Jet 4)
    int version = 0;       // the file's format, libmdb's MDB_VER_…
};

// The bytes a value of a fixed-width type takes in its row, wherever it is stored; 0 for the others.
int FixedValueSize(int type);

// The type as the clerk knows it from Access ("长整型", "日期/时间型"); an unknown code named as such.
QString ColumnTypeName(int type);

// Why the column cannot be what it states, in Chinese, naming table and column; empty when it can.
// An unknown type, a text or long value stored as fixed, a text width no text has, a fixed-width type
// whose size is not its type's, a Yes/No value stored among the variable ones or with a size, and an
// autonumber, generated id or compression on a type that cannot carry one.
QString ColumnContradiction(const StoredColumn& column, const QString& table, const QString& name);

} // namespace accessdb
