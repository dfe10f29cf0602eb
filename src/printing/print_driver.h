#pragma once
// The printer and paper checks around a print command, and the driver that prints the chosen pages
// of the registration shown in the editor.
#include <QString>
#include <cstdint>
#include <functional>

namespace Module_PrintTable {
class FormSource;
}
namespace printing {
struct PrintJob;
}

namespace KCUTIL {

// Whether the spooler knows a printer of that name.
bool PrinterExists(const QString& name);
// Remembers the printer's paper in the job and switches it to the wanted size and orientation; on a
// refusal failed is 1 and settingText describes the wanted setting ("[A4纵向]").
void SetPrinterPaper(printing::PrintJob& job, int16_t paperSize, int16_t orientation, int16_t& failed,
                     QString& settingText);
// Puts the paper the job remembered back; reports nothing.
void RestorePrinterPaper(const printing::PrintJob& job);

} // namespace KCUTIL

namespace MAINBAS {

// Reported: everything printed, but a printout showed an error box on the way.
enum class PrintOutcome { Printed, Reported, Refused, Failed, Cancelled };

// Prints the pages the job's PagesToPrint chooses, each as a job of the printer, after checking the
// printer and its page size (refusals are shown here). A job the printer or file cannot take stops
// it: Failed; a printout that showed an error (the job's PrintoutError): Reported.
PrintOutcome PrintRegistrationPages(printing::PrintJob& job, Module_PrintTable::FormSource& form);

// Runs print work as one print command (one PDF file for all of its jobs); a job the printer or the
// file could not take is shown in an error box naming it. True when everything printed.
bool RunPrintCommand(const std::function<PrintOutcome()>& work, PrintOutcome* outcome = nullptr);

// Switches the paper to A4 portrait for a print dialog; false when the user stops after a refusal
// (the paper is then put back).
bool PreparePaperForPrinting(printing::PrintJob& job);

} // namespace MAINBAS

namespace Module_PrintTable {

// Sets the job's PagesToPrint from the four boxes; false, after saying why, when no page is chosen or
// no printer is installed.
bool ChoosePagesToPrint(printing::PrintJob& job, const bool (&pages)[4]);

// The print dialog's "打印" of the job it made: pages chosen by its four boxes; the checks, the paper
// switch, the driver, the paper put back and "输出完毕!" after a print that happened.
void PrintChosenPages(printing::PrintJob& job, FormSource& form, const bool (&pages)[4]);

} // namespace Module_PrintTable
