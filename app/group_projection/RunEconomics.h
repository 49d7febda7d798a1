#pragma once
// The cumulative economics of a projection: the economic inputs from the scenario's boxes and the
// cumulative results over the days of a run's daily inputs and results.

#include "feeding/ProjectionRunState.h"

#include "common/CumulativeResults.h"

namespace tarv {

// Prices, costs, rates, carcass-weight limits and yield-grade limits as the scenario's boxes give them,
// with the two discount switches. The sale price, the sale carcass weight, the animal's own costs and the
// basis are the caller's.
EconomicInputs ScenarioEconomicInputs(const ProjectionInputValues &p, bool carcassDiscounts, bool yieldGradeDiscounts);

// ComputeCumulativeResults over days 0 to lastDay of the run's daily inputs and results.
void ComputeRunEconomics(const ProjectionRunState &run, int lastDay, const EconomicInputs &economics,
                         CumulativeResults &results);

} // namespace tarv
