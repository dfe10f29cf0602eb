#pragma once
// Replacing one region code by another in the kind tables: the checks of both codes and the update.
// Codes travel as numeric parameters; nothing typed becomes part of a statement's text.
#include "db.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace data_modification {

// "仅查明登记" or "查明、占用、停办、压覆全部登记".
enum class Scope { IdentifiedOnly, AllKinds };
QStringList KindTables(Scope scope);

enum class Which { NewCode = 1, OldCode = 2 };

// Whether cb08 lists the code, and whether the code occurs in the scope's tables. A lookup that
// fails reports itself and answers false, so the check concerned fails with its message.
struct CodeLookups {
    std::function<bool(const QString& code)> inDictionary;
    std::function<bool(const QString& code)> inRegistrations;
};

// The message of the first check the code fails, empty when it passes. A code holding a non-digit
// is not a 6-digit code.
QString ValidateRegionCode(const QString& code, Which which, const CodeLookups& lookups);

// Checks on the database: cb08 holds the code as DM; the table holds a row with the code.
bool RegionCodeInDictionary(const db::Connection& conn, const QString& code);
bool CountRegionCodeInTable(const db::Connection& conn, const QString& code, const QString& table);

// The registrations of the scope's tables that hold the code: what a replacement would change.
int64_t CountRegionCodeRegistrations(const db::Connection& conn, const QString& code, Scope scope);
// The question before a replacement, which cannot be undone once the new code has registrations of
// its own: "确定将行政区代码【old】改为【new】吗？共N个登记。"
QString ReplaceQuestion(const QString& oldCode, const QString& newCode, int64_t registrations);

// Sets 行政区代码 from the old code to the new one in the scope's tables, in one transaction.
void ReplaceRegionCode(db::Connection& conn, const QString& newCode, const QString& oldCode, Scope scope);

} // namespace data_modification
