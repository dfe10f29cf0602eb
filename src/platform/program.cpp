/*
 * Answers where the program is, what time it is and how it ends, each from a file-level override
 * when one is set and from Qt or the C runtime otherwise.
 */
#include "program.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace program {

namespace {
QString g_folder;
std::function<void(int)> g_endHandler;
QDateTime g_now;
} // namespace

QString Folder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    // applicationDirPath() needs the application object; before one exists the working directory
    // stands in.
    if (QCoreApplication::instance())
        return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

void SetFolder(const QString& folder) { g_folder = folder; }

void End(int code)
{
    if (g_endHandler)
        g_endHandler(code);
    std::fflush(nullptr);
    std::exit(code);
}

void SetEndHandler(std::function<void(int)> handler) { g_endHandler = std::move(handler); }

QDateTime Now() { return g_now.isValid() ? g_now : QDateTime::currentDateTime(); }

void SetNow(const QDateTime& fixed) { g_now = fixed; }

QString JoinPath(const QString& folder, const QString& file)
{
    // Either slash counts as a separator already there, so "C:\" and "a.txt" give "C:\a.txt"
    // without doubling it.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + file;
    return folder + QDir::separator() + file;
}

} // namespace program
