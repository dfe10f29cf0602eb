#pragma once
// Reads back a PDF the printer wrote: its page count and size (pdfinfo) and its words with their
// boxes in points (pdftotext -bbox; 1 pt = 20 twips).
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <utility>
#include <vector>

namespace pdf_probe {

struct Word {
    QString text;
    int page = 0; // 0-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Margins of the PDF printer's printable area, in points: twips of the surface are measured from there.
inline constexpr double kMarginPt = 6.35 / 25.4 * 72;

// A face may map a character to the Kangxi radical that shares its glyph (⼆ for 二): read those back
// as the ideographs they print.
inline QString Ideographs(const QString& text)
{
    // The simplified-form radicals have no compatibility mapping of their own.
    static const std::pair<char16_t, char16_t> simplified[] = {
        {0x2ED8, u'青'}, {0x2EF0, u'龙'}, {0x2ECB, u'车'}, {0x2EC5, u'见'}, {0x2ED3, u'长'}, {0x2ED4, u'门'},
        {0x2EE2, u'马'}, {0x2EDB, u'风'}, {0x2EDC, u'飞'}, {0x2EDA, u'页'}, {0x2EC9, u'贝'}, {0x2EC4, u'西'},
        {0x2EC8, u'讠'}, {0x2EC6, u'角'}, {0x2EDD, u'食'}, {0x2EE3, u'骨'}, {0x2EE4, u'鬼'}, {0x2EE8, u'麦'},
        {0x2EE9, u'黄'}, {0x2EEC, u'齐'}, {0x2EEE, u'齿'}, {0x2EE5, u'鱼'}, {0x2EE6, u'鸟'}};
    QString out;
    for (const QChar c : text) {
        QString mapped(c);
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) {
            mapped = QString(c).normalized(QString::NormalizationForm_KC);
            for (const auto& [radical, ideograph] : simplified)
                if (c.unicode() == radical)
                    mapped = QChar(ideograph);
        }
        out += mapped;
    }
    return out;
}

inline QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

inline int Pages(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString PageSize(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]+)")).match(Run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

inline std::vector<Word> Words(const QString& path)
{
    const QString xml = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    std::vector<Word> words;
    int page = -1;
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = token.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        Word w;
        w.page = page;
        w.xMin = m.captured(1).toDouble();
        w.yMin = m.captured(2).toDouble();
        w.xMax = m.captured(3).toDouble();
        w.yMax = m.captured(4).toDouble();
        w.text = Ideographs(m.captured(5)).replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                     .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                     .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        words.push_back(w);
    }
    return words;
}

// The first word holding the text, or null.
inline const Word* Find(const std::vector<Word>& words, const QString& text, int page = -1)
{
    for (const Word& w : words)
        if (w.text.contains(text) && (page < 0 || w.page == page))
            return &w;
    return nullptr;
}

inline QString Text(const QString& path)
{
    return Ideographs(Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
}

} // namespace pdf_probe
