#pragma once
// What one individual-management run works on: the window's inputs taken when it starts, the animal's
// inputs, the values of one model pass and the run's own state (the daily arrays shared in type with the
// group run, the growth model's call arrays, the run's log). Nothing here is process-wide: every run
// owns its state.

#include "AutoArray.h"
#include "feeding/ProjectionRunState.h"
#include "feeding/UnitConversion.h"

#include <QString>

#include <string>

namespace tarv {

struct GrowState;

// The three kinds of model pass.
enum class PassMode {
    WholeSpan,     // gain projection, one pass per animal over all its diets
    PerPeriod,     // gain projection, one pass per weighing of the animal
    Requirement,   // feed requirement, one pass per weighing, days 0 to the weighing
};

// The scenario window's boxes and ticks that the run reads besides the database tab's run options.
// Boxes keep their text: each is read where the run uses it, as the run reads it.
struct RunWindowInputs {
    bool metricWindow = true;                       // Unit(0): the economic boxes are metric
    ModelSettingsArray settings{};
    QString minCarcassWeight = QStringLiteral("270");   // InputCell(3)
    QString maxCarcassWeight = QStringLiteral("380");   // InputCell(4)
    bool carcassDiscounts = true;                   // Check3 "Compute carcass discounts ?"
    QString underweightDiscount = QStringLiteral("22");   // InputCell(31), $/cwt carcass
    QString overweightDiscount = QStringLiteral("33");    // InputCell(32)
    bool yieldGradeDiscounts = true;                // Check4 "Compute yield grade discounts ?"
    QString lowerYgDiscount = QStringLiteral("0");        // InputCell(35)
    QString greaterYgDiscount = QStringLiteral("22");     // InputCell(34)
    QString purchasePrice = QStringLiteral("1.50");       // InputCell(22), $/kg or $/lb body weight
    QString lowChoicePrice = QStringLiteral("2.65");      // InputCell(36), $/kg or $/lb carcass
    QString desiredYieldGrade;                      // InputCell(6)
    QString desiredLiveWeight;                      // InputCell(8), kg or lb
    QString minDesiredYg = QStringLiteral("3.2");         // InputCell(56)
    QString maxDesiredYg = QStringLiteral("3.9");         // InputCell(55)
    QString ageMonths = QStringLiteral("12");             // InputCell(48)
    bool ebfBiasAdjustment = true;                  // Check6(2) "Use bias adjustment for initial EBF ?"
    QString inProcessingCost = QStringLiteral("30");      // InputCell(24), $/head
    QString cattleInterest = QStringLiteral("9");         // InputCell(25), %/year
    QString feedInterest = QStringLiteral("9");           // InputCell(26), %/year
    QString yardage = QStringLiteral("0.40");             // InputCell(27), $/head/day
    QString deathLoss = QStringLiteral("2");              // InputCell(29), %
    QString deathLossDays = QStringLiteral("18");         // InputCell(33)
    // Switches handed to the growth model.
    bool adjustDmiForEnvironment = false;           // Check10 "Adjust DMI  due to environment effect?"
    bool adjustNEmForStress = false;                // Check9 "Adjust NEm to heat/cold Stress ?"
    bool acclimatization = false;                   // Check25 "Adjust for Tp (acclimatization, a2) ?"
};

// The window's values now.
RunWindowInputs ReadRunWindowInputs(GrowState &s);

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
    std::string MSG;
    double GrowthRateK = 0;
    IndividualRunLog log;
};

} // namespace tarv
