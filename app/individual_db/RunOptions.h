#pragma once
// The options of the database tab's pages "Type", "Output" and "Options" that steer the
// individual-management run, its results step and the AFSBW computation; and the click handlers that
// keep their dependent controls usable or not and warn about prerequisites.
//
// Every operation reads the options once, when it starts (ReadRunOptions), and works on that plain copy.

#include "AfsbwComputation.h"

#include "common/InterpolateFromTable.h"

#include <QString>

#include <array>

namespace tarv {

struct GrowState;
class GrowController;

enum class RunMode { GainProjection = 0, FeedRequirement = 1 };
enum class RequirementMethod { MeanBodyWeight = 0, ConvergingAdg = 1 };
// "Project to which end point?" (Option11); None when no end point is selected.
enum class ProjectionEndPoint { None = -1, Select = 0, LowChoice = 1, YieldGrade = 2, BackgroundDays = 3, LiveWeight = 4 };
enum class ResultGrouping { Animal = 0, Pen = 1, Owner = 2, Sex = 3 };
enum class ResultSummary { Sum = 0, Average = 1 };
enum class RetainedProteinMethod { FunctionOfReAndPig = 0, ExponentialDecay = 1 };

struct RunOptions {
    // "Type"
    RunMode mode = RunMode::FeedRequirement;                  // Option1
    double relativeDmi = 100;                                 // Text4, "Relative DMI, %"
    bool forceRelativeDmi = false;                            // Check23 "Force it?"
    bool useGrowthDays = false;                               // Check22
    bool fixedDmi = false;                                    // Check24 "Fixed DMI?"
    ProjectionEndPoint endPoint = ProjectionEndPoint::LowChoice;   // Option11
    double desiredYieldGrade = 0;                             // InputCell(6)
    double backgroundDays = 0;                                // InputCell(7)
    double desiredLiveWeight = 0;                             // InputCell(8)
    RequirementMethod requirementMethod = RequirementMethod::MeanBodyWeight;   // Option2
    double convergenceTolerance = 0.01;                       // Text1, "Error, kg/d"
    double maxIterations = 100;                               // Text2
    InterpolationMethod interpolation = InterpolationMethod::Lagrange;   // Option3; none selected: Linear
    bool cubicSplineBodyWeights = false;                      // Check19
    // "Output"
    bool autoResizeColumns = true;                            // Check15(0)
    bool autoCompactOnClosing = true;                         // Check15(1)
    bool deletePreviousProjections = true;                    // Check15(2)
    bool smallPrintFont = true;                               // Check15(3)
    bool showTimeElapsed = false;                             // Check15(4)
    bool sameMaturityDegree = false;                          // Check18
    double maturityFrom = 0.7;                                // Text5
    double maturityTo = 0.9;                                  // Text6
    bool computeOutsideMaturityRange = false;                 // Check20
    double equalWeightPercent = 1.0;                          // Text7
    std::array<bool, 4> sortBy{true, false, false, false};    // Check16(0..3): Animal, Pen, Owner, Sex
    ResultSummary summary = ResultSummary::Sum;               // Option9
    // "Options"
    AfsbwOptions afsbw;                                       // Option10, Check29, Check34, Text8
    bool observedDofAsBackgroundDays = false;                 // Check35
    bool dietCostFromFeeds = true;                            // Check2
    bool completePeriodsOnly = true;                          // Check8
    bool feedEfficiencyOutputToInput = false;                 // Check11
    double minimumSimulationDays = 500;                       // Text3
    bool adjustEconomicsAfterAllocation = true;               // Check17
    bool compositionOfGainForNEg = false;                     // Check21
    RetainedProteinMethod retainedProtein = RetainedProteinMethod::ExponentialDecay;   // Option12
    bool initialEbfFromEbw = false;                           // Check30
    bool feedFedPerPen = true;                                // Check31
    bool observedAdgIsShrunk = false;                         // Check33

    bool Grouped(ResultGrouping by) const { return sortBy[size_t(by)]; }
};

// The options as the window shows them now; numbers typed into boxes are read leniently (empty or
// invalid text counts as 0).
RunOptions ReadRunOptions(const GrowState &s);

// Whether a check box is one of the run options whose click this file handles.
bool IsRunOptionCheck(const QString &name);
// The click of such a check box, after its value changed: "Check16(0)" to "Check16(3)", "Check18",
// "Check19", "Check21", "Check24", "Check29", "Check35". None of them sets CalculationPending.
void RunOptionCheck_Click(GrowController &controller, const QString &name);

// The click of any "Sort by ?" box (Check16): "Animal" ticked clears and disables "Pen", "Owner" and
// "Sex" and disables "Show what ?" (Frame31); otherwise all four are enabled and keep their values.
void Check16_Click(GrowState &s);

// A new window applies the rules of "ADG, DMI, and Feed Eff. to same maturity degree?" (Check18) and of
// the feed-requirement method (Option2) to their dependent controls at once, so that its start states
// follow the same rules as after a click or a scenario load. No message, no CalculationPending.
void ApplyStartRulesOfRunOptions(GrowState &s);

} // namespace tarv
