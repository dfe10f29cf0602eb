#include "db_row_check.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <QString>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace db {

namespace {

// Each check its own function: one a statement still runs is never changed under it.
std::atomic<int> g_checks{0};
// Under the engine's limit of arguments a function takes, the first one being the place of the
// first value.
constexpr int kPerCall = 100;

// Compared as integers, as the engine compares them: no double rounds a bound away.
bool IntegerIn(sqlite3_value* v, double low, double high)
{
    const sqlite3_int64 i = sqlite3_value_int64(v);
    return i >= static_cast<sqlite3_int64>(low) && i <= static_cast<sqlite3_int64>(high);
}

bool Held(const RowCheck::Check& c, sqlite3_value* v)
{
    using How = RowCheck::Check::How;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return true;
    switch (c.how) {
    case How::NullOnly:
        return false;
    case How::RealOrNull:
        return type == SQLITE_FLOAT;
    case How::Held:
        break;
    }
    const columnrule::Rule& r = c.rule;
    switch (r.kind) {
    case columnrule::Kind::Binary:
        return true;
    case columnrule::Kind::Number:
        if (r.whole)
            return type == SQLITE_INTEGER && IntegerIn(v, r.low, r.high);
        if (r.magnitude > 0)
            return type == SQLITE_INTEGER && IntegerIn(v, -16777216, 16777216);
        if (type == SQLITE_FLOAT)
            return std::isfinite(sqlite3_value_double(v));
        return type == SQLITE_INTEGER && IntegerIn(v, -9007199254740992.0, 9007199254740992.0);
    case columnrule::Kind::Date: {
        if (type != SQLITE_TEXT)
            return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return columnrule::IsStoredDate(QString::fromUtf8(text, sqlite3_value_bytes(v)));
    }
    case columnrule::Kind::Text:
        break;
    }
    if (type != SQLITE_TEXT)
        return false;
    if (r.width == 0)
        return true;
    // Bytes never undercount characters; else the characters are counted, a NUL among them, as the
    // row copier counts them (a byte that does not continue a character starts one).
    const int bytes = sqlite3_value_bytes(v);
    if (bytes <= r.width)
        return true;
    const auto* text = static_cast<const unsigned char*>(sqlite3_value_blob(v));
    qsizetype characters = 0;
    for (int i = 0; i < bytes; ++i)
        characters += (text[i] & 0xC0) != 0x80;
    return characters <= r.width;
}

void RowHeld(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* checks = static_cast<const std::vector<RowCheck::Check>*>(sqlite3_user_data(ctx));
    const sqlite3_int64 first = sqlite3_value_int64(argv[0]);
    for (int i = 1; i < argc; ++i)
        if (!Held((*checks)[static_cast<size_t>(first + i - 1)], argv[i])) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    sqlite3_result_int(ctx, 1);
}

} // namespace

bool NumericAffinity(const QString& declaredType)
{
    const QString declared = declaredType.toUpper();
    return declared.contains(QLatin1String("INT")) ||
           !(declared.isEmpty() || declared.contains(QLatin1String("CHAR")) || declared.contains(QLatin1String("CLOB")) ||
             declared.contains(QLatin1String("TEXT")) || declared.contains(QLatin1String("BLOB")));
}

RowCheck::RowCheck(Connection& conn, const std::vector<PlannedColumn>& columns, const std::vector<bool>& nullOnly,
                   const QStringList& exprs)
    : conn_(conn)
{
    std::vector<Check> checks;
    for (size_t i = 0; i < columns.size(); ++i) {
        const PlannedColumn& c = columns[i];
        Check check;
        check.rule = columnrule::OfTypeCode(c.target.type, c.target.width);
        if (nullOnly[i]) {
            check.how = Check::How::NullOnly;
        } else if (check.rule.kind == columnrule::Kind::Number && !check.rule.whole) {
            // As StoredAsConvertedSql: where the column's affinity would not turn a bound double
            // into the number it is, only a real (or, for a single, nothing but Null) passes.
            if (!NumericAffinity(c.target.declaredType))
                check.how = check.rule.magnitude > 0 ? Check::How::NullOnly : Check::How::RealOrNull;
        }
        checks.push_back(check);
    }
    name_ = QStringLiteral("ql_row_held_%1").arg(++g_checks).toLatin1();
    // The engine owns the checks and frees them with the function, whenever that goes.
    auto* owned = new std::vector<Check>(std::move(checks));
    registered_ = sqlite3_create_function_v2(conn_.raw().getHandle(), name_.constData(), -1, SQLITE_UTF8, owned, &RowHeld,
                                             nullptr, nullptr,
                                             [](void* p) { delete static_cast<std::vector<Check>*>(p); }) == SQLITE_OK;
    QStringList calls;
    for (qsizetype from = 0; from < exprs.size(); from += kPerCall)
        calls << QStringLiteral("%1(%2, %3)")
                     .arg(QString::fromLatin1(name_))
                     .arg(from)
                     .arg(exprs.mid(from, kPerCall).join(u','));
    sql_ = calls.isEmpty() ? QStringLiteral("1") : u'(' + calls.join(QStringLiteral(" AND ")) + u')';
}

RowCheck::~RowCheck()
{
    // Refused while a statement runs: the function then stays until the connection closes.
    if (registered_)
        sqlite3_create_function_v2(conn_.raw().getHandle(), name_.constData(), -1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

} // namespace db
