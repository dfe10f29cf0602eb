#pragma once
#include <QStringList>
#include <functional>

namespace printers {

// The printers collection: the installed printers, then a printer that writes a PDF file.
QStringList Names();
// Where the installed printers come from: the windows layer installs Qt's list at start; without it
// the collection is the PDF printer alone.
void SetInstalledSource(std::function<QStringList()> installed);
inline const char* kPdfPrinterName = "PDF";

} // namespace printers
