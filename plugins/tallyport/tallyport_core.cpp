/*
 * Holds the stop state and the helpers that exchange calls share: sorting engine errors into
 * failures, reading the companion files, preparing SQL names and texts. A stop reaches the
 * caller's code through beat(), which throws, and a running statement through engineBeat(), which
 * interrupts it. Both set stopAsked, which must be cleared before the next call.
 */
#include "tallyport_core.h"

#include <QFile>

namespace tallyport {

thread_local QByteArray lastRefusal;
ProgressHook progressHook = nullptr;
void* progressContext = nullptr;
bool stopAsked = false;

bool stopWanted()
{
    // After one non-zero answer the hook is not asked again.
    if (!stopAsked && progressHook && progressHook(progressContext) != 0)
        stopAsked = true;
    return stopAsked;
}

void beat()
{
    if (stopWanted())
        throw Stopped("stopped");
}

// Answers with a number instead of throwing, since SQLite's C code calls it.
int engineBeat(void*) { return stopWanted() ? 1 : 0; }

void throwIfBusy(sqlite3* db, int rc)
{
    // The low byte is the primary code, so SQLITE_BUSY_SNAPSHOT (517 = 2 * 256 + 5) counts as busy
    // too.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw DatabaseBusy(sqlite3_errmsg(db));
}

[[noreturn]] void engineFailure(sqlite3* db, int rc)
{
    // An interrupted statement also arrives here as an error, so the stop is looked at first.
    if (stopAsked)
        throw Stopped("stopped");
    throwIfBusy(db, rc);
    throw Failure(sqlite3_errmsg(db));
}

[[noreturn]] void throwWriteFailure(sqlite3* db, int rc)
{
    if (stopAsked)
        throw Stopped("stopped");
    throwIfBusy(db, rc);
    // Reads its code from the connection, so no other engine call may come in between.
    throw WriteFailed(db);
}

QString arg(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

namespace {

// The first line of a companion file, split at ";"; fails when the file is missing or empty.
QStringList companionLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure("companion file missing");
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty())
        throw Failure("companion file empty");
    return line.split(u';');
}

} // namespace

Format readFormat(const QString& keyPath, const QString& valuePath, const QString& system)
{
    Format f;
    const QStringList value = companionLine(valuePath);
    f.id = value.join(u';');
    QFile keys(keyPath);
    if (!keys.open(QIODevice::ReadOnly))
        throw Failure("key file missing");
    while (!keys.atEnd()) {
        const QStringList k = QString::fromUtf8(keys.readLine()).trimmed().split(u';');
        if (k.size() >= 3 && k[0] == system) {
            f.keyName = k[1];
            f.keyTag = k[2];
            f.commonTable = k.value(3);
            // A later line for the same system replaces the earlier one whole.
            f.mainTables.clear();
            f.atMostOne.clear();
            for (const QString& kind : k.mid(4)) {
                // "1=查明" maps "1" to 查明; 报告, without "=", joins the one-row tables.
                if (const qsizetype eq = kind.indexOf(u'='); eq > 0)
                    f.mainTables[kind.left(eq)] = kind.mid(eq + 1);
                else if (!kind.trimmed().isEmpty())
                    f.atMostOne << kind.trimmed();
            }
        }
    }
    if (f.keyName.isEmpty())
        throw Failure("system not in the key file");
    return f;
}

QStringList tableList(const QString& text)
{
    QStringList out;
    for (const QString& t : text.split(u';'))
        if (!t.trimmed().isEmpty())
            out << t.trimmed();
    return out;
}

QString quoted(const QString& name)
{
    QString q = name;
    // A quote inside the name is doubled: a"b becomes "a""b".
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

void bindText(sqlite3_stmt* st, int i, const QString& text)
{
    const QByteArray u = text.toUtf8();
    // SQLite must copy the bytes, as u is gone on return.
    sqlite3_bind_text(st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

} // namespace tallyport
