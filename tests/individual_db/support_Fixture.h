#pragma once
// A small individual-management database on disk for the tests: two pens, metric and English animals
// of every class the AFSBW queries tell apart, diets, feeds, weighings and result records.

#include "Database.h"

#include <QString>

#include <map>
#include <set>
#include <utility>

namespace tarv::test {

// A new database made from the template at path; fails the test when it cannot be made.
std::unique_ptr<db::Connection> NewDatabase(const QString &path);
// Fills the fixture into an empty database.
void FillFixture(db::Connection &c);
// Both: a new database at path holding the fixture (closed again).
void MakeFixtureDatabase(const QString &path);

// One value of a table row by its key.
QVariant FieldOf(db::Connection &c, const QString &table, qlonglong key, const QString &field);
double NumberOf(db::Connection &c, const QString &table, qlonglong key, const QString &field);
qlonglong CountOf(db::Connection &c, const QString &sql);

// Every value of every table: [table][key][column] (tables keyed by their first column).
using Snapshot = std::map<QString, std::map<QString, std::map<QString, QVariant>>>;
Snapshot TakeSnapshot(db::Connection &c);
// What changed between two snapshots: "Table.Column" for changed values, "Table.#rows" for rows that
// came or went, "Table" for a table that came or went.
std::set<QString> Changes(const Snapshot &before, const Snapshot &after);
// The keys of the rows of a table whose column changed.
std::set<qlonglong> ChangedKeys(const Snapshot &before, const Snapshot &after, const QString &table, const QString &column);

// Fixture keys.
enum FixtureAnimal : qlonglong {
    MetricSteer = 1, MetricHeifer, MetricBull, MetricScannedBull,
    EnglishSteer, EnglishHeifer, EnglishBull, EnglishScannedBull,
};

} // namespace tarv::test
