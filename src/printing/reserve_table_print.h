#pragma once
// The reserves table of the registration form's second page, printed from the database: the
// column header under the page's own fields, one block of rows per run of quality rows, and
// continuation pages "3-1", "3-2" … that repeat the header.
#include <QString>
#include <cstdint>

namespace db {
class Connection;
}
namespace printer {
class Surface;
}
namespace printing {
struct PrintJob;
}

namespace Module_PrintTable {

class JobLookups;
class PrintoutErrors;
class ReserveRows;

// Prints the table of registration `regNumber` from `conn` into the job open on `target` (the
// second page, after its own texts and page number) and ends the job. Its place follows the editor's
// second page (Shape1(0) left, THFLEX(0) top) through the job's PageX/PageY, so its PrintScaleX/Y; its
// cells print in the target's current font and line width, filled through the job's TableState.
// Never throws: the first error is shown in the standard error box, the table goes on where it can,
// and the answer is false.
bool PrintReserveTable(printer::Surface& target, printing::PrintJob& job, db::Connection& conn,
                       const QString& regNumber);

// The parameters of one block: a run of quality rows with the same key.
struct ReserveBlock {
    int32_t mineralCode = 0;
    int16_t statObject = 0;
    bool average = false;
    QString qualityText; // "(1)type\n(2)grade\n(3)\n" then a line per component
    QString oreType;     // the stored texts of 矿石类型 and 矿石品级
    QString oreGrade;
};

// Prints one block's rows below the job's CellY2 from the registration's reserve rows, breaking pages
// as the table does. Errors of its steps are reported to `errors` and the block goes on with its next step.
void PrintReserveBlock(printer::Surface& target, printing::PrintJob& job, ReserveRows& reserves,
                       const JobLookups& lookups, const ReserveBlock& block, PrintoutErrors& errors);

} // namespace Module_PrintTable
