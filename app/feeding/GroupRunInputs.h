#pragma once
// What a group-management run takes from its scenario besides the periods: the animal, the end points,
// the economics and the run's switches. Weights are kg, prices $ per kg and discounts $ per cwt of
// carcass: the scenario's translation converts English units before the run sees them.

#include "ProjectionRunState.h"

#include <array>
#include <optional>
#include <string>

namespace tarv {

// A value the scenario could not read as a number, raised by the run where it reads its inputs.
struct InputReadError {
    int number = 0;
    std::string description;
    std::string source;
};

struct GroupRunInputs {
    double firstDate = 0;   // day 0 of the run (an automation date)
    // The animal and the economics, metric (ProjectionInputValues names each unit).
    ProjectionInputValues values;
    // Sale price at each end point, $/kg; see EndPoint.
    std::array<double, EndPoint::Count> salePrices{};
    int periodCount = 0;          // growth periods the run simulates
    int backgroundLotDays = 0;    // the background lot end point's day
    // Set when a typed value is no number: the run stops there with this error.
    std::optional<InputReadError> readError;

    // Switches of the model call.
    bool meanWeightMode = false;             // "Use mean BW model?" (enabled and ticked)
    // Shrunk body weight of the mean-body-weight mode, kg; 0 when the mode does not use one.
    double meanShrunkWeightKg = 0;
    bool environmentAdjustsIntake = false;   // "Adjust DMI due to environment effect?"
    bool environmentAdjustsNEm = false;      // "Adjust NEm to heat/cold Stress ?"
    bool acclimatization = false;            // "Adjust for Tp (acclimatization, a2) ?"
    bool environmentTableMetric = true;      // the monthly table's values are metric

    // End points.
    std::array<bool, EndPoint::Count> endPointChosen{};   // Select to sale weight: must be met
    bool confidenceCorrection = false;   // "Use CI to predict EBF -> YG"
    int confidenceLevel = -1;            // 0 80 %, 1 90 %, 2 95 %; -1 none
    bool sensitivityMinus30 = false, sensitivityPlus30 = false;
    // Dressing basis: 0 Select, 1 low Choice, 2 live weight, -1 none; its historical dressing, %.
    int dressingBasis = -1;
    double dressingPercent = 0;
};

} // namespace tarv
