#include "column_rule.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <cfloat>
#include <cmath>

namespace columnrule {

int TypeCodeOfDeclared(const QString& declaredType, qsizetype* width)
{
    QString t = declaredType.trimmed().toUpper();
    qsizetype size = 0;
    if (const qsizetype paren = t.indexOf(u'('); paren >= 0) {
        size = t.mid(paren + 1).section(u')', 0, 0).trimmed().toLongLong();
        t = t.left(paren);
    }
    t = t.section(u' ', 0, 0);
    static const QHash<QString, int> codes = {
        {QStringLiteral("TEXT"), 202},    {QStringLiteral("VARCHAR"), 202},  {QStringLiteral("CHAR"), 202},
        {QStringLiteral("NVARCHAR"), 202}, {QStringLiteral("MEMO"), 203},    {QStringLiteral("LONGTEXT"), 203},
        {QStringLiteral("DOUBLE"), 5},    {QStringLiteral("FLOAT"), 5},      {QStringLiteral("REAL"), 5},
        {QStringLiteral("SINGLE"), 4},    {QStringLiteral("LONG"), 3},       {QStringLiteral("INTEGER"), 3},
        {QStringLiteral("INT"), 3},       {QStringLiteral("COUNTER"), 3},    {QStringLiteral("SHORT"), 2},
        {QStringLiteral("SMALLINT"), 2},  {QStringLiteral("BYTE"), 17},      {QStringLiteral("TINYINT"), 17},
        {QStringLiteral("BIT"), 11},      {QStringLiteral("BOOLEAN"), 11},   {QStringLiteral("YESNO"), 11},
        {QStringLiteral("DATETIME"), 7},  {QStringLiteral("DATE"), 7},       {QStringLiteral("CURRENCY"), 6},
        {QStringLiteral("MONEY"), 6},     {QStringLiteral("DECIMAL"), 131},  {QStringLiteral("NUMERIC"), 131},
        {QStringLiteral("BLOB"), 205},    {QStringLiteral("LONGBINARY"), 205},
    };
    const int code = codes.value(t, 202);
    if (width)
        *width = code == 202 && codes.contains(t) && size > 0 ? size : 0; // TEXT(n), VARCHAR(n)…
    return code;
}

Rule OfTypeCode(int typeCode, qsizetype width)
{
    Rule r;
    r.typeCode = typeCode;
    const auto whole = [&](double low, double high) {
        r.kind = Kind::Number;
        r.whole = true;
        r.low = low;
        r.high = high;
    };
    switch (typeCode) {
    case 11:
        whole(0, 1);
        break;
    case 17:
        whole(0, 255);
        break;
    case 2:
        whole(-32768, 32767);
        break;
    case 3:
        whole(-2147483648.0, 2147483647.0);
        break;
    case 4:
        r.kind = Kind::Number;
        r.magnitude = FLT_MAX;
        break;
    case 5:
    case 6:
    case 14:
    case 20:
    case 131:
        r.kind = Kind::Number;
        break;
    case 7:
    case 133:
    case 134:
    case 135:
        r.kind = Kind::Date;
        break;
    case 205:
        r.kind = Kind::Binary;
        break;
    default:
        r.width = typeCode == 202 ? width : 0;
        break;
    }
    return r;
}

Rule OfDeclared(const QString& declaredType)
{
    qsizetype width = 0;
    const int code = TypeCodeOfDeclared(declaredType, &width);
    return OfTypeCode(code, width);
}

Breach CheckNumber(const Rule& rule, double value)
{
    if (!std::isfinite(value))
        return Breach::NotANumber;
    if (rule.kind != Kind::Number)
        return rule.kind == Kind::Text ? Breach::None : Breach::NotANumber;
    if (rule.magnitude > 0 && std::fabs(value) > rule.magnitude)
        return Breach::OutOfRange;
    if (!rule.whole)
        return Breach::None;
    if (std::trunc(value) != value)
        return Breach::Fraction;
    return value < rule.low || value > rule.high ? Breach::OutOfRange : Breach::None;
}

qsizetype Characters(QStringView text)
{
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

Breach CheckText(const Rule& rule, QStringView text)
{
    switch (rule.kind) {
    case Kind::Number:
        return Breach::NotANumber;
    case Kind::Date:
        return IsStoredDate(text) ? Breach::None : Breach::NotADate;
    case Kind::Binary:
        return Breach::None;
    case Kind::Text:
        break;
    }
    // Most texts are shorter than the width in UTF-16 units already, which never undercounts.
    if (rule.width > 0 && text.size() > rule.width && Characters(text) > rule.width)
        return Breach::TooWide;
    return Breach::None;
}

bool IsStoredDate(QStringView text)
{
    // yyyy-MM-dd HH:mm:ss, each a field of digits, of a day the calendar has and a time of day.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return false;
    const auto number = [&](qsizetype from, qsizetype length) {
        int n = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return -1;
            n = n * 10 + (text[i].unicode() - u'0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    return year >= 0 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60;
}

bool IsDoubtfulYear(int year) { return year >= 100 && year <= 1000; }

QString HeldAsStoredSql(const Rule& rule, const QString& expr)
{
    const QString x = u'(' + expr + u')';
    const QString isNull = x + QStringLiteral(" IS NULL");
    const auto integerIn = [&](double low, double high) {
        return QStringLiteral("(%1 OR (typeof(%2) = 'integer' AND %2 BETWEEN %3 AND %4))")
            .arg(isNull, x, QString::number(low, 'f', 0), QString::number(high, 'f', 0));
    };
    switch (rule.kind) {
    case Kind::Binary:
        return QStringLiteral("1");
    case Kind::Date:
        // Through julianday() a day the month lacks moves on to the next month: only a real date in
        // the stored form reads back the same. A text that is no date at all reads back as Null: IS
        // keeps the condition false there, never Null, so that its negation finds the text too.
        // Year 0 reads back too, but no calendar of the program has it.
        return QStringLiteral("(%1 OR (typeof(%2) = 'text' AND %2 IS datetime(julianday(%2)) AND %2 >= '0001'))")
            .arg(isNull, x);
    case Kind::Number:
        if (rule.whole)
            return integerIn(rule.low, rule.high);
        // A double would be rounded to a single: only whole numbers a single holds exactly.
        if (rule.magnitude > 0)
            return integerIn(-16777216, 16777216);
        // An infinity is no number a column holds: only finite reals.
        return QStringLiteral("(%1 OR (typeof(%2) = 'real' AND %2 BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) "
                              "OR (typeof(%2) = 'integer' AND %2 BETWEEN -9007199254740992 AND 9007199254740992))")
            .arg(isNull, x);
    case Kind::Text:
        break;
    }
    // length() stops at a NUL, where the row copy counts every character: a text within the width
    // by length() is so whole when its bytes fit too (a character is at least one byte) or it holds
    // no NUL. The byte count decides most texts without a second look at their characters.
    if (rule.width > 0)
        return QStringLiteral("(%1 OR (typeof(%2) = 'text' AND length(%2) <= %3 AND "
                              "(length(CAST(%2 AS BLOB)) <= %3 OR instr(%2, char(0)) = 0)))")
            .arg(isNull, x)
            .arg(rule.width);
    return QStringLiteral("(%1 OR typeof(%2) = 'text')").arg(isNull, x);
}

} // namespace columnrule
