#pragma once
// Opening the registration database, its province parameter and the version rule.
#include "db.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace MAINBAS {

// Opens DbFolder/DbFileName as the shared connection; true when it has the table 查明.
// A file that cannot be opened shows the standard error box and answers false.
bool OpenRegistrationDb();
// Opens a file as a registration database without touching AdoConn: its connection when it has the
// table 查明, null when it has not. Throws platform::AppError when the file cannot be opened.
db::ConnectionPtr OpenRegistrationFile(const QString& path);
// Adds to a registration database made before them the indexes added to the template since: the
// one the navigation reads its orders from, and a registration's reserve rows of one mineral. A
// file that cannot take them (read-only, locked by another desk) is left as it is: it is then only
// slower.
void EnsureAddedIndexes(db::Connection& conn);
// Reads 参数表.省代码 into ProvinceCode (nearest integer, halves to even).
void LoadSystemParameters();
// Ends the program, after its message, when the configured database is older than the template.
// False when the database's or the template's version could not be read (the error is shown): an
// unread version never counts as current.
bool CheckDbVersionOnStart();
// 1 usable, -2 no table 查明, -3 older than the template, -1 an error (already shown).
int16_t CheckSourceDbVersion(const QString& path);

// 数据库参数.版本号 of a database; empty without the table, without a row or for Null.
QString ReadDbVersion(const db::Connection& conn);
// Too old: the template has a version and the database's is empty or has a smaller leading number.
bool IsOlderThanTemplate(const QString& templateVersion, const QString& dbVersion);
// The template djk.sys of the program folder.
QString TemplatePath();

} // namespace MAINBAS

namespace KCUTIL {

// Writes ProvinceCode into the first row of the file's 参数表, adding the row when there is none.
void WriteProvinceCodeParam(db::Connection& conn);

} // namespace KCUTIL
