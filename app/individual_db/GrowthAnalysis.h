#pragma once
// Growth analyses of one animal's model pass and weighings: intake, gain and feed efficiency between two
// degrees of maturity, and the weighing table with the rate constant k of a growth curve
// W(t) = A - B e^(-k t) through its last three points.

#include "AutoArray.h"
#include "Database.h"

#include <QDate>

#include <array>

namespace tarv {

// --- Same degree of maturity --------------------------------------------------------------------------

struct SameMaturityOptions {
    double initialDegree = 0.7;      // range of maturity degree from, fraction of the mature weight
    double finalDegree = 0.9;        // to
    // "Maximum % to assume equal BW or CW"; 0 or less, or 100 or more, counts as 1 %.
    float tolerancePercent = 1.0f;
    // "Ignore if not within the range and compute": compute even when a degree is not met.
    bool ignoreIfOutside = false;
    // "Feed efficiency as Output to Input ratio format?": efficiency as grams of gain per kg of feed.
    bool outputToInput = false;
};

// One degree of maturity: its target weight and the day on which the shrunk weight came within the
// tolerance of it.
struct MaturityPoint {
    double target = 0;          // degree x mature weight, kg
    bool found = false;         // met on some day (day 0 included)
    int day = 0;                // the day found, or the day taken in its place
    double shrunkWeight = 0;    // SBW of that day, kg; the target while the degree is not met
    double carcassWeight = 0;   // carcass weight of that day, kg; 0 while the degree is not met
};

struct SameMaturityResult {
    double toleranceFraction = 0.01;   // the tolerance used, as a fraction
    MaturityPoint initial, final;
    // Over the n days from the initial day to the day before the final day (the intake that made the
    // gain between the two weights), n = final day - initial day.
    double dmiSum = 0, ffmSum = 0;     // kg
    double meanDmi = 0, meanFfm = 0;   // kg/d
    std::array<double, 2> adg{};             // kg/d: 0 body, 1 carcass
    std::array<double, 2> feedEfficiency{};  // 0 body, 1 carcass: kg feed / kg gain, or g gain / kg feed
    double kr = 0;                     // Kleiber ratio
    double feedForGainPerGain = 0;     // (mean DMI - mean FFM) / body ADG; 0 without gain
};

// FeefEfficiencySameMaturityDegree: finds the first day (0 to lastDay) on which the shrunk weight lies
// strictly within the tolerance of each degree's target and computes the intake, gains, efficiencies
// and Kleiber ratio between the two days. Without both degrees met every output is 0, unless
// ignoreIfOutside: then an unmet initial degree takes day 0 and an unmet final degree lastDay. A final
// day before the initial day (degrees swapped) leaves every output 0. Raises rt::RuntimeError 9 when an
// array does not reach lastDay, 6 or 11 for a mean weight of 0 in the Kleiber ratio.
SameMaturityResult FeefEfficiencySameMaturityDegree(int lastDay, double matureWeight, const rt::DoubleArray &shrunkBW,
                                                    const rt::DoubleArray &carcassWeight,
                                                    const rt::DoubleArray &dailyDmi, const rt::DoubleArray &dailyFfm,
                                                    const SameMaturityOptions &options);

// --- Growth curve -------------------------------------------------------------------------------------

// k when the animal has fewer than two weighings, and when the last three points cannot give one.
inline constexpr double GrowthRateTooFewWeighings = 1e-99;
inline constexpr double GrowthRateNotFitted = -1e99;

struct GrowthCurveResult {
    // Rows 0 to 2, columns 0 to m for m weighings with a weight: row 1 the day since the start, row 2 the
    // shrunk weight in kg; column 0 holds the initial weight at day 1. All 0 with fewer than 2 weighings.
    rt::DoubleArray bwMatrix;
    bool useBWMatrix = false;   // at least two weighings
    double growthRate = GrowthRateTooFewWeighings;   // k, per day
};

// GrowthCurveAnalysis: the weighing table of an animal and k from its last three points. periods are the
// animal's Period rows in the run's order, read by name: PerDate, PerBW, Metric and IspBWShrunk, each
// weighing in its own units (a weight in lb becomes kg by settings item 15) and, when not shrunk, times
// the full-to-shrunk factor (item 13). A weighing without a weight is left out. k solves the three
// points exactly; equally spaced points give -ln(r) / t for r the ratio of the two gains; two of the
// points on the same day, equal first two weights, or gains that no such curve has, give
// GrowthRateNotFitted. Raises rt::RuntimeError 94 for a weighing without a date, Metric or IspBWShrunk
// value.
GrowthCurveResult GrowthCurveAnalysis(double initialShrunkBW, const QDate &startDate, const db::Rows &periods,
                                      const std::array<double, 19> &modelSettings);

// The rate constant k of W(t) = A - B e^(-k t) through three points (t0, w0), (t0 + t1, w1),
// (t0 + t1 + t2, w2), from the two spans and the two weight differences; GrowthRateNotFitted when
// t1 or t2 is not above 0, the first difference is 0, or no such curve passes through the points.
double GrowthRateOfThreePoints(double t1, double t2, double firstGain, double secondGain);

} // namespace tarv
