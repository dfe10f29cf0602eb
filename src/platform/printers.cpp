/*
 * Builds the printer list afresh on each call from a replaceable source function and a flag, both
 * file-level state, so a change to either shows at the next call.
 */
#include "printers.h"

#include <utility>

namespace printers {

namespace {
std::function<QStringList()> g_installed;
bool g_pdfOffered = true;
} // namespace

QStringList Names()
{
    QStringList names = g_installed ? g_installed() : QStringList();
    if (g_pdfOffered)
        names << QString::fromUtf8(kPdfPrinterName);
    return names;
}

void SetInstalledSource(std::function<QStringList()> installed) { g_installed = std::move(installed); }

void SetPdfPrinterOffered(bool offered) { g_pdfOffered = offered; }

} // namespace printers
