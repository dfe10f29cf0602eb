/*
 * Prints the reserve rows recorded against one area as a ruled table over as many pages as needed.
 * PrintOverlapList brackets the work in one print command: PrintOverlapHeader draws the title and
 * table head, then PrintOverlapRows continues from the cell position left in the job's TableState,
 * so the header has to run first. Failures inside a step go to a shared PrintoutErrors, which also
 * has a say in the final answer.
 */
#include "overlap_print.h"

#include "db.h"
#include "errors.h"
#include "field_helpers.h"
#include "messages.h"
#include "overlap_rows.h"
#include "page_geometry.h"
#include "print_job.h"
#include "print_surface.h"
#include "print_table.h"
#include "printout_lookups.h"
#include "text_rules.h"

#include <array>
#include <optional>

namespace Module_PrintTable {

namespace {

const QString kLineFeed = QStringLiteral("\n");

// A stored code read into a whole-number variable, or nothing when it cannot be (Null, no number).
std::optional<double> codeValue(const db::Value& v)
{
    // Null gives no value instead of 0, so the caller can tell an unreadable code from a real 0.
    if (v.isNull())
        return std::nullopt;
    if (v.isNumber())
        return v.toDouble();
    return textrules::StrictNumber(v.toText());
}

QString field(const db::Recordset& rs, const char* column) { return KCUTIL::FieldText(rs, QString::fromUtf8(column)); }

} // namespace

void PrintOverlapHeader(printer::Surface& target, printing::PrintJob& job, const QString& deductAreaNumber)
{
    job.TableState.PrintFontSize = static_cast<float>(target.fontSize());
    job.TableState.PrintFontName = target.fontName();
    job.TableState.PrintFontBold = target.fontBold();
    target.setFontName(QStringLiteral("楷体_GB2312"));
    target.setFontSize(14);
    target.printText(CmToTwips(4), CmToTwips(2.5f), QStringLiteral("原勘查区重叠范围内原报告计算的查明资源储量："));
    target.printText(CmToTwips(1.9f), CmToTwips(3.2f), QStringLiteral("扣矿区编号：") + deductAreaNumber);
    target.setFontSize(10.32);
    target.setFontName(QStringLiteral("宋体"));
    target.setFontBold(false);
    PrintHeaderCells(target, job.TableState, CmToTwips(1.9f), CmToTwips(4),
                     QStringLiteral("矿石类型、品级\n（牌号）"));
}

void PrintOverlapRows(printer::Surface& target, printing::PrintJob& job, db::Connection& conn, const QString& regNumber,
                      const QString& deductAreaNumber, const QString& deductClassNumber, PrintoutErrors& errors)
{
    job.TableState.FirstTableBlock = true;
    db::Recordset rs;
    std::optional<JobLookups> ownLookups;
    const JobLookups* lookups = nullptr;
    const bool opened = Step(errors, [&] {
        rs = conn.query(QStringLiteral("SELECT * FROM \"资源储量\" WHERE \"登记号\"=? AND \"扣矿区编号\"=? "
                                       "AND \"扣登记分类编号\"=? ORDER BY \"显示序号\", rowid"),
                        {db::Value(regNumber), db::Value(deductAreaNumber), db::Value(deductClassNumber)});
        lookups = &LookupsFor(conn, ownLookups, job.ReserveEditorOpen);
    });
    // The title is already on the sheet, so the document is ended on this path too;
    // PrintOverlapList calls endDoc itself only when the header failed.
    if (!opened) {
        target.endDoc();
        return;
    }
    const int n = static_cast<int>(rs.rowCount());
    int printed = 0;
    int32_t previousMineral = -1;
    int16_t previousObject = -1;
    bool previousUnreadable = false;
    QString previousTypeGrade;
    bool pageFull = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Step(errors, [&] {
            const QString combination = field(rs, "矿产组合");
            const auto mineralValue = codeValue(rs.field(QStringLiteral("矿产代码")));
            const auto objectValue = codeValue(rs.field(QStringLiteral("统计对象")));
            // A row whose mineral or object cannot be read is not filed under its neighbours' names:
            // it stands as a group of its own with an empty name and caption.
            const bool unreadable = !mineralValue || !objectValue;
            if (unreadable)
                errors.report(platform::err::kInvalidUseOfNull,
                              platform::msg::InvalidUseOfNull(QStringLiteral("压覆储量行的矿产或统计对象")));
            const int32_t mineral = unreadable ? 0 : textrules::ToLong(*mineralValue);
            const int16_t object = unreadable ? 0 : textrules::ToShort(*objectValue);
            const QString name = unreadable ? QString() : lookups->mineralName(mineral);
            const QString caption = unreadable ? QString() : lookups->calcObjectCaption(mineral, object);
            // Val on the raw text, unlike codeValue above, so ore type and grade are looked up
            // even for a row whose mineral counts as unreadable.
            const int32_t m = textrules::ToLong(textrules::Val(field(rs, "矿产代码")));
            const QString typeGrade = QStringLiteral("(1)") +
                                      lookups->oreTypeName(m, textrules::ToLong(textrules::Val(field(rs, "矿石类型")))) +
                                      kLineFeed + QStringLiteral("(2)") +
                                      lookups->oreGradeName(m, textrules::ToLong(textrules::Val(field(rs, "矿石品级"))));
            const bool metal = unreadable || lookups->usesMetalUnit(mineral, object);

            // A change cascades: going from mineral 5, object 1 to mineral 7, object 1 prints the
            // object again although its code is the same. An unreadable row is stored as 0 and 0,
            // so previousUnreadable keeps a following row with a real code 0 from joining it.
            const bool mineralChanged = unreadable || previousUnreadable || mineral != previousMineral;
            const bool objectChanged = mineralChanged || object != previousObject;
            const bool typeGradeChanged = mineralChanged || typeGrade != previousTypeGrade;
            previousTypeGrade = typeGrade;

            std::array<QString, 4> texts;
            int16_t typeGradeLines = 1;
            int16_t ignored = 1;
            // The limits are the column widths less about 198 twips: 3.5 cm leaves 1786, 1.3 cm
            // leaves 539 and 1.7 cm leaves 765. Only the line count of the type and grade text is
            // used later.
            WrapToWidth(target, 1786, typeGrade, typeGradeLines, texts[3]);
            WrapToWidth(target, 539, name, ignored, texts[0]);
            WrapToWidth(target, 539, combination, ignored, texts[1]);
            WrapToWidth(target, 765, caption, ignored, texts[2]);

            // CellY2 is still the bottom of the previous row here, so the row that finds the limit
            // passed is itself printed as the page's last. With the header ending at 6 cm and rows
            // of 1.2 cm, 13 rows reach 21.6 cm, past 21, and the 14th closes the first page.
            if (job.TableState.CellY2 > CmToTwips(job.TableState.FirstTableBlock ? 21 : 24))
                pageFull = true;
            job.TableState.CellX1 = CmToTwips(1.9f);
            job.TableState.CellY1 = job.TableState.CellY2;
            job.TableState.CellY2 = job.TableState.CellY1 + CmToTwips(1.2f);

            const bool changed[4] = {mineralChanged, mineralChanged, objectChanged, typeGradeChanged};
            static const float kWidths[4] = {1.3f, 1.3f, 1.7f, 3.5f};
            const bool bottom = pageFull || (printed == n - 1 && typeGradeLines <= 3 * n);
            for (size_t c = 0; c < 4; ++c) {
                job.TableState.CellX2 = job.TableState.CellX1 + CmToTwips(kWidths[c]);
                // A cell equal to the one above gets no text and no upper line, so a run of equal
                // values looks like one tall cell; the bottom line closes it where the page
                // breaks.
                job.TableState.setBorders(changed[c] ? 1 : 0, 1, bottom ? 1 : 0, 1);
                PrintCurrentCell(target, job.TableState, changed[c] ? texts[c] : QString(), kAlignLeft);
                job.TableState.CellX1 = job.TableState.CellX2;
            }
            for (const ClassColumns& k : kClassColumns) {
                const QString code = field(rs, k.code);
                // Without a class code both figures stay blank; the metal figure also needs a
                // mineral and object measured in metal, which an unreadable row is taken to be.
                PrintClassGroup(target, job.TableState, code,
                                !code.isEmpty() && metal ? KCUTIL::FieldNumberOrZero(rs, QString::fromUtf8(k.metal)) : QString(),
                                !code.isEmpty() ? KCUTIL::FieldNumberOrZero(rs, QString::fromUtf8(k.ore)) : QString());
            }
            // Updated after drawing, so when a row fails earlier the next one is compared with the
            // last row that got this far.
            previousMineral = mineral;
            previousObject = object;
            previousUnreadable = unreadable;
        });
        // Counted outside the step, so failed rows count too and the last-row and page-break tests
        // stay in line with n.
        ++printed;
        // No page is begun after the last row. After 14 rows the footer shows 15, the number of
        // the first row on the new page.
        if (printed < n && pageFull) {
            Step(errors, [&] {
                target.newPage();
                job.TableState.FirstTableBlock = false;
                target.printText(kFooterX, kFooterY, QString::number(printed + 1));
                PrintTableHeader(target, job, 1);
            });
            pageFull = false;
        }
    }
    target.endDoc();
}

bool PrintOverlapList(printer::Surface& target, printing::PrintJob& job, db::Connection& conn,
                      const QString& regNumber, const QString& deductAreaNumber, const QString& deductClassNumber)
{
    PrintoutErrors errors;
    target.beginCommand();
    if (Step(errors, [&] { PrintOverlapHeader(target, job, deductAreaNumber); }))
        PrintOverlapRows(target, job, conn, regNumber, deductAreaNumber, deductClassNumber, errors);
    else
        target.endDoc();
    const bool written = target.endCommand();
    if (!written && !target.cancelled())
        errors.report(platform::err::kPrinterError, target.errorText());
    // A list that came out on paper but had an error reported, such as a row with an unreadable
    // mineral, still answers false.
    return written && !errors.any();
}

void RegisterOverlapPrinter()
{
    reserves::SetOverlapPrinter([](const reserves::OverlapJob& overlap) {
        // conn is dereferenced below, so a null one is reported and answered with false before a
        // print command begins.
        if (!overlap.conn) {
            PrintoutErrors errors;
            errors.report(platform::err::kConnectionUnusable, platform::msg::ConnectionUnusable());
            return false;
        }
        printing::PrintJob job;
        job.ReserveEditorOpen = overlap.reserveEditorOpen;
        return PrintOverlapList(printer::Current(), job, *overlap.conn, overlap.regNumber, overlap.area, overlap.cls);
    });
}

} // namespace Module_PrintTable
