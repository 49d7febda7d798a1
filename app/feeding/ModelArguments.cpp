/*
 * Moves values between structs with named fields and the numbered slots of the growth model's
 * arrays. The Pack functions fill the inputs before a model call, and ReadTotals and
 * TakeDailyResult fetch the results after it. Daily series are copied a whole column at a time.
 */
#include "ModelArguments.h"

namespace tarv {

using namespace growth::slot;

// Writes false as well as true, so an array that is used again keeps no switch from an earlier
// call.
void PackSwitches(const ModelSwitches &s, rt::BoolArray &blnSettings)
{
    blnSettings(SetBeef) = s.beef;
    blnSettings(SetBull) = s.bull;
    blnSettings(SetDairy) = s.dairy;
    blnSettings(SetBias) = s.ebfBias;
    blnSettings(SetEnvironment) = s.environmentIntake;
    blnSettings(SetColdStress) = s.coldStress;
    blnSettings(SetMeanWeight) = s.meanBodyWeight;
    blnSettings(SetWeighings) = s.weighings;
    blnSettings(SetKgAdjustment) = s.kgAdjustment;
    blnSettings(SetProteinGain) = s.proteinGain;
    blnSettings(SetAcclimatization) = s.acclimatization;
}

void PackItems(const ModelItems &i, rt::DoubleArray &InVar)
{
    InVar(InDays) = i.days;
    InVar(InAgeMonths) = i.ageMonths;
    InVar(InImplantDmi) = i.implantDmi;
    InVar(InHolsteinDmi) = i.holsteinDmi;
    InVar(InIonophoreDmi) = i.ionophoreDmi;
    InVar(InDressingDay) = i.dressingDay;
    InVar(InDressingPercent) = i.dressingPercent;
    InVar(InKnownAdg) = i.knownAdg;
    InVar(InStandardReferenceWeight) = i.standardReferenceWeight;
    InVar(InFinalShrunkWeight) = i.finalShrunkWeight;
    InVar(InIonophoreNEm) = i.ionophoreNEm;
    InVar(InFixedDmi) = i.fixedDmi;
    InVar(InFatEfficiency) = i.fatEfficiency;
    InVar(InProteinEfficiency) = i.proteinEfficiency;
    InVar(InInitialEbf) = i.initialEbf;
    InVar(InMeanWeight) = i.meanWeight;
}

ModelTotals ReadTotals(const rt::DoubleArray &OutVar)
{
    ModelTotals t;
    t.adg = OutVar(OutAdg);
    t.meanSbw = OutVar(OutMeanSbw);
    t.dietCost = OutVar(OutDietCost);
    t.dmi = OutVar(OutDmi);
    t.totalDmi = OutVar(OutTotalDmi);
    t.feedCost = OutVar(OutFeedCost);
    t.ffm = OutVar(OutFfm);
    return t;
}

// Copies days 0 to lastDay, both included, so lastDay = 0 copies one value. A negative lastDay
// returns before any range is asked for and leaves the array unchanged.
void PackDailyInput(const rt::DoubleArray &daily, InColumn column, int lastDay, rt::DoubleArray &DataInArray)
{
    if (lastDay < 0)
        return;
    // Both ends checked once; every day of the column lies one stride further on.
    const double *from = daily.Run(0, lastDay);
    double *to = DataInArray.Row(column, 0, lastDay);
    // Neighbouring days of one column are not neighbours in memory. With a stride of 5, day 2 goes
    // to the tenth element after day 0.
    const std::ptrdiff_t stride = DataInArray.Stride();
    for (int d = 0; d <= lastDay; ++d)
        to[d * stride] = from[d];
}

// The reverse of PackDailyInput: here the source is strided and the target is contiguous. Days
// after lastDay in the target keep their old values.
void TakeDailyResult(const rt::DoubleArray &DataOutArray, OutColumn column, int lastDay, rt::DoubleArray &daily)
{
    if (lastDay < 0)
        return;
    const double *from = DataOutArray.Row(column, 0, lastDay);
    double *to = daily.Run(0, lastDay);
    const std::ptrdiff_t stride = DataOutArray.Stride();
    for (int d = 0; d <= lastDay; ++d)
        to[d] = from[d * stride];
}

// The starting weight travels in day 0 of the output array, not in an input array. InitialWeight
// reads the same cell, so it returns whatever was written there last.
void PackInitialWeight(double initialSbw, rt::DoubleArray &DataOutArray) { DataOutArray(SBW, 0) = initialSbw; }

double InitialWeight(const rt::DoubleArray &DataOutArray) { return DataOutArray(SBW, 0); }

} // namespace tarv
