#pragma once
// A large individual-management database made on disk for benchmarks and tests: pens of animals fed a
// sequence of diets (with their feeds), each animal weighed a few times. Every value follows from the
// record's position, so two databases of the same shape hold the same records.
//
// Shape of the default: 100 pens x 100 animals (10,000 animals), three diets per pen covering 200 days
// (a grower, a step-up and a finisher with an ionophore), three feeds per diet, three weighings per
// animal; one animal in four is recorded in English units (lb, $/lb), the rest metric.
//
// The animals carry everything each AFSBW method needs (carcass traits, a final weight, hip height and
// age) and a cAFSBW already filled in, so a run may or may not recompute it first.

#include <QString>

namespace tarv::test {

struct PenDatabaseShape {
    int pens = 100;
    int animalsPerPen = 100;
    int dietsPerPen = 3;           // 1 to 3: grower, step-up, finisher (the last diet runs to the end)
    int weighingsPerAnimal = 3;    // spread evenly over the days on feed, the last on the last day
    int daysOnFeed = 200;          // from the animals' first day; also their observed days on feed
    int englishEvery = 4;          // every n-th animal of a pen is English; 0: all metric
    QString firstDay = QStringLiteral("2024-01-08");   // the animals' first day and the first diet's
};

struct GeneratedCounts {
    int pens = 0, owners = 0, diets = 0, feeds = 0, animals = 0, periods = 0;
};

// Makes a new working database at path from the template (TARV_PROGRAM_FOLDER names its folder) and
// fills it in one transaction. False with *error when the file cannot be made or filled; a file that
// could not be filled is removed.
bool GeneratePenDatabase(const QString &path, const PenDatabaseShape &shape = {}, GeneratedCounts *counts = nullptr,
                         QString *error = nullptr);

} // namespace tarv::test
