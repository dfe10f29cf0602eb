#include "startup.h"

#include "db_copy.h"
#include "file_helpers.h"
#include "help.h"
#include "program.h"
#include "program_state.h"
#include "registration_db.h"
#include "settings_files.h"
#include "ui_service.h"

#include <QFile>

namespace myvbs {

namespace {

// Creates the default database as a copy of the template; false (after saying which file) when it cannot.
bool createDefaultDb(const QString& target)
{
    const QString source = MAINBAS::TemplatePath();
    if (!FileExists(source)) {
        ui::MsgBox(QStringLiteral("找不到或无法读取模板数据库文件：") + source, ui::vbOKOnly | ui::vbCritical,
                   QStringLiteral("错误"));
        return false;
    }
    if (!QFile::copy(source, target)) {
        ui::MsgBox(QStringLiteral("无法创建数据库文件：") + target, ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误"));
        return false;
    }
    // The template may ship read-only; the registration database must be writable.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return true;
}

} // namespace

bool Main(const std::function<void()>& showMainWindow)
{
    const QString folder = program::Folder();
    // A backup that was killed midway left its part file: of no use to anyone.
    db::RemoveLeftoverPart(RegistrationBackupPath());
    // The help is a folder of pages beside the program; F1 anywhere opens it.
    vars.HelpFilePath = program::JoinPath(folder, QStringLiteral("help/index.html"));
    help::SetApplicationHelpFile(vars.HelpFilePath);
    vars.ActiveEditorSlot = 0;
    // The exports propose this folder; a program folder copied without it gets it back. A folder
    // that cannot be made is told when an export names it.
    MakeExportFolder();

    vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
    vars.SysConfig.DbFolder = folder;

    MAINBAS::ReadDjkIni(MAINBAS::SettingsPath("djk.ini"));
    MAINBAS::ReadTjkIni(MAINBAS::SettingsPath("tjk.ini"));
    MAINBAS::ReadViewIni(MAINBAS::SettingsPath("view.ini"));

    bool versionRead = true;
    if (FileExists(RegistrationDbPath())) {
        if (!(vars.SysConfig.DbFileName == QStringLiteral("djk.mdb") && vars.SysConfig.DbFolder == folder))
            versionRead = MAINBAS::CheckDbVersionOnStart();
    } else {
        vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
        vars.SysConfig.DbFolder = folder;
        if (!QFile::exists(RegistrationDbPath()) && !createDefaultDb(RegistrationDbPath()))
            return false;
    }

    // A database whose version could not be read is not used, whatever the open says.
    if (!MAINBAS::OpenRegistrationDb() || !versionRead) {
        MAINBAS::vars.AdoConn.reset();
        ui::MsgBox(QStringLiteral("数据库打开错误！请确认连接的数据库是否为登记库或是否已打开！"),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("提示"));
        return false;
    }
    MAINBAS::LoadSystemParameters();
    vars.MapOptions = MapOptionsT{};
    vars.MapOptions.Fill = true;
    vars.MapOptions.ShowAll = true;
    showMainWindow();
    return true;
}

} // namespace myvbs
