// The result fields of a pass: values, units of English records, Null where the pass gives nothing.

#include "individual_run/ResultRecord.h"

#include "support_RunDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Kilograms per pound: multiplying turns pounds into kilograms, dividing turns kilograms into
// pounds, so 300 kg / 0.4536 is about 661.4 lb.
constexpr double LbToKg = 0.4536;

// A pass of t days from 300 kg to 500 kg with simple economics.
struct Pass {
    // `in` holds pointers to `daily` and `cumulative` of this same object. A copied Pass would
    // still point at the original's arrays, so change a Pass in place.
    DailyResultArrays daily;
    CumulativeResults cumulative;
    ResultRecordInputs in;

    explicit Pass(int t = 100, double endBw = 500)
    {
        // Bounds are inclusive: days 0 to t make t + 1 entries, 101 for the default pass.
        for (auto *a : {&daily.DailySBW, &daily.DailyEBF, &daily.DailyYG, &daily.DailyFFM})
            a->Dim(0, t);
        for (auto *a : {&cumulative.cumulativeDmi, &cumulative.cumulativeFeedCost, &cumulative.adg,
                        &cumulative.feedConversion, &cumulative.yardage, &cumulative.cattleInterest,
                        &cumulative.feedInterest, &cumulative.carcassWeightDiscount, &cumulative.yieldGradeDiscount,
                        &cumulative.totalCost, &cumulative.grossSales, &cumulative.netReturn})
            a->Dim(0, t);
        // Weight rises in a straight line, so the default pass stands at 400 kg on day 50, which
        // is also its mean weight. Needs t above 0, since t divides.
        for (int i = 0; i <= t; ++i) {
            daily.DailySBW(i) = 300 + (endBw - 300) * i / t;
            daily.DailyFFM(i) = 4;
        }
        daily.DailyEBF(0) = 20;
        daily.DailyEBF(t) = 28;
        daily.DailyYG(t) = 3;
        // The cumulative arrays get values at index t alone, the record day; the expected results
        // below rest on that entry.
        cumulative.cumulativeDmi(t) = 800;
        cumulative.cumulativeFeedCost(t) = 160;
        cumulative.adg(t) = 1.2;
        // Without gain there is no ratio to give, so the conversion is set to 0. The no-gain test
        // relies on this 0 reaching pFeedEff.
        cumulative.feedConversion(t) = endBw > 300 ? 4 : 0;
        cumulative.purchaseCost = 450;
        cumulative.feedInterest(t) = 3;
        cumulative.totalCost(t) = 2 * endBw;   // 200 $ per 100 kg at the end weight
        cumulative.grossSales(t) = 1100;
        cumulative.netReturn(t) = 1100 - 2 * endBw;
        cumulative.breakEvenDay = 40;
        in.day = t;
        in.metric = true;
        in.daily = &daily;
        in.cumulative = &cumulative;
        in.initialSbw = 300;
        in.settings[15] = LbToKg;
        // Deliberately different from the 1.2 in `adg(t)`, so a field that takes the wrong one of
        // the two gains shows up.
        in.modelAdg = 1.5;
    }
    // Reads `in` at the moment of the call, so a test changes the inputs first and calls again
    // after each further change.
    ResultFieldList Fields() const { return ResultRecordFields(in); }
};

// Linear search by exact name; the first match wins. A missing name returns an empty QVariant,
// which would pass an isNull() check, so the added failure is what tells a missing field from a
// Null one.
QVariant Field(const ResultFieldList &fields, const char *name)
{
    for (const auto &[field, value] : fields)
        if (field == QLatin1String(name))
            return value;
    ADD_FAILURE() << "no field " << name;
    return {};
}

TEST(ResultRecord, ProjectionValuesOnTheRecordDay)
{
    const ResultFieldList f = Pass().Fields();
    // 1000 * 1.2 / 400^0.75 = 13.4164, with 400 kg the mean weight. The model's 1.5 would give
    // about 16.77.
    EXPECT_NEAR(Field(f, "pKR").toDouble(), 13.4164, 5e-5);   // the gain to the record day, not the model's
    EXPECT_DOUBLE_EQ(Field(f, "pADG").toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(Field(f, "pDMI").toDouble(), 8);
    // Days 0 to 100 are 101 values of 4, summed to 404 and divided by 100 days as the intake is:
    // 4.04, not 4.
    EXPECT_DOUBLE_EQ(Field(f, "pFFM").toDouble(), 4 * 101 / 100.0);   // the days of pDMI
    EXPECT_DOUBLE_EQ(Field(f, "pFeedEff").toDouble(), 4);
    EXPECT_DOUBLE_EQ(Field(f, "FeedCostperGain").toDouble(), 0.8);
    // The purchase cost is taken out first: 550 $ over 200 kg of gain is 2.75 $ per kg.
    EXPECT_DOUBLE_EQ(Field(f, "TotalCostperGain").toDouble(), (1000 - 450) / 200.0);
    EXPECT_DOUBLE_EQ(Field(f, "SaleBrkEven").toDouble(), 200);
    EXPECT_EQ(Field(f, "DOF").toInt(), 100);
    EXPECT_DOUBLE_EQ(Field(f, "k").toDouble(), 0);
    // The run's own economics are those of the record.
    for (const auto &[own, run] : {std::pair{"IntFeed", "RunIntFeed"}, {"TotalCost", "RunTotalCost"},
                                   {"NetReturn", "RunNetReturn"}, {"BrkEven", "RunBrkEven"}})
        EXPECT_EQ(Field(f, own), Field(f, run)) << own;
}

TEST(ResultRecord, EnglishRecord)
{
    Pass p;
    p.in.metric = false;
    const ResultFieldList f = p.Fields();
    EXPECT_DOUBLE_EQ(Field(f, "StartBW").toDouble(), 300 / LbToKg);
    // A price per weight converts the opposite way to a weight: 200 $ per 100 kg * 0.4536 = 90.72
    // $ per 100 lb.
    EXPECT_NEAR(Field(f, "SaleBrkEven").toDouble(), 90.72, 1e-9);
    EXPECT_DOUBLE_EQ(Field(f, "FeedCostperGain").toDouble(), 160 / (200 / LbToKg));
    EXPECT_NEAR(Field(f, "pKR").toDouble(), 13.4164, 5e-5);   // metric in every record
    EXPECT_DOUBLE_EQ(Field(f, "TotalCost").toDouble(), 1000);  // money per head as it is
}

TEST(ResultRecord, NullWhereThePassGivesNothing)
{
    // Start and end weight are both 300 kg, so a cost per gain would divide by zero and has to
    // come out as Null.
    Pass noGain(100, 300);
    const ResultFieldList f = noGain.Fields();
    EXPECT_TRUE(Field(f, "FeedCostperGain").isNull());
    EXPECT_TRUE(Field(f, "TotalCostperGain").isNull());
    EXPECT_DOUBLE_EQ(Field(f, "pFeedEff").toDouble(), 0);
    EXPECT_FALSE(Field(f, "pFeedEff").isNull());
    // `in.maturity` is not set here, so the same-maturity fields have no source and must be Null
    // rather than 0.
    for (const char *name : {"SRu Body ADG", "SRu Carcass ADG", "SRu pDMI", "SRu Body feed efficiency",
                             "SRu Carcass feed efficiency", "SRu StartBW", "SRu EndBW", "B", "SRu KR"})
        EXPECT_TRUE(Field(f, name).isNull()) << name;

    Pass requirement;
    requirement.in.requirement = true;
    requirement.in.modelAdg = 0;
    // In requirement mode pFeedEff follows the model's gain, so a gain of 0 gives Null, unlike the
    // 0 of the projection above.
    EXPECT_TRUE(Field(requirement.Fields(), "pFeedEff").isNull());

    SameMaturityResult m;
    // The first of the two gains is the body's: 1.1 is expected in "SRu Body ADG".
    m.adg = {1.1, 0.7};
    m.kr = 12;
    Pass withMaturity;
    withMaturity.in.maturity = &m;
    const ResultFieldList g = withMaturity.Fields();
    EXPECT_DOUBLE_EQ(Field(g, "SRu Body ADG").toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(Field(g, "SRu KR").toDouble(), 12);
}

TEST(ResultRecord, RequirementTakesTheModelsValues)
{
    // Each model value differs from its counterpart in the arrays, such as a feed cost of 210
    // against 160, so the source of a field can be read from its result.
    Pass p;
    p.in.requirement = true;
    p.in.meanBodyWeightMethod = true;
    p.in.modelAdg = 1.3;
    p.in.modelDmi = 9;
    p.in.modelFfm = 4.5;
    p.in.modelTotalDmi = 900;
    p.in.modelFeedCost = 210;
    p.in.growthRateK = 0.004;
    p.in.feedEfficiencyAsRatio = true;
    const ResultFieldList f = p.Fields();
    EXPECT_DOUBLE_EQ(Field(f, "pADG").toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(Field(f, "pFeedCost").toDouble(), 210);
    EXPECT_DOUBLE_EQ(Field(f, "pDMI").toDouble(), 9);
    EXPECT_DOUBLE_EQ(Field(f, "pFFM").toDouble(), 4.5);
    // As a ratio, efficiency is grams of gain per kg of intake: 1000 * 1.3 / 9 is about 144.4.
    EXPECT_DOUBLE_EQ(Field(f, "pFeedEff").toDouble(), 1000 * 1.3 / 9);
    EXPECT_DOUBLE_EQ(Field(f, "k").toDouble(), 0.004);
    // Requirement mode alone does not bring in the model's feed cost; without the mean body weight
    // method the cumulative 160 is used.
    p.in.meanBodyWeightMethod = false;
    EXPECT_DOUBLE_EQ(Field(p.Fields(), "pFeedCost").toDouble(), 160);
}

} // namespace

namespace {

TEST(ResultRecordWriter, WritesEveryFieldAndNullOverAnEarlierValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Run.MDB"));
    MakeRunDatabase(path);
    // Non-null values are planted first, so the Null checks at the end prove an overwrite and not
    // just fields that were empty from the start.
    ChangeDatabase(path, QStringLiteral("UPDATE Period SET \"SRu KR\" = 9, FeedCostperGain = 7 WHERE AnimalRecord = 1"));
    const qlonglong period = ValueOf(path, QStringLiteral("SELECT MIN(PeriodRecord) FROM Period WHERE AnimalRecord = 1")).toLongLong();
    {
        // The inner block ends the writer before the connection it refers to, and both before the
        // checks read the file by its path.
        auto database = db::Connection::Open(path);
        ASSERT_TRUE(database);
        ResultRecordWriter writer(*database);
        Pass noGain(100, 300);
        const ResultFieldList fields = noGain.Fields();
        writer.AppendProjection(SteerA1, 1, 5, QStringLiteral("Steer"), true, fields);
        writer.AppendProjection(SteerA1, 1, 5, QStringLiteral("Steer"), true, Pass().Fields());
        writer.WritePeriod(period, fields);
    }
    // In SQL, Null = Null is not true, so the count of 2 also shows that both records have a total
    // cost (600 and 1000).
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT COUNT(*) FROM Projection WHERE AnimalRecord = 1 AND PenID = 1 "
                                           "AND OwnerRecord = 5 AND Metric = 1 AND RunTotalCost = TotalCost"))
                  .toInt(),
              2);
    EXPECT_EQ(ValueOf(path, QStringLiteral("SELECT MAX(DOF) FROM Projection WHERE AnimalRecord = 1")).toInt(), 100);
    EXPECT_TRUE(ValueOf(path, QStringLiteral("SELECT \"SRu KR\" FROM Period WHERE PeriodRecord = %1").arg(period)).isNull());
    EXPECT_TRUE(ValueOf(path, QStringLiteral("SELECT FeedCostperGain FROM Period WHERE PeriodRecord = %1").arg(period)).isNull());
    EXPECT_DOUBLE_EQ(ValueOf(path, QStringLiteral("SELECT EndBW FROM Period WHERE PeriodRecord = %1").arg(period)).toDouble(), 300);
}

// A Period record the run passes over keeps nothing of an earlier run, its inputs stay.
TEST(ResultRecordWriter, ClearingAPeriodEmptiesResultsAndAllocationOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Run.MDB"));
    MakeRunDatabase(path);
    const qlonglong period = ValueOf(path, QStringLiteral("SELECT MIN(PeriodRecord) FROM Period WHERE AnimalRecord = 1")).toLongLong();
    {
        auto database = db::Connection::Open(path);
        ASSERT_TRUE(database);
        ResultRecordWriter writer(*database);
        writer.WritePeriod(period, Pass().Fields());
        // The result fields do not include these allocation values, so they are set by hand to
        // give the clearing something to empty.
        ASSERT_TRUE(database->Execute(QStringLiteral("UPDATE Period SET cTotalDMI = 5, pPercentFeedCost = 3"), {}));
        writer.ClearPeriodResults(period);
    }
    QStringList names;
    for (const auto &field : Pass().Fields())
        names << field.first;
    // Ties the list of names to the fields a pass really produces, order included. Otherwise a
    // field missing from the list would escape the loop below.
    EXPECT_EQ(names, ResultFieldNames());
    for (const QString &name : ResultFieldNames() + AllocationFieldNames())
        EXPECT_TRUE(ValueOf(path, QStringLiteral("SELECT \"%1\" FROM Period WHERE PeriodRecord = %2").arg(name).arg(period)).isNull())
            << name.toStdString();
    // The weighing date is an input: clearing must empty fields and leave the record itself in
    // place.
    EXPECT_FALSE(ValueOf(path, QStringLiteral("SELECT PerDate FROM Period WHERE PeriodRecord = %1").arg(period)).isNull());
}

} // namespace

