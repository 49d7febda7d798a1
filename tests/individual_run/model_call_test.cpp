// The growth-model call of a pass: what each mode hands the model, the call arrays shared by the
// passes of a run, the model's messages in the run's log, and the results taken back.

#include "RunRows.h"
#include "RecordingGrowthModel.h"

#include "VbDate.h"
#include "individual_run/DailyDiets.h"
#include "individual_run/ModelCall.h"
#include "individual_run/PassSpan.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// The animal and window of every pass below: an implanted bull on a window with every switch ticked.
RunWindowInputs Window()
{
    RunWindowInputs w;
    w.settings = InstalledSettings();
    w.adjustDmiForEnvironment = true;
    w.adjustNEmForStress = true;
    w.acclimatization = true;
    return w;
}

// A state ready for the call: its daily inputs column c on day d hold 100 c + d.
IndividualRunState ReadyPass(PassMode mode, int lastDay)
{
    IndividualRunState st;
    st.animal.record = 12;
    st.animal.beef = true;
    st.animal.bull = true;
    st.animal.initialObservedEbf = 17.5;
    ProjectionInputValues &in = st.run.ProjectionInputs;
    in.AgeMonths = 11;
    in.ImplantDMIMultiplier = 1;
    in.HolsteinDMIMultiplier = 1.08;
    in.AFSBW = 560;
    in.InitialSBW = 288;
    in.UseEBFBias = true;
    st.pass.mode = mode;
    st.pass.lastDay = lastDay;
    st.pass.ionophoreDmi = 0.96;
    st.pass.ionophoreNEm = 1.12;
    st.pass.fixedDmi = 8.5;
    st.pass.observedAdg = 1.3;
    st.pass.useGrowthCurve = true;
    st.run.DailyInputs.Dim(lastDay);
    st.run.DailyResults.Dim(lastDay);
    // The members in the order of their DataInArray columns 1 to 16.
    DailyInputArrays &d = st.run.DailyInputs;
    rt::DoubleArray *members[] = {&d.DailyBCS,  &d.DailyWind,     &d.DailyTc,        &d.DailyRHC,
                                  &d.DailyHRS,  &d.DailyMud,      &d.DailyME,        &d.DailyNEm,
                                  &d.DailyNEg,  &d.DailyRDMI,     &d.DailyHairCoat,  &d.DailyHairDepth,
                                  &d.DailyHideCode, &d.DailyActivity, &d.DailyDietCost, &d.DailyTp};
    for (int c = 1; c <= 16; ++c)
        for (int day = 0; day <= lastDay; ++day)
            (*members[c - 1])(day) = 100 * c + day;
    st.run.EndPointDays.fill(33);
    return st;
}

TEST(ModelCall, WhatEachModeHandsTheModel)
{
    const struct {
        PassMode mode;
        RequirementMethod method;
        double item7, item11;
        bool meanWeightMode, weighings;
    } cases[] = {
        {PassMode::WholeSpan, RequirementMethod::MeanBodyWeight, 0, 0, false, false},
        {PassMode::PerPeriod, RequirementMethod::MeanBodyWeight, 0, 8.5, false, false},
        {PassMode::Requirement, RequirementMethod::MeanBodyWeight, 1.3, 0, true, true},
        {PassMode::Requirement, RequirementMethod::ConvergingAdg, 1.3, 0, false, true},
    };
    for (const auto &c : cases) {
        IndividualRunState st = ReadyPass(c.mode, 9);
        RunOptions options;
        options.requirementMethod = c.method;
        options.compositionOfGainForNEg = true;
        options.retainedProtein = RetainedProteinMethod::FunctionOfReAndPig;
        RecordingGrowthModel model;
        PackModelCall(st, Window(), options);
        CallGrowthModel(model, st);
        ASSERT_EQ(model.calls.size(), 1u);
        const RecordingGrowthModel::Call &call = model.calls[0];
        const double invar[] = {9, 11, 1, 1.08, 0.96, 0, 0, c.item7, 478, 560, 1.12, c.item11, 0.75, 0.2, 17.5, 0};
        for (int i = 0; i <= 15; ++i)
            EXPECT_EQ(call.InVar(i), invar[i]) << "mode " << int(c.mode) << " InVar " << i;
        const bool bln[] = {true, true, false, true, true, true, c.meanWeightMode, c.weighings, true, true, true};
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(call.blnSettings(i), bln[i]) << "mode " << int(c.mode) << " blnSettings " << i;
        EXPECT_EQ(call.DataInArray.UBound(2), 9);
        for (int day = 0; day <= 9; ++day) {
            EXPECT_EQ(call.DataInArray(0, day), 0);
            for (int col = 1; col <= 16; ++col)
                EXPECT_EQ(call.DataInArray(col, day), 100 * col + day) << "column " << col << " day " << day;
        }
        EXPECT_EQ(call.initialSBW, 288);
        EXPECT_TRUE(call.messageIn.empty());
        // End points 1 to 5 are found again after every pass; 6 to 9 are never the run's.
        for (int k = 1; k <= 9; ++k)
            EXPECT_EQ(st.run.EndPointDays[size_t(k)], k <= 5 ? 0 : 33) << k;
    }
}

TEST(ModelCall, ItemsOfOneModeAreClearedByTheNext)
{
    IndividualRunState st = ReadyPass(PassMode::PerPeriod, 5);
    RecordingGrowthModel model;
    PackModelCall(st, Window(), RunOptions{});
    CallGrowthModel(model, st);
    EXPECT_EQ(st.InVar(11), 8.5);
    // The next animal is projected over its whole span: the model predicts its intake.
    st.pass.mode = PassMode::WholeSpan;
    PackModelCall(st, Window(), RunOptions{});
    CallGrowthModel(model, st);
    EXPECT_EQ(model.calls[1].InVar(11), 0);
    EXPECT_EQ(model.calls[1].InVar(7), 0);
}

TEST(ModelCall, RequirementPassOfFiveDays)
{
    IndividualRunState st = ReadyPass(PassMode::Requirement, 5);
    st.run.SimulationDays = 500;
    RecordingGrowthModel model;
    PackModelCall(st, Window(), RunOptions{});
    CallGrowthModel(model, st);
    TakeModelResults(st);
    const RecordingGrowthModel::Call &call = model.calls.at(0);
    EXPECT_EQ(call.InVar(0), 5);
    EXPECT_EQ(call.DataInArray.LBound(2), 0);
    EXPECT_EQ(call.DataInArray.UBound(2), 5);
    EXPECT_EQ(call.DataOutArray.UBound(2), 5);
    for (int d = 0; d <= 5; ++d) {
        EXPECT_EQ(st.run.DailyResults.DailySBW(d), 288 + 1.5 * d) << d;
        EXPECT_EQ(st.run.DailyResults.DailyDMI(d), RecordingGrowthModel::Plain(11, d)) << d;
    }
}

TEST(ModelCall, ResultsTakenBack)
{
    // The library's contract for OutVar: 1 ADG, 4 mean intake, 5 total intake, 7 maintenance intake;
    // nothing at all for fewer than one day.
    struct OutVarModel final : GrowthModel {
        void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &, rt::BoolArray &, rt::DoubleArray &OutVar,
                          rt::DoubleArray &DataOutArray, rt::DoubleArray &, std::string &) override
        {
            if (InVar(0) < 1)
                return;
            for (int i = 1; i <= 7; ++i)
                OutVar(i) = 1.1 * i;
            for (int c = 1; c <= 34; ++c)
                for (int d = 0; d <= int(InVar(0)); ++d)
                    DataOutArray(c, d) = 1000 * c + d;
        }
    } model;
    IndividualRunState st = ReadyPass(PassMode::WholeSpan, 4);
    PackModelCall(st, Window(), RunOptions{});
    CallGrowthModel(model, st);
    TakeModelResults(st);
    EXPECT_DOUBLE_EQ(st.pass.predictedAdg, 1.1);
    EXPECT_DOUBLE_EQ(st.pass.predictedDmi, 4.4);
    EXPECT_DOUBLE_EQ(st.pass.predictedTotalDmi, 5.5);
    EXPECT_DOUBLE_EQ(st.pass.predictedFfm, 7.7);
    EXPECT_DOUBLE_EQ(st.pass.dmiForGain, 4.4 - 7.7);
    const DailyResultArrays &r = st.run.DailyResults;
    const struct {
        int column;
        const rt::DoubleArray &array;
    } copied[] = {{1, r.DailySBW}, {2, r.DailyEqSBW}, {3, r.DailyBFAF}, {4, r.DailyEqCW}, {11, r.DailyDMI},
                  {22, r.DailyFFM}, {25, r.DailySWG}, {26, r.DailyCWP},  {27, r.DailyCW},   {28, r.DailyEWG},
                  {31, r.DailyEBF}, {32, r.DailyYG}};
    for (const auto &c : copied)
        for (int d = 0; d <= 4; ++d)
            EXPECT_EQ(c.array(d), 1000 * c.column + d) << "column " << c.column;
    EXPECT_EQ(r.DailyCETI(2), 0);   // a column the run does not use

    // A pass of no days: the model does nothing, and nothing of the pass before is taken for its own.
    IndividualRunState empty = ReadyPass(PassMode::Requirement, 0);
    empty.OutVar = st.OutVar;
    PackModelCall(empty, Window(), RunOptions{});
    CallGrowthModel(model, empty);
    TakeModelResults(empty);
    EXPECT_EQ(empty.pass.predictedAdg, 0);
    EXPECT_EQ(empty.pass.predictedTotalDmi, 0);
}

// The call arrays are kept from pass to pass: passes of other lengths in turn get arrays of exactly their
// own shape, holding nothing of an earlier pass (the model's results and the days beyond a shorter pass).
TEST(ModelCall, EveryPassGetsFreshArraysOfItsOwnLength)
{
    struct Scribbler final : GrowthModel {
        std::vector<QString> wrong;
        void QuendalModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &, rt::DoubleArray &,
                          rt::DoubleArray &DataOutArray, rt::DoubleArray &, std::string &) override
        {
            const int days = int(InVar(0));
            if (DataInArray.UBound(1) != 16 || DataInArray.UBound(2) != days || DataOutArray.UBound(1) != 34 ||
                DataOutArray.UBound(2) != days)
                wrong.push_back(QStringLiteral("shape of a pass of %1 days").arg(days));
            for (int d = 0; d <= days; ++d) {
                if (DataInArray(0, d) != 0)
                    wrong.push_back(QStringLiteral("DataInArray(0, %1)").arg(d));
                for (int c = 0; c <= 34; ++c)
                    if (DataOutArray(c, d) != (c == 1 && d == 0 ? 288 : 0))
                        wrong.push_back(QStringLiteral("DataOutArray(%1, %2) of a pass of %3 days").arg(c).arg(d).arg(days));
            }
            // Everything written, so that a later pass would see it if it were kept.
            for (int d = 0; d <= days; ++d) {
                DataInArray(0, d) = -1;
                for (int c = 0; c <= 34; ++c)
                    DataOutArray(c, d) = -1;
            }
        }
    } model;
    // More lengths than the run keeps arrays for.
    IndividualRunState st;
    for (const int lastDay : {9, 4, 9, 4, 12, 1, 2, 3, 5, 6, 7, 8, 10, 11, 9, 13}) {
        IndividualRunState fresh = ReadyPass(PassMode::Requirement, lastDay);
        st.run = fresh.run;
        st.animal = fresh.animal;
        st.pass = fresh.pass;
        PackModelCall(st, Window(), RunOptions{});
        CallGrowthModel(model, st);
        for (int c = 1; c <= 16; ++c)
            ASSERT_EQ(st.DataInArray(c, lastDay), 100 * c + lastDay) << lastDay;
    }
    EXPECT_EQ(model.wrong, std::vector<QString>{});
}

TEST(ModelCall, ModelMessagesGoToTheRunLog)
{
    IndividualRunState st = ReadyPass(PassMode::WholeSpan, 3);
    RecordingGrowthModel model;
    PackModelCall(st, Window(), RunOptions{});
    CallGrowthModel(model, st);
    EXPECT_TRUE(st.log.text.isEmpty());
    model.message = ". RE cannot be computed with negative ADG: RE set to zero";
    CallGrowthModel(model, st);
    model.message.clear();
    st.animal.record = 3;
    CallGrowthModel(model, st);
    EXPECT_EQ(model.calls[2].messageIn, "");   // emptied before each call
    EXPECT_EQ(st.log.text, QStringLiteral("Animal:  12\r\n. RE cannot be computed with negative ADG: RE set to zero\r\n"));
}

TEST(ModelCall, WithoutEnvironmentItsColumnsAreZero)
{
    // A whole pass before the call: span, environment off, diets.
    IndividualRunState st;
    st.animal.record = 4;
    st.pass.mode = PassMode::WholeSpan;
    st.run.ProjectionInputs.InitialSBW = 300;
    const double start = rt::DateSerial(2024, 1, 10);
    const db::Rows diets = RowsOf({{{"DietRecord", 1}, {"Days", 30}, {"Animal.iDate", "2024-01-10"},
                                    {"Diet.iDate", "2024-01-10"}, {"Ionophore", 1}, {"RDMI", Null},
                                    {"BCS", 5}, {"Activity", 1.1}, {"HideCode", 2}, {"Diet.Metric", 1},
                                    {"Me", 2.9}, {"NEm", Null}, {"NEg", Null}, {"DietCost", 0.3}}});
    rt::DoubleArray table(0, 12, 0, 8);
    table.Fill(7);
    StartPass(diets, 0, 30, start, InstalledSettings(), st);
    QString message;
    ASSERT_TRUE(FillPassEnvironment(st, table, true, message));
    RunOptions options;
    options.relativeDmi = 100;
    FillDailyDiets(diets, options, InstalledSettings(), st);
    RecordingGrowthModel model;
    PackModelCall(st, Window(), options);
    CallGrowthModel(model, st);
    const rt::DoubleArray &in = model.calls.at(0).DataInArray;
    for (int d = 0; d <= 30; ++d) {
        for (const int column : {2, 3, 4, 5, 6, 11, 12, 16})
            EXPECT_EQ(in(column, d), 0) << "column " << column << " day " << d;
        EXPECT_EQ(in(1, d), 5);
        EXPECT_EQ(in(7, d), 2.9);
        EXPECT_EQ(in(10, d), 100);
        EXPECT_EQ(in(13, d), 2);
        EXPECT_EQ(in(14, d), 1.1);
        EXPECT_EQ(in(15, d), 0.3);
    }
    EXPECT_EQ(model.calls[0].InVar(4), 0.96);
    EXPECT_EQ(model.calls[0].InVar(10), 1.12);
}

} // namespace
