#pragma once
// Economics of one projection: cumulative intake and feed cost, gains and conversions, every cost item
// of a head, discounts, gross sales and net return for each day, and the break-even day.
// All values are metric (kg, $/kg); money is per head unless the name says "all heads".

#include "AutoArray.h"

#include <QString>

namespace tarv {

// The daily results of the growth run that the economics read, indexed by day from 0 to at least n.
// The caller owns them; the routine only reads them.
struct CumulativeDailyInputs {
    const rt::DoubleArray &carcassPercent;  // carcass weight as % of shrunk body weight
    const rt::DoubleArray &shrunkWeight;    // SBW, kg
    const rt::LongArray &heads;             // head count
    const rt::DoubleArray &dmi;             // dry-matter intake per head, kg/d
    const rt::DoubleArray &dietCost;        // $ per kg of dry matter
    const rt::DoubleArray &carcassWeight;   // carcass weight of the run, kg
    const rt::DoubleArray &yieldGrade;      // yield grade of the run
};

// The scalar economic inputs of the scenario (or of one animal).
struct EconomicInputs {
    double saleCarcassWeight = 0;        // kg; above 0 on carcass basis: the sale is valued on it
    float deathLossPercent = 0;          // expected death loss, %
    int deathLossDays = 18;              // days of feeding charged for each dead head
    double purchasePrice = 0;            // $ per kg of initial shrunk weight
    double yardage = 0;                  // $ per head per day
    float feedInterestRate = 0;          // % per year
    float cattleInterestRate = 0;        // % per year
    double trucking = 0;                 // in-trucking, $ per head
    double processing = 0;               // in-processing, $ per head
    double veterinary = 0;               // veterinary and medicine, $ per head
    double other = 0;                    // other cost, $ per head
    double saleCost = 0;                 // $ per head
    bool carcassWeightDiscount = false;
    double minCarcassWeight = 0;         // kg
    double maxCarcassWeight = 0;         // kg
    double underweightDiscount = 0;      // $ per 100 kg
    double overweightDiscount = 0;       // $ per 100 kg
    bool yieldGradeDiscount = false;
    double minYieldGrade = 0;
    double maxYieldGrade = 0;
    double belowYieldGradeDiscount = 0;  // $ per 100 kg
    double aboveYieldGradeDiscount = 0;  // $ per 100 kg
    double salePrice = 0;                // $ per kg
    bool carcassBasis = false;           // prices and discounts on carcass weight, else on SBW
};

// Every output by day, dimensioned 0 to n and cleared by the routine itself. Days that a Part of the
// computation does not reach stay 0 (day 0 of the cost items; discount days where none applies).
struct CumulativeResults {
    // The intake and feed cost of days 1 to i: an intake of day 0 is not fed, and the totals of day 0 are 0.
    rt::DoubleArray cumulativeDmi;            // per head, kg
    rt::DoubleArray cumulativeDmiAllHeads;    // kg
    rt::DoubleArray cumulativeFeedCost;       // per head, $
    rt::DoubleArray cumulativeFeedCostAllHeads;
    rt::DoubleArray gain;                     // shrunk weight gain since day 0, kg
    rt::DoubleArray feedConversion;           // kg DMI per kg shrunk gain
    rt::DoubleArray carcassFeedConversion;    // kg DMI per kg carcass gain
    rt::DoubleArray adg;                      // kg/d
    rt::DoubleArray carcassAdg;               // kg/d
    rt::DoubleArray deadHeadFeedCost;         // $, days 1 to n
    rt::DoubleArray deadHeadYardage;
    rt::DoubleArray deadHeadFeedInterest;
    double purchaseCost = 0;                  // $ (written only when n >= 1)
    rt::DoubleArray yardage;
    rt::DoubleArray cattleInterest;
    rt::DoubleArray feedInterest;
    rt::DoubleArray deathLoss;                // $; 0 where deathLossNotAvailable is set
    rt::DoubleArray carcassWeightDiscount;
    rt::DoubleArray yieldGradeDiscount;
    rt::DoubleArray totalCost;
    rt::DoubleArray grossSales;
    rt::DoubleArray netReturn;
    int breakEvenDay = 0;                     // first day the net return changes sign, 0 when never

    // The heads sold (rounded, halves to even; at least 1).
    int headsSold = 0;
    // Set for a day whose death loss cannot be stated: no heads at the end to sell, or fewer heads
    // on that day than are sold (a day that carries no animals). Reports show "n/a" there; the total
    // cost then carries no death loss.
    rt::BoolArray deathLossNotAvailable;
};

// Computes every output for days 0 to n. Raises rt::RuntimeError: 9 when an input array does not reach
// day n, 5 for a negative n, 6 when the heads sold exceed 32,767 or a result is not a finite number.
void ComputeCumulativeResults(int n, const CumulativeDailyInputs &daily, const EconomicInputs &economics,
                              CumulativeResults &results);

// A day's death loss as report text of the given width (right aligned): "n/a" where it cannot be
// stated, else the amount with the given decimals.
QString DeathLossText(const CumulativeResults &results, int day, int width, int decimals);

// The break-even day of a net-return series (days 0 to n): the first day k >= 1 at which the net return
// goes from below 0 to above 0 or the reverse; 0 when it never does.
int BreakEvenDay(const rt::DoubleArray &netReturn, int n);

// The shortest decimal number that reads back as this float ("0.1" for 0.1f), as a double: a percentage
// kept in single precision, as it was typed.
double DecimalValue(float value);

} // namespace tarv
