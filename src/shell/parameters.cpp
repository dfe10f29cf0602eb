#include "parameters.h"

#include "editor_port.h"
#include "field_helpers.h"
#include "file_helpers.h"
#include "program.h"
#include "program_state.h"
#include "registration_db.h"
#include "settings_files.h"
#include "text_rules.h"
#include "ui_service.h"

#include <QRegularExpression>

#include <QFile>

namespace parameters {

namespace {

const QString kStatisticsMinVersion = QStringLiteral("1.44");

void writeSettings(const char* file, bool (*writer)(const QString&), const ui::Ask& tell)
{
    const QString path = MAINBAS::SettingsPath(file);
    if (!writer(path)) {
        const ui::Notice n = MAINBAS::UnwritableSettings(path);
        tell(n.prompt, n.style, n.title);
    }
}

} // namespace

QString ProvinceItemText(const QString& code, const QString& name) { return code + QStringLiteral("   ") + name; }

// The leading number of the box, blanks anywhere in it skipped ("110 000" is 110000).
double BoxCode(const QString& boxText)
{
    QString t = boxText;
    t.remove(QRegularExpression(QStringLiteral("[ \t\r\n]")));
    return textrules::Val(t);
}

QString ProvinceName(const db::Connection& conn, int32_t code)
{
    const db::Recordset rs = conn.query(QStringLiteral("SELECT \"MC\" FROM \"cb08\" WHERE \"DM\"=? ORDER BY rowid LIMIT 1"),
                                        {static_cast<int64_t>(code)});
    return rs.empty() ? QString() : KCUTIL::FieldText(rs, QStringLiteral("MC"));
}

QStringList ProvinceListItems(const db::Connection& conn)
{
    db::Recordset rs = conn.query(
        QStringLiteral("SELECT \"DM\", \"MC\" FROM \"cb08\" WHERE substr(\"DM\", -4)='0000' ORDER BY \"DM\""));
    QStringList items;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        items << ProvinceItemText(KCUTIL::FieldText(rs, QStringLiteral("DM")), KCUTIL::FieldText(rs, QStringLiteral("MC")));
    return items;
}

bool ProvinceCodeValid(const db::Connection& conn, const QString& boxText)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM \"cb08\" WHERE \"DM\"=? LIMIT 1"), {BoxCode(boxText)}).empty();
}

int32_t SaveProvinceCode(db::Connection& conn, const QString& boxText)
{
    const double code = BoxCode(boxText);
    const int32_t rounded = textrules::ToLong(code);
    const QString table = QStringLiteral("参数表");
    const QString column = QStringLiteral("省代码");
    const db::Recordset rs = conn.query(QStringLiteral("SELECT rowid FROM \"参数表\" ORDER BY rowid LIMIT 1"));
    if (rs.empty())
        conn.insertRow(table, {{column, code}});
    else
        conn.updateRows(table, {{column, code}}, QStringLiteral("rowid=?"), {rs.field(0)});
    return rounded;
}

std::optional<QString> ReadProvinceText(const db::Connection& conn)
{
    const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM \"参数表\" ORDER BY rowid LIMIT 1"));
    if (rs.empty())
        return std::nullopt;
    return textrules::GeneralNumber(textrules::Val(KCUTIL::FieldText(rs, QStringLiteral("省代码"))));
}

int IsDjkDb(const QString& path, db::ConnectionPtr& testConn)
{
    testConn.reset();
    // The registration database must be writable: a genuine Access file can only be read.
    if (db::IsAccessFile(path))
        return -1;
    try {
        testConn = db::Connection::Open(path, db::Connection::Mode::ReadOnly);
        return testConn->hasTable(QStringLiteral("查明")) ? 1 : 0;
    } catch (const std::exception&) {
        testConn.reset();
        return -1;
    }
}

int IsTjkDb(const QString& path)
{
    try {
        const auto conn = db::Connection::Open(path, db::Connection::Mode::ReadOnly);
        return conn->hasTable(QStringLiteral("KCL_KS")) || conn->hasTable(QStringLiteral("矿山")) ? 1 : 0;
    } catch (const std::exception&) {
        return -1;
    }
}

bool StatisticsVersionAccepted(const QString& bbh)
{
    const QString version = bbh.trimmed();
    // Compared as text, character by character: "1.5" passes, "01.5" does not.
    return !version.isEmpty() && version.compare(kStatisticsMinVersion, Qt::CaseSensitive) >= 0;
}

bool TjkVersionOk(const QString& path)
{
    try {
        const auto conn = db::Connection::Open(path, db::Connection::Mode::ReadOnly);
        const db::Recordset rs = conn->query(QStringLiteral("SELECT \"BBH\" FROM \"KCL_SJKCS\" ORDER BY rowid LIMIT 1"));
        return StatisticsVersionAccepted(rs.empty() ? QString() : KCUTIL::FieldText(rs, QStringLiteral("BBH")));
    } catch (const std::exception&) {
        return false;
    }
}

QString StatisticsDbText()
{
    const auto& t = myvbs::vars.TjkConfig;
    if (t.TjkFolder.trimmed().isEmpty() || t.TjkFileName.trimmed().isEmpty())
        return {};
    return program::JoinPath(t.TjkFolder, t.TjkFileName);
}

bool CreateFromTemplate(const QString& path)
{
    if (!QFile::copy(MAINBAS::TemplatePath(), path))
        return false;
    // The template may ship read-only; a registration database must be writable.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return true;
}

SwitchOutcome SwitchRegistrationDb(const QString& path, const QString& provinceBoxText, bool makeDefault,
                                   const ui::Ask& tell)
{
    auto& v = myvbs::vars;
    const bool editorOpen = shell::Editor() != nullptr;
    // Changes in the editor belong to the old database: saved there, or dropped, before it goes.
    if (editorOpen && !shell::Editor()->SettleUnsavedEdits())
        return {};

    const QString folder = KCUTIL::ParentFolder(path);
    const QString fileName = KCUTIL::FileNameOfPath(path);

    // The version rule reads the configured database: show it the new one for the check. A database
    // that is too old ends the program inside, with the settings emptied.
    const myvbs::SysConfigT previous = v.SysConfig;
    v.SysConfig.DbFolder = folder;
    v.SysConfig.DbFileName = fileName;
    const bool versionRead = MAINBAS::CheckDbVersionOnStart();
    v.SysConfig = previous;

    SwitchOutcome outcome;
    db::ConnectionPtr conn;
    try {
        conn = MAINBAS::OpenRegistrationFile(path);
        // A database whose version could not be read is not switched to, whatever the open says.
        if (!versionRead)
            conn.reset();
    } catch (const std::exception& e) {
        outcome.refusal.push_back(ui::ErrorNotice(e));
    }
    if (!conn) {
        outcome.refusal.push_back({QStringLiteral("数据库打开错误！请确认连接的数据库是否为登记库或是否已打开！"),
                                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("提示")});
        return outcome;
    }
    // Written before the swap, so that a file that refuses it leaves the program where it was.
    const int32_t provinceCode = SaveProvinceCode(*conn, provinceBoxText);

    MAINBAS::vars.AdoConn = conn;
    v.SysConfig.DbFolder = folder;
    v.SysConfig.DbFileName = fileName;
    v.SysConfig.ProvinceCode = provinceCode;

    if (makeDefault) {
        writeSettings("djk.ini", &MAINBAS::WriteDjkIni, tell);
        v.RunOnlyDbPath.clear();
    } else {
        v.RunOnlyDbPath = myvbs::RegistrationDbPath();
    }

    if (editorOpen) {
        MAINBAS::LoadSystemParameters();
        // The registration on the pages belongs to the old database.
        shell::Editor()->ForgetRegistration();
        shell::Editor()->ListAll();
    }

    v.TjkConfig = myvbs::TjkConfigT{};
    writeSettings("tjk.ini", &MAINBAS::WriteTjkIni, tell);
    outcome.switched = true;
    return outcome;
}

} // namespace parameters
