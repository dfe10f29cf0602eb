/*
 * Keeps three small text files in step with the shared variables in myvbs::vars, one value per
 * line and known by position alone. Reading goes through valueLines, which trims and filters, so a
 * value's position is counted among the non-blank lines. A reader assigns only what it finds, so
 * defaults must be set before it is called. Writers take the current variables and pass on the
 * result of textfiles::WriteLines.
 */
#include "settings_files.h"

#include "file_helpers.h"
#include "program.h"
#include "program_state.h"
#include "text_files.h"
#include "ui_service.h"

#include <QFileInfo>

namespace MAINBAS {

namespace {

// Settings lines lose their surrounding blanks (spaces only); blank lines do not count.
QStringList valueLines(const QString& path)
{
    // A missing file, a folder at that path and a failed read give the same empty list, so callers
    // cannot tell them from an empty file.
    if (!QFileInfo(path).isFile())
        return {};
    const auto lines = textfiles::ReadLines(path);
    if (!lines)
        return {};
    QStringList out;
    for (QString line : *lines) {
        // b and e bound a half-open range: for "  ab " they end at 2 and 4, leaving "ab". An
        // all-blank line ends with b == e and is dropped.
        qsizetype b = 0, e = line.size();
        while (b < e && line[b] == u' ')
            ++b;
        while (e > b && line[e - 1] == u' ')
            --e;
        line = line.mid(b, e - b);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// A file with a single value changes first and leaves second as it was; values after the second
// are ignored.
void readPair(const QString& path, QString& first, QString& second)
{
    const QStringList values = valueLines(path);
    if (values.size() >= 1)
        first = values[0];
    if (values.size() >= 2)
        second = values[1];
}

} // namespace

void ReadDjkIni(const QString& path)
{
    readPair(path, myvbs::vars.SysConfig.DbFolder, myvbs::vars.SysConfig.DbFileName);
}

void ReadTjkIni(const QString& path)
{
    readPair(path, myvbs::vars.TjkConfig.TjkFolder, myvbs::vars.TjkConfig.TjkFileName);
}

void ReadViewIni(const QString& path)
{
    // There is no early exit, so later lines win: "1", "2", "0" leaves "0", the "2" being skipped.
    for (const QString& line : valueLines(path))
        if (line == QStringLiteral("1") || line == QStringLiteral("0"))
            myvbs::vars.ViewConfig.NavViewMode = line;
}

bool WriteDjkIni(const QString& path)
{
    return textfiles::WriteLines(path, {myvbs::vars.SysConfig.DbFolder, myvbs::vars.SysConfig.DbFileName});
}

bool WriteTjkIni(const QString& path)
{
    return textfiles::WriteLines(path, {myvbs::vars.TjkConfig.TjkFolder, myvbs::vars.TjkConfig.TjkFileName});
}

bool WriteViewIni(const QString& path)
{
    const QString& mode = myvbs::vars.ViewConfig.NavViewMode;
    if (mode == QStringLiteral("1") || mode == QStringLiteral("0"))
        return textfiles::WriteLines(path, {mode});
    // Any other mode is written as no lines, and ReadViewIni then finds nothing to assign.
    return textfiles::WriteLines(path, {});
}

QString SettingsPath(const char* fileName) { return program::JoinPath(program::Folder(), QString::fromUtf8(fileName)); }

ui::Notice UnwritableSettings(const QString& path)
{
    return {QStringLiteral("无法写入设置文件：") + path, ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误")};
}

} // namespace MAINBAS
