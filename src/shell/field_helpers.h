#pragma once
// How field values become display text and how typed text becomes a value to store.
// Numbers use "." and no grouping, dates "YYYY/M/D", whatever the desktop's locale.
#include "db.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace KCUTIL {

// A field of a recordset's current row: the type code of its column and its value.
struct Field {
    db::TypeCode type = db::adVarWChar;
    db::Value value;
};

// The named field of the current row; an unknown name or a recordset past its end throws AppError.
Field FieldOf(const db::Recordset& rs, const QString& column);
// The field by the column's place in the query, for loops that name no column.
Field FieldAt(const db::Recordset& rs, int column);

// The class of a column's type code: what decides how a value shows as text, is stored from text,
// and whether a copy between two columns keeps it.
enum FieldClass : int16_t { kOtherClass = 0, kNumericClass = 1, kDateClass = 2, kMemoClass = 3 };

// Numeric, date or memo; kOtherClass for text and every other code (yes/no, byte and currency among them).
FieldClass FieldTypeClass(int32_t typeCode);

// The value as text: the empty text for Null and for an empty memo; numbers without grouping,
// dates as "YYYY/M/D" (with " H:MM:SS" when they carry a time of day).
QString FieldText(const Field& field);
QString FieldText(const db::Recordset& rs, const QString& column);

// Display text of a bound box, by the type code the caller passes: numbers with a zero before a
// leading point, valid dates as "YYYY/M/D", the empty text for Null, invalid dates and other codes.
QString FieldValueToText(int32_t typeCode, const Field& field);
QString FieldValueToText(int32_t typeCode, const db::Recordset& rs, const QString& column);

// The value to store from a box's text, by type code: Null for an empty number and for an empty or
// invalid date, a date as "yyyy-MM-dd HH:mm:ss", other texts unchanged (an empty text stays empty
// in text and memo fields). No value at all (nullopt) for the other codes: nothing is stored.
std::optional<db::Value> TextToFieldValue(int32_t typeCode, const QString& text);

// A quantity for a table cell: at most four decimals, no trailing point, empty for Null and for
// anything that rounds to zero.
QString FieldNumberText(const Field& field);
QString FieldNumberText(const db::Recordset& rs, const QString& column);

// A quantity for a printed or listed table: empty for Null, "0" for zero, else the general format.
QString FieldNumberOrZero(const Field& field);
QString FieldNumberOrZero(const db::Recordset& rs, const QString& column);

// The rows of a recordset, without moving it; -1 for a recordset that was never opened.
int32_t GetRecordCount(const db::Recordset& rs);
// A forward-only cursor cannot be counted without consuming it: always -1.
int32_t GetRecordCount(const db::Statement& cursor);

// Whether the recordset has a column of this name, compared in upper case.
bool RecordsetHasField(const QString& column, const db::Recordset& rs);

} // namespace KCUTIL
