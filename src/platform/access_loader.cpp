// The parent's side of reading a genuine Access file: the reader program in a child process with
// limits, its SQLite copy loaded into memory.
#include "access_reader.h"

#include "errors.h"
#include "program.h"
#include "run_pulse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <sys/prctl.h>
#include <algorithm>
#include <sys/resource.h>
#include <csignal>

namespace accessdb {

namespace {

const QString kSource = QStringLiteral("Database");
const QString kProgramName = QStringLiteral("access-reader");
constexpr qint64 kSizeStep = 32 * 1024 * 1024;
constexpr int kStepMs = 30 * 1000;
// What is kept of the reader's complaint.
constexpr qsizetype kComplaintBytes = 4096;
// libmdb complains first and the reader then says why in Chinese: after a complaint without Chinese,
// the reader is given this long to tell its own reason before it is ended.
constexpr int kReasonGraceMs = 2000;

QString& programOverride()
{
    static QString path;
    return path;
}

int& timeLimitOverride()
{
    static int ms = 0;
    return ms;
}

int& reasonGraceOverride()
{
    static int ms = 0;
    return ms;
}

// `detail`, the library's own English words, follows on a line of its own.
[[noreturn]] void refuse(const QString& path, const QString& why, const QString& detail = {})
{
    throw platform::AppError(SQLITE_NOTADB, kSource,
                             QStringLiteral("Access文件“%1”已损坏或无法读取（%2）").arg(path, why) +
                                 (detail.isEmpty() ? QString() : u'\n' + detail));
}

// The reader's own reasons are Chinese; a line without Chinese is libmdb's complaint about the file.
bool chinese(const QString& line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x2e80; });
}

// The windows keep painting while the reader works; clicks and keys wait until it is done.
void keepWindowsPainted()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The complaint's lines, without blank ones; a last line without its end counts once the reader has
// ended.
QStringList complaintLines(const QByteArray& bytes, bool whole)
{
    QStringList lines;
    const QList<QByteArray> parts = bytes.split('\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i == parts.size() - 1 && !whole)
            break;
        const QString line = QString::fromUtf8(parts[i]).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool hasChineseLine(const QStringList& lines) { return std::any_of(lines.begin(), lines.end(), chinese); }

} // namespace

QString ReaderProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString beside = program::JoinPath(program::Folder(), kProgramName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Tests run from their own folder: the build's program folder has it.
    return QStringLiteral(QL_ACCESS_READER_FALLBACK);
}

void SetReaderProgram(const QString& path) { programOverride() = path; }
void SetReaderTimeLimit(int milliseconds) { timeLimitOverride() = std::max(0, milliseconds); }
void SetReaderReasonGrace(int milliseconds) { reasonGraceOverride() = std::max(0, milliseconds); }

int ReaderTimeLimitMs(qint64 fileSize)
{
    const qint64 steps = std::max<qint64>(1, (fileSize + kSizeStep - 1) / kSizeStep);
    return static_cast<int>(std::min<qint64>(steps * kStepMs, std::numeric_limits<int>::max()));
}

qint64 ReaderMemoryLimit(qint64 fileSize) { return (qint64(1) << 30) + 4 * std::max<qint64>(0, fileSize); }

db::ConnectionPtr LoadAccessFile(const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    QTemporaryDir work;
    if (!work.isValid())
        refuse(path, QStringLiteral("临时文件夹无法建立：") + work.errorString());
    const QString copyPath = work.filePath(QStringLiteral("copy.db"));
    const int limitMs = timeLimitOverride() > 0 ? timeLimitOverride() : ReaderTimeLimitMs(size);
    const rlim_t memory = static_cast<rlim_t>(ReaderMemoryLimit(size));

    QProcess reader;
    reader.setProgram(ReaderProgram());
    reader.setArguments({path, copyPath});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.setChildProcessModifier([memory] {
        // Between fork and exec: only calls that are safe there.
        const rlimit as{memory, memory};
        ::setrlimit(RLIMIT_AS, &as);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore); // a crash on a damaged file leaves no core file behind
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the program that waits for it
    });
    reader.start();
    if (!reader.waitForStarted(10000))
        refuse(path, QStringLiteral("读取程序无法启动：") + reader.program() + QStringLiteral("，") + reader.errorString());

    QElapsedTimer clock;
    clock.start();
    QByteArray complaint;
    bool timedOut = false;
    QElapsedTimer grace;
    const int reasonGraceMs = reasonGraceOverride() > 0 ? reasonGraceOverride() : kReasonGraceMs;
    while (reader.state() != QProcess::NotRunning) {
        if (reader.waitForFinished(25))
            break;
        if (complaint.size() < kComplaintBytes)
            complaint += reader.readAllStandardError().left(kComplaintBytes - complaint.size());
        else
            reader.readAllStandardError();
        // Any complaint refuses the file: no need to let the reader go on once it has said why, or
        // once it has had its time to say so after libmdb's complaint.
        const QStringList lines = complaintLines(complaint, false);
        if (!lines.isEmpty() && !grace.isValid())
            grace.start();
        if (hasChineseLine(lines) || complaint.size() >= kComplaintBytes || (grace.isValid() && grace.elapsed() > reasonGraceMs)) {
            reader.kill();
            reader.waitForFinished(-1);
            break;
        }
        if (clock.elapsed() > limitMs) {
            timedOut = true;
            reader.kill();
            reader.waitForFinished(-1);
            break;
        }
        // Inside a long run the run's pulse paints and carries the clerk's stop: the reader is
        // ended at once, and its work folder goes with it.
        if (run::Active()) {
            if (run::Beat()) {
                reader.kill();
                reader.waitForFinished(-1);
                throw run::Stopped();
            }
        } else {
            keepWindowsPainted();
        }
    }
    if (complaint.size() < kComplaintBytes)
        complaint += reader.readAllStandardError().left(kComplaintBytes - complaint.size());

    if (timedOut)
        refuse(path, QStringLiteral("读取超过%1秒未完成").arg(limitMs / 1000.0));
    // The reader's own reason, wherever it stands, is the one the clerk reads; libmdb's first line
    // follows it.
    const QStringList lines = complaintLines(complaint, true);
    const auto reason = std::find_if(lines.begin(), lines.end(), chinese);
    const auto library = std::find_if_not(lines.begin(), lines.end(), chinese);
    const QString detail = library == lines.end() ? QString() : *library;
    if (reason != lines.end())
        refuse(path, *reason, detail);
    if (!detail.isEmpty())
        refuse(path, QStringLiteral("文件结构已损坏"), detail);
    if (reader.exitStatus() == QProcess::CrashExit)
        refuse(path, QStringLiteral("读取程序异常终止（信号%1）").arg(reader.exitCode()));
    if (reader.exitCode() != 0)
        refuse(path, QStringLiteral("读取程序退出码%1").arg(reader.exitCode()));

    auto conn = db::Connection::OpenMemory(path);
    try {
        SQLite::Database copy(copyPath.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Backup(conn->raw(), copy).executeStep();
    } catch (const SQLite::Exception& e) {
        refuse(path, QStringLiteral("读取结果无法载入：") + QString::fromUtf8(e.what()));
    }
    conn->setReadOnly();
    return conn;
}

} // namespace accessdb
