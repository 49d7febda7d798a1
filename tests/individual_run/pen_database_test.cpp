// The generated pen database that the benchmarks share: its records hang together, and "Compute" gives
// every animal an adjusted final weight with every method the animals carry data for.

#include "PenDatabaseGenerator.h"
#include "TestApplication.h"

#include "Database.h"
#include "individual_db/AfsbwComputation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

qlonglong Count(db::Connection &c, const char *sql)
{
    const auto rows = c.Select(QString::fromLatin1(sql));
    EXPECT_TRUE(rows && !rows->Empty());
    return rows && !rows->Empty() ? rows->At(0).Value(0).toLongLong() : -1;
}

TEST(PenDatabaseGenerator, SmallShapeHoldsLinkedRecords)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Pens.MDB"));
    PenDatabaseShape shape;
    shape.pens = 3;
    shape.animalsPerPen = 8;
    GeneratedCounts counts;
    QString error;
    ASSERT_TRUE(GeneratePenDatabase(path, shape, &counts, &error)) << error.toStdString();
    EXPECT_EQ(counts.pens, 3);
    EXPECT_EQ(counts.animals, 24);
    EXPECT_EQ(counts.diets, 9);
    EXPECT_EQ(counts.feeds, 27);
    EXPECT_EQ(counts.periods, 72);

    auto c = db::Connection::Open(path);
    ASSERT_TRUE(c);
    // Every animal lives in a pen with diets, and every weighing belongs to an animal.
    EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Animal WHERE PenID NOT IN (SELECT PenID FROM Pen)"), 0);
    EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Period WHERE AnimalRecord NOT IN (SELECT AnimalRecord FROM Animal)"), 0);
    // Each pen's diets follow one another without a gap, the last one fed through the last day on feed
    // (day 200, 2024-07-26).
    EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Diet d WHERE date(d.iDate, '+' || d.Days || ' days') <> "
                        "IFNULL((SELECT MIN(n.iDate) FROM Diet n WHERE n.PenRecord = d.PenRecord AND n.iDate > d.iDate), "
                        "'2024-07-27')"),
              0);
    // One animal in four is English: two per pen of eight.
    EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Animal WHERE Metric = 0"), 6);
    // The last weighing is on the last day on feed.
    EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Period WHERE PerDate = '2024-07-26'"), 24);
}

TEST(PenDatabaseGenerator, EveryMethodOfComputeFindsAWeight)
{
    EnsureCoreApplication();
    QTemporaryDir dir;
    PenDatabaseShape shape;
    shape.pens = 2;
    shape.animalsPerPen = 12;
    for (const AfsbwMethod method : {AfsbwMethod::HipHeight, AfsbwMethod::CarcassTraits, AfsbwMethod::UserInput}) {
        const QString path = dir.filePath(QStringLiteral("Pens%1.MDB").arg(int(method)));
        ASSERT_TRUE(GeneratePenDatabase(path, shape));
        AfsbwOptions options;
        options.method = method;
        const AfsbwOutcome out = ComputeAfsbw(path, options);
        EXPECT_TRUE(out.failures.isEmpty()) << out.failures.join(QLatin1Char('\n')).toStdString();
        auto c = db::Connection::Open(path);
        ASSERT_TRUE(c);
        EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Animal WHERE cAFSBW IS NULL"), 0) << int(method);
        // Kilograms of a finished animal in every unit system.
        EXPECT_EQ(Count(*c, "SELECT COUNT(*) FROM Animal WHERE cAFSBW * CASE Metric WHEN 1 THEN 1 ELSE 0.4536 END "
                            "NOT BETWEEN 400 AND 750"),
                  0)
            << int(method);
    }
}

} // namespace
