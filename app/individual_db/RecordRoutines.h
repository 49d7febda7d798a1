#pragma once
// Record-level routines that every reader and writer of the individual-management database leans on.
// They carry the program's tolerance of databases made from older or edited templates: a stored
// query or a field that is missing is skipped or replaced by a default.

#include "Database.h"

#include <QVariant>

#include <array>

namespace tarv {

// Runs the stored action query of that name (any letter case) when the database has it; whole or not
// at all. False when the database has no such query. A failure of the lookup or of the query is raised
// as rt::RuntimeError (the engine's code and description, source "SQLite").
bool CheckANDExecuteDB(db::Connection &database, const QString &queryName);

// The value of a field of the record by name (any letter case), or the default when the record has no
// such field. A Null value gives 0 for a number or yes/no field (false for yes/no) and "" for a text or
// date field.
QVariant CheckOn(const db::Record &record, const QString &fieldName, const QVariant &defaultValue);

// The default when the value is Null, else the value.
QVariant IsItNull(const QVariant &value, const QVariant &defaultValue);

// One of two values by a flag.
template <typename T>
T IsItTrue(bool flag, const T &valueIfTrue, const T &valueIfFalse)
{
    return flag ? valueIfTrue : valueIfFalse;
}

// A recorded weight turned into a shrunk body weight (kg in, kg out), with settings item 13 (full to
// shrunk) and 14 (shrunk to empty): an empty weight / S14; a shrunk weight as it is; a full weight x S13;
// without a weight, the empty body of the carcass (1.36 HCW + 30.26) / S14; else 0. Error 11 when it
// would divide by an S14 of 0.
double ConvertToShrunkBW(double bodyWeight, double hotCarcassWeight, bool isShrunk, bool isEmpty,
                         const std::array<double, 19> &settings);

// The feed fed to the pen and its cost (DietFedCostSummary, Null read as 0). When the query gives no row
// the totals keep the values passed in. Tolerant: a missing query, parameter or field, or a database
// error leaves what was not written yet as it was; the result is then false and *failure says why.
bool GetTotalDMIInThisPen(int penId, db::Connection &database, double &totalFeedFed, double &totalFeedFedCost,
                          QString *failure = nullptr);
// The same through a statement of DietFedCostSummary kept by the caller for its pens, prepared on first
// use (and again at the next pen when it could not be).
bool GetTotalDMIInThisPen(int penId, db::Connection &database, std::unique_ptr<db::Statement> &summary,
                          double &totalFeedFed, double &totalFeedFedCost, QString *failure = nullptr);

} // namespace tarv
