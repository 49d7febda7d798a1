#pragma once
// The requirement pass's own steps: the observed values of a weighing (shrunk weight, carcass weight
// and gain, all metric) and the search for the relative intake at which the model's gain meets the
// observed gain.

#include "feeding/UnitConversion.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarv {

// The weighing's columns as the diet row gives them; nullopt for Null.
struct WeighingRow {
    std::optional<double> bodyWeight;       // PerBW, kg or lb by periodMetric
    std::optional<bool> bodyWeightShrunk;   // IspBWShrunk
    bool periodMetric = false;              // Period.Metric
    std::optional<double> carcassWeight;    // HCW, kg or lb by animalMetric
    bool animalMetric = false;              // animal.metric
    std::optional<double> observedAdg;      // oADG, kg/d or lb/d by periodMetric
};

struct ObservedValues {
    double weighingSbw = 0;   // kg shrunk, 0 for none
    double carcassWeight = 0; // kg, 0 for none
    double adg = 0;           // kg/d shrunk, 0 for none
};

// A weight at the weighing (measured, or derived from the carcass) wins over the oADG column. A positive
// weight whose shrunk flag is Null and a weighing on day 0 are errors of the pass.
ObservedValues ReadObservedValues(const WeighingRow &row, double initialSbw, int daysToWeighing, bool adgIsShrunk,
                                  const ModelSettingsArray &settings);

struct ConvergenceSettings {
    bool wanted = false;   // "By converging ADG ..." with a tolerance and a limit given
    double tolerance = 0.01;
    double iterationLimit = 100;
    int method = 1;        // 1 Lagrange, 2 barycentric, 3 Newton, 4 cubic spline, 5 linear
};

// From the window's texts ("Error, kg/d", "Max iterations") and the selected interpolation method (0 to
// 4). An empty tolerance or limit switches the search off; a text that is no number is an error (13).
ConvergenceSettings ReadConvergenceSettings(bool convergeWanted, const QString &tolerance, const QString &limit,
                                            int methodButton);

struct ConvergenceResult {
    bool ran = false;
    bool converged = false;
    double relativeDmi = 0;   // of the last model call
    int modelCalls = 0;       // after the first
};

// Varies the relative intake until the model's gain lies within the tolerance of the observed gain.
// firstRelativeDmi and firstAdg are those of the model call already made; model(relativeDmi) calls the
// model again and gives its ADG; log receives the search's messages.
ConvergenceResult ConvergeIntake(const ConvergenceSettings &settings, double observedAdg, double firstRelativeDmi,
                                 double firstAdg, const std::function<double(double)> &model,
                                 const std::function<void(const QString &)> &log);

} // namespace tarv
