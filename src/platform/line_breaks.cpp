#include "line_breaks.h"

namespace textrules {

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == QChar(0x3000); }

// Where the last word of the line starts when a blank stands before it and something before that
// blank: the line can break there instead of inside the word. -1 when there is no such place.
qsizetype WordStart(const QString& line)
{
    qsizetype i = line.size();
    while (i > 0 && !IsBlank(line[i - 1]))
        --i;
    if (i == 0 || i == line.size())
        return -1;
    for (qsizetype j = 0; j < i; ++j)
        if (!IsBlank(line[j]))
            return i;
    return -1;
}

} // namespace

QString BreakLines(const QString& text, const BreakBefore& breakBefore, int* lineCount)
{
    QString wrapped;
    QString line;
    int count = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(10)) {
            wrapped += c;
            line.clear();
            ++count;
            continue;
        }
        if (!breakBefore(line, c)) {
            wrapped += c;
            line += c;
            continue;
        }
        // The part of the line that moves down with c.
        qsizetype keep = line.size();
        if (!IsBlank(c)) {
            const qsizetype word = WordStart(line);
            const bool lastOfText = i + 1 == text.size() || text[i + 1] == QChar(10);
            if (word >= 0)
                keep = word;
            else if (lastOfText && line.size() >= 3 && !IsBlank(line.back()))
                keep = line.size() - 1;
        }
        const QString moved = line.mid(keep);
        wrapped.chop(moved.size());
        wrapped += QChar(10) + moved + c;
        line = moved + c;
        ++count;
    }
    if (lineCount)
        *lineCount = count;
    return wrapped;
}

} // namespace textrules
