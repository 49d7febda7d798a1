/*
 * Turns the daily results of a pass into end points, carcass figures and the day a record is taken
 * from. The yield-grade helpers move between yield grade and empty-body fat, and their limits feed
 * the targets of FindEndPoints. RecordEndDay then picks one of the end points found, so the search
 * has to run first. Day 0 in an end point means that it has not been reached.
 */
#include "PostProcessing.h"

#include "VbText.h"

#include <cmath>

namespace tarv::postprocess {

namespace {

double EbfOfYieldGrade(double y) { return (y + 0.60412) / 0.12721; }
// The quadratic under the root has no real zero, so the root exists for every yield grade.
double EbfError(double y) { return 4.85586 * std::sqrt(1.05233 - 0.0317427 * y + 0.00506275 * y * y); }

} // namespace

double ConfidenceZ(int level)
{
    switch (level) {
    case 0: return 1.283742677;
    case 1: return 1.648800207;
    default: return 1.966113814;
    }
}

double EbfLimitForYield(double yieldGrade, double z) { return EbfOfYieldGrade(yieldGrade) - EbfError(yieldGrade) * z; }

// Undoes EbfOfYieldGrade after the margin is taken off: grade 3 is 28.33 % fat, less 6.24 at z
// 1.2837 leaves 22.09 %, which is grade 2.21.
double LoweredYieldGrade(double limit, double z) { return EbfLimitForYield(limit, z) * 0.12721 - 0.60412; }

int BackgroundEndDay(double count, int lastDay)
{
    if (count < 0)
        return 0;
    // The comparison comes before the rounding, so a count far beyond the pass never reaches the
    // conversion to int.
    return count < lastDay ? rt::CLng(count) : lastDay;
}

void FindEndPoints(const DailyResultArrays &daily, int lastDay, const EndPointTargets &targets,
                   std::array<int, EndPoint::Count> &endPoints)
{
    // As 0 also marks an open entry, a target met on day 0 is tested again on day 1 and, if still
    // met, entered as 1.
    int &select = endPoints[EndPoint::Select], &choice = endPoints[EndPoint::Choice];
    int &yieldGrade = endPoints[EndPoint::YieldGrade], &live = endPoints[EndPoint::SaleWeight];
    for (int d = 0; d <= lastDay; ++d) {
        const double sbw = daily.DailySBW(d);
        // Select is reached at 92.14 % of the Choice weight: 460.7 kg for an afsbw of 500 kg.
        if (select == 0 && sbw >= (1 - 0.0786) * targets.afsbw)
            select = d;
        if (choice == 0 && sbw >= targets.afsbw)
            choice = d;
        if (yieldGrade == 0 && (targets.useEbfLimit ? daily.DailyEBF(d) >= targets.ebfLimit
                                                    : daily.DailyYG(d) >= targets.desiredYieldGrade))
            yieldGrade = d;
        if (live == 0 && sbw >= targets.desiredLiveWeight)
            live = d;
    }
}

void ShiftDressing(DailyResultArrays &daily, int lastDay, double dressingPercent, int dressingDay)
{
    if (!(dressingPercent > 0 && dressingDay > 0 && dressingDay <= lastDay))
        return;
    // Taken before the loop, which overwrites the dressing day's own value. With 62 wanted and 60
    // predicted, every day gains 2 points, and a 500 kg day at 61 % becomes 63 %, or 315 kg.
    const double shift = dressingPercent - daily.DailyCWP(dressingDay);
    for (int d = 0; d <= lastDay; ++d) {
        daily.DailyCWP(d) += shift;
        daily.DailyCW(d) = daily.DailyCWP(d) * daily.DailySBW(d) / 100;
    }
}

bool GrowthDaysEndRecord(bool useGrowthDays, int simulationDays, int daysToWeighing)
{
    return useGrowthDays && simulationDays >= daysToWeighing;
}

int RecordEndDay(const std::array<int, EndPoint::Count> &endPoints, int endPointChoice, bool useGrowthDays,
                 int simulationDays, int daysToWeighing)
{
    static constexpr int ByChoice[] = {EndPoint::Select, EndPoint::Choice, EndPoint::YieldGrade,
                                       EndPoint::BackgroundLot};
    // Any choice outside 0 to 3 falls to the live-weight end point.
    const int item = endPointChoice >= 0 && endPointChoice < 4 ? ByChoice[endPointChoice] : EndPoint::SaleWeight;
    if (GrowthDaysEndRecord(useGrowthDays, simulationDays, daysToWeighing))
        return daysToWeighing;
    return endPoints[item];
}

} // namespace tarv::postprocess
