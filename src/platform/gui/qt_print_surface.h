#pragma once
// The page printer on Qt's print support: the program's printer and its printers collection.
#include "print_surface.h"

#include <memory>

namespace printer {

// The Qt printer: the default installed printer, else the PDF printer.
std::unique_ptr<Surface> MakeQtPrinter();
// The PDF printer alone, whatever is installed (tests and benchmarks).
std::unique_ptr<Surface> MakePdfPrinter();

// Makes the Qt printer the program's printer and the installed printers its collection; the
// programs call it at start.
void InstallQtPrinters();

} // namespace printer
