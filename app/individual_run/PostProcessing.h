#pragma once
// The steps after a model pass that turn its daily results into what a result record takes: the
// confidence interval on empty-body fat, the background-days end point, the end-point search, the
// dressing shift and the record's end day. All values metric.

#include "feeding/ProjectionRunState.h"

#include <array>

namespace tarv::postprocess {

// The z value of the confidence interval by the selected button: 0 "80%", 1 "90%", 2 "95%".
double ConfidenceZ(int level);
// The EBF % at which a yield grade counts as reached with the interval in use.
double EbfLimitForYield(double yieldGrade, double z);
// A desired yield-grade limit lowered by the interval.
double LoweredYieldGrade(double limit, double z);

// The background-days end point: the count rounded to a whole day (halves to even), at most the last day
// of the pass; a negative count gives no end day (0).
int BackgroundEndDay(double count, int lastDay);

struct EndPointTargets {
    double afsbw = 0;               // kg
    double desiredYieldGrade = 0;
    bool useEbfLimit = false;       // the interval is in use: the yield grade is judged on EBF
    double ebfLimit = 0;            // EbfLimitForYield
    double desiredLiveWeight = 0;   // kg shrunk
};

// The first day, 0 to lastDay, on which each of Select, low Choice, yield grade and live weight is met
// (>=); each end point is tested on its own every day. Entries already set are kept.
void FindEndPoints(const DailyResultArrays &daily, int lastDay, const EndPointTargets &targets,
                   std::array<int, EndPoint::Count> &endPoints);

// Shifts every day's carcass % so that the dressing day has the given percentage and recomputes the
// carcass weights; nothing changes without a positive percentage or a dressing day within the pass.
void ShiftDressing(DailyResultArrays &daily, int lastDay, double dressingPercent, int dressingDay);

// Whether a projection record takes the weighing day in place of the selected end point: growth days in a
// per-period pass that reaches its weighing.
bool GrowthDaysEndRecord(bool useGrowthDays, int simulationDays, int daysToWeighing);

// The day a projection record takes: the end point of the selected button (0 "Select" to 4 "Live BW");
// with growth days in a per-period pass the weighing day when the pass reaches it. Below 1: no record.
int RecordEndDay(const std::array<int, EndPoint::Count> &endPoints, int endPointChoice, bool useGrowthDays,
                 int simulationDays, int daysToWeighing);

} // namespace tarv::postprocess
