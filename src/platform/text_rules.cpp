#include "text_rules.h"

#include "errors.h"
#include "messages.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace textrules {

double Val(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].unicode() < 128 && text[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        int expDigits = 0;
        while (j < n && text[j].unicode() < 128 && text[j].isDigit()) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            end = j;
    }
    bool ok = false;
    const double v = text.mid(start, end - start).toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<double> StrictNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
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

QString FormatFixed(double value, int decimals, int minIntegerDigits)
{
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = std::max(0, decimals);
    minIntegerDigits = std::max(1, minIntegerDigits);
    // The value's 15 significant digits d0.d1...d14 and its decimal exponent.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(u'e');
    QString digits = sci.left(e);
    digits.remove(u'.');
    const int exponent = sci.mid(e + 1).toInt();
    // The digits of value x 10^decimals before the point, then the first digit dropped.
    const int keep = exponent + 1 + decimals;
    QString scaled;
    int dropped = 0;
    if (keep >= digits.size()) {
        scaled = digits + QString(keep - digits.size(), u'0');
    } else if (keep >= 0) {
        scaled = digits.left(keep);
        dropped = digits[keep].digitValue();
    }
    if (dropped >= 5) {
        int i = static_cast<int>(scaled.size()) - 1;
        while (i >= 0 && scaled[i] == u'9')
            scaled[i--] = u'0';
        if (i >= 0)
            scaled[i] = QChar(scaled[i].unicode() + 1);
        else
            scaled.prepend(u'1');
    }
    while (scaled.size() > 1 && scaled.startsWith(u'0'))
        scaled.remove(0, 1);
    const bool zero = scaled.isEmpty() || scaled == QLatin1String("0");
    if (scaled.size() < decimals + minIntegerDigits)
        scaled.prepend(QString(decimals + minIntegerDigits - scaled.size(), u'0'));
    QString out = decimals > 0 ? scaled.left(scaled.size() - decimals) + u'.' + scaled.right(decimals) : scaled;
    if (value < 0 && !zero)
        out.prepend(u'-');
    return out;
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
