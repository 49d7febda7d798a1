#pragma once
// What a projection run leaves behind for the result grid, the reports and the printouts: the number of
// simulated days, the day-by-day inputs handed to the growth model, the day-by-day results copied back,
// the end-point days, the run's scalar inputs (metric) and the sale price of each end point.
// Every scenario window keeps its own; the individual-management run fills the same types per animal.

#include "AutoArray.h"

#include <array>
#include <vector>

namespace tarv {

// Indexes of EndPointDays and SalePrices (entry 0 carries nothing).
namespace EndPoint {
constexpr int Select = 1, Choice = 2, YieldGrade = 3, BackgroundLot = 4, SaleWeight = 5;
constexpr int SelectMinus30 = 6, ChoiceMinus30 = 7, SelectPlus30 = 8, ChoicePlus30 = 9;
constexpr int Count = 10;
} // namespace EndPoint

// Daily inputs, days 0 to SimulationDays; the comment names the column of the model's DataInArray.
struct DailyInputArrays {
    rt::IntArray DailyPeriod;       // growth period of the day (1 to n)
    rt::LongArray DailyAnimals;     // head
    rt::DoubleArray DailyBCS;       // 1 body condition score
    rt::DoubleArray DailyWind;      // 2 km/h
    rt::DoubleArray DailyTc;        // 3 current temperature, °C
    rt::DoubleArray DailyRHC;       // 4 relative humidity, %
    rt::DoubleArray DailyHRS;       // 5 hours of sunshine
    rt::DoubleArray DailyMud;       // 6 cm
    rt::DoubleArray DailyME;        // 7 Mcal/kg DM
    rt::DoubleArray DailyNEm;       // 8 Mcal/kg DM
    rt::DoubleArray DailyNEg;       // 9 Mcal/kg DM
    rt::DoubleArray DailyRDMI;      // 10 relative intake, %
    rt::DoubleArray DailyHairCoat;  // 11 hair-coat condition code
    rt::DoubleArray DailyHairDepth; // 12 cm
    rt::DoubleArray DailyHideCode;  // 13
    rt::DoubleArray DailyActivity;  // 14 activity factor
    rt::DoubleArray DailyDietCost;  // 15 $/kg DM
    rt::DoubleArray DailyTp;        // 16 previous temperature, °C

    // Every array dimensioned 0 to days, all zero.
    void Dim(int days);
    // The model's input array (column 0 to 16 by day 0 to days), column 0 left at 0.
    void PackInto(rt::DoubleArray &dataInArray, int days) const;
};

// Daily results, days 0 to SimulationDays; the comment names the column of the model's DataOutArray.
struct DailyResultArrays {
    rt::DoubleArray DailySBW;       // 1 shrunk body weight, kg
    rt::DoubleArray DailyEqSBW;     // 2 equivalent SBW, kg
    rt::DoubleArray DailyBFAF;      // 3 body-fat adjustment factor of intake
    rt::DoubleArray DailyEqCW;      // 4 equivalent carcass weight, kg
    rt::DoubleArray DailyComp;      // 5 body-condition factor
    rt::DoubleArray DailyCETI;      // 6 effective temperature index, °C
    rt::DoubleArray DailyDMIAFN;    // 7 intake adjustment factor without night cooling
    rt::DoubleArray DailyDMIAF;     // 8 intake adjustment factor for temperature
    rt::DoubleArray DailyMud1Adj;   // 9 mud factor of intake
    rt::DoubleArray DailyMud2Adj;   // 10 hair-coat condition factor
    rt::DoubleArray DailyDMI;       // 11 dry-matter intake, kg/d
    rt::DoubleArray DailyEI;        // 12 external insulation
    rt::DoubleArray DailyTI;        // 13 tissue insulation
    rt::DoubleArray DailyRE;        // 16 retained energy before cold stress, Mcal/d
    rt::DoubleArray DailyHE;        // 17 heat production, Mcal/m²/d
    rt::DoubleArray DailyIN;        // 18 total insulation
    rt::DoubleArray DailyLCT;       // 19 lower critical temperature, °C
    rt::DoubleArray DailyMEcs;      // 20 ME of cold stress, Mcal/d
    rt::DoubleArray DailyNEmcs;     // 21 NEm requirement with cold stress, Mcal/d
    rt::DoubleArray DailyFFM;       // 22 feed for maintenance, kg/d
    rt::DoubleArray DailyEFG;       // 24 retained energy after cold stress, Mcal/d
    rt::DoubleArray DailySWG;       // 25 shrunk weight gain, kg/d
    rt::DoubleArray DailyCWP;       // 26 carcass weight as % of SBW (after the dressing shift)
    rt::DoubleArray DailyCW;        // 27 carcass weight, kg (after the dressing shift)
    rt::DoubleArray DailyEWG;       // 28 empty-body weight gain, kg/d
    rt::DoubleArray DailyFIG;       // 29 fat in gain, %
    rt::DoubleArray DailyFAT;       // 30 body fat, kg
    rt::DoubleArray DailyEBF;       // 31 empty-body fat, %
    rt::DoubleArray DailyYG;        // 32 yield grade
    rt::DoubleArray DailyHideAdj;   // 34 hide factor
    rt::DoubleArray DailyNEmAdj;    // written by no run: all 0

    // Every array dimensioned 0 to days, all zero.
    void Dim(int days);
    // Days 0 to days of the model's output array (column first, day second).
    void CopyFrom(const rt::DoubleArray &dataOutArray, int days);
};

// The run's scalar inputs, metric.
struct ProjectionInputValues {
    double AFSBW = 0;               // adjusted final shrunk body weight, kg
    double InitialSBW = 0;          // kg
    double MinCW = 0, MaxCW = 0;    // carcass weight, kg
    double MinSBW = 0, MaxSBW = 0;  // kg
    double PurchasePrice = 0;       // $/kg BW
    double InTruckingCost = 0;      // $/hd
    double InProcessingCost = 0;    // $/hd
    float CattleInterestRate = 0;   // %/year
    float FeedInterestRate = 0;     // %/year
    double YardageCharge = 0;       // $/hd/d
    double SaleCost = 0;            // $/hd
    float DeathLossPercent = 0;     // %
    int DeathLossDays = 0;
    double UnderweightDiscount = 0; // $/cwt carcass
    double OverweightDiscount = 0;
    double LowerYGDiscount = 0;
    double GreaterYGDiscount = 0;
    double AgeMonths = 0;
    double DesiredYG = 0;           // end point 3
    double DesiredSaleSBW = 0;      // end point 5, kg
    double MinYG = 0, MaxYG = 0;    // lowered by the confidence correction when it is on
    double ImplantDMIMultiplier = 0;
    double HolsteinDMIMultiplier = 0;
    double IonophoreDMIMultiplier = 0;
    double IonophoreNEmMultiplier = 0;
    bool UseEBFBias = false;
};

struct ProjectionRunState {
    // Simulated days of the run: the upper index of every daily array.
    int SimulationDays = 0;
    // Day on which each end point is reached (0: not met); see EndPoint.
    std::array<int, EndPoint::Count> EndPointDays{};
    DailyInputArrays DailyInputs;
    DailyResultArrays DailyResults;
    ProjectionInputValues ProjectionInputs;
    // Sale price at each end point, $/kg; see EndPoint.
    std::array<double, EndPoint::Count> SalePrices{};
    // Date of day 0.
    double FirstSimulationDate = 0;
    // Days of growth periods 1 to n as the run expanded them: period 1 holds day 0 as well (slot 0 unused).
    std::vector<int> PeriodDays;
};

} // namespace tarv
