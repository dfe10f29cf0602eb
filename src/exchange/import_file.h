#pragma once
// Choosing and accepting the file an import reads: every import dialog picks its file through these.
#include "db.h"

#include <QString>
#include <QStringList>
#include <optional>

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

// The checks a chosen file passes before a dialog adopts it, each refusal with its message: the file
// exists, is not the registration database itself, has 查明, and is not older than the template.
// Nothing when refused; the connection of a refused file is released.
std::optional<AdoptedFile> AcceptImportFile(const QString& path);

// The "..." button of the import dialogs: the open-file dialog (starting at the file name of the
// adopted path), then AcceptImportFile. Nothing when cancelled or refused.
std::optional<AdoptedFile> ChooseImportFile(const QString& adoptedPath);

// The first checks of an import button: a path is given and its file exists, each refusal with its
// message ("请先指定导入文件名！", "指定的导入文件不存在,请重新选择！").
bool CheckImportPath(const QString& path);
// Opens the file again after an earlier import released it; false after the refusal's message.
bool ReopenImportFile(const QString& path, db::ConnectionPtr& conn);

} // namespace exchange
