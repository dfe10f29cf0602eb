#pragma once
// The installation parameters: the office's province code, which registration database the program
// works on, and which statistics database is attached.
#include "db.h"
#include "ui_service.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace parameters {

// A province-list item, and what the province box shows: the code, three blanks and the name.
QString ProvinceItemText(const QString& code, const QString& name);
// The code a province box stands for: the leading number of its text, so a bare code and a list
// item serve alike (0 when the text does not start with a number).
double BoxCode(const QString& boxText);

// The cb08 name of a code; empty when no row has it.
QString ProvinceName(const db::Connection& conn, int32_t code);
// The provinces of cb08 (codes ending in 0000) as list items, by code.
QStringList ProvinceListItems(const db::Connection& conn);
// True when some cb08 row, of any level, has the box's code.
bool ProvinceCodeValid(const db::Connection& conn, const QString& boxText);
// Writes the box's code into the first row of 参数表, adding the row when there is none; answers the
// code as ProvinceCode holds it (nearest integer, halves to even).
int32_t SaveProvinceCode(db::Connection& conn, const QString& boxText);
// What the province box shows for a database: 省代码 of the first 参数表 row as its leading number
// ("0" for an empty value); empty when the table has no row. Throws when the table cannot be read.
std::optional<QString> ReadProvinceText(const db::Connection& conn);

// 1 when the file holds the table 查明, 0 when not, -1 when it cannot be opened. On 1 and 0 the
// connection is left in `testConn` for reading the file's province code.
int IsDjkDb(const QString& path, db::ConnectionPtr& testConn);
// 1 when the file holds KCL_KS or 矿山, 0 when neither, -1 when it cannot be opened.
int IsTjkDb(const QString& path);
// The statistics database is recent enough: the first KCL_SJKCS.BBH, trimmed, is not empty and not
// less than "1.44" compared as text. False on any error, a missing table included.
bool TjkVersionOk(const QString& path);
bool StatisticsVersionAccepted(const QString& bbh);

// The attached statistics database's path; empty unless both its folder and file name are set.
QString StatisticsDbText();
// A new registration database at `path`: a writable copy of the program folder's template.
bool CreateFromTemplate(const QString& path);

// Moves the program to the registration database at `path`. The file is checked for its version
// (too old ends the program), opened and tested on its own connection and given the province code;
// only then does it replace AdoConn and the settings. `makeDefault` writes djk.ini, otherwise the
// switch holds for this run. The editor, when open, is asked about unsaved changes first and lists
// the new database afterwards; the statistics database is detached. A settings file that cannot be
// written is told through `tell` and the switch goes on. Not switched when it stopped (the clerk kept
// unsaved changes that failed to save, or the file is no registration database): then the program
// stays on the old database with its settings unchanged.
struct SwitchOutcome {
    bool switched = false;
    // Why the file was refused, for the window to show in order: the opening's error, when it threw,
    // then "数据库打开错误！…". Empty when it switched or the editor's changes stopped it.
    std::vector<ui::Notice> refusal;
};
SwitchOutcome SwitchRegistrationDb(const QString& path, const QString& provinceBoxText, bool makeDefault,
                                   const ui::Ask& tell);

} // namespace parameters
