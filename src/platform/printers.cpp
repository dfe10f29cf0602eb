#include "printers.h"

#include <QPrinterInfo>

namespace printers {

QStringList Names()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << QString::fromUtf8(kPdfPrinterName);
    return names;
}

} // namespace printers
