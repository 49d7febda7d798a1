/*
 * Sizes the daily arrays of a run and moves them into and out of the growth model's
 * two-dimensional arrays. Two constant tables pair a model column with a pointer to the member
 * holding its series, and sizing and copying loop over the same tables. A run dimensions the
 * arrays, packs the inputs, calls the model and then copies the results back.
 */
#include "ProjectionRunState.h"

#include "feeding/ModelArguments.h"

namespace tarv {

namespace {

using namespace growth::slot;

using InputMember = rt::DoubleArray DailyInputArrays::*;
using ResultMember = rt::DoubleArray DailyResultArrays::*;

// DataInArray column of each Double input array.
constexpr struct {
    // Only the entry itself ties a column to its array, so a wrong pair would hand the model
    // another quantity without an error.
    InColumn column;
    InputMember array;
} InputColumns[] = {
    {InBCS, &DailyInputArrays::DailyBCS},          {InWind, &DailyInputArrays::DailyWind},
    {InTc, &DailyInputArrays::DailyTc},            {InRH, &DailyInputArrays::DailyRHC},
    {InHRS, &DailyInputArrays::DailyHRS},          {InMud, &DailyInputArrays::DailyMud},
    {InME, &DailyInputArrays::DailyME},            {InNEm, &DailyInputArrays::DailyNEm},
    {InNEg, &DailyInputArrays::DailyNEg},          {InRDMI, &DailyInputArrays::DailyRDMI},
    {InCoat, &DailyInputArrays::DailyHairCoat},    {InDepth, &DailyInputArrays::DailyHairDepth},
    {InHide, &DailyInputArrays::DailyHideCode},    {InAct, &DailyInputArrays::DailyActivity},
    {InCost, &DailyInputArrays::DailyDietCost},    {InTp, &DailyInputArrays::DailyTp},
};

// DataOutArray column of each result array (SA, NEmReq, FeedForGain and FeedCost are not kept).
constexpr struct {
    // Some pairs differ in name, such as REcs with DailyEFG and HairCoat with DailyMud2Adj; the
    // pairing cannot be checked by spelling.
    OutColumn column;
    ResultMember array;
} ResultColumns[] = {
    {SBW, &DailyResultArrays::DailySBW},            {EqSBW, &DailyResultArrays::DailyEqSBW},
    {BFAF, &DailyResultArrays::DailyBFAF},          {EqCW, &DailyResultArrays::DailyEqCW},
    {Comp, &DailyResultArrays::DailyComp},          {CETI, &DailyResultArrays::DailyCETI},
    {DMIAFN, &DailyResultArrays::DailyDMIAFN},      {DMIAF, &DailyResultArrays::DailyDMIAF},
    {MudFactor, &DailyResultArrays::DailyMud1Adj},  {HairCoat, &DailyResultArrays::DailyMud2Adj},
    {DMI, &DailyResultArrays::DailyDMI},            {EI, &DailyResultArrays::DailyEI},
    {TI, &DailyResultArrays::DailyTI},              {RE, &DailyResultArrays::DailyRE},
    {HE, &DailyResultArrays::DailyHE},              {IN, &DailyResultArrays::DailyIN},
    {LCT, &DailyResultArrays::DailyLCT},            {MEcs, &DailyResultArrays::DailyMEcs},
    {NEmcs, &DailyResultArrays::DailyNEmcs},        {FFM, &DailyResultArrays::DailyFFM},
    {REcs, &DailyResultArrays::DailyEFG},           {SWG, &DailyResultArrays::DailySWG},
    {CWP, &DailyResultArrays::DailyCWP},            {CW, &DailyResultArrays::DailyCW},
    {EWG, &DailyResultArrays::DailyEWG},            {FIG, &DailyResultArrays::DailyFIG},
    {FAT, &DailyResultArrays::DailyFAT},            {EBF, &DailyResultArrays::DailyEBF},
    {YG, &DailyResultArrays::DailyYG},              {HideAdj, &DailyResultArrays::DailyHideAdj},
};

} // namespace

void DailyInputArrays::Dim(int days)
{
    // These two are not model columns, so the table loop does not reach them. Bounds 0 to days
    // give days + 1 entries: 92 for 91 days.
    DailyPeriod.Dim(0, days);
    DailyAnimals.Dim(0, days);
    for (const auto &c : InputColumns)
        (this->*c.array).Dim(0, days);
}

void DailyInputArrays::PackInto(rt::DoubleArray &dataInArray, int days) const
{
    for (const auto &c : InputColumns)
        PackDailyInput(this->*c.array, c.column, days, dataInArray);
}

void DailyResultArrays::Dim(int days)
{
    for (const auto &c : ResultColumns)
        (this->*c.array).Dim(0, days);
    // Has no entry in ResultColumns, so it needs its own Dim and CopyFrom leaves it at zero.
    DailyNEmAdj.Dim(0, days);
}

// Overwrites the listed series, so a second call after GroupRun::ApplyDressing would undo its
// shift of DailyCWP and DailyCW.
void DailyResultArrays::CopyFrom(const rt::DoubleArray &dataOutArray, int days)
{
    for (const auto &c : ResultColumns)
        TakeDailyResult(dataOutArray, c.column, days, this->*c.array);
}

} // namespace tarv
