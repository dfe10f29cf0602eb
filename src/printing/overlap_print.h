#pragma once
// The overlap list printed from the overlap viewer: a title block naming the overlapped area, the
// reserves-table header, and the reserve rows recorded against that area, fourteen on the first
// page and eighteen on each further page, whose footer counts the rows.
#include <QString>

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

class PrintoutErrors;

// The title block and the first page's header; leaves the font at 宋体 10.32 pt and the job's CellY2
// at 3402.
void PrintOverlapHeader(printer::Surface& target, printing::PrintJob& job, const QString& deductAreaNumber);
// The rows of the key (registration, 扣矿区编号, 扣登记分类编号) in 显示序号 order, page breaks and
// the end of the job. Errors are reported to `errors`: a row's step that fails is passed over, a
// failing query ends the list.
void PrintOverlapRows(printer::Surface& target, printing::PrintJob& job, db::Connection& conn, const QString& regNumber,
                      const QString& deductAreaNumber, const QString& deductClassNumber, PrintoutErrors& errors);

// The whole printout as one print command on `target`, the job's; answers true when it was printed
// without an error (at most one standard error box is shown; a cancelled PDF file shows none).
bool PrintOverlapList(printer::Surface& target, printing::PrintJob& job, db::Connection& conn,
                      const QString& regNumber, const QString& deductAreaNumber, const QString& deductClassNumber);

// Installs PrintOverlapList on the program's printer as the overlap viewer's printer, a job for each
// list; the viewer passes the connection, registration and key.
void RegisterOverlapPrinter();

} // namespace Module_PrintTable
