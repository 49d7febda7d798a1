// The steps after a model pass: the interval on empty-body fat, background days, the end points, the
// dressing shift and the record's end day.

#include "individual_run/PostProcessing.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::postprocess;

namespace {

// Days 0 to lastDay with the given weights; fat and yield grade low unless set.
DailyResultArrays Days(int lastDay, double firstSbw, double dailyGain)
{
    DailyResultArrays d;
    for (auto *a : {&d.DailySBW, &d.DailyEBF, &d.DailyYG, &d.DailyCWP, &d.DailyCW})
        a->Dim(0, lastDay);
    for (int i = 0; i <= lastDay; ++i) {
        d.DailySBW(i) = firstSbw + dailyGain * i;
        d.DailyCWP(i) = 60;
        d.DailyCW(i) = 0.6 * d.DailySBW(i);
    }
    return d;
}

TEST(PostProcessing, ConfidenceIntervalLowersTheYieldGrade)
{
    const struct {
        int level;
        double ebfLimit, lowMin, lowMax;
    } cases[] = {{0, 22.090, 2.406, 3.105}, {1, 20.315, 2.180, 2.879}, {2, 18.772, 1.984, 2.682}};
    for (const auto &c : cases) {
        const double z = ConfidenceZ(c.level);
        EXPECT_NEAR(EbfLimitForYield(3, z), c.ebfLimit, 0.0005) << c.level;
        EXPECT_NEAR(LoweredYieldGrade(3.2, z), c.lowMin, 0.0005) << c.level;
        EXPECT_NEAR(LoweredYieldGrade(3.9, z), c.lowMax, 0.0005) << c.level;
    }
}

TEST(PostProcessing, BackgroundDaysStayWithinThePass)
{
    EXPECT_EQ(BackgroundEndDay(120, 500), 120);
    EXPECT_EQ(BackgroundEndDay(600, 500), 500);
    EXPECT_EQ(BackgroundEndDay(120.5, 500), 120);   // halves to even
    EXPECT_EQ(BackgroundEndDay(-3, 500), 0);        // no end day
}

TEST(PostProcessing, EachEndPointIsSoughtOnItsOwn)
{
    // 100 kg a day from 500 kg: 0.9214 x 600 and 600 are both first met on day 1.
    DailyResultArrays d = Days(10, 500, 100);
    EndPointTargets t;
    t.afsbw = 600;
    t.desiredYieldGrade = 4;         // never reached
    t.desiredLiveWeight = 900;       // day 4, on equality
    std::array<int, EndPoint::Count> ends{};
    FindEndPoints(d, 10, t, ends);
    EXPECT_EQ(ends[EndPoint::Select], 1);
    EXPECT_EQ(ends[EndPoint::Choice], 1);
    EXPECT_EQ(ends[EndPoint::YieldGrade], 0);
    EXPECT_EQ(ends[EndPoint::SaleWeight], 4);

    // With the interval the yield grade is judged on fat.
    d.DailyEBF(7) = 22.1;
    t.useEbfLimit = true;
    t.ebfLimit = EbfLimitForYield(3, ConfidenceZ(0));
    FindEndPoints(d, 10, t, ends);
    EXPECT_EQ(ends[EndPoint::YieldGrade], 7);
}

TEST(PostProcessing, DressingShiftsEveryDay)
{
    DailyResultArrays d = Days(200, 300, 1);
    d.DailyCWP(150) = 61.5;
    ShiftDressing(d, 200, 63, 150);
    EXPECT_DOUBLE_EQ(d.DailyCWP(150), 63);
    EXPECT_DOUBLE_EQ(d.DailyCWP(0), 61.5);
    EXPECT_DOUBLE_EQ(d.DailyCW(10), 61.5 * 310 / 100);

    DailyResultArrays unchanged = Days(200, 300, 1);
    ShiftDressing(unchanged, 200, 63, 0);     // the end point was never met
    ShiftDressing(unchanged, 200, 63, 201);   // beyond the pass
    EXPECT_DOUBLE_EQ(unchanged.DailyCWP(0), 60);
    EXPECT_DOUBLE_EQ(unchanged.DailyCW(10), 0.6 * 310);
}

TEST(PostProcessing, RecordEndDayByChoice)
{
    std::array<int, EndPoint::Count> ends{};
    ends[EndPoint::Select] = 80;
    ends[EndPoint::Choice] = 95;
    ends[EndPoint::YieldGrade] = 110;
    ends[EndPoint::BackgroundLot] = 120;
    ends[EndPoint::SaleWeight] = 0;
    const struct {
        int choice;
        bool growthDays;
        int simulationDays, daysToWeighing, expected;
    } cases[] = {
        {0, false, 200, 0, 80},   {1, false, 200, 0, 95},   {2, false, 200, 0, 110},
        {3, false, 200, 0, 120},  {4, false, 200, 0, 0},    // live weight never met: no record
        {4, true, 200, 150, 150}, {0, true, 140, 150, 80},  // the pass stops short of the weighing
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordEndDay(ends, c.choice, c.growthDays, c.simulationDays, c.daysToWeighing), c.expected)
            << c.choice << ' ' << c.growthDays;
}

} // namespace
