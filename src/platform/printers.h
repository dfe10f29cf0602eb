#pragma once
#include <QStringList>

namespace printers {

// The printers collection: the installed printers, then a printer that writes a PDF file.
QStringList Names();
inline const char* kPdfPrinterName = "PDF";

} // namespace printers
