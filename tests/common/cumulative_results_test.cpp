#include "common/CumulativeResults.h"

#include "RuntimeError.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace tarv;

namespace {

rt::DoubleArray Days(std::initializer_list<double> values)
{
    rt::DoubleArray array(0, static_cast<long>(values.size()) - 1);
    long i = 0;
    for (double v : values)
        array(i++) = v;
    return array;
}

rt::LongArray Heads(std::initializer_list<int> values)
{
    rt::LongArray array(0, static_cast<long>(values.size()) - 1);
    long i = 0;
    for (int v : values)
        array(i++) = v;
    return array;
}

// A two-day run whose every figure was worked out by hand. Day 0 has an intake of its own, as in a run of
// the mean-body-weight model; the days fed are days 1 and 2.
struct Fixture {
    rt::DoubleArray carcassPercent = Days({60, 60, 61});
    rt::DoubleArray shrunkWeight = Days({300, 301.5, 303});
    rt::LongArray heads = Heads({100, 100, 100});
    rt::DoubleArray dmi = Days({8, 9, 10});
    rt::DoubleArray dietCost = Days({0.2, 0.2, 0.25});
    rt::DoubleArray carcassWeight = Days({180, 181, 182.5});
    rt::DoubleArray yieldGrade = Days({2, 2, 3});
    EconomicInputs economics;

    Fixture()
    {
        economics.deathLossPercent = 2;
        economics.deathLossDays = 18;
        economics.purchasePrice = 2.0;
        economics.yardage = 0.3;
        economics.feedInterestRate = 7.3f;
        economics.cattleInterestRate = 7.3f;
        economics.trucking = 10;
        economics.processing = 15;
        economics.saleCost = 5;
        economics.salePrice = 1.8;
    }

    CumulativeResults Run(int n = 2)
    {
        CumulativeResults results;
        ComputeCumulativeResults(n, {carcassPercent, shrunkWeight, heads, dmi, dietCost, carcassWeight, yieldGrade},
                                 economics, results);
        return results;
    }
};

struct Expected {
    const char *what;
    const rt::DoubleArray CumulativeResults::*array;
    std::vector<double> days;   // day 0, 1, 2
};

// Rates of 7.3 % are held as 32-bit floats, so figures that carry them agree to about 1e-8.
constexpr double kTolerance = 1e-6;

} // namespace

TEST(CumulativeResults, HundredHeadsLiveBasisDayByDay)
{
    Fixture f;
    const CumulativeResults r = f.Run();

    const std::vector<Expected> table = {
        {"cumulative DMI", &CumulativeResults::cumulativeDmi, {0, 9, 19}},
        {"cumulative DMI, all heads", &CumulativeResults::cumulativeDmiAllHeads, {0, 900, 1900}},
        {"cumulative feed cost", &CumulativeResults::cumulativeFeedCost, {0, 1.8, 4.3}},
        {"cumulative feed cost, all heads", &CumulativeResults::cumulativeFeedCostAllHeads, {0, 180, 430}},
        {"gain", &CumulativeResults::gain, {0, 1.5, 3}},
        {"feed conversion", &CumulativeResults::feedConversion, {0, 6, 19 / 3.0}},
        {"carcass feed conversion", &CumulativeResults::carcassFeedConversion, {0, 9, 7.6}},
        {"ADG", &CumulativeResults::adg, {0, 1.5, 1.5}},
        {"carcass ADG", &CumulativeResults::carcassAdg, {0, 1, 1.25}},
        {"dead head feed cost", &CumulativeResults::deadHeadFeedCost, {0, 32.4, 38.7}},
        {"dead head yardage", &CumulativeResults::deadHeadYardage, {0, 5.4, 5.4}},
        {"dead head feed interest", &CumulativeResults::deadHeadFeedInterest, {0, 0.00324, 0.00774}},
        {"yardage", &CumulativeResults::yardage, {0, 0.3, 0.6}},
        {"cattle interest", &CumulativeResults::cattleInterest, {0, 0.12, 0.24}},
        {"feed interest", &CumulativeResults::feedInterest, {0, 0.00018, 0.00086}},
        // (dead head cost) x 2 / 98
        {"death loss", &CumulativeResults::deathLoss, {0, 662.92324 / 49, 669.34774 / 49}},
        {"carcass weight discount", &CumulativeResults::carcassWeightDiscount, {0, 0, 0}},
        {"yield grade discount", &CumulativeResults::yieldGradeDiscount, {0, 0, 0}},
        {"total cost", &CumulativeResults::totalCost, {0, 632.22018 + 662.92324 / 49, 635.14086 + 669.34774 / 49}},
        {"gross sales", &CumulativeResults::grossSales, {0, 542.7, 545.4}},
        {"net return", &CumulativeResults::netReturn,
         {0, 542.7 - 632.22018 - 662.92324 / 49, 545.4 - 635.14086 - 669.34774 / 49}},
    };
    for (const Expected &row : table) {
        const rt::DoubleArray &array = r.*row.array;
        ASSERT_EQ(array.UBound(), 2) << row.what;
        for (int day = 0; day <= 2; ++day)
            EXPECT_NEAR(array(day), row.days[day], kTolerance) << row.what << ", day " << day;
    }
    EXPECT_DOUBLE_EQ(r.purchaseCost, 600);
    EXPECT_EQ(r.headsSold, 98);
    EXPECT_EQ(r.breakEvenDay, 0);
    EXPECT_FALSE(r.deathLossNotAvailable(1));
    EXPECT_FALSE(r.deathLossNotAvailable(2));
}

// Day 0 is the start and is not fed: a run that gives it an intake and diet cost has the economics of a run
// whose day 0 has none, every figure of every day alike.
TEST(CumulativeResults, IntakeOfDayZeroIsNotFed)
{
    Fixture fed;
    Fixture unfed;
    unfed.dmi = Days({0, 9, 10});
    unfed.dietCost = Days({0, 0.2, 0.25});
    const CumulativeResults a = fed.Run(), b = unfed.Run();
    for (const rt::DoubleArray CumulativeResults::*array :
         {&CumulativeResults::cumulativeDmi, &CumulativeResults::cumulativeDmiAllHeads,
          &CumulativeResults::cumulativeFeedCost, &CumulativeResults::cumulativeFeedCostAllHeads,
          &CumulativeResults::feedConversion, &CumulativeResults::carcassFeedConversion,
          &CumulativeResults::deadHeadFeedCost, &CumulativeResults::deadHeadFeedInterest,
          &CumulativeResults::feedInterest, &CumulativeResults::deathLoss, &CumulativeResults::totalCost,
          &CumulativeResults::netReturn})
        for (int day = 0; day <= 2; ++day)
            EXPECT_EQ(((a.*array)(day)), ((b.*array)(day))) << "day " << day;
    EXPECT_EQ(a.breakEvenDay, b.breakEvenDay);
}

TEST(CumulativeResults, TenHeadsCarcassBasisWithDiscounts)
{
    Fixture f;
    f.heads = Heads({10, 10, 10});
    f.economics.carcassBasis = true;
    f.economics.salePrice = 3.0;
    f.economics.carcassWeightDiscount = true;
    f.economics.minCarcassWeight = 181;   // day 1 sits on the limit: no discount
    f.economics.maxCarcassWeight = 182;
    f.economics.underweightDiscount = 20;
    f.economics.overweightDiscount = 10;
    f.economics.yieldGradeDiscount = true;
    f.economics.minYieldGrade = 2.5;
    f.economics.maxYieldGrade = 3.5;
    f.economics.belowYieldGradeDiscount = 5;
    f.economics.aboveYieldGradeDiscount = 7;
    const CumulativeResults r = f.Run();

    // 2 % of 10 heads rounds to no dead head at all.
    EXPECT_EQ(r.headsSold, 10);
    EXPECT_DOUBLE_EQ(r.deathLoss(1), 0);
    EXPECT_DOUBLE_EQ(r.deathLoss(2), 0);
    EXPECT_NEAR(r.cumulativeDmiAllHeads(2), 190, 1e-12);
    EXPECT_NEAR(r.cumulativeFeedCostAllHeads(2), 43, 1e-12);

    // Day 1: carcass weight at the minimum, yield grade 2 below 2.5 on 301.5 x 60 % = 180.9 kg.
    EXPECT_DOUBLE_EQ(r.carcassWeightDiscount(1), 0);
    EXPECT_NEAR(r.yieldGradeDiscount(1), 180.9 * 5 / 100, 1e-9);
    // Day 2: 182.5 kg above the maximum on 303 x 61 % = 184.83 kg; yield grade 3 inside the limits.
    EXPECT_NEAR(r.carcassWeightDiscount(2), 184.83 * 10 / 100, 1e-9);
    EXPECT_DOUBLE_EQ(r.yieldGradeDiscount(2), 0);

    EXPECT_NEAR(r.grossSales(1), 542.7 - 9.045, 1e-9);
    EXPECT_NEAR(r.grossSales(2), 554.49 - 18.483, 1e-9);
    EXPECT_NEAR(r.totalCost(2), 635.14086, kTolerance);
    EXPECT_NEAR(r.netReturn(2), 554.49 - 18.483 - 635.14086, kTolerance);

    // A fixed sale carcass weight values the sale on it every day.
    f.economics.saleCarcassWeight = 300;
    f.economics.carcassWeightDiscount = false;
    f.economics.yieldGradeDiscount = false;
    const CumulativeResults fixedWeight = f.Run();
    EXPECT_DOUBLE_EQ(fixedWeight.grossSales(1), 900);
    EXPECT_DOUBLE_EQ(fixedWeight.grossSales(2), 900);
}

TEST(CumulativeResults, OverweightWinsWhenLimitsCross)
{
    Fixture f;
    f.economics.carcassWeightDiscount = true;
    f.economics.minCarcassWeight = 200;   // 181 is below the minimum and above the maximum
    f.economics.maxCarcassWeight = 100;
    f.economics.underweightDiscount = 20;
    f.economics.overweightDiscount = 10;
    const CumulativeResults r = f.Run();
    EXPECT_NEAR(r.carcassWeightDiscount(1), 301.5 * 10 / 100, 1e-9);
}

TEST(CumulativeResults, HeadsSoldRoundHalfToEven)
{
    struct Case {
        float deathLoss;
        int heads;
        int sold;
    };
    const Case cases[] = {
        {2, 25, 24},    // 24.5
        {2, 100, 98},
        {2, 10, 10},    // 9.8
        {50, 5, 2},     // 2.5
        {50, 7, 4},     // 3.5
        {0, 12, 12},
        {100, 10, 1},   // none left: taken as 1
        // Exact halves whose percentage a 32-bit float cannot hold exactly.
        {0.1f, 500, 500},   // 499.5
        {0.7f, 500, 496},   // 496.5
        {0.9f, 500, 496},   // 495.5
    };
    for (const Case &c : cases) {
        Fixture f;
        f.heads = Heads({c.heads, c.heads, c.heads});
        f.economics.deathLossPercent = c.deathLoss;
        const CumulativeResults r = f.Run();
        EXPECT_EQ(r.headsSold, c.sold) << c.deathLoss << " % of " << c.heads;
        EXPECT_FALSE(r.deathLossNotAvailable(2));
        // The dead heads' cost is spread over the heads sold.
        const double deadHeadCost = r.deadHeadFeedCost(2) + r.purchaseCost + r.deadHeadYardage(2) +
                                    r.deadHeadFeedInterest(2) + 25 + r.cattleInterest(2);
        EXPECT_NEAR(r.deathLoss(2), deadHeadCost * (c.heads - c.sold) / c.sold, 1e-9);
    }
}

TEST(CumulativeResults, DayWithoutAnimalsHasNoDeathLoss)
{
    // The last day carries no animals: no heads to sell, so the loss cannot be stated on any day.
    Fixture f;
    f.heads = Heads({100, 100, 0});
    CumulativeResults r = f.Run();
    for (int day = 1; day <= 2; ++day) {
        EXPECT_TRUE(r.deathLossNotAvailable(day)) << day;
        EXPECT_DOUBLE_EQ(r.deathLoss(day), 0) << day;
    }
    EXPECT_NEAR(r.totalCost(2), 635.14086, kTolerance);

    // An empty day in the middle: only that day is without a loss; never a negative one.
    f.heads = Heads({100, 0, 100});
    r = f.Run();
    EXPECT_TRUE(r.deathLossNotAvailable(1));
    EXPECT_DOUBLE_EQ(r.deathLoss(1), 0);
    EXPECT_FALSE(r.deathLossNotAvailable(2));
    EXPECT_NEAR(r.deathLoss(2), 669.34774 / 49, kTolerance);
}

TEST(CumulativeResults, BreakEvenDayOfARunThatTurnsPositive)
{
    Fixture f;
    f.shrunkWeight = Days({100, 100, 110, 120});
    f.carcassPercent = Days({60, 60, 60, 60});
    f.heads = Heads({1, 1, 1, 1});
    f.dmi = Days({0, 0, 0, 0});
    f.dietCost = Days({0, 0, 0, 0});
    f.carcassWeight = Days({60, 60, 66, 72});
    f.yieldGrade = Days({2, 2, 2, 2});
    f.economics = EconomicInputs{};
    f.economics.purchasePrice = 1;
    f.economics.yardage = 2;
    f.economics.salePrice = 1;
    const CumulativeResults r = f.Run(3);
    EXPECT_DOUBLE_EQ(r.netReturn(1), -2);
    EXPECT_DOUBLE_EQ(r.netReturn(2), 6);
    EXPECT_DOUBLE_EQ(r.netReturn(3), 14);
    EXPECT_EQ(r.breakEvenDay, 2);
}

TEST(CumulativeResults, BreakEvenDayNeedsAChangeOfSign)
{
    struct Case {
        std::vector<double> net;   // day 0 first
        int day;
    };
    const Case cases[] = {
        {{0, -5, 0, 5}, 0},   // passing through 0 is no change of sign
        {{0, -5, 5}, 2},
        {{0, 5, 6}, 0},       // positive from day 1 on
        {{0, 5, -1, 3}, 2},
        {{0}, 0},
    };
    for (const Case &c : cases) {
        rt::DoubleArray net(0, static_cast<long>(c.net.size()) - 1);
        for (std::size_t i = 0; i < c.net.size(); ++i)
            net(static_cast<long>(i)) = c.net[i];
        EXPECT_EQ(BreakEvenDay(net, static_cast<int>(c.net.size()) - 1), c.day);
    }
}

TEST(CumulativeResults, DayZeroOnlyAndNoGain)
{
    Fixture f;
    f.shrunkWeight = Days({300, 300, 300});
    f.carcassWeight = Days({180, 180, 180});
    CumulativeResults r = f.Run(2);
    for (int day = 0; day <= 2; ++day) {
        EXPECT_DOUBLE_EQ(r.feedConversion(day), 0);
        EXPECT_DOUBLE_EQ(r.carcassFeedConversion(day), 0);
        EXPECT_DOUBLE_EQ(r.adg(day), 0);
    }

    r = f.Run(0);
    EXPECT_EQ(r.netReturn.UBound(), 0);
    EXPECT_DOUBLE_EQ(r.cumulativeDmi(0), 0);   // day 0 is not fed
    EXPECT_DOUBLE_EQ(r.cumulativeFeedCost(0), 0);
    EXPECT_DOUBLE_EQ(r.purchaseCost, 0);
    EXPECT_EQ(r.breakEvenDay, 0);
}

TEST(CumulativeResults, FaultsAreRaised)
{
    Fixture f;
    try {
        f.Run(3);   // the inputs end at day 2
        FAIL() << "no error";
    } catch (const rt::RuntimeError &error) {
        EXPECT_EQ(error.number(), rt::ErrSubscript);
    }
    try {
        f.heads = Heads({40000, 40000, 40000});
        f.Run();
        FAIL() << "no error";
    } catch (const rt::RuntimeError &error) {
        EXPECT_EQ(error.number(), rt::ErrOverflow);
    }
}

TEST(CumulativeResults, DeathLossTextSaysNotAvailable)
{
    Fixture f;
    f.heads = Heads({100, 0, 100});
    const CumulativeResults r = f.Run();
    EXPECT_EQ(DeathLossText(r, 1, 8, 2), QStringLiteral("     n/a"));
    EXPECT_EQ(DeathLossText(r, 2, 8, 2), QStringLiteral("   13.66"));
}
