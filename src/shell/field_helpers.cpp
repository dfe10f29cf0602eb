#include "field_helpers.h"

#include "file_helpers.h"
#include "text_rules.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace KCUTIL {

namespace {

bool isMemo(int32_t typeCode) { return typeCode == db::adLongVarChar || typeCode == db::adLongVarWChar; }

// The text codes: char, wchar, varchar, varwchar.
bool isText(int32_t typeCode) { return typeCode == 129 || typeCode == 130 || typeCode == 200 || typeCode == db::adVarWChar; }

// A memo is empty by its size alone, so Null and "" read the same.
QString memoText(const db::Value& v) { return v.toText(); }

// A single-precision column holds the double of a float: show the float's own seven digits.
QString valueText(const Field& field)
{
    if (field.type == db::adSingle && field.value.kind() == db::Value::Kind::Real)
        return textrules::GeneralNumber(QString::number(field.value.toDouble(), 'g', 7).toDouble());
    return field.value.toText();
}

QString dateText(const QDateTime& dt)
{
    const QDate d = dt.date();
    QString s = QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
    const QTime t = dt.time();
    if (t != QTime(0, 0))
        s += QStringLiteral(" %1:%2:%3").arg(t.hour()).arg(t.minute(), 2, 10, QLatin1Char('0')).arg(t.second(), 2, 10, QLatin1Char('0'));
    return s;
}

// At most `decimals` decimals, rounded half away from zero on the value's 15 significant digits (as
// the desktop's number formats round), so 2.00005 gives 2.0001 although its binary value lies below.
// No trailing zeros, no point after a whole number, no grouping, and never "-0".
QString formatMaxDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return textrules::GeneralNumber(value);
    if (value == 0)
        return QStringLiteral("0");
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±x
    QString digits = sci.left(1) + sci.mid(2, 14);
    int intDigits = sci.mid(sci.indexOf(u'e') + 1).toInt() + 1; // value = 0.digits × 10^intDigits
    const int keep = intDigits + decimals;
    if (keep < 0)
        return QStringLiteral("0");
    if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == u'9')
                digits[i--] = u'0';
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++intDigits;
            }
        }
    }
    QString intPart;
    QString fracPart;
    if (intDigits <= 0) {
        intPart = QStringLiteral("0");
        fracPart = QString(-intDigits, u'0') + digits;
    } else if (intDigits >= digits.size()) {
        intPart = digits + QString(intDigits - digits.size(), u'0');
    } else {
        intPart = digits.left(intDigits);
        fracPart = digits.mid(intDigits);
    }
    while (fracPart.endsWith(u'0'))
        fracPart.chop(1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    if (intPart == QLatin1String("0") && fracPart.isEmpty())
        return intPart;
    return (value < 0 ? QStringLiteral("-") : QString()) + intPart + (fracPart.isEmpty() ? QString() : u'.' + fracPart);
}

} // namespace

Field FieldOf(const db::Recordset& rs, const QString& column)
{
    // One search of the columns for the type and the value: a form's load asks for a hundred columns
    // of a row of as many. An unknown name throws as the search by name does.
    const int i = rs.columnIndex(column);
    if (i < 0)
        return Field{rs.fieldType(column), rs.field(column)};
    return Field{rs.columns()[static_cast<size_t>(i)].type, rs.field(i)};
}

Field FieldAt(const db::Recordset& rs, int column)
{
    return Field{rs.columns().at(static_cast<size_t>(column)).type, rs.field(column)};
}

FieldClass FieldTypeClass(int32_t typeCode)
{
    switch (typeCode) {
    case db::adSmallInt:
    case db::adInteger:
    case db::adSingle:
    case db::adDouble:
    case db::adDecimal:
    case db::adBigInt:
    case db::adNumeric:
        return kNumericClass;
    case db::adDate:
    case db::adDBDate:
    case db::adDBTime:
    case db::adDBTimeStamp:
        return kDateClass;
    case db::adLongVarChar:
    case db::adLongVarWChar:
        return kMemoClass;
    default:
        return kOtherClass;
    }
}

QString FieldText(const Field& field)
{
    if (isMemo(field.type))
        return memoText(field.value);
    if (field.value.isNull())
        return {};
    if (FieldTypeClass(field.type) == kDateClass && field.value.kind() == db::Value::Kind::Text) {
        if (const auto dt = textrules::ParseDateTime(field.value.toText()))
            return dateText(*dt);
    }
    return valueText(field);
}

QString FieldText(const db::Recordset& rs, const QString& column) { return FieldText(FieldOf(rs, column)); }

QString FieldValueToText(int32_t typeCode, const Field& field)
{
    switch (FieldTypeClass(typeCode)) {
    case kNumericClass: {
        if (field.value.isNull())
            return {};
        const QString text = valueText(field);
        return text.startsWith(u'.') ? u'0' + text : text;
    }
    case kDateClass: {
        if (field.value.isNull())
            return {};
        const QString text = FieldText(field);
        if (!myvbs::IsValidDate(text))
            return {};
        const QDate d = textrules::ParseDateTime(text)->date();
        return QStringLiteral("%1/%2/%3").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month()).arg(d.day());
    }
    case kMemoClass:
        return memoText(field.value);
    default:
        if (isText(typeCode))
            return field.value.toText();
        return {};
    }
}

QString FieldValueToText(int32_t typeCode, const db::Recordset& rs, const QString& column)
{
    return FieldValueToText(typeCode, FieldOf(rs, column));
}

std::optional<db::Value> TextToFieldValue(int32_t typeCode, const QString& text)
{
    switch (FieldTypeClass(typeCode)) {
    case kNumericClass:
        // The column's own conversion refuses a text that is not a number, when the caller stores it.
        return text.isEmpty() ? db::Value() : db::Value(text);
    case kDateClass:
        if (!myvbs::IsValidDate(text))
            return db::Value();
        return db::Value(textrules::ParseDateTime(text)->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case kMemoClass:
        return db::Value(text);
    default:
        if (isText(typeCode))
            return db::Value(text);
        return std::nullopt;
    }
}

QString FieldNumberText(const Field& field)
{
    QString text;
    if (isMemo(field.type)) {
        text = memoText(field.value);
    } else {
        if (field.value.isNull())
            return {};
        const double v = field.value.toDouble(); // a text by its leading number
        if (v == 0)
            return {};
        text = formatMaxDecimals(v, 4);
    }
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QLatin1String("0") ? QString() : text;
}

QString FieldNumberText(const db::Recordset& rs, const QString& column) { return FieldNumberText(FieldOf(rs, column)); }

QString FieldNumberOrZero(const Field& field)
{
    if (isMemo(field.type))
        return memoText(field.value);
    if (field.value.isNull())
        return {};
    if (field.value.toDouble() == 0)
        return QStringLiteral("0");
    if (field.value.kind() == db::Value::Kind::Text) {
        // A text that reads wholly as a number takes the number's format; any other text stays as it is.
        if (const auto n = textrules::StrictNumber(field.value.toText()))
            return textrules::GeneralNumber(*n);
    }
    return valueText(field);
}

QString FieldNumberOrZero(const db::Recordset& rs, const QString& column) { return FieldNumberOrZero(FieldOf(rs, column)); }

int32_t GetRecordCount(const db::Recordset& rs)
{
    // Every query has at least one column: none means a recordset that was never opened.
    if (rs.columns().empty())
        return -1;
    if (rs.rowCount() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(rs.rowCount());
}

int32_t GetRecordCount(const db::Statement&) { return -1; }

bool RecordsetHasField(const QString& column, const db::Recordset& rs)
{
    const QString wanted = column.toUpper();
    for (const auto& c : rs.columns())
        if (c.name.toUpper() == wanted)
            return true;
    return false;
}

} // namespace KCUTIL
