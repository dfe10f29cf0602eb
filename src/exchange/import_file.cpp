#include "import_file.h"

#include "file_helpers.h"
#include "program_state.h"
#include "registration_db.h"
#include "source_file.h"
#include "ui_service.h"

#include <QFileInfo>

namespace exchange {

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kNotRegistrationDb = QStringLiteral("指定的导入文件非固体登记数据库,请重新选择！");

void Tell(const QString& text, int icon = ui::vbInformation) { ui::MsgBox(text, ui::vbOKOnly | icon, kTitle); }
} // namespace

ImportFile OpenImportFile(const QString& path)
{
    db::SourceFile f = db::OpenSourceFile(path, QStringLiteral("查明"));
    return ImportFile{f.result, std::move(f.conn), f.error};
}

QString CannotOpenImportFileText(const QString& error)
{
    const QString text = QStringLiteral("指定的导入文件打开出现错误,请检查是否允许打开该数据库！");
    return error.isEmpty() ? text : text + u'\n' + error;
}

bool SameFile(const QString& a, const QString& b)
{
    const auto canonical = [](const QString& p) {
        const QFileInfo fi(p);
        if (fi.exists())
            return fi.canonicalFilePath();
        // A file not made yet: its folder's canonical path and its name.
        const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return (folder.isEmpty() ? fi.absolutePath() : folder) + u'/' + fi.fileName();
    };
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonical(a) == canonical(b);
}

std::optional<AdoptedFile> AcceptImportFile(const QString& path)
{
    if (!myvbs::FileExists(path)) {
        Tell(QStringLiteral("文件不存在,请重新选择！"));
        return std::nullopt;
    }
    // Importing the registration database into itself would delete rows and read them back.
    if (SameFile(path, myvbs::RegistrationDbPath())) {
        Tell(QStringLiteral("指定的导入文件为当前登记数据库,请重新选择！"));
        return std::nullopt;
    }
    db::ConnectionPtr conn;
    if (!ReopenImportFile(path, conn))
        return std::nullopt;
    switch (MAINBAS::CheckSourceDbVersion(path)) {
    case -2:
        Tell(kNotRegistrationDb);
        return std::nullopt;
    case -3:
        Tell(QStringLiteral("导入的数据库的版本过低，请先使用数据库升级模块进行数据库升级！"), 0);
        return std::nullopt;
    default: // 1, or -1 after its own error box: the file is taken
        break;
    }
    return AdoptedFile{path, std::move(conn)};
}

bool CheckImportPath(const QString& path)
{
    if (path.isEmpty()) {
        Tell(QStringLiteral("请先指定导入文件名！"));
        return false;
    }
    if (!myvbs::FileExists(path)) {
        Tell(QStringLiteral("指定的导入文件不存在,请重新选择！"));
        return false;
    }
    return true;
}

bool ReopenImportFile(const QString& path, db::ConnectionPtr& conn)
{
    if (conn)
        return true;
    ImportFile f = OpenImportFile(path);
    if (f.result != 1) {
        Tell(f.result == 0 ? kNotRegistrationDb : CannotOpenImportFileText(f.error));
        return false;
    }
    conn = f.conn;
    return true;
}

std::optional<AdoptedFile> ChooseImportFile(const QString& adoptedPath)
{
    const QString chosen = ui::GetOpenFile(QStringLiteral("选择导入文件"), KCUTIL::FileNameOfPath(adoptedPath),
                                           QStringLiteral("MS Access Files(*.mdb)"));
    if (chosen.isEmpty())
        return std::nullopt;
    return AcceptImportFile(chosen);
}

} // namespace exchange
