#pragma once
// The run's database fixture on disk, made from the template:
// - pen 1: diets from 2024-01-10 (60 days, ME 2.6, no ionophore, 20 head) and 2024-03-10 (140 days,
//   ME 3.0, ionophore, 25 head), each with feeds; the metric steer A1 (record 1, weighed 2024-03-10 and
//   2024-05-09) and two animals without a final weight (records 2 and 3), so without cAFSBW;
// - pen 2: one English diet from 2024-01-15 (200 days, ME 1.3 Mcal/lb, no head count); the English
//   heifer B1 (record 4, weighed 2024-03-15 and 2024-05-14);
// - pen 3: neither diets nor animals;
// - one projection of an earlier run.

#include "Database.h"

#include <QString>
#include <QStringList>

namespace tarv::test {

enum RunAnimal : int { SteerA1 = 1, HeiferA2, BullA3, HeiferB1 };

// A new database holding the fixture; fails the test when it cannot be made.
void MakeRunDatabase(const QString &path);
// Runs statements on the file (a connection of the test's own); fails the test when they fail.
void ChangeDatabase(const QString &path, const QString &sql);
// The first value of a select on the file.
QVariant ValueOf(const QString &path, const QString &sql);
// Every row of every table of the file as text, table by table in key order.
QStringList DumpDatabase(const QString &path);

} // namespace tarv::test
