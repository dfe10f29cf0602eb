#pragma once
// Reports and other text files in the system's code page: GBK on a GBK system, UTF-8 otherwise.
// A report is written beside its place and put in place when it is complete, so a run that fails
// midway keeps the previous report.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QSaveFile;

namespace textfiles {

enum class CodePage { Utf8, Gbk };

// The system's code page, from the locale's codeset (LC_ALL, LC_CTYPE, LANG): GBK for the GBK,
// GB2312 and GB18030 codesets, UTF-8 for every other. A test can override it.
CodePage SystemCodePage();
void SetCodePageOverride(std::optional<CodePage> page); // nullopt: back to the locale
// The code page a codeset name stands for ("zh_CN.GBK" -> Gbk, "C.UTF-8" -> Utf8).
CodePage CodePageOfLocale(const QString& localeName);

QByteArray EncodeSystem(const QString& text);

// A report file being written. Each writeLine adds CR LF to its text; commit() puts the file in
// place. Left without commit(), the file at the path stays as it was.
// Every failure throws platform::AppError 75 naming the file.
class ReportWriter {
public:
    explicit ReportWriter(const QString& path);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void writeLine(const QString& text);
    // Text written as it is, without a line end.
    void write(const QString& text);
    void commit();
    const QString& path() const { return path_; }

private:
    [[noreturn]] void fail() const;
    QString path_;
    std::unique_ptr<QSaveFile> file_;
};

} // namespace textfiles
