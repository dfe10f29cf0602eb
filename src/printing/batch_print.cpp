#include "batch_print.h"

#include "db.h"
#include "db_read.h"
#include "editor_port.h"
#include "field_helpers.h"
#include "form_template.h"
#include "print_driver.h"
#include "print_job.h"
#include "printing_messages.h"
#include "ui_service.h"

#include <optional>

namespace Module_PrintTable {

void MoveSelected(QStringList& from, const std::vector<int>& selectedRows, QStringList& to)
{
    if (from.isEmpty())
        return;
    std::vector<bool> selected(static_cast<size_t>(from.size()), false);
    for (int r : selectedRows)
        if (r >= 0 && r < from.size())
            selected[static_cast<size_t>(r)] = true;
    QStringList kept;
    kept.reserve(from.size());
    for (qsizetype i = from.size() - 1; i >= 0; --i)
        if (selected[static_cast<size_t>(i)])
            to.append(from[i]);
    for (qsizetype i = 0; i < from.size(); ++i)
        if (!selected[static_cast<size_t>(i)])
            kept.append(from[i]);
    from = std::move(kept);
}

void MoveAll(QStringList& from, QStringList& to)
{
    to.append(from);
    from.clear();
}

QStringList BatchNumbers(db::Connection& conn)
{
    QStringList numbers;
    db::Recordset rs = conn.query(
        QStringLiteral("SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,1)='1' AND \"登记号\" IS NOT NULL "
                       "ORDER BY \"登记号\""));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        numbers << KCUTIL::FieldText(rs, QStringLiteral("登记号"));
    return numbers;
}

void PrintBatch(printing::PrintJob& job, FormSource& form, const QStringList& numbers, const bool (&pages)[4],
                const BatchHooks& hooks)
{
    if (numbers.isEmpty()) {
        ui::MsgBox(QStringLiteral("没有选择登记号!"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        return;
    }
    if (!ChoosePagesToPrint(job, pages))
        return;
    // The run ends with the editor's pages replaced: the clerk's edits are settled before anything starts.
    if (!shell::SettleEditorEdits())
        return;
    if (!MAINBAS::PreparePaperForPrinting(job))
        return;
    QStringList leftOut;
    QString lastPrinted;
    int done = 0;
    bool stopped = false;
    MAINBAS::PrintOutcome outcome = MAINBAS::PrintOutcome::Printed;
    // However the run ends, the paper is put back and the editor, left alone until then, shows the
    // last registration printed (nothing printed: it stays as it was).
    const auto endRun = [&] {
        KCUTIL::RestorePrinterPaper(job);
        if (hooks.ended)
            hooks.ended();
        if (hooks.shown && !lastPrinted.isEmpty())
            hooks.shown(lastPrinted);
    };
    const auto printAll = [&] {
        bool reported = false;
        for (int i = 0; i < numbers.size(); ++i) {
            if (hooks.progress && !hooks.progress(i + 1, static_cast<int>(numbers.size()), numbers[i])) {
                stopped = true;
                break;
            }
            // A registration's load and printouts read one state of the file, its lock taken once, on
            // the connection the form reads through.
            std::optional<db::ReadTransaction> reading;
            if (db::Connection* conn = form.record().conn)
                reading.emplace(*conn);
            if (!hooks.load(numbers[i])) {
                leftOut << numbers[i];
                continue;
            }
            const MAINBAS::PrintOutcome one = MAINBAS::PrintRegistrationPages(job, form);
            if (one == MAINBAS::PrintOutcome::Reported)
                reported = true; // shown already; the other registrations still print
            else if (one != MAINBAS::PrintOutcome::Printed)
                return one; // a refusal does not depend on the registration: the batch ends
            else
                ++done;
            lastPrinted = numbers[i];
        }
        return reported ? MAINBAS::PrintOutcome::Reported : MAINBAS::PrintOutcome::Printed;
    };
    bool printed = false;
    try {
        printed = MAINBAS::RunPrintCommand(printAll, &outcome);
    } catch (...) {
        endRun();
        throw;
    }
    endRun();
    if (!printed && outcome != MAINBAS::PrintOutcome::Reported)
        return;
    // A stopped batch says how far it came; stopped before the first registration, nothing was printed
    // and there is nothing to tell.
    if (stopped && done > 0)
        ui::MsgBox(printing::msg::BatchStopped(done, static_cast<int>(numbers.size())), ui::vbOKOnly | ui::vbInformation,
                   QStringLiteral("提示"));
    if (leftOut.isEmpty() && printed && !stopped)
        ui::MsgBox(QStringLiteral("输出完毕!"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
    else if (!leftOut.isEmpty())
        ui::MsgBox(QStringLiteral("以下登记号未能读取，没有打印：") + leftOut.join(QStringLiteral("、")),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("提示"));
}

} // namespace Module_PrintTable
