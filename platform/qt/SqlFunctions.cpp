/*
 * Overrides SQLite's built-in round on one connection by registering a single callback under that
 * name for one and two arguments; argc tells the callback which form was called.
 */
#include "SqlFunctions.h"

#include "VbText.h"

#include <sqlite3.h>

#include <cmath>

namespace tarv::db {
namespace {

void RoundHalfEven(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    sqlite3_value *x = argv[0];
    // Text that looks like a number is converted first, so '2.5' is rounded, while 'abc' or a blob
    // gives Null.
    if (sqlite3_value_numeric_type(x) != SQLITE_INTEGER && sqlite3_value_numeric_type(x) != SQLITE_FLOAT) {
        sqlite3_result_null(context);
        return;
    }
    int digits = 0;
    if (argc > 1) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        digits = sqlite3_value_int(argv[1]);
    }
    if (digits < 0) {
        sqlite3_result_error(context, "round: the number of decimals is negative", -1);
        return;
    }
    // An integer comes back as a real too: round(3) gives 3.0.
    sqlite3_result_double(context, rt::Round(sqlite3_value_double(x), digits));
}

} // namespace

int RegisterSqlFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "round", 1, flags, nullptr, RoundHalfEven, nullptr, nullptr, nullptr);
    // Stops at the first failure so that its code is the one returned.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "round", 2, flags, nullptr, RoundHalfEven, nullptr, nullptr, nullptr);
    return rc;
}

} // namespace tarv::db
