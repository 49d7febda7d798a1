#include "ModelCall.h"

#include "feeding/ModelArguments.h"

#include <algorithm>

namespace tarv {

namespace {

using namespace growth::slot;

// DataOutArray columns copied into the daily results.
constexpr struct {
    OutColumn column;
    rt::DoubleArray DailyResultArrays::*array;
} ResultColumns[] = {
    {SBW, &DailyResultArrays::DailySBW}, {EqSBW, &DailyResultArrays::DailyEqSBW}, {BFAF, &DailyResultArrays::DailyBFAF},
    {EqCW, &DailyResultArrays::DailyEqCW}, {DMI, &DailyResultArrays::DailyDMI},   {FFM, &DailyResultArrays::DailyFFM},
    {SWG, &DailyResultArrays::DailySWG}, {CWP, &DailyResultArrays::DailyCWP},     {CW, &DailyResultArrays::DailyCW},
    {EWG, &DailyResultArrays::DailyEWG}, {EBF, &DailyResultArrays::DailyEBF},     {YG, &DailyResultArrays::DailyYG},
};

// Call arrays of other lengths kept for later passes: a few are enough for the weighings of a pen.
constexpr size_t KeptCallArrays = 8;

bool HasShape(const rt::DoubleArray &a, long rows, long days)
{
    return a.Dimensions() == 2 && a.LBound(1) == 0 && a.UBound(1) == rows && a.LBound(2) == 0 && a.UBound(2) == days;
}

// Gives a call array the shape (0 To rows, 0 To days) with every element 0, on storage of that shape that
// the run already holds where it can (the array's own or one kept from an earlier pass), so that passes
// of lengths seen before neither allocate nor give memory back.
void ZeroedCallArray(rt::DoubleArray &a, std::vector<rt::DoubleArray> &kept, long rows, long days)
{
    if (HasShape(a, rows, days)) {
        a.Fill(0);
        return;
    }
    rt::DoubleArray next;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const rt::DoubleArray &k) { return HasShape(k, rows, days); });
    if (found != kept.end()) {
        next = std::move(*found);
        kept.erase(found);
        next.Fill(0);
    } else {
        next.Dim(0, rows, 0, days);
    }
    if (a.IsDimensioned()) {
        kept.push_back(std::move(a));
        if (kept.size() > KeptCallArrays)
            kept.erase(kept.begin());
    }
    a = std::move(next);
}

} // namespace

void PackModelCall(IndividualRunState &st, const RunWindowInputs &w, const RunOptions &o)
{
    const PassValues &pass = st.pass;
    const AnimalInputs &animal = st.animal;
    const ProjectionInputValues &in = st.run.ProjectionInputs;
    const int n = pass.lastDay;
    const bool requirement = pass.mode == PassMode::Requirement;

    for (int k = EndPoint::Select; k <= EndPoint::SaleWeight; ++k)
        st.run.EndPointDays[size_t(k)] = 0;

    ZeroedCallArray(st.DataInArray, st.keptCallArrays, 16, n);
    ZeroedCallArray(st.DataOutArray, st.keptCallArrays, 34, n);
    st.run.DailyInputs.PackInto(st.DataInArray, n);

    ModelSwitches switches;
    switches.beef = animal.beef;
    switches.bull = animal.bull;
    switches.dairy = animal.dairy;
    switches.ebfBias = in.UseEBFBias;
    switches.environmentIntake = w.adjustDmiForEnvironment;
    switches.coldStress = w.adjustNEmForStress;
    switches.meanBodyWeight = requirement && o.requirementMethod == RequirementMethod::MeanBodyWeight;
    switches.weighings = requirement && pass.useGrowthCurve;
    switches.kgAdjustment = o.compositionOfGainForNEg;
    switches.proteinGain = o.retainedProtein == RetainedProteinMethod::FunctionOfReAndPig;
    switches.acclimatization = w.acclimatization;
    PackSwitches(switches, st.blnSettings);

    ModelItems items;
    items.days = n;
    items.ageMonths = in.AgeMonths;
    items.implantDmi = in.ImplantDMIMultiplier;
    items.holsteinDmi = in.HolsteinDMIMultiplier;
    items.ionophoreDmi = pass.ionophoreDmi;
    items.knownAdg = requirement ? pass.observedAdg : 0.0;
    items.standardReferenceWeight = w.settings[SettingsItem::StandardReferenceWeight];
    items.finalShrunkWeight = in.AFSBW;
    items.ionophoreNEm = pass.ionophoreNEm;
    items.fixedDmi = pass.mode == PassMode::PerPeriod ? pass.fixedDmi : 0.0;
    items.fatEfficiency = w.settings[SettingsItem::FatEfficiency];
    items.proteinEfficiency = w.settings[SettingsItem::ProteinEfficiency];
    items.initialEbf = animal.initialObservedEbf;
    PackItems(items, st.InVar);

    PackInitialWeight(in.InitialSBW, st.DataOutArray);
}

void CallGrowthModel(GrowthModel &model, IndividualRunState &st)
{
    st.OutVar.Fill(0);
    st.MSG.clear();
    // The start weight is an input in the output array: a failed call leaves it for a repeated one.
    const double initialSbw = InitialWeight(st.DataOutArray);
    try {
        model.QuendalModel(st.InVar, st.DataInArray, st.blnSettings, st.OutVar, st.DataOutArray, st.BWMatrix, st.MSG);
    } catch (...) {
        PackInitialWeight(initialSbw, st.DataOutArray);
        throw;
    }
    if (!st.MSG.empty())
        st.log.Append(st.animal.record, QString::fromStdString(st.MSG));
}

void TakeModelResults(IndividualRunState &st)
{
    PassValues &pass = st.pass;
    const ModelTotals totals = ReadTotals(st.OutVar);
    pass.predictedAdg = totals.adg;
    pass.predictedDmi = totals.dmi;
    pass.predictedTotalDmi = totals.totalDmi;
    DailyResultArrays &results = st.run.DailyResults;
    for (const auto &c : ResultColumns)
        TakeDailyResult(st.DataOutArray, c.column, pass.lastDay, results.*c.array);
    pass.predictedFfm = totals.ffm;
    pass.dmiForGain = pass.predictedDmi - pass.predictedFfm;
}

} // namespace tarv
