#pragma once
// Text and number rules shared by every subsystem: how stored texts read as numbers and dates,
// how numbers are rounded, and how long a text is in the form's double-byte code page.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace textrules {

// The leading number of a text (leading blanks skipped), 0 when there is none: "1.10abc" -> 1.1.
double Val(const QString& text);
double Val(QStringView text);

// The number a whole text reads as (blanks around it allowed), or empty: "12.5" yes, "12a" and "" no.
std::optional<double> StrictNumber(const QString& text);

// Nearest integer, a half going to the even neighbour; throws platform::AppError 6 "Overflow" out of range.
int32_t ToLong(double value);
int16_t ToShort(double value);

// A number as a general-format text: up to 15 significant digits, no trailing zeros, "." as the point.
QString GeneralNumber(double value);

// A number with a fixed count of decimals and at least minIntegerDigits integer digits (zero-padded),
// as the patterns "0.00" (2, 1) and "000.000" (3, 3) show it: the value is taken at its 15 significant
// digits and a half is rounded away from zero. A result that rounds to zero carries no minus sign.
QString FormatFixed(double value, int decimals, int minIntegerDigits = 1);
// The value FormatFixed's text reads back as (Val of it), without making the text.
double RoundFixed(double value, int decimals);

// The text without its leading and trailing blanks (spaces only; tabs and line breaks stay).
QString Trim(const QString& text);

// Bytes the text takes in the double-byte code page: 1 for ASCII, 2 for every other character.
int AnsiByteLength(const QString& text);

// Conversions to and from the double-byte code page (GBK).
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
// Text of a file's bytes: UTF-8 when the bytes are valid UTF-8, GBK otherwise.
QString DecodeUtf8OrGbk(const QByteArray& bytes);

// A date or date-time as typed by a user: Y/M/D, Y-M-D, Y.M.D or Y年M月D日, optionally followed by
// a time H:MM[:SS]. Empty when the text is not a real date.
std::optional<QDateTime> ParseDateTime(const QString& text);

} // namespace textrules
