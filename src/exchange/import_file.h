#pragma once
// The checks of the file an import reads; the import dialogs choose it and show the refusals
// through import_file_dialogs.h.
#include "db.h"
#include "ui_service.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace exchange {

struct ImportFile {
    int result = -1;        // 1 a registration file, 0 no table 查明, -1 cannot be opened
    db::ConnectionPtr conn; // read-only; open for 1 and 0
    QString error;          // why it cannot be opened, for -1
};

// The refusal of a file that cannot be opened: the dialogs' own sentence, then why on a line of its
// own (a damaged Access file says which and what the reader found).
QString CannotOpenImportFileText(const QString& error);

// Opens a file read-only on a connection of its own and looks for the table 查明. Shows nothing.
ImportFile OpenImportFile(const QString& path);

// True when both paths name the same file (canonical paths, so links and "." parts do not hide it).
bool SameFile(const QString& a, const QString& b);

struct AdoptedFile {
    QString path;
    db::ConnectionPtr conn;
};

// The checks a chosen file passes before a dialog adopts it: the file exists, is not the
// registration database itself, has 查明, and is not older than the template. The file, or the
// first refusal's message (title "提示") for the dialog to show; the connection of a refused file is
// released.
std::variant<AdoptedFile, ui::Notice> ExamineImportFile(const QString& path);

// The first checks of an import button: a path is given and its file exists; the refusal's message
// ("请先指定导入文件名！", "指定的导入文件不存在,请重新选择！") when not.
std::optional<ui::Notice> ImportPathRefusal(const QString& path);
// Opens the file again after an earlier import released it; the refusal's message when it cannot.
std::optional<ui::Notice> ReopenRefusal(const QString& path, db::ConnectionPtr& conn);

} // namespace exchange
