/*
 * Runs the import file checks, shows the refusal a check hands back, and tells the dialog only
 * whether it may go on. A file picked in the open dialog goes through the same acceptance as a
 * path given directly.
 */
#include "import_file_dialogs.h"

#include "file_helpers.h"
#include "ui_service.h"

namespace exchange {

std::optional<AdoptedFile> AcceptImportFile(const QString& path)
{
    auto examined = ExamineImportFile(path);
    if (auto* refusal = std::get_if<ui::Notice>(&examined)) {
        ui::Show(*refusal);
        return std::nullopt;
    }
    // A refusal has returned above, so the accepted file is moved out, its connection with it.
    return std::get<AdoptedFile>(std::move(examined));
}

std::optional<AdoptedFile> ChooseImportFile(const QString& adoptedPath)
{
    const QString chosen = ui::GetOpenFile(QStringLiteral("选择导入文件"), KCUTIL::FileNameOfPath(adoptedPath),
                                           QStringLiteral("MS Access Files(*.mdb)"));
    if (chosen.isEmpty())
        return std::nullopt;
    return AcceptImportFile(chosen);
}

bool CheckImportPath(const QString& path)
{
    const auto refusal = ImportPathRefusal(path);
    if (refusal)
        ui::Show(*refusal);
    return !refusal;
}

bool ReopenImportFile(const QString& path, db::ConnectionPtr& conn)
{
    const auto refusal = ReopenRefusal(path, conn);
    if (refusal)
        ui::Show(*refusal);
    return !refusal;
}

} // namespace exchange
