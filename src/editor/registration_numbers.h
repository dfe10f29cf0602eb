#pragma once
// Registration numbers: the number proposed for a new registration, the checks of a typed number,
// and the date triples of the form.
#include "db.h"
#include "ui_service.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace KCUTIL {

// Whether 登记 of `conn` holds a row with this number.
bool RegNoExists(const db::Connection& conn, const QString& number);
// The highest serial stored under a ten-character prefix, 0 when there is none. A stored number of
// the wrong length is told through `tell` ("库内登记号[...]位数错，系统无法正确配号！") and its last
// three characters are read all the same.
int16_t GetLastRegSerial(const db::Connection& conn, const QString& prefix, const ui::Ask& tell);
// 0 valid or empty, 1 bad year, 2 bad month, 3 not a date.
int16_t CheckDateParts(const QString& year, const QString& month, const QString& day);
// Whether the number may be used by the registration in the pages: free, or stored and equal to the
// number the pages were loaded under (never for a new entry).
bool IsRegNoFreeFor(const db::Connection& conn, const QString& number, bool newEntrySelected,
                    const QString& currentRegNumber);

} // namespace KCUTIL

namespace editor {

// "1", the region code, the last two digits of the year, "2": the first ten characters of a number.
QString RegNumberPrefix(const QString& regionCode, int year);
// The prefix followed by the next serial, with at least three digits ("008", "1000").
QString ProposeRegNumber(const db::Connection& conn, const QString& regionCode, int year,
                         const ui::Ask& tell);

// The first problem of a typed number's form, as the message the clerk sees; empty when it passes
// the length, digit and range checks (the duplicate test is separate).
QString RegNumberFormProblem(const QString& text, const QString& tooltip);

inline const char* kNumberTaken = "登记号在数据库中已经存在，请重新输入！";

// One date column of the form: its three boxes (year, month, day) and the tab shown on failure.
struct DateTriple {
    const char* array;
    int yearIndex;
    int tab; // 1 cover, 2 first page, 4 coordinates page
};
const std::vector<DateTriple>& DateTriples();

// The ten date columns, which the save joins from three boxes.
bool IsDateColumn(const QString& column);

} // namespace editor
