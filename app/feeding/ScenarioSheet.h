#pragma once
// What a group run, its reports, the result grid and the printouts read of a scenario besides the run's
// own inputs (GroupRunInputs): the boxes as the user typed them (a printout prints the typed text,
// formatted), the choices, the periods and the monthly environment table. Weights and energies are in the
// scenario's unit (`metric`: kg and Mcal/kg, else lb and Mcal/lb). Made by one translation in the scenario
// window's folder.

#include "GridState.h"
#include "UnitConversion.h"

#include <QString>

#include <array>
#include <vector>

namespace tarv {

// Growth periods 1 to N (slot 0 unused), in the scenario's unit.
struct ScenarioPeriods {
    std::vector<int> days, animals;   // days fed; head
    std::vector<double> dietCost;     // $ per kg (lb) of dry matter
    std::vector<double> relativeDmi;  // %
    std::vector<double> me, nem, neg; // Mcal per kg (lb) of dry matter
    std::vector<double> bcs, activity, hideCode;
};

// The group reports a run can write, each with its own tick.
enum class GroupReportKind { Growth, FeedEfficiency, Summary };

struct ScenarioSheet {
    bool metric = true;                // the scenario's unit
    bool metricUnitChosen = true;      // the "Metric" unit option is the one selected
    bool beef = true, dairy = false;   // the animal type
    ModelSettingsArray modelSettings{};

    // Basic inputs, as typed.
    QString animalId, firstDate, ageMonths, initialWeight, adjustedFinalWeight, carcassWeightMin,
        carcassWeightMax, saleWeightMin, saleWeightMax, periodCount;
    bool initialWeightShrunk = false, finalWeightShrunk = false;   // the weight is shrunk, not full
    bool implants = false, holstein = false, ionophore = false;

    ScenarioPeriods periods;

    // Economics, as typed ($ per kg or lb where a price is per weight; discounts $ per cwt).
    QString purchasePrice, yardage, inTruckingCost, saleCost, inProcessingCost, deathLossPercent,
        cattleInterestRate, deathLossDays, feedInterestRate, backgroundLotDays, yieldGradeEndPoint,
        desiredSaleWeight, selectPrice, lowChoicePrice, backgroundPrice, yieldGradePrice, desiredWeightPrice,
        minDesiredYieldGrade, maxDesiredYieldGrade, lowerYgDiscount, greaterYgDiscount, underweightDiscount,
        overweightDiscount;
    // The historical dressing % of the chosen dressing basis, as typed; empty when no basis is chosen.
    bool dressingChosen = false;
    QString dressingPercent;
    bool carcassBasis = false;         // prices on carcass, not shrunk weight
    bool carcassDiscounts = false;     // carcass-weight discounts apply
    bool yieldGradeDiscounts = false;  // yield-grade discounts apply

    // End points shown in the summary: Select, low Choice, yield grade, background lot, sale weight.
    std::array<bool, 5> endPointShown{};
    bool sensitivityMinus30 = false, sensitivityPlus30 = false;
    int breakevenEndPoint = 0;         // 1 to 5, 0 for none
    bool quickSummary = false;         // the quick summary line goes to its text window
    bool quickSummaryShort = false;    // the quick summary's short form
    // The reports ticked for the run.
    std::array<bool, 3> reportChosen{};   // by GroupReportKind
    bool ReportChosen(GroupReportKind kind) const { return reportChosen[size_t(kind)]; }

    // Environment.
    bool environmentTableMetric = true;   // the table's values are metric
    bool monthlyEnvironment = false;      // the monthly averages are the environment's source
    QString environmentFile, weatherFile; // as the boxes show them
    GridState environmentTable;           // the monthly table, rows 1 to 12, columns 1 to 8
    bool adjustNEmForStress = false, adjustDmiForEnvironment = false;
};

} // namespace tarv
