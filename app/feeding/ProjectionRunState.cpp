#include "ProjectionRunState.h"

namespace tarv {

namespace {

using InputMember = rt::DoubleArray DailyInputArrays::*;
using ResultMember = rt::DoubleArray DailyResultArrays::*;

// DataInArray column of each Double input array.
constexpr struct {
    int column;
    InputMember array;
} InputColumns[] = {
    {1, &DailyInputArrays::DailyBCS},       {2, &DailyInputArrays::DailyWind},
    {3, &DailyInputArrays::DailyTc},        {4, &DailyInputArrays::DailyRHC},
    {5, &DailyInputArrays::DailyHRS},       {6, &DailyInputArrays::DailyMud},
    {7, &DailyInputArrays::DailyME},        {8, &DailyInputArrays::DailyNEm},
    {9, &DailyInputArrays::DailyNEg},       {10, &DailyInputArrays::DailyRDMI},
    {11, &DailyInputArrays::DailyHairCoat}, {12, &DailyInputArrays::DailyHairDepth},
    {13, &DailyInputArrays::DailyHideCode}, {14, &DailyInputArrays::DailyActivity},
    {15, &DailyInputArrays::DailyDietCost}, {16, &DailyInputArrays::DailyTp},
};

// DataOutArray column of each result array (columns 0, 14, 15, 23 and 33 are not kept).
constexpr struct {
    int column;
    ResultMember array;
} ResultColumns[] = {
    {1, &DailyResultArrays::DailySBW},     {2, &DailyResultArrays::DailyEqSBW},
    {3, &DailyResultArrays::DailyBFAF},    {4, &DailyResultArrays::DailyEqCW},
    {5, &DailyResultArrays::DailyComp},    {6, &DailyResultArrays::DailyCETI},
    {7, &DailyResultArrays::DailyDMIAFN},  {8, &DailyResultArrays::DailyDMIAF},
    {9, &DailyResultArrays::DailyMud1Adj}, {10, &DailyResultArrays::DailyMud2Adj},
    {11, &DailyResultArrays::DailyDMI},    {12, &DailyResultArrays::DailyEI},
    {13, &DailyResultArrays::DailyTI},     {16, &DailyResultArrays::DailyRE},
    {17, &DailyResultArrays::DailyHE},     {18, &DailyResultArrays::DailyIN},
    {19, &DailyResultArrays::DailyLCT},    {20, &DailyResultArrays::DailyMEcs},
    {21, &DailyResultArrays::DailyNEmcs},  {22, &DailyResultArrays::DailyFFM},
    {24, &DailyResultArrays::DailyEFG},    {25, &DailyResultArrays::DailySWG},
    {26, &DailyResultArrays::DailyCWP},    {27, &DailyResultArrays::DailyCW},
    {28, &DailyResultArrays::DailyEWG},    {29, &DailyResultArrays::DailyFIG},
    {30, &DailyResultArrays::DailyFAT},    {31, &DailyResultArrays::DailyEBF},
    {32, &DailyResultArrays::DailyYG},     {34, &DailyResultArrays::DailyHideAdj},
};

} // namespace

void DailyInputArrays::Dim(int days)
{
    DailyPeriod.Dim(0, days);
    DailyAnimals.Dim(0, days);
    for (const auto &c : InputColumns)
        (this->*c.array).Dim(0, days);
}

void DailyInputArrays::PackInto(rt::DoubleArray &dataInArray, int days) const
{
    for (const auto &c : InputColumns) {
        const rt::DoubleArray &daily = this->*c.array;
        for (int d = 0; d <= days; ++d)
            dataInArray(c.column, d) = daily(d);
    }
}

void DailyResultArrays::Dim(int days)
{
    for (const auto &c : ResultColumns)
        (this->*c.array).Dim(0, days);
    DailyNEmAdj.Dim(0, days);
}

void DailyResultArrays::CopyFrom(const rt::DoubleArray &dataOutArray, int days)
{
    for (const auto &c : ResultColumns) {
        rt::DoubleArray &daily = this->*c.array;
        for (int d = 0; d <= days; ++d)
            daily(d) = dataOutArray(c.column, d);
    }
}

} // namespace tarv
