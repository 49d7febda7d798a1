#pragma once
// A growth-model call's arguments packed by slot name, for both runs: the switches and the animal's
// items from typed values, a daily series into its DataInArray column, a DataOutArray column back into
// a daily series, and the call's totals from OutVar.

#include "AutoArray.h"
#include "ModelSlots.h"

namespace tarv {

// blnSettings.
struct ModelSwitches {
    bool beef = false, bull = false, dairy = false;
    bool ebfBias = false;             // the empty-body-fat bias adjustment
    bool environmentIntake = false;   // intake adjusted for the environment
    bool coldStress = false;          // maintenance adjusted for cold stress
    bool meanBodyWeight = false;      // the mean-body-weight mode
    bool weighings = false;           // weights through the weighings' curve (BWMatrix)
    bool kgAdjustment = false;        // NEg from the composition of gain
    bool proteinGain = false;         // retained energy from the protein in gain
    bool acclimatization = false;     // the previous temperature's acclimatization
};

// InVar items 0 to 15.
struct ModelItems {
    int days = 0;                           // days 1 to days are simulated
    double ageMonths = 0;
    double implantDmi = 1, holsteinDmi = 1, ionophoreDmi = 1;   // intake multipliers
    double dressingDay = 0;                 // 0: no dressing shift
    double dressingPercent = 0;             // % of shrunk weight
    double knownAdg = 0;                    // kg/d
    double standardReferenceWeight = 0;     // kg
    double finalShrunkWeight = 0;           // kg (AFSBW)
    double ionophoreNEm = 1;                // maintenance-energy multiplier
    double fixedDmi = 0;                    // kg DM/d; 0: predicted
    double fatEfficiency = 0;               // kf
    double proteinEfficiency = 0;           // kp
    double initialEbf = 0;                  // %; 0: estimated
    double meanWeight = 0;                  // kg; 0: from knownAdg
};

// What OutVar holds after a call.
struct ModelTotals {
    double adg = 0;        // kg/d
    double meanSbw = 0;    // kg
    double dietCost = 0;   // $/kg DM, the mean of the days
    double dmi = 0;        // kg DM/d
    double totalDmi = 0;   // kg DM
    double feedCost = 0;   // $
    double ffm = 0;        // feed for maintenance, kg DM/d
};

void PackSwitches(const ModelSwitches &switches, rt::BoolArray &blnSettings);
void PackItems(const ModelItems &items, rt::DoubleArray &InVar);
ModelTotals ReadTotals(const rt::DoubleArray &OutVar);

// Days 0 to lastDay of a daily series into its DataInArray column, and of a DataOutArray column into a
// daily series.
void PackDailyInput(const rt::DoubleArray &daily, growth::slot::InColumn column, int lastDay,
                    rt::DoubleArray &DataInArray);
void TakeDailyResult(const rt::DoubleArray &DataOutArray, growth::slot::OutColumn column, int lastDay,
                     rt::DoubleArray &daily);
// Day 0's shrunk weight, kg: the one input the call takes in DataOutArray.
void PackInitialWeight(double initialSbw, rt::DoubleArray &DataOutArray);
double InitialWeight(const rt::DoubleArray &DataOutArray);

} // namespace tarv
