// Veltrane's work copies: made beside a target under a name of their own, recorded in the program
// folder until they are gone, and removed when a killed run left them behind.
#include "work_copies.h"

#include "db_copy.h"
#include "errors.h"
#include "program.h"
#include "registration_db.h"
#include "upgrade_messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Module1 {

namespace {

[[noreturn]] void Fail(long number, const QString& description)
{
    throw platform::AppError(number, QString::fromUtf8(platform::kAppSource), description);
}

} // namespace

QString WorkCopyName(const QDateTime& when)
{
    return u'.' + when.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒")) + QStringLiteral(".mdb");
}

namespace {

// The work copy's own name (WorkCopyName), and SQLite's journals beside it.
const QRegularExpression& WorkCopyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒\\.mdb(-journal|-wal|-shm)?$"));
    return pattern;
}

// The work copies this program made and has not seen gone yet, one path a line, in its program folder.
QString WorkCopyListPath() { return program::JoinPath(program::Folder(), QStringLiteral(".upgrade_work_copies")); }

void RecordWorkCopy(const QString& path)
{
    QFile list(WorkCopyListPath());
    if (list.open(QIODevice::Append))
        list.write(path.toUtf8() + '\n'); // without the record only the next run beside it clears a leftover
}

} // namespace

bool RemoveWorkCopy(const QString& copy)
{
    if (db::HeldByAnotherProcess(copy))
        return false;
    for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
        const QString file = copy + QLatin1String(suffix);
        if (!QFileInfo::exists(file))
            continue;
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        QFile::remove(file); // one that cannot be deleted stays; the run goes on
    }
    return true;
}

void RemoveLeftoverWorkCopies(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = WorkCopyPattern().match(name);
        if (m.hasMatch())
            RemoveWorkCopy(dir.filePath(name.left(name.size() - m.capturedLength(1))));
    }
}

namespace {

// Rewrites the record with the work copies still there; `removeLeftovers` removes them first (those
// another process is filling now stay).
void PruneWorkCopyRecord(bool removeLeftovers)
{
    QFile list(WorkCopyListPath());
    if (!list.open(QIODevice::ReadOnly))
        return;
    QStringList kept;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString copy = QString::fromUtf8(line).trimmed();
        // Only a name this program gives its work copies: never a file it did not make.
        const QRegularExpressionMatch m = WorkCopyPattern().match(QFileInfo(copy).fileName());
        if (copy.isEmpty() || !m.hasMatch() || m.capturedLength(1) != 0)
            continue;
        if (!QFileInfo::exists(copy) && !QFileInfo::exists(copy + QStringLiteral("-journal")))
            continue;
        if (!removeLeftovers || !RemoveWorkCopy(copy))
            kept << copy;
    }
    list.close();
    if (kept.isEmpty()) {
        QFile::remove(list.fileName());
        return;
    }
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        list.write(kept.join(u'\n').toUtf8() + '\n');
}

} // namespace

void RemoveRecordedWorkCopies() { PruneWorkCopyRecord(true); }

void ForgetGoneWorkCopies() { PruneWorkCopyRecord(false); }

QString CreateWorkCopy(const QString& beside)
{
    // A run that was killed left its work copy and journal here; they are of no use to anyone.
    RemoveLeftoverWorkCopies(StripPathName(beside));
    const QString templatePath = MAINBAS::TemplatePath();
    QFile source(templatePath);
    if (!QFileInfo(templatePath).isFile() || !source.open(QIODevice::ReadOnly))
        Fail(platform::err::kFileNotFound, upgrade::msg::TemplateUnreadable(templatePath));
    const QString path = StripPathName(beside) + WorkCopyName(program::Now());
    QFile copy(path);
    // Never over an existing file: the work copy is ours alone until it replaces the target.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        Fail(platform::err::kPathFileAccess, upgrade::msg::WorkCopyNotCreated(path, copy.errorString()));
    RecordWorkCopy(QFileInfo(path).absoluteFilePath());
    const QByteArray bytes = source.readAll();
    const bool written = copy.write(bytes) == bytes.size() && copy.flush();
    copy.close();
    if (!written || source.error() != QFileDevice::NoError) {
        QFile::remove(path);
        Fail(platform::err::kPathFileAccess, upgrade::msg::WorkCopyNotWritten(path));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    return path;
}

QString StripPathName(const QString& path)
{
    const int at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return at < 0 ? QString() : path.left(at + 1);
}

} // namespace Module1
