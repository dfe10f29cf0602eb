#pragma once
// The shape of one registration, one rule wherever a registration comes in or goes out: its number as
// the form's number check accepts it, and the rows of its one-row tables (the editor loads the first
// row of each as the registration's, so a second one could never be seen or saved). Qt Core only: the
// XML exchange library compiles this file too.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <map>

namespace regshape {

// A registration number is thirteen digits, its first digit the kind of the registration, its value
// strictly between these two.
inline constexpr qint64 kNumberAbove = 1110000041000LL;
inline constexpr qint64 kNumberBelow = 4659999994999LL;

// The first fault of a number, in the order the form tells them: its length, its kind digit (one of
// `kinds`), a character that is no digit, its range.
enum class NumberFault { None, Length, Kind, Digits, Range };
NumberFault CheckNumber(const QString& number, const QString& kinds);

// The one-row tables of a registration: its common row and the main row of its kind, once each;
// the others once at most.
struct Tables {
    QString common;
    std::map<QChar, QString> mainByKind; // first digit of the number -> the table of its main row
    QStringList atMostOne;
};

enum class RowFault { None, Missing, Repeated };
struct ShapeFault {
    NumberFault number = NumberFault::None;
    RowFault rows = RowFault::None;
    QString table; // the table whose rows are at fault
    qsizetype count = 0;
    bool sound() const { return number == NumberFault::None && rows == RowFault::None; }
};
// The number (its kind among those `tables` names a main table for), then the rows: `rowsOf` gives how
// many rows of a table the registration holds.
ShapeFault CheckShape(const QString& number, const Tables& tables,
                      const std::function<qsizetype(const QString& table)>& rowsOf);

// The largest XML exchange file read. One registration's file is a few hundred kilobytes: its
// longest values are its seven memo columns (review opinions, boundary strings, remarks), and even
// all seven at 65,535 characters, travelling as base64 of UTF-8, make under 2 MB beside its reserve
// and quality rows. A file four times that is no registration; and since the reader hands a value
// over whole, one huge value would hold several times the file's size while it is stored.
inline constexpr qint64 kLargestXmlFileBytes = 8LL * 1024 * 1024;

} // namespace regshape
