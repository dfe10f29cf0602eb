/*
 * Holds the state shared by the whole program and derives paths from it on each call, so a changed
 * folder or file name takes effect at once.
 */
#include "program_state.h"

#include "errors.h"
#include "messages.h"
#include "program.h"

#include <QDir>

namespace myvbs {
Vars vars;

QString RegistrationDbPath() { return program::JoinPath(vars.SysConfig.DbFolder, vars.SysConfig.DbFileName); }
QString RegistrationBackupPath() { return program::JoinPath(program::Folder(), QStringLiteral("DATABASE_BAKUP.MDB")); }

QString ExportFolder() { return program::JoinPath(program::Folder(), QStringLiteral("导出数据")); }

// Also true when the folder already exists.
bool MakeExportFolder() { return QDir().mkpath(ExportFolder()); }
} // namespace myvbs

namespace MAINBAS {
Vars vars;

// Fetch it anew after a database switch: the reference follows the old connection, not AdoConn.
db::Connection& SharedConnection()
{
    if (!vars.AdoConn)
        throw NoDatabaseOpen();
    return *vars.AdoConn;
}

platform::AppError NoDatabaseOpen()
{
    return platform::AppError(platform::err::kConnectionUnusable, QStringLiteral("Database"),
                              platform::msg::ConnectionUnusable());
}
} // namespace MAINBAS
