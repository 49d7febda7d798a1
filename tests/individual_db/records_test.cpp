// The record-level routines: stored queries by name, fields by name with defaults, shrunk weights and
// the fed feed of a pen.

#include "support_Fixture.h"

#include "RuntimeError.h"
#include "individual_db/RecordRoutines.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

// A stored query is looked up by name without regard to case. A missing name gives false and
// touches nothing, while a query that exists but cannot run throws, so callers can tell the two
// apart.
TEST(RecordRoutines, CheckANDExecuteDBFindsQueriesInAnyCaseAndSkipsMissingOnes)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Records.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    // Comparing whole snapshots would also show a change in a table the query has no business
    // with, which checking single fields would miss.
    Snapshot before = TakeSnapshot(*c);
    EXPECT_FALSE(CheckANDExecuteDB(*c, QStringLiteral("NoSuchQuery")));
    EXPECT_TRUE(Changes(before, TakeSnapshot(*c)).empty());
    EXPECT_TRUE(CheckANDExecuteDB(*c, QStringLiteral("deletepadg")));
    EXPECT_TRUE(FieldOf(*c, "Animal", MetricSteer, "pADG").isNull());
    // A query that fails is undone whole and reported to the caller.
    ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE StoredQuery SET SqlText = 'UPDATE Animal SET EBF = NULL; UPDATE NoSuchTable SET x = 1' "
                                          "WHERE Name = 'DeleteEBFandCF'")));
    // Taken after the stored query was rewritten, so that edit does not count as a change. The
    // rewritten text first clears EBF, which would succeed, and then names a table that does not
    // exist. An empty difference therefore proves that the first statement was undone as well.
    before = TakeSnapshot(*c);
    try {
        CheckANDExecuteDB(*c, QStringLiteral("DeleteEBFandCF"));
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError &e) {
        EXPECT_NE(e.description().find("NoSuchTable"), std::string::npos);
    }
    EXPECT_TRUE(Changes(before, TakeSnapshot(*c)).empty());
    // A select is no action query.
    EXPECT_THROW(CheckANDExecuteDB(*c, QStringLiteral("SelectPenAnimal")), rt::RuntimeError);
}

TEST(RecordRoutines, CheckOnGivesEachKindItsEmptyValue)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Records.MDB")));
    ASSERT_TRUE(c);
    // Age is the one field given a value here; the Nulls are written out so that no column default
    // can take their place.
    ASSERT_TRUE(c->Execute(QStringLiteral("INSERT INTO Animal (AnimalID, Metric, Flag1, iEBFo, oDOF, PenID, iDate, Age) "
                                          "VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, 14)")));
    const auto animal = c->Select(QStringLiteral("SELECT * FROM Animal"));
    const db::Record r = animal->At(0);
    const struct { const char *field; QVariant expected; } cases[] = {
        {"iEBFo", QVariant(0)},          // double
        {"oDOF", QVariant(0)},           // single
        {"PenID", QVariant(0)},          // long
        {"Flag1", QVariant(false)},      // yes/no
        {"Metric", QVariant(false)},
        {"AnimalID", QVariant(QString())},
        {"iDate", QVariant(QString())},
        {"AGE", QVariant(14)},           // a value, by name in any case
    };
    for (const auto &k : cases) {
        // The default passed is a text that no case expects, so a Null field that wrongly fell
        // back to it would show up at once.
        const QVariant v = CheckOn(r, QString::fromLatin1(k.field), QStringLiteral("default"));
        // Needed beside the text comparison: a Null variant also reads as empty text and would
        // pass for the AnimalID and iDate cases.
        EXPECT_FALSE(v.isNull()) << k.field;
        EXPECT_EQ(v.toString(), k.expected.toString()) << k.field;
    }
    // The kind of the field decides the type of the result, not the kind of the default: a numeric
    // default still gives a string for AnimalID.
    EXPECT_EQ(CheckOn(r, QStringLiteral("Flag1"), true).typeId(), QMetaType::Bool);
    EXPECT_EQ(CheckOn(r, QStringLiteral("AnimalID"), 1).typeId(), QMetaType::QString);
    EXPECT_DOUBLE_EQ(CheckOn(r, QStringLiteral("Age"), 0).toDouble(), 14);
    EXPECT_EQ(CheckOn(r, QStringLiteral("NoSuchField"), false), QVariant(false));
    EXPECT_EQ(CheckOn(r, QStringLiteral("Other"), 1).toInt(), 0);   // present and Null: 0, not the default

    // Only a Null is replaced. Zero and an empty string are values and come back unchanged.
    EXPECT_EQ(IsItNull(QVariant(), 7).toInt(), 7);
    EXPECT_EQ(IsItNull(QVariant(0), 7).toInt(), 0);
    EXPECT_EQ(IsItNull(QVariant(QString()), 7).toString(), QString());
    EXPECT_EQ(IsItTrue(true, 1.1, 1.0), 1.1);
    EXPECT_EQ(IsItTrue(false, 1.1, 1.0), 1.0);
}

TEST(RecordRoutines, ConvertToShrunkBW)
{
    std::array<double, 19> settings{};
    settings[13] = 0.96;
    settings[14] = 0.891;
    // A positive bw wins and hcw is then ignored. The empty flag goes before the shrunk flag and
    // divides by settings[14]: 500 / 0.891 is about 561.2. Without it, an unshrunk 500 becomes 500
    // * 0.96 = 480. With bw at zero or below, hcw 300 gives 438.26 / 0.891, about 491.9, whatever
    // the flags; with neither weight the result is 0.
    const struct { double bw, hcw; bool shrunk, empty; double expected; } cases[] = {
        {500, 0, true, false, 500},
        {500, 0, false, false, 500 * 0.96},
        {500, 0, true, true, 500 / 0.891},
        {500, 0, false, true, 500 / 0.891},
        {0, 300, true, false, (1.36 * 300 + 30.26) / 0.891},
        {-5, 300, false, true, (1.36 * 300 + 30.26) / 0.891},
        {0, 0, true, true, 0},
    };
    for (const auto &k : cases)
        EXPECT_DOUBLE_EQ(ConvertToShrunkBW(k.bw, k.hcw, k.shrunk, k.empty, settings), k.expected) << k.bw << " " << k.hcw;
    // A zero divisor raises an error only on the path that divides; a shrunk weight that is not
    // empty comes back without looking at it.
    settings[14] = 0;
    EXPECT_THROW(ConvertToShrunkBW(500, 0, false, true, settings), rt::RuntimeError);
    EXPECT_DOUBLE_EQ(ConvertToShrunkBW(500, 0, true, false, settings), 500);
}

TEST(RecordRoutines, GetTotalDMIInThisPenStaysTolerantButTells)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Records.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    ASSERT_TRUE(c->Execute(QStringLiteral("UPDATE Diet SET DMFed = 100, FeedFedCost = NULL WHERE DietRecord = 1")));
    // Starting values that no query here returns, so an untouched total can be told from one that
    // was read.
    double fed = 5, cost = 6;
    QString failure;
    EXPECT_TRUE(GetTotalDMIInThisPen(101, *c, fed, cost, &failure));
    EXPECT_EQ(fed, 100);
    EXPECT_EQ(cost, 0);   // Null read as 0
    // A database without the query: the totals stay, the caller is told.
    ASSERT_TRUE(c->Execute(QStringLiteral("DELETE FROM StoredQuery WHERE Name = 'DietFedCostSummary'")));
    fed = 5;
    cost = 6;
    EXPECT_FALSE(GetTotalDMIInThisPen(101, *c, fed, cost, &failure));
    EXPECT_EQ(fed, 5);
    EXPECT_EQ(cost, 6);
    EXPECT_TRUE(failure.contains(QLatin1String("DietFedCostSummary")));
    // A query without one of its columns: the other is still read.
    ASSERT_TRUE(c->Execute(QStringLiteral(
        "INSERT INTO StoredQuery (Name, Kind, Parameters, SqlText) VALUES ('DietFedCostSummary', 'select', 'PenRecordID INTEGER', "
        "'SELECT 42 AS TotalFeedFed WHERE :PenRecordID = 101')")));
    // The return value covers both columns, so false does not mean that nothing was written: fed
    // already holds 42 while cost keeps the 6 from before. The WHERE clause yields its row only if
    // the pen number really reaches the parameter.
    EXPECT_FALSE(GetTotalDMIInThisPen(101, *c, fed, cost, &failure));
    EXPECT_EQ(fed, 42);
    EXPECT_EQ(cost, 6);
    EXPECT_TRUE(failure.contains(QLatin1String("TotalFeedFedCost")));
}

TEST(RecordRoutines, StoredSqlRoundsHalvesToEven)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Round.MDB")));
    ASSERT_TRUE(c);
    // Rounding halves away from zero would give 3, 4, -3 and 0.13 for the first four. 0.125 is
    // exact in binary and so a true tie, which goes to the even 0.12. Null and text that is no
    // number both give Null instead of an error.
    const auto rows = c->Select(QStringLiteral("SELECT round(2.5), round(3.5), round(-2.5), round(0.125, 2), round(527.3513, 2), "
                                               "round(NULL, 2), round('x')"));
    ASSERT_TRUE(rows);
    const db::Record r = rows->At(0);
    EXPECT_EQ(r.Value(0).toDouble(), 2);
    EXPECT_EQ(r.Value(1).toDouble(), 4);
    EXPECT_EQ(r.Value(2).toDouble(), -2);
    EXPECT_DOUBLE_EQ(r.Value(3).toDouble(), 0.12);
    EXPECT_DOUBLE_EQ(r.Value(4).toDouble(), 527.35);
    EXPECT_TRUE(r.Value(5).isNull());
    EXPECT_TRUE(r.Value(6).isNull());
}
