#include "page_geometry.h"

#include "print_surface.h"
#include "program_state.h"
#include "text_rules.h"

namespace Module_PrintTable {

int32_t PageX(int32_t x)
{
    return textrules::ToLong(static_cast<double>(myvbs::vars.PrintScaleX) * x + 800);
}

int32_t PageY(int32_t y)
{
    return textrules::ToLong(static_cast<double>(myvbs::vars.PrintScaleY) * y + 1200);
}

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
        result.clear();
        QString line;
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
                line.clear();
                lineWidth = 0;
                pos += 2;
            } else if (c == CR && pos + 1 < n) {
                ++pos;
            } else {
                const float w = static_cast<float>(target.textWidth(QString(c)));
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
                if (static_cast<float>(lineWidth + w) > W && !line.isEmpty()) {
                    result += CR;
                    ended = true;
                } else {
                    // Also a character that does not fit on an empty line: it takes the line alone.
                    const bool alone = static_cast<float>(lineWidth + w) > W;
                    line += c;
                    result += c;
                    lineWidth = static_cast<float>(target.textWidth(line));
                    ++pos;
                    if (pos >= n || alone) {
                        result += CR;
                        ended = true;
                    }
                }
            }
            if (pos >= n || lineWidth > W || ended) {
                ++lines;
                line.clear();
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
