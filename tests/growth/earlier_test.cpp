/*
 * Runs the model through QuendalModel_OLD and compares it with QuendalModel and with numbers
 * worked by hand. A test fills a QuendalCall, changes single settings or inputs, sends it through
 * RunOld and reads the message, the totals and the daily columns back from the same object. Tests
 * that set blnSettings(6) give a known daily gain in InVar(7). Odd values such as -7 or -5 are put
 * in beforehand to show which outputs the call leaves alone.
 */
#include "ClassFactory.h"
#include "Identities.h"
#include "Quendal.h"
#include "QuendalCall.h"

#include <gtest/gtest.h>

#include <cmath>

using growth::IQuendal;
using growth::Ref;
using growth::test::ErrorOf;
using growth::test::NewQuendal;
using growth::test::QuendalCall;

namespace {

// Needed because QuendalCall::Run reaches only QuendalModel; the argument list is the same.
void RunOld(IQuendal &q, QuendalCall &c)
{
    q.QuendalModel_OLD(c.InVar, c.DataInArray, c.blnSettings, c.OutVar, c.DataOutArray, c.BWMatrix, c.MSG);
}

constexpr const char *OldKgMessage = "Could not converge kG. Tyr another kG adjustment method.";

} // namespace

TEST(QuendalEarlier, NoDaysReplacesTheMessage)
{
    auto q = NewQuendal(growth::ids::InterfaceQuendalEarlier);
    QuendalCall call(5);
    // 0.4 is above zero but holds no whole day, so it must be turned down like zero, although the
    // arrays have room for 5 days.
    call.InVar(0) = 0.4;
    call.MSG = "Earlier text";
    call.OutVar.Fill(-7);
    RunOld(*q, call);
    EXPECT_EQ(call.MSG, "Number of simulations days is negative or zero");
    EXPECT_EQ(call.OutVar(1), -7);
    EXPECT_EQ(call.Out(2, 0), 0.0);
}

TEST(QuendalEarlier, DynamicModeIsTheCurrentModelWithoutInitialFat)
{
    auto q = NewQuendal(growth::ids::InterfaceQuendalEarlier);
    QuendalCall current(60);
    current.blnSettings(4) = current.blnSettings(5) = current.blnSettings(8) = true;
    current.InVar(5) = 50;
    current.InVar(6) = 62;
    current.Run(*q);

    QuendalCall old(60);
    old.blnSettings = current.blnSettings;
    // Cuts InVar down from 0..15, so the call has to manage without the last two items.
    old.InVar.Dim(0, 13);   // items 14 and 15 are never read
    // Copied item by item, since assigning the whole array would bring back its larger size.
    for (int i = 0; i <= 13; ++i)
        old.InVar(i) = current.InVar(i);
    old.OutVar(7) = -5;
    RunOld(*q, old);
    EXPECT_EQ(old.MSG, "");
    EXPECT_EQ(old.OutVar(7), -5);   // not written in this mode
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(old.OutVar(i), current.OutVar(i)) << i;
    // Compares 34 columns over 61 days exactly, without tolerance. The assertion ends the test at
    // the first difference instead of reporting up to 2074 of them.
    for (int col = 1; col <= 34; ++col)
        for (int d = 0; d <= 60; ++d)
            ASSERT_EQ(old.Out(col, d), current.Out(col, d)) << col << " " << d;

    // A given initial empty-body fat makes no difference.
    QuendalCall withFat(60);
    withFat.blnSettings = current.blnSettings;
    withFat.InVar(5) = 50;
    withFat.InVar(6) = 62;
    withFat.InVar(14) = 25;
    RunOld(*q, withFat);
    // The current run left InVar(14) at 0 and this one passes 25, yet column 30 has to agree on
    // the last day.
    EXPECT_EQ(withFat.Out(30, 60), current.Out(30, 60));
}

TEST(QuendalEarlier, KgMessageIsSetOnce)
{
    auto q = NewQuendal(growth::ids::InterfaceQuendalEarlier);
    QuendalCall call(2);
    call.blnSettings(7) = call.blnSettings(8) = true;
    // Turns the usual order round: kf is now below kp, where QuendalCall starts with 0.75 and 0.2.
    call.InVar(12) = 0.1;
    call.InVar(13) = 0.5;
    call.BWMatrix.Dim(1, 2, 0, 1);
    // Together with the lines below this gives the columns (0, 300) and (2, 302), in keeping with
    // a call of 2 days that starts at 300 kg.
    call.BWMatrix(1, 1) = 2;
    call.BWMatrix(2, 0) = 300;
    call.BWMatrix(2, 1) = 302;
    call.MSG = "Before";
    RunOld(*q, call);
    // The earlier text is replaced, not extended, and the message appears once although the call
    // covers two days.
    EXPECT_EQ(call.MSG, OldKgMessage);
}

TEST(QuendalEarlier, MeanWeightMode)
{
    auto q = NewQuendal(growth::ids::InterfaceQuendalEarlier);
    QuendalCall call(100);
    call.blnSettings(6) = true;
    call.InVar(7) = 1.2;
    RunOld(*q, call);
    EXPECT_EQ(call.MSG, "");
    // 300 + 100 x 1.2 = 420 kg, so the mean weight checked below is (300 + 420) / 2 = 360 kg.
    EXPECT_NEAR(call.Out(1, 100), 420, 1e-9);
    EXPECT_NEAR(call.OutVar(1), 1.2, 1e-12);
    EXPECT_NEAR(call.OutVar(2), 360, 1e-9);
    EXPECT_NEAR(call.OutVar(5), 100 * call.OutVar(4), 1e-9);
    // Feed for maintenance at the mean weight; 1.864576 is the NEm that SetDay works out for 2.8
    // Mcal/kg.
    const double ffm = std::pow(360, 0.75) * 0.072 / 1.864576;
    EXPECT_NEAR(call.OutVar(7), ffm, 1e-6);
    for (int d = 1; d <= 100; ++d) {
        // Columns 25 and 28 are filled each day here, whereas QuendalModel leaves them at zero in
        // this mode.
        EXPECT_EQ(call.Out(25, d), 1.2);
        EXPECT_NEAR(call.Out(28, d), 0.956 * 1.2, 1e-12);
        EXPECT_GT(call.Out(11, d), 0);   // the day's own intake
        for (int zero : {10, 12, 14, 15, 16, 20, 22, 24, 34})
            EXPECT_EQ(call.Out(zero, d), 0.0) << zero;
    }
    // Fat as a percentage of the empty body: 0.891 x 420 = 374.22 kg.
    EXPECT_NEAR(call.Out(31, 100), call.Out(30, 100) * 100 / (0.891 * 420), 1e-9);

    // Feed for gain with the kG adjustment uses 5.686 Mcal/kg for protein (mean ME 2.8).
    QuendalCall adjusted(100);
    adjusted.blnSettings(6) = adjusted.blnSettings(8) = adjusted.blnSettings(9) = true;
    adjusted.InVar(7) = 1.2;
    RunOld(*q, adjusted);
    EXPECT_NEAR(adjusted.OutVar(4) - adjusted.OutVar(7), 3.5506814288903596, 1e-6);

    // Dressing shift as in the dynamic mode.
    QuendalCall shifted(100);
    shifted.blnSettings(6) = true;
    shifted.InVar(7) = 1.2;
    shifted.InVar(5) = 40;
    shifted.InVar(6) = 61;
    RunOld(*q, shifted);
    // InVar(5) names the day and InVar(6) the value that column 26 has to reach on it.
    EXPECT_NEAR(shifted.Out(26, 40), 61, 1e-9);
}

TEST(QuendalEarlier, MeanWeightModeWithoutGain)
{
    auto q = NewQuendal(growth::ids::InterfaceQuendalEarlier);
    for (double adg : {-0.1, 0.0})
        for (bool adjust : {false, true}) {
            QuendalCall call(100);
            call.blnSettings(6) = true;
            call.blnSettings(8) = adjust;
            call.InVar(7) = adg;
            EXPECT_EQ(ErrorOf([&] { RunOld(*q, call); }), 0) << adg << " " << adjust;
            // A gain of -0.1 would end at 290 kg. Staying at 300 shows that a loss is treated as
            // no gain, while QuendalModel keeps the -0.1.
            EXPECT_EQ(call.Out(1, 100), 300.0);
            EXPECT_EQ(call.OutVar(1), 0.0);
            EXPECT_EQ(call.Out(30, 100), call.Out(30, 0));
            // Without gain the whole intake is feed for maintenance.
            EXPECT_EQ(call.OutVar(4), call.OutVar(7));
            EXPECT_EQ(call.MSG, "");
        }
}
