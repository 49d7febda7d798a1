/*
 * Hands a run over to the shared cumulative cost calculation: one function copies the scenario's
 * prices, rates and limits into EconomicInputs, and the other passes those with the run's daily
 * arrays to ComputeCumulativeResults.
 */
#include "RunEconomics.h"

namespace tarv {

EconomicInputs ScenarioEconomicInputs(const ProjectionInputValues &p, bool carcassDiscounts, bool yieldGradeDiscounts)
{
    // The sale price and the carcass basis are not set here; ComputeColumn in the summary report
    // fills in both before it uses the result.
    EconomicInputs e;
    e.deathLossPercent = p.DeathLossPercent;
    e.deathLossDays = p.DeathLossDays;
    e.purchasePrice = p.PurchasePrice;
    e.yardage = p.YardageCharge;
    e.feedInterestRate = p.FeedInterestRate;
    e.cattleInterestRate = p.CattleInterestRate;
    e.trucking = p.InTruckingCost;
    e.processing = p.InProcessingCost;
    e.saleCost = p.SaleCost;
    e.carcassWeightDiscount = carcassDiscounts;
    e.minCarcassWeight = p.MinCW;
    e.maxCarcassWeight = p.MaxCW;
    e.underweightDiscount = p.UnderweightDiscount;
    e.overweightDiscount = p.OverweightDiscount;
    e.yieldGradeDiscount = yieldGradeDiscounts;
    e.minYieldGrade = p.MinYG;
    e.maxYieldGrade = p.MaxYG;
    e.belowYieldGradeDiscount = p.LowerYGDiscount;
    e.aboveYieldGradeDiscount = p.GreaterYGDiscount;
    return e;
}

void ComputeRunEconomics(const ProjectionRunState &run, int lastDay, const EconomicInputs &economics,
                         CumulativeResults &results)
{
    const DailyResultArrays &out = run.DailyResults;
    const DailyInputArrays &in = run.DailyInputs;
    // The list is matched by position, so its order must follow the receiving type. Two swapped
    // arrays of the same type would still compile.
    ComputeCumulativeResults(lastDay, {out.DailyCWP, out.DailySBW, in.DailyAnimals, out.DailyDMI, in.DailyDietCost,
                                       out.DailyCW, out.DailyYG},
                             economics, results);
}

} // namespace tarv
