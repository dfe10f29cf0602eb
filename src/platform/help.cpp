#include "help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace help {

namespace {
std::function<void(const QString&)> g_opener;
} // namespace

void Open(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    if (g_opener)
        g_opener(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetOpener(std::function<void(const QString&)> opener) { g_opener = std::move(opener); }

} // namespace help
