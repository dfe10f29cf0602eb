/*
 * Answers small questions about files, dates, stored codes and paths without touching a widget or
 * keeping state. The two Find functions return the index of the first match or -1, and the path
 * functions cut at the last slash or backslash, whichever comes later.
 */
#include "file_helpers.h"

#include "text_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace myvbs {

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFileInfo fi(path);
    if (!fi.isFile())
        return false;
    // Opening the file makes one that exists but cannot be read count as absent.
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

int16_t AnsiByteLength(const QString& text) { return static_cast<int16_t>(textrules::AnsiByteLength(text)); }

QString StripLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != QChar(13) && c != QChar(10))
            out += c;
    return out;
}

bool IsValidDate(const QString& text)
{
    const auto dt = textrules::ParseDateTime(text);
    if (!dt)
        return false;
    // Both ends are included: 4000/1/1 at midnight passes, one second later does not.
    return *dt >= QDateTime(QDate(1900, 1, 1), QTime(0, 0)) && *dt <= QDateTime(QDate(4000, 1, 1), QTime(0, 0));
}

int FindComboItemByCode(const QStringList& items, const QString& tooltip, const QString& value)
{
    if (value.trimmed().isEmpty())
        return -1;
    const bool exact = tooltip == QStringLiteral("含矿层位");
    for (int i = 0; i < items.size(); ++i) {
        // The space put in front lets a value that begins with a space match at the item's start:
        // " 12" finds "12. x".
        if (exact ? items[i] == value : (u' ' + items[i]).contains(value, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

int FindCheckBoxByCaptionOrTag(const QStringList& captions, const QStringList& tags, const QString& value)
{
    if (value.trimmed().isEmpty())
        return -1;
    // The tags list may be shorter than the captions; boxes beyond it match by caption alone.
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i] == value || (i < tags.size() && tags[i] == value))
            return i;
    return -1;
}

} // namespace myvbs

namespace KCUTIL {

namespace {
qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}
} // namespace

QString FileNameOfPath(const QString& path)
{
    const qsizetype i = lastSeparator(path);
    return i < 0 ? path : path.mid(i + 1);
}

QString ParentFolder(const QString& path)
{
    const qsizetype i = lastSeparator(path);
    return i < 0 ? QString() : path.left(i);
}

QString FolderOfPath(const QString& path)
{
    QString folder = ParentFolder(path);
    if (folder.size() <= 2) {
        // The separator the path itself uses, so "C:\x" gives "C:\".
        const qsizetype i = lastSeparator(path);
        // "/x" has an empty parent and so gives "/"; a bare name gives the platform's separator.
        folder += i >= 0 ? path[i] : QDir::separator();
    }
    return folder;
}

} // namespace KCUTIL
