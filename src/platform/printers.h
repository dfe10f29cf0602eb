#pragma once
#include <QStringList>
#include <functional>

namespace printers {

// The printers collection: the installed printers, then a printer that writes a PDF file.
QStringList Names();
// Where the installed printers come from: the windows layer installs Qt's list at start; without it
// the collection is the PDF printer alone.
void SetInstalledSource(std::function<QStringList()> installed);
// Whether the collection ends with the PDF printer: always in the program; a test turns it off to try
// a machine without any printer.
void SetPdfPrinterOffered(bool offered);
inline const char* kPdfPrinterName = "PDF";

} // namespace printers
