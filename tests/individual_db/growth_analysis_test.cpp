// Intake, gain and efficiency between two degrees of maturity on a hand-made growth line, and the
// weighing table and growth-curve rate of animals whose weighings are read from a real database file.

#include "support_Fixture.h"

#include "individual_db/GrowthAnalysis.h"
#include "RuntimeError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarv;
using namespace tarv::test;

namespace {

// A straight growth line: SBW = start + d kg on days 0 to lastDay, carcass 60 % of it, DMI 10 and FFM 4.
struct GrowthLine {
    rt::DoubleArray sbw, cw, dmi, ffm;
    GrowthLine(int lastDay, double start)
        : sbw(0, lastDay), cw(0, lastDay), dmi(0, lastDay), ffm(0, lastDay)
    {
        for (int d = 0; d <= lastDay; ++d) {
            sbw(d) = start + d;
            cw(d) = 0.6 * sbw(d);
            dmi(d) = 10;
            ffm(d) = 4;
        }
    }
    SameMaturityResult Run(int lastDay, const SameMaturityOptions &o) const
    {
        return FeefEfficiencySameMaturityDegree(lastDay, 600, sbw, cw, dmi, ffm, o);
    }
};

void ExpectAllZero(const SameMaturityResult &r)
{
    for (double v : {r.dmiSum, r.ffmSum, r.meanDmi, r.meanFfm, r.adg[0], r.adg[1], r.feedEfficiency[0],
                     r.feedEfficiency[1], r.kr, r.feedForGainPerGain})
        EXPECT_EQ(v, 0);
}

} // namespace

TEST(SameMaturity, IntakeGainAndEfficiencyBetweenTheTwoDegrees)
{
    const GrowthLine line(160, 400);
    SameMaturityOptions o;   // 0.7 to 0.9 of 600 kg: 420 and 540 kg within 1 %
    const SameMaturityResult r = line.Run(160, o);
    EXPECT_DOUBLE_EQ(r.toleranceFraction, 0.01);
    // 416 kg is the first weight within 4.2 kg of 420, 535 kg the first within 5.4 kg of 540.
    EXPECT_TRUE(r.initial.found);
    EXPECT_TRUE(r.final.found);
    EXPECT_EQ(r.initial.day, 16);
    EXPECT_EQ(r.final.day, 135);
    EXPECT_DOUBLE_EQ(r.initial.target, 420);
    EXPECT_DOUBLE_EQ(r.final.target, 540);
    EXPECT_DOUBLE_EQ(r.initial.shrunkWeight, 416);
    EXPECT_DOUBLE_EQ(r.final.shrunkWeight, 535);
    EXPECT_DOUBLE_EQ(r.final.carcassWeight, 0.6 * 535);
    // The 119 days of intake that made the 119 kg of gain.
    EXPECT_DOUBLE_EQ(r.dmiSum, 1190);
    EXPECT_DOUBLE_EQ(r.ffmSum, 476);
    EXPECT_DOUBLE_EQ(r.meanDmi, 10.0);
    EXPECT_DOUBLE_EQ(r.meanFfm, 4.0);
    EXPECT_DOUBLE_EQ(r.adg[0], 1.0);
    EXPECT_NEAR(r.adg[1], 0.6, 1e-12);
    EXPECT_NEAR(r.feedEfficiency[0], 10.0, 1e-12);
    EXPECT_NEAR(r.feedEfficiency[1], 16.6667, 1e-4);
    EXPECT_NEAR(r.kr, 9.8206, 1e-4);
    EXPECT_NEAR(r.feedForGainPerGain, 6.0, 1e-12);

    o.outputToInput = true;   // grams of gain per kg of feed
    const SameMaturityResult g = line.Run(160, o);
    EXPECT_NEAR(g.feedEfficiency[0], 100.0, 1e-9);
    EXPECT_NEAR(g.feedEfficiency[1], 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.kr, r.kr);
}

TEST(SameMaturity, ToleranceAndTheDaysItFinds)
{
    struct Case {
        float percent;
        double fraction;
        double start;
        int initialDay, finalDay;
    } const cases[] = {
        {1.0f, 0.01, 400, 16, 135},
        {0.0f, 0.01, 400, 16, 135},     // 0 counts as 1 %
        {150.0f, 0.01, 400, 16, 135},   // so does 100 % or more
        {5.0f, 0.05, 400, 0, 114},      // 400 kg on day 0 is within 21 kg of 420: day 0 counts
        {1.0f, 0.01, 419, 0, 116},      // starting at 419 kg meets the initial degree on day 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.percent << ", start " << c.start);
        const GrowthLine line(160, c.start);
        SameMaturityOptions o;
        o.tolerancePercent = c.percent;
        const SameMaturityResult r = line.Run(160, o);
        EXPECT_DOUBLE_EQ(r.toleranceFraction, c.fraction);
        EXPECT_TRUE(r.initial.found);
        EXPECT_EQ(r.initial.day, c.initialDay);
        EXPECT_EQ(r.final.day, c.finalDay);
        EXPECT_DOUBLE_EQ(r.initial.shrunkWeight, c.start + c.initialDay);
        EXPECT_DOUBLE_EQ(r.meanDmi, 10.0);
        EXPECT_DOUBLE_EQ(r.adg[0], 1.0);
    }
}

TEST(SameMaturity, DegreesNotMetOrSwapped)
{
    // 540 kg is never reached within 100 days.
    const GrowthLine line(100, 400);
    SameMaturityOptions o;
    SameMaturityResult r = line.Run(100, o);
    EXPECT_TRUE(r.initial.found);
    EXPECT_FALSE(r.final.found);
    ExpectAllZero(r);
    EXPECT_DOUBLE_EQ(r.final.shrunkWeight, 540);   // the target stands for the weight not met

    o.ignoreIfOutside = true;   // the last day stands in for the final degree
    r = line.Run(100, o);
    EXPECT_EQ(r.final.day, 100);
    EXPECT_DOUBLE_EQ(r.final.shrunkWeight, 500);
    EXPECT_DOUBLE_EQ(r.adg[0], 1.0);
    EXPECT_DOUBLE_EQ(r.dmiSum, 840);

    // Neither degree met, computed anyway: day 0 to the last day.
    const GrowthLine light(100, 200);
    r = light.Run(100, o);
    EXPECT_FALSE(r.initial.found);
    EXPECT_EQ(r.initial.day, 0);
    EXPECT_EQ(r.final.day, 100);
    EXPECT_DOUBLE_EQ(r.meanDmi, 10.0);

    // The degrees swapped: the final one comes first, nothing lies between them.
    const GrowthLine full(160, 400);
    o = {};
    o.initialDegree = 0.9;
    o.finalDegree = 0.7;
    r = full.Run(160, o);
    EXPECT_EQ(r.initial.day, 135);
    EXPECT_EQ(r.final.day, 16);
    ExpectAllZero(r);

    // One day only, computed anyway: both degrees on day 0, no gain.
    o = {};
    o.ignoreIfOutside = true;
    r = light.Run(0, o);
    EXPECT_EQ(r.initial.day, 0);
    EXPECT_EQ(r.final.day, 0);
    ExpectAllZero(r);
}

TEST(SameMaturity, DaysBeyondTheArraysAreAnError)
{
    const GrowthLine line(50, 400);
    try {
        line.Run(60, {});
        FAIL() << "no error";
    } catch (const rt::RuntimeError &e) {
        EXPECT_EQ(e.number(), rt::ErrSubscript);
    }
}

namespace {

constexpr double LbToKg = 0.4536, FullToShrunk = 0.96;

std::array<double, 19> Settings()
{
    std::array<double, 19> s{};
    s[13] = FullToShrunk;
    s[15] = LbToKg;
    return s;
}

struct Weighing {
    const char *date;   // nullptr: no date
    QVariant weight;
    bool metric = true;
    bool shrunk = true;
};

// The animal's weighings, written into a new database and read back as the run reads them.
db::Rows WeighingsOf(const QString &folder, const std::vector<Weighing> &weighings)
{
    QDir().mkpath(folder);
    auto c = NewDatabase(folder + QStringLiteral("/Weighings.MDB"));
    if (!c) {
        ADD_FAILURE() << "no database";
        return {};
    }
    EXPECT_TRUE(c->Execute(QStringLiteral("INSERT INTO Pen (PenID) VALUES (7)")));
    EXPECT_TRUE(c->Execute(QStringLiteral("INSERT INTO Animal (AnimalID, PenID, Metric, iDate, iBW) "
                                          "VALUES ('A1', 7, 1, '2024-01-01', 300)")));
    for (const Weighing &w : weighings) {
        db::Error e;
        EXPECT_TRUE(c->Execute(QStringLiteral("INSERT INTO Period (AnimalRecord, PerDate, PerBW, Metric, IspBWShrunk) "
                                              "VALUES (1, :date, :weight, :metric, :shrunk)"),
                               {{QStringLiteral("date"), w.date ? QVariant(QString::fromLatin1(w.date)) : QVariant()},
                                {QStringLiteral("weight"), w.weight},
                                {QStringLiteral("metric"), int(w.metric)},
                                {QStringLiteral("shrunk"), int(w.shrunk)}},
                               &e))
            << e.description.toStdString();
    }
    db::Error e;
    auto rows = c->SelectStored(QStringLiteral("SelectPenAnimalPeriod"),
                                {{QStringLiteral("PenRecordID"), 7}, {QStringLiteral("AnimalRecordID"), 1}}, &e);
    EXPECT_TRUE(rows) << e.description.toStdString();
    return rows ? *rows : db::Rows{};
}

const QDate Start(2024, 1, 1);

} // namespace

TEST(GrowthCurve, RateFromTheLastThreeWeighings)
{
    QTemporaryDir dir;
    // Days 30, 60, 90 at 330, 355, 378 kg: equally spaced, the gains fall by r = 23 / 25.
    GrowthCurveResult r = GrowthCurveAnalysis(
        300, Start, WeighingsOf(dir.path(), {{"2024-01-31", 330}, {"2024-03-01", 355}, {"2024-03-31", 378}}), Settings());
    EXPECT_TRUE(r.useBWMatrix);
    EXPECT_NEAR(r.growthRate, -std::log(0.92) / 30, 1e-15);
    EXPECT_NEAR(r.growthRate, 0.0027794, 1e-7);
    // The table: the initial weight at day 1, then each weighing.
    ASSERT_EQ(r.bwMatrix.UBound(2), 3);
    const double days[] = {1, 30, 60, 90}, weights[] = {300, 330, 355, 378};
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(r.bwMatrix(1, i), days[i]);
        EXPECT_EQ(r.bwMatrix(2, i), weights[i]);
    }

    // Days 28, 60, 90: unequal spans, still a positive rate for falling gains; the curve passes exactly
    // through the three points.
    r = GrowthCurveAnalysis(
        300, Start, WeighingsOf(dir.path() + QStringLiteral("/b"), {{"2024-01-29", 330}, {"2024-03-01", 355}, {"2024-03-31", 378}}),
        Settings());
    EXPECT_NEAR(r.growthRate, 0.0006078, 1e-7);
    const double k = r.growthRate;
    EXPECT_NEAR((1 - std::exp(-k * 30)) / (std::exp(k * 32) - 1), 23.0 / 25, 1e-12);

    // Two weighings: the initial weight is the first of the three points.
    r = GrowthCurveAnalysis(
        300, Start, WeighingsOf(dir.path() + QStringLiteral("/c"), {{"2024-01-31", 330}, {"2024-03-01", 355}}), Settings());
    EXPECT_TRUE(r.useBWMatrix);
    EXPECT_NEAR((1 - std::exp(-r.growthRate * 30)) / (std::exp(r.growthRate * 29) - 1), 25.0 / 30, 1e-12);
}

TEST(GrowthCurve, TooFewWeighingsOrNoCurve)
{
    QTemporaryDir dir;
    int folder = 0;
    auto analyse = [&](const std::vector<Weighing> &w) {
        return GrowthCurveAnalysis(300, Start, WeighingsOf(dir.path() + QLatin1Char('/') + QString::number(++folder), w),
                                   Settings());
    };
    GrowthCurveResult r = analyse({{"2024-01-31", 330}});
    EXPECT_FALSE(r.useBWMatrix);
    EXPECT_EQ(r.growthRate, GrowthRateTooFewWeighings);
    EXPECT_EQ(r.growthRate, 1e-99);

    struct Case {
        const char *what;
        std::vector<Weighing> weighings;
    } const cases[] = {
        {"flat", {{"2024-01-31", 330}, {"2024-03-01", 330}, {"2024-03-31", 378}}},
        {"same day", {{"2024-01-31", 330}, {"2024-03-01", 355}, {"2024-03-01", 378}}},
        {"gain then loss", {{"2024-01-31", 330}, {"2024-03-01", 355}, {"2024-03-31", 350}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        r = analyse(c.weighings);
        EXPECT_TRUE(r.useBWMatrix);
        EXPECT_EQ(r.growthRate, GrowthRateNotFitted);
        EXPECT_EQ(r.growthRate, -1e99);
    }
}

TEST(GrowthCurve, EachWeighingInItsOwnUnits)
{
    QTemporaryDir dir;
    // Pounds not shrunk, kilograms shrunk, kilograms full; a weighing without a weight is left out in
    // either unit.
    const GrowthCurveResult r = GrowthCurveAnalysis(300, Start,
                                                    WeighingsOf(dir.path(), {{"2024-01-31", 700, false, false},
                                                                             {"2024-02-15", QVariant(), false, false},
                                                                             {"2024-03-01", 355, true, true},
                                                                             {"2024-03-15", QVariant(), true, true},
                                                                             {"2024-03-31", 380, true, false}}),
                                                    Settings());
    ASSERT_EQ(r.bwMatrix.UBound(2), 3);
    EXPECT_DOUBLE_EQ(r.bwMatrix(2, 1), 700 * LbToKg * FullToShrunk);
    EXPECT_DOUBLE_EQ(r.bwMatrix(2, 2), 355);
    EXPECT_DOUBLE_EQ(r.bwMatrix(2, 3), 380 * FullToShrunk);
    EXPECT_EQ(r.bwMatrix(1, 3), 90);
    EXPECT_TRUE(r.useBWMatrix);
}

TEST(GrowthCurve, WeighingWithoutADateIsAnError)
{
    QTemporaryDir dir;
    try {
        GrowthCurveAnalysis(300, Start, WeighingsOf(dir.path(), {{"2024-01-31", 330}, {nullptr, 355}}), Settings());
        FAIL() << "no error";
    } catch (const rt::RuntimeError &e) {
        EXPECT_EQ(e.number(), 94);
        EXPECT_NE(e.description().find("no date"), std::string::npos);
    }
}
