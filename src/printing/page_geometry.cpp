#include "page_geometry.h"

#include "print_surface.h"
#include "text_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Module_PrintTable {

QString StripBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' && c != u'\t')
            out += c;
    return out;
}

} // namespace Module_PrintTable

namespace MAINBAS {

namespace {

// What one fitting pass measures, at the target's current font: each character's own width, once,
// and the widths of the line being filled, all of them from one measure of what the line could
// hold (the characters that would join it if no break came: lone CRs left out, up to a CR LF or the
// end; as many as the box takes by their own widths and one more, twice as many again when the line
// holds more). The target answers each width as it answers the line measured on its own.
class PassWidths {
public:
    PassWidths(printer::Surface& target, const QString& in, float boxWidth)
        : target_(target), in_(in), boxWidth_(boxWidth),
          chars_(static_cast<size_t>(in.size()), std::numeric_limits<float>::quiet_NaN())
    {
    }

    float character(int pos)
    {
        float& w = chars_[static_cast<size_t>(pos)];
        if (std::isnan(w))
            w = static_cast<float>(target_.textWidth(QString(in_[pos])));
        return w;
    }

    // A line whose first character is at `pos`.
    void startLine(int pos)
    {
        lineStart_ = pos;
        lineWidths_.clear();
    }

    // The width of the line's first `count` characters.
    float line(int count)
    {
        if (count > static_cast<int>(lineWidths_.size()))
            measureLine(std::max(count, 2 * static_cast<int>(lineWidths_.size())));
        return static_cast<float>(lineWidths_[static_cast<size_t>(count - 1)]);
    }

private:
    void measureLine(int atLeast)
    {
        const int n = static_cast<int>(in_.size());
        ahead_.clear();
        double own = 0;
        bool full = false;
        for (int p = lineStart_; p < n && (ahead_.size() < atLeast || !full); ++p) {
            if (in_[p] == QChar(13) && p + 1 < n) {
                if (in_[p + 1] == QChar(10))
                    break;
                continue;
            }
            ahead_ += in_[p];
            own += character(p);
            full = own > boxWidth_;
        }
        target_.leadingWidths(ahead_, lineWidths_);
    }

    printer::Surface& target_;
    const QString& in_;
    const float boxWidth_;
    std::vector<float> chars_;
    int lineStart_ = 0;
    QString ahead_;
    std::vector<double> lineWidths_;
};

} // namespace

int16_t FitTextInBox(printer::Surface& target, int32_t boxWidth, int32_t boxHeight, int32_t& xOffset,
                     int32_t& yOffset, QString& text, int16_t hAlign, int16_t vAlign, double& fontSize)
{
    if (text.isEmpty()) {
        fontSize = target.fontSize();
        return 0;
    }
    const float W = static_cast<float>(boxWidth);
    const float H = static_cast<float>(boxHeight);
    const QString in = text;
    const int n = static_cast<int>(in.size());
    const QChar CR(13), LF(10);
    QString result;
    int lines = 0;
    // Once the width rule reached the smallest size, a character too wide for the box takes a line alone.
    bool widthFloor = false;

    auto shrink = [&target]() {
        const double before = target.fontSize();
        target.setFontSize(before - 0.5);
        return target.fontSize() < before;
    };

    for (;;) {
        const float lineHeight = static_cast<float>(target.textHeight(QStringLiteral("字")));
        PassWidths widths(target, in, W);
        result.clear();
        int lineLength = 0;
        float lineWidth = 0;
        lines = 0;
        int pos = 0;
        bool restart = false;
        while (pos < n) {
            const QChar c = in[pos];
            bool ended = false;
            if (c == CR && pos + 1 < n && in[pos + 1] == LF) {
                result += CR;
                result += LF;
                ++lines;
                lineLength = 0;
                lineWidth = 0;
                pos += 2;
            } else if (c == CR && pos + 1 < n) {
                ++pos;
            } else {
                const float w = widths.character(pos);
                if (w > W && c != u' ' && !widthFloor) {
                    if (target.fontSize() > 0.5 && shrink()) {
                        restart = true;
                        break;
                    }
                    target.setFontSize(1);
                    widthFloor = true;
                    restart = true;
                    break;
                }
                if (static_cast<float>(lineWidth + w) > W && lineLength > 0) {
                    result += CR;
                    ended = true;
                } else {
                    // Also a character that does not fit on an empty line: it takes the line alone.
                    const bool alone = static_cast<float>(lineWidth + w) > W;
                    if (lineLength == 0)
                        widths.startLine(pos);
                    ++lineLength;
                    result += c;
                    lineWidth = widths.line(lineLength);
                    ++pos;
                    if (pos >= n || alone) {
                        result += CR;
                        ended = true;
                    }
                }
            }
            if (pos >= n || lineWidth > W || ended) {
                ++lines;
                lineLength = 0;
                lineWidth = 0;
            }
        }
        if (restart)
            continue;
        if (static_cast<float>(lines * lineHeight) > H) {
            if (target.fontSize() > 0.5 && shrink())
                continue;
            target.setFontSize(1);
        }
        break;
    }

    text = result;
    fontSize = target.fontSize();
    const QString first = result.left(result.indexOf(CR) < 0 ? result.size() : result.indexOf(CR));
    const double firstWidth = target.textWidth(first);
    switch (hAlign) {
    case 0: xOffset += 20; break;
    case 1: xOffset = textrules::ToLong(xOffset + (boxWidth - firstWidth) - 20); break;
    case 2: xOffset = textrules::ToLong(xOffset + (boxWidth - firstWidth) / 2); break;
    default: break;
    }
    const double block = lines * target.textHeight(QStringLiteral("中"));
    switch (vAlign) {
    case 0: yOffset += 20; break;
    case 1: yOffset = textrules::ToLong(yOffset + (boxHeight - block) - 20); break;
    case 2: yOffset = textrules::ToLong(yOffset + (boxHeight - block) / 2); break;
    default: break;
    }
    return static_cast<int16_t>(lines);
}

} // namespace MAINBAS

namespace KCUTIL {

namespace {

QString Numeral(QChar digit, bool withZero)
{
    static const QString numerals = QStringLiteral("○一二三四五六七八九");
    if (digit < u'0' || digit > u'9')
        return {};
    if (digit == u'0' && !withZero)
        return {};
    return QString(numerals[digit.unicode() - u'0']);
}

} // namespace

QString DigitsToChinese(int16_t n)
{
    QString out;
    for (const QChar c : QString::number(n))
        out += Numeral(c, true);
    return out;
}

QString NumberToChinese(int16_t n)
{
    const QString s = QString::number(n);
    if (s.size() == 1)
        return Numeral(s[0], false);
    if (s.size() == 2) {
        const QString tens = s[0] == u'1' ? QString() : Numeral(s[0], false);
        return tens + QStringLiteral("十") + Numeral(s[1], false);
    }
    return {};
}

} // namespace KCUTIL
