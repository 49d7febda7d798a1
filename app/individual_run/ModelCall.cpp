#include "ModelCall.h"

namespace tarv {

namespace {

// DataOutArray columns copied into the daily results.
constexpr struct {
    int column;
    rt::DoubleArray DailyResultArrays::*array;
} ResultColumns[] = {
    {1, &DailyResultArrays::DailySBW},  {2, &DailyResultArrays::DailyEqSBW}, {3, &DailyResultArrays::DailyBFAF},
    {4, &DailyResultArrays::DailyEqCW}, {11, &DailyResultArrays::DailyDMI},  {22, &DailyResultArrays::DailyFFM},
    {25, &DailyResultArrays::DailySWG}, {26, &DailyResultArrays::DailyCWP},  {27, &DailyResultArrays::DailyCW},
    {28, &DailyResultArrays::DailyEWG}, {31, &DailyResultArrays::DailyEBF},  {32, &DailyResultArrays::DailyYG},
};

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

    st.DataInArray.Dim(0, 16, 0, n);
    st.DataOutArray.Dim(0, 34, 0, n);
    st.run.DailyInputs.PackInto(st.DataInArray, n);

    st.blnSettings(0) = animal.beef;
    st.blnSettings(1) = animal.bull;
    st.blnSettings(2) = animal.dairy;
    st.blnSettings(3) = in.UseEBFBias;
    st.blnSettings(4) = w.adjustDmiForEnvironment;
    st.blnSettings(5) = w.adjustNEmForStress;
    st.blnSettings(6) = requirement && o.requirementMethod == RequirementMethod::MeanBodyWeight;
    st.blnSettings(7) = requirement && pass.useGrowthCurve;
    st.blnSettings(8) = o.compositionOfGainForNEg;
    st.blnSettings(9) = o.retainedProtein == RetainedProteinMethod::FunctionOfReAndPig;
    st.blnSettings(10) = w.acclimatization;

    st.InVar(0) = n;
    st.InVar(1) = in.AgeMonths;
    st.InVar(2) = in.ImplantDMIMultiplier;
    st.InVar(3) = in.HolsteinDMIMultiplier;
    st.InVar(4) = pass.ionophoreDmi;
    st.InVar(5) = 0;
    st.InVar(6) = 0;
    st.InVar(7) = requirement ? pass.observedAdg : 0.0;
    st.InVar(8) = w.settings[SettingsItem::StandardReferenceWeight];
    st.InVar(9) = in.AFSBW;
    st.InVar(10) = pass.ionophoreNEm;
    st.InVar(11) = pass.mode == PassMode::PerPeriod ? pass.fixedDmi : 0.0;
    st.InVar(12) = w.settings[SettingsItem::FatEfficiency];
    st.InVar(13) = w.settings[SettingsItem::ProteinEfficiency];
    st.InVar(14) = animal.initialObservedEbf;

    st.DataOutArray(1, 0) = in.InitialSBW;
}

void CallGrowthModel(GrowthModel &model, IndividualRunState &st)
{
    st.OutVar.Fill(0);
    st.MSG.clear();
    // The start weight is an input in the output array: a failed call leaves it for a repeated one.
    const double initialSbw = st.DataOutArray(1, 0);
    try {
        model.QuendalModel(st.InVar, st.DataInArray, st.blnSettings, st.OutVar, st.DataOutArray, st.BWMatrix, st.MSG);
    } catch (...) {
        st.DataOutArray(1, 0) = initialSbw;
        throw;
    }
    if (!st.MSG.empty())
        st.log.Append(st.animal.record, QString::fromStdString(st.MSG));
}

void TakeModelResults(IndividualRunState &st)
{
    PassValues &pass = st.pass;
    pass.predictedAdg = st.OutVar(1);
    pass.predictedDmi = st.OutVar(4);
    pass.predictedTotalDmi = st.OutVar(5);
    DailyResultArrays &results = st.run.DailyResults;
    for (const auto &c : ResultColumns) {
        rt::DoubleArray &daily = results.*c.array;
        for (int d = 0; d <= pass.lastDay; ++d)
            daily(d) = st.DataOutArray(c.column, d);
    }
    pass.predictedFfm = st.OutVar(7);
    pass.dmiForGain = pass.predictedDmi - pass.predictedFfm;
}

} // namespace tarv
