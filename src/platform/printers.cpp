#include "printers.h"

#include <utility>

namespace printers {

namespace {
std::function<QStringList()> g_installed;
} // namespace

QStringList Names()
{
    QStringList names = g_installed ? g_installed() : QStringList();
    names << QString::fromUtf8(kPdfPrinterName);
    return names;
}

void SetInstalledSource(std::function<QStringList()> installed) { g_installed = std::move(installed); }

} // namespace printers
