/*
 * Registers the SQL function VAL on a connection, which picks its path by the argument's storage
 * class and hands a text or blob to textrules::Val.
 */
#include "db_functions.h"

#include "db.h"
#include "text_rules.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cmath>

namespace db {

namespace {

// A whole number as an integer, so that a sum cast to text reads "2005" and not "2005.0".
void ResultNumber(sqlite3_context* ctx, double d)
{
    // Below 9.0e15 a whole double is exact and fits an integer: 12.0 becomes 12, while 12.5 or an
    // infinity is handed over as a double.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void Val(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        ResultNumber(ctx, sqlite3_value_double(argv[0]));
        return;
    default:
        break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    ResultNumber(ctx, textrules::Val(QString::fromUtf8(text ? text : "")));
}

} // namespace

void RegisterTextFunctions(Connection& conn)
{
    // Deterministic: the same argument gives the same result, so SQLite may reuse it.
    sqlite3_create_function_v2(conn.raw().getHandle(), "VAL", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &Val,
                               nullptr, nullptr, nullptr);
}

} // namespace db
