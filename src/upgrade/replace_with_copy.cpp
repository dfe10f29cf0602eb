#include "upgrade_run.h"

#include "errors.h"
#include "run_pulse.h"
#include "run_transaction.h"
#include "upgrade_messages.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The upgraded copy put in the place of the database it upgrades, flushed to the disk first.
namespace Module1 {

namespace {

[[noreturn]] void Fail(long number, const QString& description)
{
    throw platform::AppError(number, QString::fromUtf8(platform::kAppSource), description);
}

// Flushes a closed file (and its folder entry) to the disk.
void SyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        Fail(platform::err::kDeviceIo, upgrade::msg::CannotSync(path, QString::fromLocal8Bit(std::strerror(err))));
    }
    ::close(fd);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd); // best effort: some filesystems refuse a folder sync
        ::close(fd);
    }
}

} // namespace

void ReplaceWithCopy(const QString& copyPath, const QString& targetPath)
{
    // Flushing a large copy takes a second or more that no progress handler sees: beside the pulse,
    // and still before the point of no return, so a stop meanwhile leaves the target as it was.
    db::BesideThePulse([&] { SyncFile(copyPath); }, nullptr, "sync");
    // Once the target is replaced, a stop could no longer leave every file as it was.
    run::NoStopFromHere();
    // Beside the pulse too: renamed over a large file, the file system frees the old one's blocks
    // there and then.
    db::BesideThePulse(
        [&] {
            const QByteArray target = QFile::encodeName(targetPath);
            const QByteArray copy = QFile::encodeName(copyPath);
            struct stat old {};
            if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
                ::chmod(copy.constData(), old.st_mode & 07777);
            // One step: at every moment the target path holds either the old file or the whole new one.
            if (::rename(copy.constData(), target.constData()) != 0)
                Fail(platform::err::kPathFileAccess,
                     upgrade::msg::CannotReplaceTarget(targetPath, QString::fromLocal8Bit(std::strerror(errno))));
            SyncFolder(QFileInfo(targetPath).absolutePath());
        },
        nullptr, "replace");
}

} // namespace Module1
