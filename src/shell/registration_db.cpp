/*
 * Opens registration databases and judges their version against the template's. The shared
 * connection is replaced by one function here; the others that open files use connections of their
 * own, so a candidate can be tested while the current database stays in use. A usable file is
 * recognised by one table, and version checks open files read-only. Province code reads and writes
 * meet in the first row by rowid.
 */
#include "registration_db.h"

#include "program.h"
#include "program_state.h"
#include "settings_files.h"
#include "text_rules.h"
#include "ui_service.h"

namespace MAINBAS {

namespace {
const QString kChaMing = QStringLiteral("查明");
const QString kDbParams = QStringLiteral("数据库参数");
// As the template declares them.
const char* const kAddedIndexes[] = {
    "CREATE INDEX IF NOT EXISTS \"ix_查明_矿区年份\" ON \"查明\" (\"矿区编号\", substr(\"登记号\", max(length(\"登记号\")-5, 1), 2), "
    "\"登记号\", \"矿区名称\")",
    "CREATE INDEX IF NOT EXISTS \"ix_资源储量_登记号_矿产代码\" ON \"资源储量\" (\"登记号\", \"矿产代码\")",
};
} // namespace

// Repeating this is harmless, since existing indexes are skipped. The year part of the first index
// takes two characters starting six from the end: a ten-character number gives positions 5 and 6,
// and one shorter than six starts at 1.
void EnsureAddedIndexes(db::Connection& conn)
{
    if (conn.readOnly())
        return;
    for (const char* sql : kAddedIndexes) {
        try {
            conn.execute(QString::fromUtf8(sql));
        } catch (const std::exception&) {
            return; // read-only or locked: the next would fail the same way
        }
    }
}

QString TemplatePath() { return program::JoinPath(program::Folder(), QStringLiteral("djk.sys")); }

QString ReadDbVersion(const db::Connection& conn)
{
    // No table gives an empty version, which counts as older once the template has one.
    if (!conn.hasTable(kDbParams))
        return {};
    const db::Recordset rs = conn.query(QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\" ORDER BY rowid LIMIT 1"));
    return rs.empty() ? QString() : rs.field(0).toText();
}

bool IsOlderThanTemplate(const QString& templateVersion, const QString& dbVersion)
{
    if (templateVersion.isEmpty())
        return false;
    // Versions compare as decimal numbers, not part by part: "1.10" reads as 1.1 and is older than
    // "1.9".
    return dbVersion.isEmpty() || textrules::Val(dbVersion) < textrules::Val(templateVersion);
}

bool OpenRegistrationDb()
{
    // Dropped first, so a failed open leaves no connection to the previous database.
    MAINBAS::vars.AdoConn.reset();
    try {
        auto conn = db::Connection::Open(myvbs::RegistrationDbPath());
        // Stored before the table test, so a false result can still leave AdoConn set.
        MAINBAS::vars.AdoConn = conn;
        if (!conn->hasTable(kChaMing))
            return false;
        EnsureAddedIndexes(*conn);
        return true;
    } catch (const std::exception& e) {
        ui::ShowError(e);
        ui::Current().restorePointer();
        return false;
    }
}

db::ConnectionPtr OpenRegistrationFile(const QString& path)
{
    auto conn = db::Connection::Open(path);
    if (!conn->hasTable(kChaMing))
        return nullptr;
    EnsureAddedIndexes(*conn);
    return conn;
}

void LoadSystemParameters()
{
    // Having no open database throws inside this block and ends in the same message. An empty
    // table leaves ProvinceCode as it was.
    try {
        const db::Recordset rs = MAINBAS::SharedConnection().query(QStringLiteral("SELECT * FROM \"参数表\" ORDER BY rowid"));
        if (!rs.empty())
            myvbs::vars.SysConfig.ProvinceCode = textrules::ToLong(textrules::Val(rs.field(QStringLiteral("省代码")).toText()));
    } catch (const std::exception&) {
        ui::MsgBox(QStringLiteral("取系统参数出错！"), ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误"));
    }
}

// Works on the path in SysConfig, so a caller testing another file must put that path there first
// and restore it afterwards.
bool CheckDbVersionOnStart()
{
    QString templateVersion;
    try {
        const auto tmpl = db::Connection::Open(TemplatePath(), db::Connection::Mode::ReadOnly);
        templateVersion = ReadDbVersion(*tmpl);
    } catch (const std::exception& e) {
        // Without the template's version nothing tells whether the database is too old.
        ui::ShowError(e);
        return false;
    }
    try {
        const auto conn = db::Connection::Open(myvbs::RegistrationDbPath(), db::Connection::Mode::ReadOnly);
        // True here only means the version rule does not apply; whether the file is a registration
        // database is for the opening functions to decide.
        if (!conn->hasTable(kChaMing))
            return true;
        if (!IsOlderThanTemplate(templateVersion, ReadDbVersion(*conn)))
            return true;
    } catch (const std::exception& e) {
        ui::ShowError(e);
        return false;
    }
    ui::MsgBox(QStringLiteral("当前连接的数据库词表比最新发布的旧！请先使用数据库升级转换模块来升级数据库！再启动此系统"),
               ui::vbOKOnly, QStringLiteral("提示"));
    auto& v = myvbs::vars;
    // Cleared before the loop because the writers receive only a path, not the values. A failed
    // write is shown and the other file is still tried.
    v.SysConfig.DbFileName.clear();
    v.SysConfig.DbFolder.clear();
    v.TjkConfig.TjkFileName.clear();
    v.TjkConfig.TjkFolder.clear();
    for (const char* file : {"djk.ini", "tjk.ini"}) {
        const QString path = SettingsPath(file);
        const bool ok = QByteArray(file) == "djk.ini" ? WriteDjkIni(path) : WriteTjkIni(path);
        if (!ok)
            ui::Show(UnwritableSettings(path));
    }
    program::End();
    // Should End return, the caller still sees a refusal.
    return false;
}

// Unlike the start check, this leaves settings alone and never ends the program. With template
// "2.0", a file at "1.8" or without a version gives -3; an unreadable template gives -1, like an
// unreadable file.
int16_t CheckSourceDbVersion(const QString& path)
{
    try {
        QString templateVersion;
        {
            const auto tmpl = db::Connection::Open(TemplatePath(), db::Connection::Mode::ReadOnly);
            templateVersion = ReadDbVersion(*tmpl);
        }
        const auto conn = db::Connection::Open(path, db::Connection::Mode::ReadOnly);
        if (!conn->hasTable(kChaMing))
            return -2;
        return IsOlderThanTemplate(templateVersion, ReadDbVersion(*conn)) ? -3 : 1;
    } catch (const std::exception& e) {
        ui::ShowError(e);
        return -1;
    }
}

} // namespace MAINBAS

namespace KCUTIL {

void WriteProvinceCodeParam(db::Connection& conn)
{
    // The rowid found here pins the update to the row LoadSystemParameters reads, leaving later
    // rows untouched.
    const db::Recordset rs = conn.query(QStringLiteral("SELECT rowid FROM \"参数表\" ORDER BY rowid LIMIT 1"));
    const db::Value code(static_cast<int64_t>(myvbs::vars.SysConfig.ProvinceCode));
    if (rs.empty())
        conn.insertRow(QStringLiteral("参数表"), {{QStringLiteral("省代码"), code}});
    else
        conn.updateRows(QStringLiteral("参数表"), {{QStringLiteral("省代码"), code}}, QStringLiteral("rowid=?"),
                        {rs.field(0)});
}

} // namespace KCUTIL
