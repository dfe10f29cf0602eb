/*
 * Chooses an encoding from an override or the locale environment and writes reports through a
 * QSaveFile, which gathers the bytes apart from the target until commit() puts them in place. The
 * code page is looked up again at each write, so changing the override between two writes would
 * mix encodings in one report.
 */
#include "report_file.h"

#include "errors.h"
#include "messages.h"
#include "text_rules.h"

#include <QDir>
#include <QSaveFile>
#include <cstdlib>

namespace textfiles {

namespace {
std::optional<CodePage> g_override;

QString LocaleFromEnvironment()
{
    // The first variable that is set and not empty decides; an empty one counts as unset and the
    // next is tried.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return QString::fromLocal8Bit(v);
    }
    return {};
}
} // namespace

CodePage CodePageOfLocale(const QString& localeName)
{
    // "zh_CN.gb18030@stroke" is cut to "gb18030@stroke", then to "GB18030", which gives Gbk. A
    // name without a dot leaves an empty codeset and so falls to Utf8.
    QString codeset = localeName.section(u'.', 1);
    codeset = codeset.section(u'@', 0, 0).toUpper().remove(u'-').remove(u'_');
    if (codeset == QLatin1String("GBK") || codeset == QLatin1String("GB2312") ||
        codeset == QLatin1String("GB18030") || codeset == QLatin1String("CP936"))
        return CodePage::Gbk;
    return CodePage::Utf8;
}

CodePage SystemCodePage()
{
    if (g_override)
        return *g_override;
    return CodePageOfLocale(LocaleFromEnvironment());
}

void SetCodePageOverride(std::optional<CodePage> page) { g_override = page; }

QByteArray EncodeSystem(const QString& text)
{
    return SystemCodePage() == CodePage::Gbk ? textrules::ToGbk(text) : text.toUtf8();
}

ReportWriter::ReportWriter(const QString& path)
    : path_(path), file_(std::make_unique<QSaveFile>(path))
{
    if (!file_->open(QIODevice::WriteOnly))
        fail();
}

ReportWriter::~ReportWriter()
{
    if (file_ && file_->isOpen())
        file_->cancelWriting();
}

void ReportWriter::write(const QString& text)
{
    const QByteArray bytes = EncodeSystem(text);
    // Catches both a short write and the -1 that QIODevice returns on error.
    if (file_->write(bytes) != bytes.size())
        fail();
}

void ReportWriter::writeLine(const QString& text) { write(text + QStringLiteral("\r\n")); }

void ReportWriter::commit()
{
    // The writes are buffered: a full disk shows only when the buffer goes out, and commit() alone
    // would put the cut report in place.
    if (!file_->flush() || !file_->commit())
        fail();
}

void ReportWriter::fail() const
{
    throw platform::AppError(platform::err::kPathFileAccess, QString::fromUtf8(platform::kAppSource),
                             platform::msg::PathAccessError(path_));
}

} // namespace textfiles
