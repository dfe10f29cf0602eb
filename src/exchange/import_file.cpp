/*
 * Decides whether a chosen file can serve as the import source and words the notice when it
 * cannot. ExamineImportFile tests the path first, then opens the file through ReopenRefusal, then
 * judges its version, and yields either the path with its open connection or the first refusal
 * met. Refusals are returned as values, so the caller does the showing.
 */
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

ui::Notice Refusal(const QString& text, int icon = ui::vbInformation) { return {text, ui::vbOKOnly | icon, kTitle}; }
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
        // canonicalFilePath gives an empty string for a missing file, so without this test two
        // different missing files would compare equal.
        if (fi.exists())
            return fi.canonicalFilePath();
        // A file not made yet: its folder's canonical path and its name.
        const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return (folder.isEmpty() ? fi.absolutePath() : folder) + u'/' + fi.fileName();
    };
    // An empty path matches nothing, not even another empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonical(a) == canonical(b);
}

std::variant<AdoptedFile, ui::Notice> ExamineImportFile(const QString& path)
{
    if (!myvbs::FileExists(path))
        return Refusal(QStringLiteral("文件不存在,请重新选择！"));
    // Importing the registration database into itself would delete rows and read them back.
    if (SameFile(path, myvbs::RegistrationDbPath()))
        return Refusal(QStringLiteral("指定的导入文件为当前登记数据库，请重新选择！"));
    // Starts null, so ReopenRefusal really opens the file instead of returning early.
    db::ConnectionPtr conn;
    if (auto refusal = ReopenRefusal(path, conn))
        return *refusal;
    switch (MAINBAS::CheckSourceDbVersion(path)) {
    case -2:
        return Refusal(kNotRegistrationDb);
    case -3:
        return Refusal(QStringLiteral("导入的数据库的版本过低，请先使用数据库升级模块进行数据库升级！"), 0);
    default: // 1, or -1 after its own error box: the file is taken
        break;
    }
    return AdoptedFile{path, std::move(conn)};
}

std::optional<ui::Notice> ImportPathRefusal(const QString& path)
{
    if (path.isEmpty())
        return Refusal(QStringLiteral("请先指定导入文件名！"));
    if (!myvbs::FileExists(path))
        return Refusal(QStringLiteral("指定的导入文件不存在,请重新选择！"));
    return std::nullopt;
}

std::optional<ui::Notice> ReopenRefusal(const QString& path, db::ConnectionPtr& conn)
{
    // A connection already held is kept, and the path is not looked at.
    if (conn)
        return std::nullopt;
    ImportFile f = OpenImportFile(path);
    // Result 1 means opened and 0 a file of the wrong kind; any other value gets the open-error
    // text with its detail.
    if (f.result != 1)
        return Refusal(f.result == 0 ? kNotRegistrationDb : CannotOpenImportFileText(f.error));
    // Set only on success: after a refusal it is still null, so a later call tries again.
    conn = f.conn;
    return std::nullopt;
}

} // namespace exchange
