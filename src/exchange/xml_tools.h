#pragma once
// The calls into the XML exchange library tallyport, loaded by name from the program folder on the
// first call. Every argument but the first (the parent window) is a NUL-terminated UTF-8 text; the
// last is a one-character buffer that holds "1" and that the library sets to "0" on failure.
#include <QString>
#include <QStringList>

class QWidget;

namespace db {
class Connection;
} // namespace db

namespace XMLTools {

inline constexpr const char* kLibrary = "tallyport";
// The tables a registration travels with, and the texts that tell the library what to do with them.
inline constexpr const char* kTables = "登记;查明;报告;质量;资源储量;坐标";
inline constexpr const char* kQueryTemplate = "select * from _0_ where 登记号= '_1_'";
inline constexpr const char* kImportKey = "登记号;DJH;'";

// The texts of arguments 2 to 12 of exporttoxml and 2 to 10 of xmlimport, in their order; the
// library opens the database of `conn` on a connection of its own.
QStringList ExportArguments(const db::Connection& conn, const QString& xmlPath, const QString& number);
QStringList ImportArguments(const db::Connection& conn, const QString& xmlPath);

// Calls the library and answers whether its result still reads "1". A registration its own import
// would refuse (a bad number, a one-row table missing or repeated, a value outside its column) is
// not written: `refusal`, when given, then receives the box that names it and why; it stays empty for
// any other failure. A missing library or function throws platform::AppError naming it.
bool ExportToXml(const db::Connection& conn, const QString& xmlPath, const QString& number, QString* refusal = nullptr);

// What became of an import, from the library's result: "1" imported, "2" the database holds the
// file's registration number already, "3" another connection kept the database locked, "5" the
// file's registration breaks its rule, anything else the file refused. A file larger than
// regshape::kLargestXmlFileBytes is refused by its size before the library reads it. A write the
// database refused (result "4": a full disk, an I/O error) throws db::RunBroken naming the file;
// nothing is stored then. The library beats the run's pulse while it reads and writes, and a stop
// of the run ends the import with nothing stored (run::Stopped).
struct ImportOutcome {
    enum class Kind { Imported, Refused, NumberHeld, DatabaseBusy, Unsound, TooLarge };
    Kind kind = Kind::Refused;
    QString heldNumber; // NumberHeld, Unsound: the file's number (NumberHeld: empty when the file does not say it)
    QString why;        // Unsound: why its registration is refused, after "登记号【number】"
    qint64 fileBytes = 0; // TooLarge: the file's size
    bool imported() const { return kind == Kind::Imported; }
};
ImportOutcome ImportXml(const db::Connection& conn, const QString& xmlPath);

} // namespace XMLTools
