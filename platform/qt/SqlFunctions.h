#pragma once
// Functions that the stored SQL of the program's databases needs, registered on each connection.
// Plain SQLite C interface: the benchmarks register them on bare connections too.

struct sqlite3;

namespace tarv::db {

// round(x) and round(x, digits) with halves to the even digit (round(2.5) = 2, round(0.125, 2) = 0.12),
// replacing SQLite's own, which rounds halves away from zero. Null gives Null; a text that is no number
// gives Null.
// Returns SQLite's result code of the registration.
int RegisterSqlFunctions(sqlite3 *db);

} // namespace tarv::db
