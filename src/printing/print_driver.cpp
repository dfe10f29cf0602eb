/*
 * Takes a print from the chosen pages to the closing message. PrintChosenPages runs the path: it
 * marks the pages in the job, switches the paper, prints inside one print command and puts the
 * paper back. The PrintJob carries the page marks, the saved paper and the error flag between
 * these steps, so the paper has to be switched before it is restored. Page printing answers with a
 * PrintOutcome, and RunPrintCommand turns that and the printer's own state into a message and a
 * yes or no.
 */
#include "print_driver.h"

#include "form_page.h"
#include "main_window_port.h"
#include "print_job.h"
#include "print_surface.h"
#include "printout_lookups.h"
#include "ui_service.h"

namespace KCUTIL {

bool PrinterExists(const QString& name)
{
    try {
        return printer::Current().printerExists(name);
    } catch (const std::exception&) {
        // A lookup that throws counts as no such printer.
        return false;
    }
}

void SetPrinterPaper(printing::PrintJob& job, int16_t paperSize, int16_t orientation, int16_t& failed,
                     QString& settingText)
{
    failed = 0;
    settingText.clear();
    // Without a printer this counts as success and saves nothing; RestorePrinterPaper leaves on
    // the same test, so it does not apply values that were not saved.
    if (job.PrinterCount == 0)
        return;
    printer::Surface& p = printer::Current();
    // Saved before followDefaultPrinter, so the job remembers the setting in force on entry.
    job.SavedPaperSize = static_cast<int16_t>(p.paperSize());
    job.SavedOrientation = static_cast<int16_t>(p.orientation());
    p.followDefaultPrinter();
    bool ok = true;
    // The printer is asked only for what differs, and orientation is tried only once the size was
    // accepted.
    if (p.paperSize() != paperSize)
        ok = p.setPaperSize(paperSize);
    if (ok && p.orientation() != orientation)
        ok = p.setOrientation(orientation);
    if (ok)
        return;
    failed = 1;
    settingText = paperSize == 8 ? QStringLiteral("[A3") : paperSize == 9 ? QStringLiteral("[A4")
                  : paperSize == 12 ? QStringLiteral("[B4") : QStringLiteral("[未知");
    if (orientation == 1)
        settingText += QStringLiteral("纵向]");
    else if (orientation == 2)
        settingText += QStringLiteral("横向]");
    p.followDefaultPrinter();
}

void RestorePrinterPaper(const printing::PrintJob& job)
{
    if (job.PrinterCount == 0)
        return;
    printer::Surface& p = printer::Current();
    p.followDefaultPrinter();
    bool ok = true;
    if (p.paperSize() != job.SavedPaperSize)
        ok = p.setPaperSize(job.SavedPaperSize);
    if (ok && p.orientation() != job.SavedOrientation)
        p.setOrientation(job.SavedOrientation);
    p.followDefaultPrinter();
}

} // namespace KCUTIL

namespace MAINBAS {

PrintOutcome PrintRegistrationPages(printing::PrintJob& job, Module_PrintTable::FormSource& form)
{
    printer::Surface& p = printer::Current();
    if (!KCUTIL::PrinterExists(p.deviceName())) {
        ui::MsgBox(QStringLiteral("当前设置的打印机不可用..."), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("错误"));
        return PrintOutcome::Refused;
    }
    // The limits are 1 mm under A4, about 11849 by 16781 twips, which leaves room for rounding.
    // Landscape A4 passes on width but fails on height, 210 mm against 296; larger sheets pass.
    if (p.pageWidth() < 1440 / 25.4 * 209 || p.pageHeight() < 1440 / 25.4 * 296) {
        ui::MsgBox(QStringLiteral("打印机页面设置不正确(应设置为A4[纵向]大小)..."), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("错误"));
        return PrintOutcome::Refused;
    }
    static const char* const frames[] = {"", "Frame1", "Frame2", ""};
    job.TableState.PrintoutError = false;
    for (int16_t i = 0; i < 4; ++i) {
        // -1 marks a chosen page, as ChoosePagesToPrint writes it.
        if (job.PagesToPrint[static_cast<size_t>(i)] != -1)
            continue;
        const bool wasHidden = !form.pageVisible(i);
        if (wasHidden)
            form.setPageVisible(i, true);
        Module_PrintTable::PrintFormPage(p, job, form, QStringLiteral("KNPIC"), i, QString::fromUtf8(frames[i]),
                                         i == 3);
        // Hidden again before the checks below, so a cancelled or failed page does not stay
        // visible in the form.
        if (wasHidden)
            form.setPageVisible(i, false);
        // Cancellation is tested first so that it is not answered as a failure.
        if (p.cancelled())
            return PrintOutcome::Cancelled;
        if (!p.ok())
            return PrintOutcome::Failed;
    }
    return job.TableState.PrintoutError ? PrintOutcome::Reported : PrintOutcome::Printed;
}

bool RunPrintCommand(const std::function<PrintOutcome()>& work, PrintOutcome* outcome)
{
    printer::Surface& p = printer::Current();
    // The code tables are read once for all of the command's printouts, and the form's captions fitted once.
    const Module_PrintTable::SharedLookups lookups;
    const Module_PrintTable::SharedCaptionFits captions;
    p.beginCommand();
    PrintOutcome result = work();
    const bool ok = p.endCommand();
    // The outcome is settled after endCommand because closing the command can itself fail, which
    // turns Printed into Failed. Refused and Reported are kept, since the user has already seen a
    // message for them.
    if (p.cancelled())
        result = PrintOutcome::Cancelled;
    else if (!ok && result != PrintOutcome::Refused && result != PrintOutcome::Reported)
        result = PrintOutcome::Failed;
    if (result == PrintOutcome::Failed)
        ui::MsgBox(p.errorText().isEmpty() ? QStringLiteral("打印机“%1”无法完成打印").arg(p.deviceName()) : p.errorText(),
                   ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误"));
    if (outcome)
        *outcome = result;
    // Reported gives false too, so PrintChosenPages does not announce completion after an error
    // box.
    return result == PrintOutcome::Printed;
}

bool PreparePaperForPrinting(printing::PrintJob& job)
{
    int16_t failed = 0;
    QString setting;
    KCUTIL::SetPrinterPaper(job, 9, 1, failed, setting);
    if (failed == 0)
        return true;
    const int answer = ui::MsgBox(QStringLiteral("打印设置错误，应为") + setting + QStringLiteral(",是否继续?"),
                                  ui::vbYesNo | ui::vbQuestion, QStringLiteral("提示"));
    // Yes goes on with the paper as it is; PrintRegistrationPages still refuses a page that is too
    // small.
    if (answer == ui::vbYes)
        return true;
    // Not left half switched: what the switch changed goes back.
    KCUTIL::RestorePrinterPaper(job);
    return false;
}

} // namespace MAINBAS

namespace Module_PrintTable {

bool ChoosePagesToPrint(printing::PrintJob& job, const bool (&pages)[4])
{
    bool any = false;
    for (size_t i = 0; i < 4; ++i) {
        job.PagesToPrint[i] = pages[i] ? -1 : 0;
        any = any || pages[i];
    }
    if (!any) {
        ui::MsgBox(QStringLiteral("请先选择打印页！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        return false;
    }
    if (job.PrinterCount == 0) {
        ui::MsgBox(QStringLiteral("没有安装任何打印机，无法执行打印操作..."), ui::vbOKOnly | ui::vbCritical,
                   QStringLiteral("错误"));
        if (shell::MainWindowPort* main = shell::MainWindow())
            main->setButtonPressed(QStringLiteral("PRINT"), false);
        return false;
    }
    return true;
}

void PrintChosenPages(printing::PrintJob& job, FormSource& form, const bool (&pages)[4])
{
    if (!ChoosePagesToPrint(job, pages))
        return;
    if (!MAINBAS::PreparePaperForPrinting(job))
        return;
    const bool printed =
        MAINBAS::RunPrintCommand([&job, &form] { return MAINBAS::PrintRegistrationPages(job, form); });
    // Put back whatever the outcome, and before the closing message.
    KCUTIL::RestorePrinterPaper(job);
    if (printed)
        ui::MsgBox(QStringLiteral("输出完毕!"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
}

} // namespace Module_PrintTable
