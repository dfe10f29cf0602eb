#include "text_files.h"

#include "report_file.h"
#include "text_rules.h"

#include <QFile>
#include <QSaveFile>

namespace textfiles {

std::optional<QStringList> ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = textrules::DecodeUtf8OrGbk(f.readAll());
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << cur;
            cur.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        lines << cur;
    return lines;
}

bool WriteLines(const QString& path, const QStringList& lines)
{
    // Written whole or not at all, so a failed write never leaves half a settings file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString& l : lines) {
        bytes += EncodeSystem(l);
        bytes += "\r\n";
    }
    // A full disk may show only when the buffer goes out, which commit() alone does not report.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return false;
    return f.commit();
}

} // namespace textfiles
