#pragma once
// Database files on disk for the tests of the database tab's commands and editors: new databases made
// from the template, and a small fixture with known counts.

#include "Database.h"

#include <QString>
#include <QVariant>

#include <ostream>

// Texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace tarv::test::tab {

// Records of the fixture, counted by hand.
inline constexpr int FixturePens = 2, FixtureOwners = 1, FixtureDiets = 3, FixtureFeeds = 5, FixtureAnimals = 4,
                     FixturePeriods = 6;

// A new, empty working database at path (made from the template); fails the test when it cannot be made.
void MakeEmptyDatabase(const QString &path);
// A new working database at path holding the fixture.
void MakeFixtureDatabase(const QString &path);

// A connection of the test's own to the file (never one of the program's windows).
std::unique_ptr<db::Connection> Connect(const QString &path);
// The first value of the first row of a select run on the file.
QVariant ValueOf(const QString &path, const QString &sql);
qlonglong CountOf(const QString &path, const QString &table);
// Every row of a table as text, in key order: one line per record, values joined by "|".
QStringList Dump(const QString &path, const QString &table);

} // namespace tarv::test::tab
