#include "refusal_report.h"

#include "program.h"
#include "report_file.h"
#include "text_viewer.h"
#include "ui_service.h"

#include <QFileInfo>

namespace ui {

QString RefusalReportPath(const QString& besideFile, const QString& stem)
{
    return program::JoinPath(QFileInfo(besideFile).absolutePath(),
                             stem + u'_' + program::Now().date().toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral(".txt"));
}

void TellRefusals(const QStringList& lines, const QString& besideFile, const QString& stem, const QString& countText,
                  const QString& title)
{
    if (lines.isEmpty())
        return;
    const QString path = RefusalReportPath(besideFile, stem);
    try {
        textfiles::ReportWriter out(path);
        for (const QString& line : lines)
            out.writeLine(line);
        out.commit();
    } catch (const std::exception& e) {
        MsgBox(countText, vbOKOnly | vbExclamation, title);
        ShowError(e);
        return;
    }
    MsgBox(countText, vbOKOnly | vbExclamation, title);
    OpenTextEditor(path);
}

} // namespace ui
