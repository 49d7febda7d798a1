/*
 * Checks that MEFromNE finds the ME that gives a wanted NEm or NEg by solving a cubic. One test
 * inverts NEmFromME and NEgFromME with the real solver, another installs a fake solver to see
 * which root is taken and which constant is passed, and the last drives the real one with huge,
 * tiny and negative energies. The solver in use is program-wide state, so the fake goes in through
 * a guard object that puts the former one back.
 */
#include "common/MEFromNE.h"

#include "ErrorOf.h"
#include "NumericMethods.h"
#include "RuntimeError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using namespace tarv;

namespace {

// Returns fixed roots and counts its calls; every other operation is unused here.
class FixedRoots final : public rt::INumericMethods {
public:
    // PolynomialRoots reads the first three entries, so a case has to list three roots before the
    // call.
    std::vector<std::complex<double>> roots;
    int calls = 0;
    double lastConstant = 0;

    double ArrayMean(const rt::DoubleArray &, int, int, int) override { return 0; }
    double LargestAbscissa(const rt::DoubleArray &) override { return 0; }
    double CubicSplineInterpolate(const rt::DoubleArray &, const rt::DoubleArray &, int, double, double, double,
                                  std::string &) override { return 0; }
    void LagrangeInterpolate(const rt::DoubleArray &, const rt::DoubleArray &, int, double, std::string &,
                             double &) override {}
    void BarycentricInterpolate(const rt::DoubleArray &, const rt::DoubleArray &, int, double, std::string &,
                                double &) override {}
    void NewtonInterpolate(const rt::DoubleArray &, const rt::DoubleArray &, int, double, int, std::string &,
                           double &) override {}
    void StraightLineFit(const rt::DoubleArray &, const rt::DoubleArray &, int, const rt::DoubleArray &, int,
                         double &, double &, double &, double &, double &, double &, double &) override {}
    // The arrays count from 1, with the constant term at coefficients(1). Result gets 3, as many
    // as the roots written.
    void PolynomialRoots(const rt::ComplexArray &coefficients, int, rt::ComplexArray &out, bool,
                         double &result) override
    {
        ++calls;
        lastConstant = coefficients(1).real();
        for (long k = 1; k <= 3; ++k)
            out(k) = roots[k - 1];
        result = 3;
    }
};

// Restores the former solver even when a test ends early. The destructor body runs before fake is
// destroyed, so the program does not keep a pointer to a dead object.
class WithFixedRoots {
public:
    FixedRoots fake;
    WithFixedRoots() { previous_ = rt::SetProgramNumericMethods(&fake); }
    ~WithFixedRoots() { rt::SetProgramNumericMethods(previous_); }

private:
    rt::INumericMethods *previous_ = nullptr;
};

} // namespace

TEST(MEFromNE, RoundTripThroughBothEquations)
{
    for (int tenths = 10; tenths <= 32; ++tenths) {
        const double me = tenths / 10.0;
        EXPECT_NEAR(MEFromNE(NEmFromME(me), 0), me, 1e-9) << "NEm of ME " << me;
        const double neg = NEgFromME(me);
        // An NEg of 0 or less leaves nothing to solve, so the way back gives 0 and not the ME
        // started from.
        if (neg > 0)
            EXPECT_NEAR(MEFromNE(0, neg), me, 1e-9) << "NEg of ME " << me;
        else
            EXPECT_EQ(MEFromNE(0, neg), 0) << "NEg of ME " << me;   // no positive NEg below ME 1.3
    }
    // NEm takes precedence over NEg.
    EXPECT_NEAR(MEFromNE(NEmFromME(2.0), NEgFromME(3.0)), 2.0, 1e-9);
}

TEST(MEFromNE, RootWithImaginaryPartIsNotTaken)
{
    WithFixedRoots numeric;
    struct Case {
        std::vector<std::complex<double>> roots;
        double me;
    };
    // Imaginary parts act as if rounded to four decimals: 0.0002 stays and bars a root, 0.00004
    // becomes 0. In the last case -4 is real but not positive, so the answer is 0.
    const Case cases[] = {
        {{{2.5, 0.0002}, {2.6, -0.0002}, {2.7, 0}}, 2.7},    // 0.0002 is imaginary
        {{{2.5, 0.00004}, {2.6, 0}, {2.7, 0}}, 2.5},         // 0.00004 rounds to 0
        {{{-1.0, 0}, {0.0, 0}, {2.2, 0}}, 2.2},              // the first positive real root
        {{{3.0, 0.5}, {3.0, -0.5}, {-4.0, 0}}, 0},           // none qualifies
    };
    for (const Case &c : cases) {
        numeric.fake.roots = c.roots;
        EXPECT_DOUBLE_EQ(MEFromNE(1.0, 0), c.me);
    }
    // The constant is -(1.12 + NEm), here with NEm 1.0.
    EXPECT_DOUBLE_EQ(numeric.fake.lastConstant, -2.12);

    // Nothing to solve: no call at all.
    const int calls = numeric.fake.calls;
    EXPECT_EQ(MEFromNE(0, 0), 0);
    EXPECT_EQ(MEFromNE(-1, -2), 0);
    EXPECT_EQ(numeric.fake.calls, calls);

    // With no NEm the NEg equation is used: -(1.65 + 0.5) = -2.15.
    MEFromNE(0, 0.5);
    EXPECT_DOUBLE_EQ(numeric.fake.lastConstant, -2.15);
}

TEST(MEFromNE, ExtremeNetEnergiesEndWithAnAnswerOrAnOverflow)
{
    // The real solver: a net energy too large for it is refused (error 6) instead of solved forever;
    // tiny and negative ones take the ordinary paths.
    const double max = std::numeric_limits<double>::max();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    // A net energy of exactly 0 means nothing to solve, so 1e-9 is used to get near the crossing.
    const double meOfNEm0 = MEFromNE(1e-9, 0);   // ME where NEm crosses 0
    const double meOfNEg0 = MEFromNE(0, 1e-9);
    const struct {
        const char *name;
        double nem, neg;
        int error;
        // For 1e300 the cubic term outweighs the rest, so ME is the cube root of 1e300 / 0.0105,
        // about 4.6e100.
        double me;   // when no error
    } cases[] = {
        {"NEm 1e307", 1e307, 0, 6, 0},
        {"NEm 1e308", 1e308, 0, 6, 0},
        {"NEm largest", max, 0, 6, 0},
        {"NEg 1e307", 0, 1e307, 6, 0},
        {"NEg 1e308", 0, 1e308, 6, 0},
        {"NEg largest", 0, max, 6, 0},
        {"NEm negative, NEg largest", -max, max, 6, 0},
        {"NEm subnormal", subnormal, 0, 0, meOfNEm0},
        {"NEg subnormal", 0, subnormal, 0, meOfNEg0},
        {"NEm smallest normal over 2", std::numeric_limits<double>::min() / 2, 0, 0, meOfNEm0},
        {"both negative", -1e308, -max, 0, 0},
        {"NEm negative, NEg subnormal", -max, subnormal, 0, meOfNEg0},
        {"NEm 1e300 still solves", 1e300, 0, 0, std::cbrt(1e300 / 0.0105)},
    };
    for (const auto &c : cases) {
        double me = -1;
        const int error = rt::test::ErrorOf([&] { me = MEFromNE(c.nem, c.neg); });
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error == 0) {
            // Relative above an ME of 1, since a double near 4.6e100 cannot resolve 1e-9; absolute
            // below it.
            EXPECT_NEAR(me, c.me, 1e-9 * std::max(1.0, c.me)) << c.name;
        }
    }
    EXPECT_GT(meOfNEm0, 0);
    EXPECT_NEAR(NEmFromME(meOfNEm0), 0, 1e-8);
    EXPECT_NEAR(NEgFromME(meOfNEg0), 0, 1e-8);
}
