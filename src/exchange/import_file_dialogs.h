#pragma once
// Choosing and accepting the file an import reads: every import dialog picks its file through these,
// and each refusal is shown with its message (title "提示").
#include "import_file.h"

namespace exchange {

// ExamineImportFile with its refusal shown. Nothing when refused.
std::optional<AdoptedFile> AcceptImportFile(const QString& path);

// The "..." button of the import dialogs: the open-file dialog (starting at the file name of the
// adopted path), then AcceptImportFile. Nothing when cancelled or refused.
std::optional<AdoptedFile> ChooseImportFile(const QString& adoptedPath);

// ImportPathRefusal and ReopenRefusal with the refusal shown; false when refused.
bool CheckImportPath(const QString& path);
bool ReopenImportFile(const QString& path, db::ConnectionPtr& conn);

} // namespace exchange
