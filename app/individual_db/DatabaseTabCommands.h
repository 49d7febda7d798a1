#pragma once
// The commands of the scenario window's "Individual Management" tab that work on the chosen database
// (its path as the window shows it when a command starts) without running the growth model: "DB Summary"
// and "DB Query"; and the text of the calculation error box. The table editors are in
// windows/DatabaseTableEditor.h.

#include "Database.h"

#include <QString>

namespace rt {
class RuntimeError;
}

namespace tarv {

// "DB Summary": the records of Animal, Period, Feed, Diet, Owner and Pen (one state of the file) in one
// message; nothing at all when the file is missing. A table that cannot be counted shows "n/a"; a
// database that another program holds longer than the wait gets db::BusyMessage() alone.
void ShowDatabaseSummary(const QString &databasePath);

// "DB Query": runs one SQL statement typed by the user on the database. Cancelled or empty text does
// nothing; failures and refusals go to the "DB Query" error report, a database that another program holds
// longer than the wait to db::BusyMessage(). No file is ever created.
void RunTypedQuery(const QString &databasePath);
// The typed statement on an open database: exactly one INSERT, UPDATE, DELETE or table statement
// (CREATE, DROP, ALTER), run whole or not at all; on its own it takes the write lock first. Anything that only reads, works outside this database
// (ATTACH, DETACH, VACUUM, PRAGMA, transaction statements, extension loading) or holds more than one
// statement is refused with *error.
bool RunTypedStatement(db::Connection &connection, const QString &sql, db::Error *error = nullptr);

// The calculation error box's text: "There was an error in the calculation" and the lines
// "   Code: " (the number behind a blank for its sign), "   Description: " and "   Source: ", joined by
// CR LF with no break after the last.
QString CalculationErrorText(const rt::RuntimeError &error);

} // namespace tarv
