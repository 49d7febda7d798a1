#include "NumericMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>
#include "support/ErrorOf.h"

using rt::test::ErrorOf;

using rt::DoubleArray;
using rt::NumericMethods;
using rt::RuntimeError;

namespace {

// Points at 0 .. n-1 plus one spare element, as the callers pass them.
DoubleArray Array(std::initializer_list<double> values)
{
    DoubleArray a(0, static_cast<long>(values.size()));
    long i = 0;
    for (double v : values)
        a(i++) = v;
    return a;
}


} // namespace

TEST(NumericMethods, PolynomialInterpolationsReproduceAPolynomial)
{
    NumericMethods nm;
    // y = x^3 - 2x + 1 through four points: every polynomial method gives it back exactly.
    auto f = [](double x) { return x * x * x - 2 * x + 1; };
    DoubleArray x = Array({-1, 0.5, 2, 3});
    DoubleArray y = Array({f(-1), f(0.5), f(2), f(3)});
    std::string msg = "kept";
    for (double x0 : {-2.0, 0.0, 1.25, 2.0, 4.0}) {
        double lagrange = 0, barycentric = 0, newton = 0;
        nm.LagrangeInterpolate(x, y, 4, x0, msg, lagrange);
        nm.BarycentricInterpolate(x, y, 4, x0, msg, barycentric);
        nm.NewtonInterpolate(x, y, 4, x0, 0, msg, newton);
        EXPECT_NEAR(lagrange, f(x0), 1e-9) << x0;
        EXPECT_NEAR(barycentric, f(x0), 1e-9) << x0;
        EXPECT_NEAR(newton, f(x0), 1e-9) << x0;
    }
    EXPECT_EQ(msg, "kept");

    // (1,1), (2,4), (3,9) at 4 gives 16.
    DoubleArray sx = Array({1, 2, 3}), sy = Array({1, 4, 9});
    double r = 0;
    nm.LagrangeInterpolate(sx, sy, 3, 4, msg, r);
    EXPECT_NEAR(r, 16, 1e-12);
}

TEST(NumericMethods, CubicSpline)
{
    NumericMethods nm;
    std::string msg;
    // A straight line is reproduced by a natural spline, inside and beyond the table, in any point order.
    DoubleArray x = Array({30, 0, 60, 90}), y = Array({310, 300, 320, 330});
    for (double x0 : {0.0, 15.0, 59.0, 75.0, 100.0})
        EXPECT_NEAR(nm.CubicSplineInterpolate(x, y, 4, x0, 0, 0, msg), 300 + x0 / 3, 1e-9) << x0;
    EXPECT_NEAR(nm.CubicSplineInterpolate(x, y, 4, 45, 1e99, 1e99, msg), 315, 1e-9);

    // The spline passes through its points, and clamped ends take the given slopes.
    DoubleArray cx = Array({0, 1, 2, 3}), cy = Array({0, 1, 8, 27});
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(nm.CubicSplineInterpolate(cx, cy, 4, cx(i), 0, 0, msg), cy(i), 1e-12);
    // x^3 has slopes 0 and 27 at the ends; clamped with them the spline is x^3 itself.
    EXPECT_NEAR(nm.CubicSplineInterpolate(cx, cy, 4, 1.5, 1e-300, 27, msg), 3.375, 1e-9);

    EXPECT_DOUBLE_EQ(nm.CubicSplineInterpolate(x, y, 1, 50, 0, 0, msg), 310);
    EXPECT_EQ(ErrorOf([&] { nm.CubicSplineInterpolate(Array({1, 1}), y, 2, 1, 0, 0, msg); }), 11);
    EXPECT_EQ(ErrorOf([&] { nm.CubicSplineInterpolate(x, y, 6, 1, 0, 0, msg); }), 9);
    EXPECT_EQ(ErrorOf([&] { nm.CubicSplineInterpolate(x, y, 0, 1, 0, 0, msg); }), 5);
}

TEST(NumericMethods, StraightLineIsRecovered)
{
    NumericMethods nm;
    DoubleArray x = Array({1, 2, 3}), y = Array({2, 4, 6}), sigma = Array({1e-30, 1e-30, 1e-30});
    double a = 0, b = 0, sa = -1, sb = -1, chi = -1, q = -1, r = 0;
    nm.StraightLineFit(x, y, 3, sigma, 0, a, b, sa, sb, chi, q, r);
    EXPECT_NEAR(a, 0, 1e-12);
    EXPECT_NEAR(b, 2, 1e-12);
    EXPECT_NEAR(a + b * 5, 10, 1e-12);
    EXPECT_NEAR(chi, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);

    // Noisy points around y = 1.5 + 0.5 x, weighted fit.
    DoubleArray nx = Array({0, 1, 2, 3, 4}), ny = Array({1.6, 1.9, 2.6, 2.9, 3.5}), ns = Array({1, 1, 1, 1, 1});
    nm.StraightLineFit(nx, ny, 5, ns, 1, a, b, sa, sb, chi, q, r);
    EXPECT_NEAR(a, 1.54, 1e-9);
    EXPECT_NEAR(b, 0.48, 1e-9);
    EXPECT_GT(sa, 0);
    EXPECT_GT(q, 0);
    EXPECT_LE(q, 1);

    EXPECT_EQ(ErrorOf([&] { nm.StraightLineFit(Array({2, 2}), y, 2, sigma, 0, a, b, sa, sb, chi, q, r); }), 11);
}

TEST(NumericMethods, RootsOfAKnownCubic)
{
    NumericMethods nm;
    // (x - 1)(x - 2)(x + 3) = x^3 - 7x + 6, coefficients from slot 1 (constant) upwards.
    rt::ComplexArray c(0, 4), roots(0, 3);
    c(1) = 6;
    c(2) = -7;
    c(3) = 0;
    c(4) = 1;
    double found = 0;
    nm.PolynomialRoots(c, 3, roots, true, found);
    EXPECT_EQ(found, 3);
    std::vector<double> re;
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(roots(k).imag(), 0, 1e-9);
        re.push_back(roots(k).real());
    }
    std::sort(re.begin(), re.end());
    EXPECT_NEAR(re[0], -3, 1e-9);
    EXPECT_NEAR(re[1], 1, 1e-9);
    EXPECT_NEAR(re[2], 2, 1e-9);
    EXPECT_EQ(roots(0), std::complex<double>(0, 0));

    // The NEg cubic for an ME of 2.5 has one real root, 2.5.
    const double me = 2.5, neg = 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
    c(1) = -1.65 - neg;
    c(2) = 1.42;
    c(3) = -0.174;
    c(4) = 0.0122;
    nm.PolynomialRoots(c, 3, roots, true, found);
    int real = 0;
    for (int k = 1; k <= 3; ++k)
        if (std::fabs(roots(k).imag()) < 1e-9) {
            ++real;
            EXPECT_NEAR(roots(k).real(), 2.5, 1e-9);
        }
    EXPECT_EQ(real, 1);

    c(4) = 0;   // not a cubic
    EXPECT_EQ(ErrorOf([&] { nm.PolynomialRoots(c, 3, roots, true, found); }), 5);
    rt::ComplexArray small(0, 2);
    c(4) = 1;
    EXPECT_EQ(ErrorOf([&] { nm.PolynomialRoots(c, 3, small, true, found); }), 9);
}

TEST(NumericMethods, RootsEndForEveryFiniteCoefficient)
{
    // Coefficients beyond the solver's range are refused with an overflow instead of solved forever;
    // the largest that still solve give finite roots.
    NumericMethods nm;
    const double max = std::numeric_limits<double>::max();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    const struct {
        const char *name;
        std::vector<double> coefficients;   // constant term first
        int error;
    } cases[] = {
        {"constant of the largest double", {-max, 130, -13, 1}, 6},
        {"constant overflowing over the leading term", {-1e307, 1.37, -0.138, 0.0105}, 6},
        {"three terms summing past the range", {-max / 4, -max / 4, -max / 4, 1}, 6},
        {"subnormal leading term", {-1, 1, 1, subnormal}, 6},
        {"straight line overflowing", {max, 0.5}, 6},
        {"within the range", {-2e307, 0, 0, 1}, 0},
        {"subnormal constant", {subnormal, -7, 0, 1}, 0},
        {"quadratic near the bound", {-1e307, 1e307, 1}, 0},
    };
    for (const auto &c : cases) {
        const int degree = int(c.coefficients.size()) - 1;
        rt::ComplexArray coefficients(0, degree + 1), roots(0, degree);
        for (int k = 0; k <= degree; ++k)
            coefficients(k + 1) = c.coefficients[k];
        double found = 0;
        EXPECT_EQ(ErrorOf([&] { nm.PolynomialRoots(coefficients, degree, roots, true, found); }), c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(found, degree) << c.name;
            for (int k = 1; k <= degree; ++k)
                EXPECT_TRUE(std::isfinite(roots(k).real()) && std::isfinite(roots(k).imag())) << c.name;
        }
    }
}

TEST(NumericMethods, MeanAndLargestAbscissa)
{
    NumericMethods nm;
    EXPECT_DOUBLE_EQ(nm.ArrayMean(Array({0, 2, 4, 6})), 2.4);   // the spare 0 counts: every element
    EXPECT_DOUBLE_EQ(nm.LargestAbscissa(Array({0, 60, 30})), 60);
    EXPECT_EQ(&rt::ProgramNumericMethods(), &rt::ProgramNumericMethods());
}
