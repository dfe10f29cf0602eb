/*
 * Turns a help file and an optional section into one target and hands it to the installed opener,
 * or to the desktop when there is none. The callbacks are shared globals that start empty, so
 * Close does nothing until SetCloser has run.
 */
#include "help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace help {

namespace {
std::function<void(const QString&)> g_opener;
std::function<void()> g_closer;
QString g_appHelpFile;
} // namespace

void Open(const QString& path, const QString& section)
{
    if (!QFileInfo(path).isFile())
        return;
    QString target = path;
    if (!section.isEmpty()) {
        // With path help/index.htm, "a.htm#x" gives help/a.htm#x, while "#x" names no page and
        // gives help/index.htm#x.
        const QString page = section.section(QLatin1Char('#'), 0, 0);
        const QString pagePath = QFileInfo(path).dir().filePath(page);
        // A section whose page is missing falls back to the contents rather than to nothing.
        if (page.isEmpty() || QFileInfo(pagePath).isFile())
            target = (page.isEmpty() ? path : pagePath) +
                     (section.contains(QLatin1Char('#')) ? QLatin1Char('#') + section.section(QLatin1Char('#'), 1) : QString());
    }
    // An opener gets the anchor too; the desktop gets a local file path, so the anchor is cut off.
    if (g_opener)
        g_opener(target);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(target.section(QLatin1Char('#'), 0, 0)));
}

void SetOpener(std::function<void(const QString&)> opener) { g_opener = std::move(opener); }

void SetApplicationHelpFile(const QString& path) { g_appHelpFile = path; }
QString ApplicationHelpFile() { return g_appHelpFile; }

void Close()
{
    if (g_closer)
        g_closer();
}

void SetCloser(std::function<void()> closer) { g_closer = std::move(closer); }

} // namespace help
