#pragma once
// The calls into the XML exchange library tallyport, loaded by name from the program folder on the
// first call. Every argument but the first (the parent window) is a NUL-terminated UTF-8 text; the
// last is a one-character buffer that holds "1" and that the library sets to "0" on failure.
#include <QString>
#include <QStringList>

class QWidget;

namespace XMLTools {

inline constexpr const char* kLibrary = "tallyport";
// The tables a registration travels with, and the texts that tell the library what to do with them.
inline constexpr const char* kTables = "登记;查明;报告;质量;资源储量;坐标";
inline constexpr const char* kQueryTemplate = "select * from _0_ where 登记号= '_1_'";
inline constexpr const char* kImportKey = "登记号;DJH;'";

// The texts of arguments 2 to 12 of exporttoxml and 2 to 10 of xmlimport, in their order.
QStringList ExportArguments(const QString& xmlPath, const QString& number);
QStringList ImportArguments(const QString& xmlPath);

// Calls the library and answers whether its result still reads "1". A missing library or function
// throws platform::AppError naming it.
bool ExportToXml(const QString& xmlPath, const QString& number);

// What became of an import, from the library's result: "1" imported, "2" the database holds the
// file's registration number already, "3" another connection kept the database locked, anything
// else the file refused. A write the database refused (result "4": a full disk, an I/O error) throws
// db::RunBroken naming the file; nothing is stored then.
struct ImportOutcome {
    enum class Kind { Imported, Refused, NumberHeld, DatabaseBusy };
    Kind kind = Kind::Refused;
    QString heldNumber; // NumberHeld: the file's number, or an empty text when the file does not say it
    bool imported() const { return kind == Kind::Imported; }
};
ImportOutcome ImportXml(const QString& xmlPath);

} // namespace XMLTools
