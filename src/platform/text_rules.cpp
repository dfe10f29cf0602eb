#include "text_rules.h"

#include "errors.h"
#include "messages.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <string>
#include <cmath>
#include <limits>

namespace textrules {

namespace {

bool AsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Where a number begins at `i` and how far it reaches: a sign, digits with at most one point, then
// an exponent when digits follow its "e". One scan serves Val (which takes the leading number)
// and StrictNumber (which takes a whole text).
struct NumberScan {
    qsizetype start = 0;
    qsizetype end = 0;         // after the mantissa, or after the exponent when it has digits
    int digits = 0;            // of the mantissa; none: no number
    bool exponent = false;     // an exponent with digits
    bool bareExponent = false; // an "e" (and sign) without digits after the mantissa
};

NumberScan ScanNumber(QStringView text, qsizetype i)
{
    NumberScan scan;
    const qsizetype n = text.size();
    scan.start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    for (; i < n && AsciiDigit(text[i]); ++i)
        ++scan.digits;
    if (i < n && text[i] == u'.')
        for (++i; i < n && AsciiDigit(text[i]); ++i)
            ++scan.digits;
    scan.end = i;
    if (scan.digits > 0 && i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype digitsFrom = j;
        while (j < n && AsciiDigit(text[j]))
            ++j;
        if (j > digitsFrom) {
            scan.end = j;
            scan.exponent = true;
        } else {
            scan.bareExponent = true;
        }
    }
    return scan;
}

// The number's text as a double. A short one, as nearly every stored one is, is read without a
// string of its own; both readings round correctly, so they give the same double. Long forms and
// what falls out of the normal range go to Qt's reading, whose answer it was. Empty when that
// fails too.
std::optional<double> ReadNumber(QStringView number)
{
    constexpr qsizetype kShort = 40;
    if (number.size() <= kShort) {
        char ascii[kShort];
        qsizetype k = 0;
        for (const QChar c : number)
            if (c != u'+')
                ascii[k++] = static_cast<char>(c.unicode());
        double v = 0;
        const auto [ptr, ec] = std::from_chars(ascii, ascii + k, v);
        if (ec == std::errc() && ptr == ascii + k && std::isfinite(v) &&
            (v == 0 || std::fabs(v) >= std::numeric_limits<double>::min()))
            return v;
    }
    bool ok = false;
    const double v = number.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

double Val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    const NumberScan scan = ScanNumber(text, i);
    if (scan.digits == 0)
        return 0.0;
    return ReadNumber(text.sliced(scan.start, scan.end - scan.start)).value_or(0.0);
}

double Val(const QString& text) { return Val(QStringView(text)); }

std::optional<double> StrictNumber(const QString& text)
{
    // The form is checked by hand: blanks, a number (an "e" must have digits), blanks. A regular
    // expression and the locale-aware reading took most of the time of the sketch map, which reads
    // every corner of both grids.
    const auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
    };
    const QStringView view(text);
    const qsizetype n = view.size();
    qsizetype i = 0;
    while (i < n && blank(view[i]))
        ++i;
    const NumberScan scan = ScanNumber(view, i);
    if (scan.digits == 0 || scan.bareExponent)
        return std::nullopt;
    for (i = scan.end; i < n && blank(view[i]);)
        ++i;
    if (i != n)
        return std::nullopt;
    return ReadNumber(view.sliced(scan.start, scan.end - scan.start));
}

template <typename T>
static T RoundHalfEven(double value)
{
    if (std::isnan(value))
        throw platform::AppError(platform::err::kOverflow, platform::kAppSource, platform::msg::Overflow());
    const double r = std::nearbyint(value); // the default rounding mode sends halves to the even neighbour
    if (r < static_cast<double>(std::numeric_limits<T>::min()) || r > static_cast<double>(std::numeric_limits<T>::max()))
        throw platform::AppError(platform::err::kOverflow, platform::kAppSource, platform::msg::Overflow());
    return static_cast<T>(r);
}

int32_t ToLong(double value) { return RoundHalfEven<int32_t>(value); }
int16_t ToShort(double value) { return RoundHalfEven<int16_t>(value); }

QString GeneralNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Keep plain notation for the magnitudes a registration holds.
        const double a = std::fabs(value);
        if (a >= 1e-10 && a < 1e15) {
            s = QString::number(value, 'f', 15 - static_cast<int>(std::floor(std::log10(a))) - 1);
            if (s.contains(u'.')) {
                while (s.endsWith(u'0'))
                    s.chop(1);
                if (s.endsWith(u'.'))
                    s.chop(1);
            }
        } else {
            s.replace(QStringLiteral("e+"), QStringLiteral("E+")).replace(QStringLiteral("e-"), QStringLiteral("E-"));
        }
    }
    return s;
}

namespace {

// |value| x 10^decimals as FormatFixed rounds it: the value's 15 significant digits, the first digit
// dropped sending a half away from zero. The digits without leading zeros, empty for zero.
std::string ScaledDigits(double value, int decimals)
{
    // d.dddddddddddddde±xx: 15 significant digits as the locale-free number text rounds them.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    std::string digits;
    digits.reserve(16);
    int exponent = 0;
    for (qsizetype k = 0; k < sci.size(); ++k) {
        const char16_t c = sci[k].unicode();
        if (c == u'e') {
            exponent = QStringView(sci).sliced(k + 1).toInt();
            break;
        }
        if (c != u'.')
            digits += static_cast<char>(c);
    }
    // The digits of value x 10^decimals before the point, then the first digit dropped.
    const int keep = exponent + 1 + decimals;
    const int size = static_cast<int>(digits.size());
    std::string scaled;
    int dropped = 0;
    if (keep >= size) {
        scaled = digits;
        scaled.append(static_cast<size_t>(keep - size), '0');
    } else if (keep >= 0) {
        scaled.assign(digits, 0, static_cast<size_t>(keep));
        dropped = digits[static_cast<size_t>(keep)] - '0';
    }
    if (dropped >= 5) {
        int i = static_cast<int>(scaled.size()) - 1;
        while (i >= 0 && scaled[static_cast<size_t>(i)] == '9')
            scaled[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++scaled[static_cast<size_t>(i)];
        else
            scaled.insert(scaled.begin(), '1');
    }
    const size_t first = scaled.find_first_not_of('0');
    scaled.erase(0, first == std::string::npos ? scaled.size() : first);
    return scaled;
}

} // namespace

QString FormatFixed(double value, int decimals, int minIntegerDigits)
{
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = std::max(0, decimals);
    minIntegerDigits = std::max(1, minIntegerDigits);
    const std::string scaled = ScaledDigits(value, decimals);
    const bool minus = value < 0 && !scaled.empty(); // a result of zero carries no sign
    const int size = static_cast<int>(scaled.size());
    const int padding = std::max(0, decimals + minIntegerDigits - size);
    const int integerDigits = padding + size - decimals;
    QString out(qsizetype{minus} + padding + size + (decimals > 0 ? 1 : 0), Qt::Uninitialized);
    QChar* o = out.data();
    if (minus)
        *o++ = u'-';
    for (int k = 0; k < padding + size; ++k) {
        if (k == integerDigits)
            *o++ = u'.';
        *o++ = QChar(k < padding ? u'0' : static_cast<char16_t>(scaled[static_cast<size_t>(k - padding)]));
    }
    return out;
}

double RoundFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    decimals = std::max(0, decimals);
    std::string scaled = ScaledDigits(value, decimals);
    if (scaled.empty())
        return 0.0; // the text of zero carries no sign
    if (value < 0)
        scaled.insert(scaled.begin(), '-');
    scaled += 'e';
    scaled += std::to_string(-decimals);
    double v = 0;
    std::from_chars(scaled.data(), scaled.data() + scaled.size(), v);
    return v;
}

QString Trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

int AnsiByteLength(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        n += c.unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

QByteArray ToGbk(const QString& text)
{
    QStringEncoder enc("GBK");
    if (!enc.isValid())
        return text.toUtf8();
    return enc.encode(text);
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    if (!dec.isValid())
        return QString::fromUtf8(bytes);
    return dec.decode(bytes);
}

QString DecodeUtf8OrGbk(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return FromGbk(bytes);
}

std::optional<QDateTime> ParseDateTime(const QString& input)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})\s*(?:[/\-.]|年)\s*(\d{1,2})\s*(?:[/\-.]|月)\s*(\d{1,2})\s*日?(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(input);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(1).toInt();
    if (m.captured(1).size() <= 2)
        year += year < 30 ? 2000 : 1900; // two-digit years as the desktop reads them
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    if (!m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

} // namespace textrules
