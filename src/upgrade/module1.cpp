/*
 * Holds the rules that decide whether an upgrade may start, and the clean-up after one that
 * failed. The path texts are first checked by isNull, then frozen into an UpgradeJob, and
 * CheckSources opens the files to test their tables and compare the source's version with the
 * template's. Connections are kept as paths only, and each check opens its own read-only. Nothing
 * here shows a message: results go back as texts or a StartCheck value for the window to present.
 */
#include "module1.h"
#include "work_copies.h"

#include "db.h"
#include "errors.h"
#include "program.h"
#include "registration_db.h"
#include "run_transaction.h"
#include "text_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace Module1 {

namespace {

// The folder resolved through links and "..", and the name as given.
QString CanonicalName(const QString& path)
{
    // Only the folder is resolved, so a file that does not exist yet can be compared too.
    // canonicalPath is empty for a missing folder, and then the path is tidied as text:
    // "/x/../db/a.mdb" becomes "/db/a.mdb".
    const QFileInfo fi(path);
    QString folder = QDir(fi.absolutePath()).canonicalPath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(fi.absolutePath());
    return folder + u'/' + fi.fileName();
}

} // namespace

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    // Device and inode also see through hard links and links to the file itself, which names
    // cannot show. If either file is missing, the names decide.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return CanonicalName(a) == CanonicalName(b);
}

bool BoxHolds(const QString& boxText, const QString& p)
{
    const QString text = textrules::Trim(boxText);
    return !text.isEmpty() && SameFile(text, p);
}

bool PathExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QString isNull(const PathBoxes& boxes)
{
    // Each failing test replaces the message of an earlier one: the user hears of the first gap.
    QString message;
    const QString repairSource = textrules::Trim(boxes.repairSource);
    const QString repairTarget = textrules::Trim(boxes.repairTarget);
    const QString target = textrules::Trim(boxes.target);
    // Without a repair source the repair target is not looked at, whatever it holds.
    if (!repairSource.isEmpty()) {
        if (repairTarget.isEmpty())
            message = QStringLiteral("请选择补办目标数据库，补办目标数据库不能为空！");
        if (!repairTarget.isEmpty() && !target.isEmpty() && SameFile(repairTarget, target))
            message = QStringLiteral("源目标数据库和补办目标数据库相同，请改变源目标数据库或者补办目标数据库路径！");
    }
    // These tests come last because they matter most: with source and target both empty, this
    // message is set and then replaced by the one for the source.
    if (target.isEmpty())
        message = QStringLiteral("请选择目标数据库，目标数据库不能为空！");
    if (textrules::Trim(boxes.source).isEmpty())
        message = QStringLiteral("请选择源数据库，源数据库不能为空！");
    return message;
}

UpgradeJob::UpgradeJob(const PathBoxes& boxes)
{
    // ReadPaths must come first, as initADO uses the paths and HasSupplement.
    ReadPaths(boxes);
    initADO();
    BuildRequiredTableList();
}

void UpgradeJob::ReadPaths(const PathBoxes& boxes)
{
    SourcePath = textrules::Trim(boxes.source);
    TargetPath = textrules::Trim(boxes.target);
    HasSupplement = !textrules::Trim(boxes.repairSource).isEmpty();
    // Without a supplement both its paths stay empty, even if the repair target box has text.
    if (HasSupplement) {
        SupplementSourcePath = textrules::Trim(boxes.repairSource);
        SupplementTargetPath = textrules::Trim(boxes.repairTarget);
    }
}

void UpgradeJob::initADO()
{
    // Nothing is opened here; the connections only record which file to open later.
    SourceConn = ConnectionString{SourcePath};
    TemplateConn = ConnectionString{MAINBAS::TemplatePath()};
    // Always given a value, with an empty path when there is no supplement. HasSupplement, not the
    // optional, tells whether it may be used.
    SupplementConn = ConnectionString{};
    if (HasSupplement)
        SupplementConn->path = SupplementSourcePath;
}

void UpgradeJob::BuildRequiredTableList()
{
    RequiredTables = QStringList{QStringLiteral("报告"), QStringLiteral("查明"), QStringLiteral("登记"),
                                 QStringLiteral("停办"), QStringLiteral("压覆"), QStringLiteral("占用"),
                                 QStringLiteral("质量"), QStringLiteral("资源储量"), QStringLiteral("坐标"),
                                 QStringLiteral("参数表")};
}

bool IsRegistrationDatabase(const ConnectionString& conn, const QStringList& requiredTables)
{
    // Opened outside the try on purpose: a file that will not open throws to CheckSources and
    // becomes ConnectError, while a later failure just means it is not a registration database.
    const auto db = db::Connection::Open(conn.path, db::Connection::Mode::ReadOnly);
    try {
        const QStringList tables = db->tableNames();
        int found = 0;
        for (const QString& required : requiredTables)
            if (tables.contains(required, Qt::CaseSensitive))
                ++found;
        // Each required name counts once at most, so nine of ten found answers false. The second
        // test keeps an empty list from passing as 0 == 0.
        return found == requiredTables.size() && !requiredTables.isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

QString VersionReading(const QString& text)
{
    const auto n = textrules::StrictNumber(text);
    if (!n)
        return {};
    // A number that is not negative gets a blank where the sign would stand, as Visual Basic's Str
    // does; zero becomes " 0".
    return *n < 0 ? textrules::GeneralNumber(*n) : u' ' + textrules::GeneralNumber(*n);
}

QString getVersion(const ConnectionString& conn)
{
    const auto db = db::Connection::Open(conn.path, db::Connection::Mode::ReadOnly);
    try {
        if (!db->hasTable(QStringLiteral("数据库参数")))
            return {};
        // Only the row with the lowest rowid counts; further rows are ignored.
        const db::Recordset rs =
            db->query(QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\" ORDER BY rowid LIMIT 1"));
        if (rs.empty() || rs.field(0).isNull())
            return {};
        return VersionReading(rs.field(0).toText());
    } catch (const std::exception&) {
        return {};
    }
}

bool isConsistent(const UpgradeJob& job, const ConnectionString& conn)
{
    // Covers the opening of both files too, since getVersion throws when one cannot be opened.
    try {
        const QString reading = getVersion(conn);
        // The template of the program folder stands in when the job names none.
        const QString templateReading = getVersion(job.TemplateConn.value_or(ConnectionString{MAINBAS::TemplatePath()}));
        // Numbers, not texts: " 10" is newer than " 9", "-1" is older than anything.
        return !reading.isEmpty() && !MAINBAS::IsOlderThanTemplate(templateReading, reading);
    } catch (const std::exception&) {
        return false;
    }
}

StartCheck CheckSources(const UpgradeJob& job)
{
    // The main source is tested first, so it is the one reported when both are wrong. The try
    // spans only the table tests, as isConsistent handles its own errors.
    try {
        if (!IsRegistrationDatabase(*job.SourceConn, job.RequiredTables))
            return StartCheck::SourceNotRegistration;
        if (job.HasSupplement && !IsRegistrationDatabase(*job.SupplementConn, job.RequiredTables))
            return StartCheck::SupplementNotRegistration;
    } catch (const std::exception&) {
        return StartCheck::ConnectError;
    }
    // Only the main source's version is compared; a supplement is tested for its tables alone. An
    // unreadable version counts as Outdated, because isConsistent answers false for it.
    return isConsistent(job, *job.SourceConn) ? StartCheck::Current : StartCheck::Outdated;
}

QString StartCheckMessage(StartCheck check)
{
    switch (check) {
    case StartCheck::SourceNotRegistration:
        return QStringLiteral("源数据库不是登记库，请选择登记库！");
    case StartCheck::SupplementNotRegistration:
        return QStringLiteral("挂接库不是登记库，请选择登记库！");
    case StartCheck::ConnectError:
        return QStringLiteral("数据库连接错误 请从新选择");
    case StartCheck::Current:
        return QStringLiteral("数据库一致不需要升级！");
    // Named instead of left to a default, so a compiler that warns about switches can point out a
    // newly added value.
    case StartCheck::Outdated:
        break;
    }
    return {};
}

void DeleteNewCopies(UpgradeJob& job)
{
    // A path is empty when that copy was never made, and the loop skips it. The job's own fields
    // are not cleared, so they still name the files afterwards.
    const QStringList copies{job.NewMainCopyPath, job.NewSupplementCopyPath};
    db::BesideThePulse(
        [&] {
            for (const QString& path : copies) {
                if (!path.isEmpty())
                    RemoveWorkCopy(path); // a copy that cannot be deleted stays where it is
            }
            // Called after both removals, so that it sees their result.
            ForgetGoneWorkCopies();
        },
        nullptr, "delete");
}

QString ErrorDescription(const std::exception& e)
{
    // An AppError carries its own description; for any other exception what() is read as UTF-8.
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e))
        return app->description();
    return QString::fromUtf8(e.what());
}

} // namespace Module1
