/*
 * Checks the single equations for intake, maintenance, gain and carcass as plain functions,
 * without a model object or its arrays. Expected values are mostly written out as the sums they
 * come from, so a changed coefficient can be traced. ErrorOf turns a raised error into its number:
 * 11 is division by zero, 5 an invalid argument.
 */
#include "QuendalEquations.h"
#include "QuendalCall.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace growth::eq;
using growth::test::ErrorOf;

TEST(QuendalEquations, IntakeAdjustments)
{
    EXPECT_NEAR(intake::BFAF(400), 0.9618, 1e-12);
    EXPECT_EQ(intake::BFAF(350), 1.0);
    EXPECT_EQ(intake::BFAF(200), 1.0);

    // Temperature adjustment by band.
    struct Case { double tc, dmiafn, expected; };
    // The second value counts in the warm cases: from 27.9 to 28 degrees the result drops by 0.05.
    // Below -20 the factor stays at 1.16.
    for (const Case &c : {Case{20, 0, 0.9953}, Case{-20, 0, 1.16}, Case{-35, 0, 1.16}, Case{0, 0, 1.0433},
                          Case{28, 0.90496, 1.0097624}, Case{27.9, 0.90496, 1.0597624}})
        EXPECT_NEAR(intake::DMIAF(c.tc, c.dmiafn), c.expected, 1e-12) << c.tc;
    EXPECT_NEAR(intake::DMIAFN(30), 0.90496, 1e-12);
    EXPECT_NEAR(intake::MudFactor(10), 0.9, 1e-12);

    // Wind is turned into m/s: 36 km/h is 10 m/s.
    const double ceti = intake::CETI(10, 50, 36, 5);
    const double expected = 27.88 - 4.56 + 1.0754 - 24.525 + 2.2 + 11.507 - 12.6447 + 9.938 - 4.6313 + 2.0835;
    EXPECT_NEAR(ceti, expected, 1e-9);

    // Twelve months still belongs to the younger group.
    EXPECT_EQ(intake::AgeConstant(12), 0.1128);
    EXPECT_EQ(intake::AgeConstant(12.5), 0.0869);
    // NEm is a divisor, so zero raises 11; a negative weight cannot be raised to a fractional
    // power and raises 5.
    EXPECT_EQ(ErrorOf([] { intake::DMI(300, 0, 1, 1, 1, 1, 100, 8); }), 11);
    EXPECT_EQ(ErrorOf([] { intake::DMI(-300, 1.8, 1, 1, 1, 1, 100, 8); }), 5);
}

TEST(QuendalEquations, MaintenanceAndColdStress)
{
    EXPECT_NEAR(maintenance::HairCoatAdjustment(2), 0.8, 1e-12);
    EXPECT_NEAR(maintenance::HairCoatAdjustment(4), 0.2, 1e-12);
    EXPECT_NEAR(maintenance::HairCoatAdjustment(1), 1.0, 1e-12);
    EXPECT_NEAR(maintenance::HideAdjustment(3), 1.2, 1e-12);
    EXPECT_NEAR(maintenance::TI(5), 9.0, 1e-12);
    // A negative second term counts as zero instead of lowering the sum.
    EXPECT_EQ(maintenance::IN(9, -1), 9);
    EXPECT_EQ(maintenance::IN(9, 0), 9);
    EXPECT_EQ(maintenance::IN(9, 2), 11);
    EXPECT_NEAR(maintenance::A2(10), (1.16 + 88.426 - 7.85 - 77) / 1000, 1e-15);

    // LCT equal to Tc: no cold stress.
    EXPECT_EQ(maintenance::MEcs(-5, -5, 4, 10), 0.0);
    EXPECT_EQ(maintenance::NEmcs(5.2, 1.86, 2.8, 0.0), 5.2);
    // 4 x (5 - (-5)) / 10 = 4, and the next line adds it scaled by NEm over ME: 5.2 + 1.4 / 2.8 x
    // 4 = 7.2.
    EXPECT_NEAR(maintenance::MEcs(5, -5, 4, 10), 4.0, 1e-12);
    EXPECT_NEAR(maintenance::NEmcs(5.2, 1.4, 2.8, 4.0), 7.2, 1e-12);
    EXPECT_EQ(ErrorOf([] { maintenance::MEcs(5, -5, 4, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { maintenance::RE(7, 5, 0, 1.86, 1.2); }), 11);   // m10 = 0
}

TEST(QuendalEquations, GainAndComposition)
{
    // No energy, negative energy or no weight gives zero gain rather than an error.
    EXPECT_EQ(gain::SWG(260, 0), 0.0);
    EXPECT_EQ(gain::SWG(260, -1), 0.0);
    EXPECT_EQ(gain::SWG(0, 5), 0.0);
    // The weight is 300 x 478 / 550, the equivalent weight of the standard steer.
    EXPECT_NEAR(gain::SWG(260.72727272727275, 5.096710859397626), 1.3681887237273276, 1e-12);

    // Composition of gain: protein content, or the exponential-decay equation.
    auto none = gain::Composition(5, 0, false);
    EXPECT_EQ(none.repRe, 0.0);
    EXPECT_NEAR(gain::KG(0.75, 0.2, none.repRe), 0.75, 1e-15);   // EWG 0 gives kG = kf
    auto decay = gain::Composition(5, 1.25, false);
    // The exponent uses energy per kg of gain, 5 / 1.25 = 4.
    EXPECT_NEAR(decay.repRe, 1.6939 * std::exp(-0.5573 * 4) + 0.0554, 1e-12);
    EXPECT_NEAR(decay.pig, 5 * decay.repRe / 5.686, 1e-12);
    auto protein = gain::Composition(5, 1.25, true);
    EXPECT_NEAR(protein.pig, 0.253908 - 0.0271067 * 4, 1e-12);
    // The other way round: the protein content comes first, 0.14548, and the share follows from
    // it, about 0.2068.
    EXPECT_NEAR(protein.repRe, 1.25 * protein.pig * 5.686 / 5, 1e-12);
    // Zero gain would be a divisor here, so both results have to come back as zero.
    auto proteinNone = gain::Composition(5, 0, true);
    EXPECT_EQ(proteinNone.pig, 0.0);
    EXPECT_EQ(proteinNone.repRe, 0.0);

    // Initial fat: given EBF, estimate, and the bias factor on the estimate only.
    EXPECT_NEAR(gain::InitialFat(300, 20, true), 267.3 * 0.2, 1e-12);
    EXPECT_NEAR(gain::InitialFat(300, 0, false), 47.8627166, 1e-9);
    EXPECT_NEAR(gain::InitialFat(300, 0, true), 47.8627166 * 0.85, 1e-9);
    EXPECT_NEAR(gain::YG(20), 1.936, 1e-12);
    EXPECT_NEAR(carcass::CWP(carcass::EqCW(260.72727272727275), 260.72727272727275), 58.26524102029309, 1e-9);
}
