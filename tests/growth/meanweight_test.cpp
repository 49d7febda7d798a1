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

constexpr const char *NegativeAdgMessage = ". RE cannot be computed with negative ADG: RE set to zero";
const double NEm28 = 1.864576;

// Known gain of `adg` kg/d for 100 days from 300 kg.
QuendalCall KnownGain(double adg, int days = 100)
{
    QuendalCall call(days);
    call.blnSettings(6) = true;
    call.InVar(7) = adg;
    return call;
}

// The steady-state retained energy of 1.2 kg/d at a mean 360 kg, worked by hand:
//   EqEBW = 478 x 360 / 550 x 0.891 = 278.7696; RE = 0.0635 x EqEBW^0.75 x (0.956 x 1.2)^1.097 = 5.03654
constexpr double Re12 = 5.036535726769566;

} // namespace

TEST(QuendalMeanWeight, KnownGainGivesStraightLines)
{
    auto q = NewQuendal();
    QuendalCall call = KnownGain(1.2);
    call.Run(*q);
    EXPECT_EQ(call.MSG, "");
    EXPECT_NEAR(call.Out(1, 100), 420, 1e-9);
    EXPECT_NEAR(call.OutVar(1), 1.2, 1e-15);
    EXPECT_NEAR(call.OutVar(2), 360, 1e-12);
    EXPECT_NEAR(call.OutVar(5), 100 * call.OutVar(4), 1e-9);
    EXPECT_NEAR(call.OutVar(3), 0.2, 1e-12);
    EXPECT_NEAR(call.OutVar(6), 0.2 * call.OutVar(5), 1e-9);
    // Maintenance at 360 kg: 360^0.75 x 0.072 x 1 x 1.0 over the mean NEm.
    EXPECT_NEAR(call.OutVar(7), std::pow(360, 0.75) * 0.072 / NEm28, 1e-9);
    const double neg28 = 1.2296544;
    EXPECT_NEAR(call.OutVar(4), call.OutVar(7) + Re12 / neg28, 1e-9);
    const double fig = 0.123212 * Re12 / (0.956 * 1.2) - 0.154129;
    for (int d = 0; d <= 100; ++d) {
        EXPECT_EQ(call.Out(11, d), call.OutVar(4));
        EXPECT_NEAR(call.Out(1, d), 300 + 1.2 * d, 1e-9);
        for (int zero : {3, 5, 8, 14, 15, 16, 22, 25, 28, 33})
            EXPECT_EQ(call.Out(zero, d), 0.0) << zero;
    }
    EXPECT_NEAR(call.Out(29, 1), fig, 1e-12);
    EXPECT_NEAR(call.Out(30, 100), call.Out(30, 0) + 100 * 0.956 * 1.2 * fig, 1e-9);
    EXPECT_GT(call.Out(31, 100), call.Out(31, 0));
}

TEST(QuendalMeanWeight, NegativeKnownGain)
{
    auto q = NewQuendal();
    QuendalCall call = KnownGain(-0.1);
    call.MSG = "Before";
    call.Run(*q);
    EXPECT_EQ(call.MSG, std::string("Before\r\n") + NegativeAdgMessage);
    EXPECT_EQ(call.OutVar(1), -0.1);   // not clamped in this mode
    EXPECT_NEAR(call.OutVar(2), 295, 1e-12);
    EXPECT_NEAR(call.OutVar(4), std::pow(295, 0.75) * 0.072 / NEm28, 1e-9);
    EXPECT_EQ(call.OutVar(4), call.OutVar(7));
    for (int d = 0; d <= 100; ++d) {
        EXPECT_EQ(call.Out(29, d), 0.0);
        EXPECT_EQ(call.Out(30, d), call.Out(30, 0));
    }
}

// Protein share of retained energy with 5.686 Mcal/kg of protein, as in the dynamic mode:
//   EWG = 1.1472; PIG = 0.253908 - 0.0271067 x RE / EWG; REp/RE = EWG x PIG x 5.686 / RE = 0.174716
//   kG = 0.2 x 0.75 / (0.55 x 0.174716 + 0.2) = 0.506596; feed for gain = RE / (kG x 2.8) = 3.55068
TEST(QuendalMeanWeight, KgAdjustmentUsesTheEnergyOfProtein)
{
    auto q = NewQuendal();
    QuendalCall call = KnownGain(1.2);
    call.blnSettings(8) = true;
    call.blnSettings(9) = true;
    call.Run(*q);
    EXPECT_NEAR(call.OutVar(4) - call.OutVar(7), 3.5506814288903596, 1e-9);
}

// An animal that did not gain (or lost) has nothing to adjust: kG stays kf and the call goes on.
TEST(QuendalMeanWeight, NoGainWithKgAdjustment)
{
    auto q = NewQuendal();
    for (bool protein : {false, true})
        for (double adg : {0.0, -0.3}) {
            QuendalCall call = KnownGain(adg);
            call.blnSettings(8) = true;
            call.blnSettings(9) = protein;
            EXPECT_EQ(ErrorOf([&] { call.Run(*q); }), 0) << protein << " " << adg;
            EXPECT_EQ(call.MSG, NegativeAdgMessage);
            EXPECT_EQ(call.OutVar(4), call.OutVar(7));   // no feed for gain
            EXPECT_GT(call.OutVar(4), 0);
        }
}

TEST(QuendalMeanWeight, KnownGainInTheCold)
{
    auto q = NewQuendal();
    QuendalCall mild = KnownGain(1.2);
    mild.Run(*q);
    QuendalCall cold = KnownGain(1.2);
    cold.blnSettings(5) = true;
    cold.blnSettings(10) = true;
    for (int d = 0; d <= 100; ++d) {
        cold.DataInArray(3, d) = -15;
        cold.DataInArray(16, d) = -12;
        cold.DataInArray(2, d) = 20;
    }
    cold.Run(*q);
    EXPECT_EQ(cold.MSG, "");
    EXPECT_GT(cold.OutVar(7), mild.OutVar(7) * 1.2);   // cold stress raises the feed for maintenance
    EXPECT_NEAR(cold.OutVar(4) - cold.OutVar(7), mild.OutVar(4) - mild.OutVar(7), 1e-9);
}

TEST(QuendalMeanWeight, GivenWeight)
{
    auto q = NewQuendal();
    QuendalCall call(100);
    call.blnSettings(6) = true;
    call.InVar(15) = 400;
    call.InVar(7) = 5;   // not used in this way
    call.Run(*q);
    EXPECT_EQ(call.MSG, "");
    // By hand at 400 kg: EqSBW = 347.636 (BFAF 1); DMI = 400^0.75 x (0.2435 NEm - 0.0466 NEm^2 - 0.1128) / NEm;
    // FFM = 400^0.75 x 0.072 / NEm; RE = NEg x (DMI - FFM); ADG = 13.91 EqSBW^-0.6837 RE^0.9116.
    const double w75 = std::pow(400, 0.75), nem = NEm28, neg = 1.2296544;
    const double dmi = w75 * (0.2435 * nem - 0.0466 * nem * nem - 0.1128) / nem;
    const double ffm = w75 * 0.072 / nem;
    const double re = neg * (dmi - ffm);
    const double adg = 13.91 * std::pow(400 * 478 / 550.0, -0.6837) * std::pow(re, 0.9116);
    EXPECT_NEAR(call.OutVar(2), 400, 1e-12);
    EXPECT_NEAR(call.OutVar(4), dmi, 1e-9);
    EXPECT_NEAR(call.OutVar(7), ffm, 1e-9);
    EXPECT_NEAR(call.OutVar(1), adg, 1e-9);
    EXPECT_NEAR(call.Out(1, 100), 300 + 100 * adg, 1e-9);

    // Intake below maintenance: no gain rather than a failed call.
    QuendalCall hungry(100);
    hungry.blnSettings(6) = true;
    hungry.InVar(15) = 400;
    for (int d = 0; d <= 100; ++d)
        hungry.DataInArray(10, d) = 30;
    EXPECT_EQ(ErrorOf([&] { hungry.Run(*q); }), 0);
    EXPECT_EQ(hungry.OutVar(1), 0.0);
    EXPECT_EQ(hungry.Out(1, 100), 300.0);
    // A negative final weight leaves no equivalent weight to grow at: that fails the call, it is no gain.
    for (double rdmi : {100.0, 30.0}) {
        QuendalCall odd(100);
        odd.blnSettings(6) = true;
        odd.InVar(15) = 400;
        odd.InVar(9) = -550;
        for (int d = 0; d <= 100; ++d)
            odd.DataInArray(10, d) = rdmi;
        odd.OutVar.Fill(-7);
        EXPECT_EQ(ErrorOf([&] { odd.Run(*q); }), 5) << rdmi;
        EXPECT_EQ(odd.OutVar(1), -7) << rdmi;
    }

    // The smallest given weight still selects this way.
    QuendalCall tiny(10);
    tiny.blnSettings(6) = true;
    tiny.InVar(15) = 0.0001;
    tiny.Run(*q);
    EXPECT_EQ(tiny.OutVar(2), 0.0001);
}
