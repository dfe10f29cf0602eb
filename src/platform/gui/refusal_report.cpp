/*
 * Turns the rows refused in one run into a dated text list and tells the user about it once.
 * TellRefusals builds the path, reads what that day's file already holds, writes the new section
 * followed by the old text, then shows one box and opens the file. The other three functions only
 * build strings and touch no file.
 */
#include "refusal_report.h"

#include "errors.h"
#include "program.h"
#include "report_file.h"
#include "text_rules.h"
#include "text_viewer.h"
#include "ui_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ui {

QString RefusalReportPath(const QString& besideFile, const QString& stem)
{
    return program::JoinPath(QFileInfo(besideFile).absolutePath(),
                             stem + u'_' + program::Now().date().toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral(".txt"));
}

QStringList RefusalReportSection(const QStringList& lines, const QString& stem, const QString& source,
                                 const QDateTime& when)
{
    QStringList section;
    // Both values go in with one arg call, so a percent sign inside stem is not taken for a place
    // marker.
    section << QStringLiteral("【%1】%2").arg(stem, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!source.isEmpty())
        section << QStringLiteral("源文件：") + QDir::toNativeSeparators(source);
    section << QStringLiteral("共%1条").arg(lines.size());
    QStringList sorted = lines;
    sorted.sort();
    section << sorted;
    section << QString();
    return section;
}

QString RefusalCountText(const QString& countText, const QString& reportPath)
{
    // Only the literal goes through arg, so percent signs in countText stay as they are.
    return countText + QStringLiteral("\n清单已保存在文件“%1”中。").arg(QDir::toNativeSeparators(reportPath));
}

void TellRefusals(const QStringList& lines, const QString& besideFile, const QString& stem, const QString& countText,
                  const QString& title, const QString& source)
{
    if (lines.isEmpty())
        return;
    const QString path = RefusalReportPath(besideFile, stem);
    // Reading and writing share one handler: when either throws, the count is still told, the
    // error follows, and the editor stays closed.
    try {
        // The earlier lists of the day stay, after this one.
        QString earlier;
        QFile old(path);
        if (old.exists()) {
            if (!old.open(QIODevice::ReadOnly))
                throw platform::AppError(platform::err::kPathFileAccess, QString::fromUtf8(platform::kAppSource),
                                         QStringLiteral("文件“%1”无法读取。").arg(QDir::toNativeSeparators(path)));
            earlier = textrules::DecodeUtf8OrGbk(old.readAll());
        }
        textfiles::ReportWriter out(path);
        for (const QString& line : RefusalReportSection(lines, stem, source, program::Now()))
            out.writeLine(line);
        out.write(earlier);
        out.commit();
    } catch (const std::exception& e) {
        MsgBox(countText, vbOKOnly | vbExclamation, title);
        ShowError(e);
        return;
    }
    MsgBox(RefusalCountText(countText, path), vbOKOnly | vbExclamation, title);
    OpenTextEditor(path);
}

} // namespace ui
