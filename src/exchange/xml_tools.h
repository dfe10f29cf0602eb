#pragma once
// The calls into the XML exchange library tallyport, loaded by name from the program folder on the
// first call. Every argument but the first (the parent window) is a NUL-terminated UTF-8 text; the
// last is a one-character buffer that holds "1" and that the library sets to "0" on failure.
#include <QString>
#include <QStringList>
#include <optional>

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
// When the library refuses the file because the database holds its registration number already
// (result "2"), *heldNumber is set: that number, or an empty text when the file does not say it.
// A write the database refused (a full disk, an I/O error) throws db::RunBroken naming the file;
// nothing is stored then.
bool ImportXml(const QString& xmlPath, std::optional<QString>* heldNumber = nullptr);

} // namespace XMLTools
