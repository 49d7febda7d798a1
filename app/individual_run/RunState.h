#pragma once
// What one individual-management run works on: the window's inputs taken when it starts, the animal's
// inputs, the values of one model pass and the run's own state (the daily arrays shared in type with the
// group run, the growth model's call arrays, the run's log). Nothing here is process-wide: every run
// owns its state.

#include "AutoArray.h"
#include "feeding/ProjectionRunState.h"
#include "feeding/UnitConversion.h"
#include "individual_db/RunOptions.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace tarv {

// The three kinds of model pass.
enum class PassMode {
    WholeSpan,     // gain projection, one pass per animal over all its diets
    PerPeriod,     // gain projection, one pass per weighing of the animal
    Requirement,   // feed requirement, one pass per weighing, days 0 to the weighing
};

// The scenario window's boxes and ticks that the run reads besides the database tab's run options, taken
// when the run starts. Boxes keep their text: each is read where the run uses it, as the run reads it.
struct RunWindowInputs {
    QString databasePath;                           // the database the run works on
    bool metricWindow = true;                       // the economic boxes are metric
    ModelSettingsArray settings{};
    QString minCarcassWeight = QStringLiteral("270");   // kg or lb carcass
    QString maxCarcassWeight = QStringLiteral("380");
    bool carcassDiscounts = true;                   // "Compute carcass discounts ?"
    QString underweightDiscount = QStringLiteral("22");   // $/cwt carcass
    QString overweightDiscount = QStringLiteral("33");
    bool yieldGradeDiscounts = true;                // "Compute yield grade discounts ?"
    QString lowerYgDiscount = QStringLiteral("0");
    QString greaterYgDiscount = QStringLiteral("22");
    QString purchasePrice = QStringLiteral("1.50");       // $/kg or $/lb body weight
    QString lowChoicePrice = QStringLiteral("2.65");      // $/kg or $/lb carcass
    QString desiredYieldGrade;                      // value of the end point "YG"
    QString desiredLiveWeight;                      // value of the end point "Live BW", kg or lb
    QString backgroundDays;                         // value of the end point "Bkgnd d", days
    QString desiredDaysOnFeed = QStringLiteral("100");    // days; the requirement passes' background end point
    QString minDesiredYg = QStringLiteral("3.2");
    QString maxDesiredYg = QStringLiteral("3.9");
    QString ageMonths = QStringLiteral("12");
    bool ebfBiasAdjustment = true;                  // "Use bias adjustment for initial EBF ?"
    QString inProcessingCost = QStringLiteral("30");      // $/head
    QString cattleInterest = QStringLiteral("9");         // %/year
    QString feedInterest = QStringLiteral("9");           // %/year
    QString yardage = QStringLiteral("0.40");             // $/head/day
    QString deathLoss = QStringLiteral("2");              // %
    QString deathLossDays = QStringLiteral("18");         // days
    // "Use CI to predict EBF -> YG" and its confidence level (0 80%, 1 90%, 2 95%; -1 none selected).
    bool ebfConfidenceInterval = true;
    int confidenceLevel = 0;
    // "Carcass dressing, %": the end point whose historical dressing is applied (0 Select, 1 Choice-,
    // 2 Live BW; -1 none selected) and the three percentages as typed, in that order.
    int dressingEndPoint = 1;
    std::array<QString, 3> dressingPercent{QStringLiteral("62"), QStringLiteral("63"), QStringLiteral("60")};
    // The converging feed-requirement method as typed: "Error, kg/d", "Max iterations", and the selected
    // "Interpolation method" (0 to 4, -1 none).
    QString convergenceTolerance = QStringLiteral("0.01");
    QString maxIterations = QStringLiteral("100");
    int interpolationMethod = 0;
    // The maturity degree range (0 to 1) and "Maximum % to assume equal BW or CW", as typed.
    QString maturityFrom = QStringLiteral("0.7");
    QString maturityTo = QStringLiteral("0.9");
    QString equalWeightPercent = QStringLiteral("1.0");
    // Switches handed to the growth model.
    bool adjustDmiForEnvironment = false;           // "Adjust DMI  due to environment effect?"
    bool adjustNEmForStress = false;                // "Adjust NEm to heat/cold Stress ?"
    bool acclimatization = false;                   // "Adjust for Tp (acclimatization, a2) ?"
};

// All that a run takes from the window when it starts.
struct IndividualRunInputs {
    RunOptions options;
    RunWindowInputs window;
};

// The window's environment option as a run finds it at its start: not used, refused (the run stops before
// the database is touched), or used with its monthly table.
enum class RunEnvironment { NotUsed, Refused, Used };

// An animal's inputs for all of its passes, metric (weights kg, prices per kg). The members of the
// shared ProjectionInputValues (AFSBW, initial shrunk weight, prices, costs, discounts, end points, age
// and the two intake multipliers) are written there.
struct AnimalInputs {
    qlonglong record = 0;          // AnimalRecord
    QString id;                    // AnimalID
    bool metric = false;           // the record's own units
    double initialObservedEbf = 0; // %, 0: the model estimates it
    double salePrice = 0;          // $/kg carcass
    double vetMed = 0;             // $/head
    double otherCost = 0;          // $/head
    bool beef = false, dairy = false, bull = false;
    bool flag1 = false;            // Flag1: the animal's daily economics are wanted
    double observedDof = 0;        // oDOF, observed days on feed (gain projection)
};

// The values of one model pass.
struct PassValues {
    PassMode mode = PassMode::WholeSpan;
    int lastDay = 0;               // N: SimulationDays, or DaysToWeighing in the requirement pass
    int daysToWeighing = 0;        // the per-weighing passes: days from the start to the weighing
    double startDate = 0;          // date of day 0
    double ionophoreDmi = 0;       // intake multiplier of the pass (its first diet)
    double ionophoreNEm = 0;       // NEm multiplier of the pass when calculating ADG
    double relativeDmiOverride = 0;   // whole span: the animal's own relative intake, 0 for none
    int headCount = 1;             // head of the pen
    double fixedDmi = 0;           // per-period projection: the fixed intake, kg DM/d (0 = predicted)
    size_t dietRowOnLastDay = 0;   // the diet row in force on day N
    double observedAdg = 0;        // requirement pass: the period's observed gain, kg/d shrunk
    bool useGrowthCurve = false;   // requirement pass: daily weights from the weighings
    // Taken back from the model.
    double predictedAdg = 0, predictedDmi = 0, predictedTotalDmi = 0, predictedFfm = 0, dmiForGain = 0;
};

// The run's log: one entry per model or convergence message, shown when the run finishes normally.
struct IndividualRunLog {
    QString text;
    // "Animal: ", the record as number text (a blank before a positive number), CR LF, the message, CR LF.
    void Append(qlonglong animalRecord, const QString &message);
};

// Everything a run keeps from pass to pass.
struct IndividualRunState {
    // SimulationDays, EndPointDays, DailyInputs (DailyAnimals is the daily head count), DailyResults and
    // ProjectionInputs, as the group run keeps them.
    ProjectionRunState run;
    AnimalInputs animal;
    PassValues pass;
    // The growth model's call arrays: InVar, blnSettings and OutVar live for the whole run.
    rt::DoubleArray InVar{0, 15};
    rt::BoolArray blnSettings{0, 10};
    rt::DoubleArray OutVar{0, 7};
    rt::DoubleArray DataInArray, DataOutArray, BWMatrix;
    // DataInArray and DataOutArray storage of other pass lengths, for the passes to come.
    std::vector<rt::DoubleArray> keptCallArrays;
    std::string MSG;
    double GrowthRateK = 0;
    IndividualRunLog log;
};

} // namespace tarv
