#include "upgrade_run.h"

#include "errors.h"
#include "module1.h"
#include "program.h"
#include "registration_db.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace Module1 {

namespace {

[[noreturn]] void Fail(long number, const QString& description)
{
    throw platform::AppError(number, QString::fromUtf8(platform::kAppSource), description);
}

} // namespace

QString WorkCopyName(const QDateTime& when)
{
    return u'.' + when.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒")) + QStringLiteral(".mdb");
}

QString CreateWorkCopy(const QString& beside)
{
    const QString templatePath = MAINBAS::TemplatePath();
    QFile source(templatePath);
    if (!QFileInfo(templatePath).isFile() || !source.open(QIODevice::ReadOnly))
        Fail(53, QStringLiteral("The template database cannot be read: ") + templatePath);
    const QString path = StripPathName(beside) + WorkCopyName(program::Now());
    QFile copy(path);
    // Never over an existing file: the work copy is ours alone until it replaces the target.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        Fail(75, QStringLiteral("The work copy cannot be created: ") + path + QStringLiteral(" (") + copy.errorString() + u')');
    const QByteArray bytes = source.readAll();
    const bool written = copy.write(bytes) == bytes.size() && copy.flush();
    copy.close();
    if (!written || source.error() != QFileDevice::NoError) {
        QFile::remove(path);
        Fail(75, QStringLiteral("The work copy cannot be written: ") + path);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    return path;
}

void CreateUpgradeCopy()
{
    vars.NewMainCopyPath = CreateWorkCopy(vars.TargetPath);
    vars.NewMainConn = ConnectionString{vars.NewMainCopyPath};
}

void doBusiness(QWidget*)
{
    Fail(5, QStringLiteral("The upgrade run is not available yet."));
}

} // namespace Module1
