#pragma once
// The options of the database tab's pages "Type", "Output" and "Options" that steer the
// individual-management run, its results step and the AFSBW computation, as plain values.
//
// Every operation takes the options once, when it starts, and works on that plain copy; the scenario
// window makes them from what it shows.

#include "AfsbwComputation.h"

#include "common/InterpolateFromTable.h"

#include <array>

namespace tarv {

enum class RunMode { GainProjection = 0, FeedRequirement = 1 };
enum class RequirementMethod { MeanBodyWeight = 0, ConvergingAdg = 1 };
// "Project to which end point?"; None when no end point is selected.
enum class ProjectionEndPoint { None = -1, Select = 0, LowChoice = 1, YieldGrade = 2, BackgroundDays = 3, LiveWeight = 4 };
enum class ResultGrouping { Animal = 0, Pen = 1, Owner = 2, Sex = 3 };
enum class ResultSummary { Sum = 0, Average = 1 };
enum class RetainedProteinMethod { FunctionOfReAndPig = 0, ExponentialDecay = 1 };

struct RunOptions {
    // Page "Type"
    RunMode mode = RunMode::FeedRequirement;
    double relativeDmi = 100;                                 // "Relative DMI, %"
    bool forceRelativeDmi = false;                            // "Force it?"
    bool useGrowthDays = false;                               // "Use growth days?"
    bool fixedDmi = false;                                    // "Fixed DMI?"
    ProjectionEndPoint endPoint = ProjectionEndPoint::LowChoice;
    double desiredYieldGrade = 0;                             // value of the end point "YG"
    double backgroundDays = 0;                                // value of "Bkgnd d", days
    double desiredLiveWeight = 0;                             // value of "Live BW", kg or lb as the window shows
    RequirementMethod requirementMethod = RequirementMethod::MeanBodyWeight;
    double convergenceTolerance = 0.01;                       // "Error, kg/d"
    double maxIterations = 100;                               // "Max iterations"
    InterpolationMethod interpolation = InterpolationMethod::Lagrange;   // none selected: Linear
    bool cubicSplineBodyWeights = false;                      // "Interpolate BW data using cubic spline method?"
    // Page "Output"
    bool autoResizeColumns = true;                            // "Auto resize columns to fit field size"
    bool autoCompactOnClosing = true;
    bool deletePreviousProjections = true;
    bool smallPrintFont = true;                               // "Use small font to print the simulation results"
    bool showTimeElapsed = false;
    bool sameMaturityDegree = false;                          // "ADG, DMI, and Feed Eff. to same maturity degree?"
    double maturityFrom = 0.7;                                // maturity degree range, 0 to 1
    double maturityTo = 0.9;
    bool computeOutsideMaturityRange = false;                 // "Ignore if not within the range and compute"
    double equalWeightPercent = 1.0;                          // "Maximum % to assume equal BW or CW"
    std::array<bool, 4> sortBy{true, false, false, false};    // "Sort by ?": Animal, Pen, Owner, Sex
    ResultSummary summary = ResultSummary::Sum;               // "Show what ?"
    // Page "Options"
    AfsbwOptions afsbw;
    bool observedDofAsBackgroundDays = false;                 // "Use observed DOF as background days"
    bool dietCostFromFeeds = true;                            // "Always compute diet cost from feed costs?"
    bool completePeriodsOnly = true;                          // "Simulate complete period only?"
    bool feedEfficiencyOutputToInput = false;                 // "Feed efficiency as Output to Input ratio format?"
    double minimumSimulationDays = 500;
    bool adjustEconomicsAfterAllocation = true;               // "Adjust economical analysis after allocation of feed?"
    bool compositionOfGainForNEg = false;                     // "Use composition of gain to compute diet [NEg]?"
    RetainedProteinMethod retainedProtein = RetainedProteinMethod::ExponentialDecay;
    bool initialEbfFromEbw = false;                           // "Always compute initial EBF from EBW?"
    bool feedFedPerPen = true;                                // "Always compute feed fed and cost for each pen?"
    bool observedAdgIsShrunk = false;                         // "Observed ADG is shrunk BW?"

    bool Grouped(ResultGrouping by) const { return sortBy[size_t(by)]; }
};

} // namespace tarv
