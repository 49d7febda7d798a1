// What each stored action query changes on the fixture (and that it changes nothing else), the fed
// feed summary, and the result views against totals and means worked out by hand.

#include "support_Fixture.h"

#include "individual_db/RecordRoutines.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarv;
using namespace tarv::test;

namespace {

// Goes through the same step lists as the query names; its first word is what makes Prepare treat
// it as plain SQL. It stands between two queries that each create TEMP, such as ComputeDietCost1
// and ComputeDietCost3.
const char *const DropTemp = "Drop Table TEMP";

// Runs the steps in the order given, since later queries work on what earlier ones stored. A
// failed ASSERT returns from this helper only: the remaining steps are skipped, but the calling
// test goes on.
void Prepare(db::Connection &c, const std::vector<const char *> &steps)
{
    for (const char *step : steps) {
        // The match is case-sensitive and on the start of the text, so a stored query whose name
        // began with "Drop" would be sent as SQL instead of being looked up by name.
        if (QString::fromLatin1(step).startsWith(QLatin1String("Drop"))) {
            ASSERT_TRUE(c.Execute(QString::fromLatin1(step)));
        } else {
            ASSERT_TRUE(CheckANDExecuteDB(c, QString::fromLatin1(step))) << step;
        }
    }
}

// One case of the first test: the query under test, the steps that must run before it, and the
// differences expected between a snapshot taken just before it and one taken just after.
struct Role {
    const char *query;
    std::vector<const char *> before;
    // Entries are written as "Table.Column", as "Table.#rows" for a changed number of rows, or as
    // a bare table name such as TEMP for a table the query makes.
    std::set<QString> changes;
    const char *column = nullptr;        // Animal or Diet column whose changed rows are listed
    // Compared only when column is set. Where a query changes several columns, the keys are those
    // of the one named column.
    std::set<qlonglong> rows = {};
};

// The two queries fill the same three fields for different animals: the first for five of them,
// the second for the other three. The body fat queries run after both.
const std::vector<const char *> Marbling = {"ComputeMarblingScores", "ComputeMrbfromIMF"};
// After the marbling pair come eight body fat queries, each reaching one animal, so that all four
// metric and all four English animals have an EBF before a carcass weight query runs.
const std::vector<const char *> CarcassEbf = {"ComputeMarblingScores", "ComputeMrbfromIMF", "UpdateEBFCarcassEnglish",
                                              "UpdateEBFCarcassEnglishBulls", "UpdateEBFUSEnglishBulls",
                                              "UpdateEBFCarcassEnglish_noLMA", "UpdateEBFCarcassMetric",
                                              "UpdateEBFCarcassMetricBulls", "UpdateEBFUSMetricBulls",
                                              "UpdateEBFCarcassMetric_noLMA"};
const std::set<QString> MarblingFields = {"Animal.cMarbling", "Animal.cIMF", "Animal.cMarblingDegree"};
const std::set<QString> Weight = {"Animal.cAFSBW"};
// The hip height queries store the frame score along with the weight, so their cases expect both
// columns.
const std::set<QString> WeightAndFrame = {"Animal.cAFSBW", "Animal.cFrameScore"};
const std::set<QString> Fat = {"Animal.EBF"};

} // namespace

// Gives each query its own filled database, runs the steps it depends on, then compares snapshots
// from either side of the query. A side effect on another column or table fails the case just as a
// missing change does.
TEST(StoredQueries, EachActionChangesWhatItsNameSaysAndNothingElse)
{
    // The paired cases show what "Conditional" means. After UpdateAFSBWUserShrunk has given the
    // English steer a weight, the conditional hip height query for English males changes only the
    // bull, while the plain one changes steer and bull. Likewise UpdateDietCostConditional passes
    // over diet 2, which has a cost of its own.
    const Role roles[] = {
        {"ComputeDietCost1", {}, {"TEMP"}},
        {"ComputeDietCost2", {"ComputeDietCost1"}, {"Feed.DietPct", "Feed.DMCost"}},
        {"ComputeDietCost3", {"ComputeDietCost1", "ComputeDietCost2", DropTemp}, {"TEMP"}},
        {"ComputeDietCost4", {"ComputeDietCost1", "ComputeDietCost2", DropTemp, "ComputeDietCost3"}, {"Diet.cDietCost"}, "cDietCost", {1, 2, 3}},
        {"UpdateDietCost", {"ComputeDietCost1", "ComputeDietCost2", DropTemp, "ComputeDietCost3", "ComputeDietCost4"},
         {"Diet.DietCost"}, "DietCost", {1, 2, 3}},
        {"UpdateDietCostConditional", {"ComputeDietCost1", "ComputeDietCost2", DropTemp, "ComputeDietCost3", "ComputeDietCost4"},
         {"Diet.DietCost"}, "DietCost", {1, 3}},
        {"DeleteProjection", {}, {"Projection.#rows"}},
        {"DeletepADG", {}, {"Animal.pADG"}, "pADG", {MetricSteer, EnglishSteer}},
        {"DeleteEBFandCF", {}, {"Animal.EBF", "Animal.CF"}, "EBF", {MetricSteer}},
        {"ComputeMarblingScores", {}, MarblingFields, "cMarbling", {MetricSteer, MetricBull, EnglishSteer, EnglishHeifer, EnglishBull}},
        {"ComputeMrbfromIMF", {}, MarblingFields, "cMarbling", {MetricHeifer, MetricScannedBull, EnglishScannedBull}},
        {"UpdateEBFCarcassEnglish", Marbling, Fat, "EBF", {EnglishSteer}},
        {"UpdateEBFCarcassEnglishBulls", Marbling, Fat, "EBF", {EnglishBull}},
        {"UpdateEBFUSEnglishBulls", Marbling, Fat, "EBF", {EnglishScannedBull}},
        {"UpdateEBFCarcassEnglish_noLMA", Marbling, Fat, "EBF", {EnglishHeifer}},
        {"UpdateEBFCarcassMetric", Marbling, Fat, "EBF", {MetricSteer}},
        {"UpdateEBFCarcassMetricBulls", Marbling, Fat, "EBF", {MetricBull}},
        {"UpdateEBFUSMetricBulls", Marbling, Fat, "EBF", {MetricScannedBull}},
        {"UpdateEBFCarcassMetric_noLMA", Marbling, Fat, "EBF", {MetricHeifer}},
        {"UpdateEBFfromHCWandYGEnglish", {}, Fat, "EBF", {EnglishSteer}},
        {"UpdateEBFfromHCWandYGMetric", {}, Fat, "EBF", {MetricSteer, MetricBull}},
        {"UpdateAFSBWUserShrunk", {}, Weight, "cAFSBW", {MetricSteer, EnglishSteer}},
        {"UpdateAFSBWUserNotShrunk", {}, Weight, "cAFSBW", {MetricHeifer}},
        {"UpdateAFSBWCarcassMetricConditional", CarcassEbf, Weight, "cAFSBW", {MetricSteer, MetricHeifer, MetricBull, MetricScannedBull}},
        {"UpdateAFSBWCarcassEnglishConditional", {"ComputeMarblingScores", "ComputeMrbfromIMF", "UpdateEBFCarcassEnglish",
                                                  "UpdateEBFCarcassEnglishBulls", "UpdateAFSBWUserShrunk"},
         Weight, "cAFSBW", {EnglishBull}},
        {"UpdateAFSBWHipHeightMaleEnglishConditional", {"UpdateAFSBWUserShrunk"}, WeightAndFrame, "cAFSBW", {EnglishBull}},
        {"UpdateAFSBWHipHeightFemaleEnglishConditional", {}, WeightAndFrame, "cAFSBW", {EnglishHeifer}},
        {"UpdateAFSBWHipHeightMaleMetricConditional", {"UpdateAFSBWUserShrunk"}, WeightAndFrame, "cAFSBW", {MetricBull}},
        {"UpdateAFSBWHipHeightFemaleMetricConditional", {}, WeightAndFrame, "cAFSBW", {MetricHeifer}},
        {"UpdateAFSBWHipHeightMaleEnglish", {"UpdateAFSBWUserShrunk"}, WeightAndFrame, "cAFSBW", {EnglishSteer, EnglishBull}},
        {"UpdateAFSBWHipHeightFemaleEnglish", {}, WeightAndFrame, "cAFSBW", {EnglishHeifer}},
        {"UpdateAFSBWHipHeightMaleMetric", {"UpdateAFSBWUserShrunk"}, WeightAndFrame, "cAFSBW", {MetricSteer, MetricBull}},
        {"UpdateAFSBWHipHeightFemaleMetric", {}, WeightAndFrame, "cAFSBW", {MetricHeifer}},
        {"UpdateAFSBWCarcassMetric", CarcassEbf, Weight, "cAFSBW", {MetricSteer, MetricHeifer, MetricBull, MetricScannedBull}},
        {"UpdateAFSBWCarcassEnglish", CarcassEbf, Weight, "cAFSBW", {EnglishSteer, EnglishHeifer, EnglishBull, EnglishScannedBull}},
        {"UpdateEBFandCFfromAFSBWEnglish", {"UpdateAFSBWUserShrunk"}, {"Animal.EBF", "Animal.CF"}, "CF", {EnglishSteer}},
        {"UpdateEBFandCFfromAFSBWMetric", {"UpdateAFSBWUserShrunk"}, {"Animal.EBF", "Animal.CF"}, "CF", {MetricSteer}},
        {"CreateProjectionResultTemp", {}, {"ResultTemp"}},
        {"CreatePerformanceResultTemp", {}, {"ResultTemp"}},
        {"UpdateFeedFedAndCost", {}, {"Feed.DMFed", "Feed.FeedFedCost"}},
        {"UpdateFeedFedCost", {"UpdateFeedFedAndCost"}, {"TEMP", "Diet.FeedFedCost", "Pen.TotalFeedFedCost"}, "FeedFedCost", {1, 2, 3}},
        {"UpdateFeedFed", {"UpdateFeedFedAndCost", "UpdateFeedFedCost"}, {"Diet.DMFed", "Pen.TotalFeedFed"}, "DMFed", {1, 2, 3}},
    };
    // The array takes its size from its rows, so this catches a case lost or added by accident;
    // the number has to move together with the table.
    EXPECT_EQ(std::size(roles), 42u);
    QTemporaryDir dir;
    int n = 0;
    for (const Role &role : roles) {
        SCOPED_TRACE(role.query);
        // A new file for each case keeps one query's changes out of the next; the counter makes
        // the names differ within the shared folder.
        auto c = NewDatabase(dir.filePath(QStringLiteral("Roles%1.MDB").arg(++n)));
        ASSERT_TRUE(c);
        FillFixture(*c);
        Prepare(*c, role.before);
        // Taken after the preparing steps, so that what they changed is not counted against the
        // query under test.
        const Snapshot before = TakeSnapshot(*c);
        ASSERT_TRUE(CheckANDExecuteDB(*c, QString::fromLatin1(role.query)));
        const Snapshot after = TakeSnapshot(*c);
        // The sets must be equal, so both an expected change that did not happen and an unexpected
        // one fail here.
        EXPECT_EQ(Changes(before, after), role.changes);
        if (role.column) {
            // The set is sorted, so its first entry decides the table. For UpdateFeedFedCost that
            // is "Diet.FeedFedCost", ahead of "Pen.TotalFeedFedCost" and "TEMP". A new case whose
            // column is in Diet needs a Diet entry that sorts first.
            const QString table = QString::fromLatin1(role.changes.begin()->startsWith(QLatin1String("Diet")) ? "Diet" : "Animal");
            EXPECT_EQ(ChangedKeys(before, after, table, QString::fromLatin1(role.column)), role.rows);
        }
    }
}

// Follows one database through both chains: first the diet costs, then the amounts fed, whose pen
// totals are read through the summary view, through GetTotalDMIInThisPen and from the Pen table
// itself.
TEST(StoredQueries, DietCostFeedFedAndItsSummary)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Feed.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    // The last DropTemp removes the table left by ComputeDietCost3, because UpdateFeedFedCost
    // further down creates a TEMP of its own.
    Prepare(*c, {"ComputeDietCost1", "ComputeDietCost2", DropTemp, "ComputeDietCost3", "ComputeDietCost4",
                 "UpdateDietCostConditional", DropTemp});
    // Diet 1: corn 1000 kg at 88% DM and $0.20, hay 500 kg at 90% and $0.10: $250 for 1330 kg DM.
    EXPECT_NEAR(NumberOf(*c, "Feed", 1, "DietPct"), 100.0 * 880 / 1330, 1e-9);
    // The price as fed is spread over the dry part only: $0.20 / 0.88 is about $0.227 per kg of
    // dry matter.
    EXPECT_NEAR(NumberOf(*c, "Feed", 1, "DMCost"), 0.20 / 0.88, 1e-12);
    EXPECT_NEAR(NumberOf(*c, "Diet", 1, "DietCost"), 250.0 / 1330, 1e-12);
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Diet", 2, "DietCost"), 0.30);   // its own cost stays
    // The computed cost is stored for diet 2 as well, in cDietCost; only the copy into DietCost is
    // held back.
    EXPECT_NEAR(NumberOf(*c, "Diet", 2, "cDietCost"), 0.25, 1e-12);
    EXPECT_NEAR(NumberOf(*c, "Diet", 3, "DietCost"), 0.09 / 0.88, 1e-12);

    // Neither total can come out as -1, so the value shows whether the call wrote to it.
    double fed = -1, cost = -1;
    EXPECT_TRUE(GetTotalDMIInThisPen(101, *c, fed, cost));
    EXPECT_EQ(fed, -1);   // nothing recorded as fed yet: no row, the totals stay as passed in
    // The order matters: the feeds get their amounts and costs first, then the diets and pens
    // their costs, then their dry matter. TEMP is dropped only after the last of the three.
    Prepare(*c, {"UpdateFeedFedAndCost", "UpdateFeedFedCost", "UpdateFeedFed", DropTemp});
    // The pen's total stays in its diets' unit; the summary gives kg (pen 202's diet is recorded in lb).
    const struct { int pen; double fed, fedKg, cost; } pens[] = {{101, 1330 + 1760, 1330 + 1760, 250 + 440},
                                                               {202, 2640, 2640 * 0.4536, 270}};
    for (const auto &p : pens) {
        // The parameter takes the pen's number, such as 101, although it is called PenRecordID;
        // the key of that row in the Pen table is 1.
        const auto rows = c->SelectStored(QStringLiteral("DietFedCostSummary"), {{QStringLiteral("PenRecordID"), p.pen}});
        ASSERT_EQ(rows->Count(), 1u);
        EXPECT_NEAR(rows->At(0).Value(QStringLiteral("TotalFeedFed")).toDouble(), p.fedKg, 1e-9) << p.pen;
        EXPECT_NEAR(rows->At(0).Value(QStringLiteral("TotalFeedFedCost")).toDouble(), p.cost, 1e-9) << p.pen;
        EXPECT_TRUE(GetTotalDMIInThisPen(p.pen, *c, fed, cost));
        EXPECT_NEAR(fed, p.fedKg, 1e-9);
        // The stored total is not converted: pen 202 keeps 2640 here, while the summary gives 2640
        // x 0.4536 = 1197.504 kg.
        EXPECT_NEAR(NumberOf(*c, "Pen", p.pen == 101 ? 1 : 2, "TotalFeedFed"), p.fed, 1e-9);
    }
    // A pen without fed feed gives no row at all, not a row of zeros.
    EXPECT_TRUE(c->SelectStored(QStringLiteral("DietFedCostSummary"), {{QStringLiteral("PenRecordID"), 303}})->Empty());
}

// Checks the conversion both ways: the first two animals go from a marbling score to a fat
// percentage, the other two from a measured percentage to a score. Each degree spans 100 points.
TEST(StoredQueries, MarblingScoresDegreesAndFat)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Marbling.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    Prepare(*c, Marbling);
    // The percentages are expected rounded to two decimals: a score of 380 works out at 3.703 and
    // is stored as 3.70. Scores are rounded to whole points, 357.7 becoming 358.
    const struct { qlonglong animal; double score; const char *degree; double fat; } cases[] = {
        {MetricSteer, 450, "Small", 4.34},                      // the middle of Small
        {MetricBull, 380, "Slight", 3.70},                      // 3.43 + 30/100 x (4.34 - 3.43)
        {MetricHeifer, 500, "Modest", 4.8},                     // IMF 4.8 lies halfway from Small to Modest
        {EnglishScannedBull, 358, "Slight", 3.5},               // 350 + (3.5 - 3.43) / 0.91 x 100, whole
    };
    for (const auto &k : cases) {
        EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", k.animal, "cMarbling"), k.score) << k.animal;
        EXPECT_EQ(FieldOf(*c, "Animal", k.animal, "cMarblingDegree").toString(), QString::fromLatin1(k.degree)) << k.animal;
        EXPECT_NEAR(NumberOf(*c, "Animal", k.animal, "cIMF"), k.fat, 1e-9) << k.animal;
    }
    // Empty body fat from the carcass of the metric steer (fat 1.2 cm, 300 kg, Small 50, 80 cm2).
    Prepare(*c, {"UpdateEBFCarcassMetric"});
    // The exact comparison relies on the stored value being rounded to two decimals. The steer
    // already has an EBF in the fixture, which the query replaces.
    EXPECT_DOUBLE_EQ(NumberOf(*c, "Animal", MetricSteer, "EBF"), 28.31);
}

namespace {

// A column of a result view and the number it should hold; None stands for a column that should be
// null.
struct Expected {
    const char *column;
    double value;
};

// Checks the listed columns only, so a view may have others. The tolerance is one millionth of the
// expected value, but not less than 1e-6: about 0.0023 for 2300, and 1e-6 for 0.004.
void ExpectRow(const db::Record &row, const std::vector<Expected> &values, const char *view)
{
    for (const Expected &e : values) {
        const QVariant v = row.Value(QString::fromLatin1(e.column));
        // NaN is not equal even to itself, so None has to be recognised with isnan and not by
        // comparison.
        if (std::isnan(e.value))
            EXPECT_TRUE(v.isNull()) << view << "." << e.column;
        else
            EXPECT_NEAR(v.toDouble(), e.value, 1e-6 * std::max(1.0, std::abs(e.value))) << view << "." << e.column;
    }
}

constexpr double None = std::numeric_limits<double>::quiet_NaN();
// Kilograms per pound. The grouped views give kilograms, so weights recorded in pounds are
// multiplied by this and amounts per pound are divided by it.
constexpr double Kg = 0.4536;

} // namespace

// Reads the individual, summed and averaged projection views from one ResultTemp, which has to be
// created before them.
TEST(StoredQueries, ProjectionResultViewsAgainstHandTotals)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Results.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    Prepare(*c, {"CreateProjectionResultTemp"});

    const auto individual = c->SelectStored(QStringLiteral("ResultProjection_Individual"));
    ASSERT_EQ(individual->Count(), 4u);
    // The individual view lists older projections too and labels each with its own unit; only
    // record 4 is in pounds.
    const QStringList units = {"kg", "kg", "kg", "lb"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(individual->At(i).Value(QStringLiteral("ProjectionRecord")).toLongLong(), qlonglong(i + 1));
        EXPECT_EQ(individual->At(i).Value(QStringLiteral("Units")).toString(), units.at(int(i)));
    }
    // Grouped views take the animal's latest projection: pen 101 has records 2 and 3, pen 202 record 4 (lb).
    const auto sums = c->SelectStored(QStringLiteral("ResultProjection_PenSum"));
    ASSERT_EQ(sums->Count(), 2u);
    // Ratios in the sum view come from the summed figures: ADG is 280 kg over 220 head-days, about
    // 1.27. The cost of gain leaves 1160 out of the total cost, 890 / 280 or about 3.18, and the
    // breakevens are per 100 kg, for example 2050 x 100 / 860, about 238.37.
    ExpectRow(sums->At(0),
              {{"PenID", 101}, {"Head", 2}, {"HeadDays", 220}, {"StartBW", 580}, {"EndBW", 860}, {"Gain", 280},
               {"ADG", 280.0 / 220}, {"TotalDMI", 1800}, {"FedDMI", 1830}, {"FeedToGain", 1800.0 / 280},
               {"FeedCost", 450}, {"FedFeedCost", 455}, {"TotalCost", 2050}, {"GrossSale", 2300}, {"NetReturn", 250},
               {"FeedCostperGain", 450.0 / 280}, {"TotalCostperGain", (2050.0 - 1160) / 280},
               {"SaleBrkEven", 2050.0 * 100 / 860}, {"PurchaseBrkEven", (2300.0 - 890) * 100 / 580}},
              "ResultProjection_PenSum");
    // Weights are converted but money is not: 180 over 300 lb becomes 180 over 136.08 kg, about
    // 1.32 per kg.
    ExpectRow(sums->At(1),
              {{"PenID", 202}, {"Head", 1}, {"StartBW", 600 * Kg}, {"Gain", 300 * Kg}, {"TotalDMI", 1800 * Kg},
               {"FeedCost", 180}, {"FeedCostperGain", 180 / (300 * Kg)}},
              "ResultProjection_PenSum");
    // Here a ratio is the mean of the animals' own ratios: (1.39 + 2.0) / 2 = 1.695 for the feed
    // cost of gain, where the sum view has 450 / 280, about 1.607.
    const auto means = c->SelectStored(QStringLiteral("ResultProjection_PenAvg"));
    ASSERT_EQ(means->Count(), 2u);
    // The breakeven day 99999 of record 2 and the 0 of record 4 stay out of the means.
    ExpectRow(means->At(0),
              {{"Head", 2}, {"DOF", 110}, {"StartBW", 290}, {"pADG", 1.25}, {"fEBF", 27.5}, {"PredYG", 3.1},
               {"BrkEven", 80}, {"FeedCostperGain", (1.39 + 2.0) / 2}, {"NetReturn", 125}},
              "ResultProjection_PenAvg");
    // Record 4 is the pen's only projection, so leaving out its 0 leaves nothing to average and
    // BrkEven is null.
    ExpectRow(means->At(1), {{"BrkEven", None}, {"FeedCostperGain", 0.6 / Kg}, {"SaleBrkEven", 111.11 / Kg}, {"pADG", 3.0 * Kg}},
              "ResultProjection_PenAvg");
    // Groupings by owner and sex, in their order.
    const auto ownerSex = c->SelectStored(QStringLiteral("ResultProjection_OwnerSexSum"));
    // Three animals fall into two groups, and the first group takes in animals from both pens.
    ASSERT_EQ(ownerSex->Count(), 2u);
    EXPECT_EQ(ownerSex->At(0).Value(QStringLiteral("Owner")).toString(), QStringLiteral("Ana Ranch"));
    EXPECT_EQ(ownerSex->At(0).Value(QStringLiteral("Head")).toInt(), 2);
    EXPECT_EQ(ownerSex->At(1).Value(QStringLiteral("Sex")).toString(), QStringLiteral("Heifer"));
    // Adding the pen to the grouping splits the group of two, which leaves one animal in each of
    // three groups.
    EXPECT_EQ(c->SelectStored(QStringLiteral("ResultProjection_PenOwnerSexAvg"))->Count(), 3u);
    EXPECT_EQ(c->SelectStored(QStringLiteral("ResultProjection_SexSum"))->Count(), 2u);
}

// Does the same for the performance views, where the rows are weighings and an animal can have
// several.
TEST(StoredQueries, PerformanceResultViewsAgainstHandTotals)
{
    QTemporaryDir dir;
    auto c = NewDatabase(dir.filePath(QStringLiteral("Results.MDB")));
    ASSERT_TRUE(c);
    FillFixture(*c);
    Prepare(*c, {"CreatePerformanceResultTemp"});
    // Weighings with a prediction: 1, 2, 3 and 5; the whole period of each animal is its last one.
    const auto all = c->SelectStored(QStringLiteral("ResultPerformance_Individual_AllPeriods"));
    QList<qlonglong> keys;
    for (size_t i = 0; i < all->Count(); ++i)
        keys << all->At(i).Value(QStringLiteral("PeriodRecord")).toLongLong();
    EXPECT_EQ(keys, (QList<qlonglong>{1, 2, 3, 5}));
    // Weighing 1 drops out because weighing 2 is a later one of the same animal.
    const auto individual = c->SelectStored(QStringLiteral("ResultPerformance_Individual"));
    // The list is used again, so the keys of the first view must go before the second is read.
    keys.clear();
    for (size_t i = 0; i < individual->Count(); ++i)
        keys << individual->At(i).Value(QStringLiteral("PeriodRecord")).toLongLong();
    EXPECT_EQ(keys, (QList<qlonglong>{2, 3, 5}));

    // The left-out rates are the marks the growth curve analysis returns for too few weighings and
    // for no fit. Averaged in, 1e-99 would halve the 0.004 of weighing 3 to 0.002, and -1e99 would
    // swamp any real rate.
    const auto means = c->SelectStored(QStringLiteral("ResultPerformance_PenAvg"));
    ASSERT_EQ(means->Count(), 2u);
    // k of weighing 2 (1e-99) and of weighing 5 (-1e99) and the breakeven day 99999 stay out.
    ExpectRow(means->At(0), {{"Head", 2}, {"k", 0.004}, {"BrkEven", 45}, {"DOF", 62}, {"Gain", (98.0 + 50) / 2}}, "ResultPerformance_PenAvg");
    // Weighing 5 is the only one in this pen, so without its rate and breakeven day both means are
    // null, while its 800 lb still appear as 362.88 kg.
    ExpectRow(means->At(1), {{"Head", 1}, {"k", None}, {"BrkEven", None}, {"EndBW", 800 * Kg}}, "ResultPerformance_PenAvg");
    const auto sums = c->SelectStored(QStringLiteral("ResultPerformance_PenSum"));
    // As with the projections, ratios are taken from the totals: 148 kg over 124 head-days, two
    // animals at a mean of 62 days, is about 1.19 a day.
    ExpectRow(sums->At(0),
              {{"Head", 2}, {"TotalDMI", 1400}, {"FedDMI", 1400}, {"Gain", 148}, {"FeedToGain", 1400.0 / 148},
               {"ADG", 148.0 / 124}, {"FeedCost", 350}, {"NetReturn", 150}},
              "ResultPerformance_PenSum");
}
