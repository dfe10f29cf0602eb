#pragma once
// Batch printing: many registrations, each read and printed as the print dialog prints the shown
// one, in one print command.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Connection;
}
namespace printing {
struct PrintJob;
}

namespace Module_PrintTable {

class FormSource;

// Moves the selected rows of `from` (any order) to the end of `to`, visiting from the last row to the
// first, so several selected numbers arrive in reverse order.
void MoveSelected(QStringList& from, const std::vector<int>& selectedRows, QStringList& to);
// Appends every row of `from` to `to` in order and empties `from`.
void MoveAll(QStringList& from, QStringList& to);

// The registration numbers the batch dialog offers: those of kind 1 in 登记 of `conn`, in order.
QStringList BatchNumbers(db::Connection& conn);

struct BatchHooks {
    // Reads a registration into the form the batch prints; false when it did not read everything.
    std::function<bool(const QString& number)> load;
    // After the run, the last registration printed: the editor is left showing it. Not called when
    // nothing was printed (the file dialog cancelled, the printer refused): the editor stays as it
    // was. Unset when the form printed is the editor's own.
    std::function<void(const QString& number)> shown;
    // Before each registration: its position (from 1) and the count; answers false to stop there.
    std::function<bool(int position, int count, const QString& number)> progress;
    // When the run is over, finished or stopped, before anything is told about it.
    std::function<void()> ended;
};

// "打 印" of the batch dialog, one job for the batch: checks, the unsaved edits settled, the paper
// switch, every number printed in order, the paper put back once, and the closing message.
void PrintBatch(printing::PrintJob& job, FormSource& form, const QStringList& numbers, const bool (&pages)[4],
                const BatchHooks& hooks);

} // namespace Module_PrintTable
