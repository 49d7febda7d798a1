#include "common/InterpolateFromTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarv;

namespace {

struct Tables {
    rt::DoubleArray y{0, 0};
    rt::DoubleArray x{0, 0};
};

} // namespace

TEST(InterpolateFromTable, FirstPairScalesProportionally)
{
    for (int method = 0; method <= 6; ++method) {
        Tables t;
        double result = -1;
        EXPECT_TRUE(InterpolateFromTable(100, 1, 2, result, t.y, t.x, method));
        EXPECT_DOUBLE_EQ(result, 200) << method;
        EXPECT_EQ(t.y.UBound(), 0);   // the free slot took the pair
        EXPECT_DOUBLE_EQ(t.y(0), 100);
        EXPECT_DOUBLE_EQ(t.x(0), 1);

        // Target below the output: scaled down the same way.
        Tables down;
        EXPECT_TRUE(InterpolateFromTable(100, 2, 1, result, down.y, down.x, method));
        EXPECT_DOUBLE_EQ(result, 50);
    }
}

TEST(InterpolateFromTable, LinearThroughTheLastTwoPairs)
{
    Tables t;
    double trial = 100;
    ASSERT_TRUE(InterpolateFromTable(trial, 1, 2, trial, t.y, t.x, 5));
    EXPECT_DOUBLE_EQ(trial, 200);
    ASSERT_TRUE(InterpolateFromTable(trial, 1.5, 2, trial, t.y, t.x, 5));
    EXPECT_DOUBLE_EQ(trial, 300);
    EXPECT_EQ(t.y.UBound(), 1);
    EXPECT_EQ(t.x.UBound(), 1);

    // The same output twice: the line has no slope.
    const double before = trial;
    EXPECT_FALSE(InterpolateFromTable(trial, 1.5, 2, trial, t.y, t.x, 5));
    EXPECT_DOUBLE_EQ(trial, before);
}

TEST(InterpolateFromTable, EachMethodReproducesItsPolynomial)
{
    struct Case {
        int method;
        std::function<double(double)> f;
    };
    const Case cases[] = {
        {1, [](double x) { return 2 * x * x - 3 * x + 5; }},
        {2, [](double x) { return 2 * x * x - 3 * x + 5; }},
        {3, [](double x) { return 0.5 * x * x * x - x + 4; }},
        {4, [](double x) { return 3 * x + 2; }},   // a natural spline reproduces a line
        {5, [](double x) { return -4 * x + 30; }},
    };
    for (const Case &c : cases) {
        Tables t;
        double result = 0;
        const double outputs[] = {1.0, 2.0, 3.0, 4.5};
        for (double x0 : outputs)
            ASSERT_TRUE(InterpolateFromTable(c.f(x0), x0, 2.5, result, t.y, t.x, c.method)) << c.method;
        EXPECT_NEAR(result, c.f(2.5), 1e-9) << "method " << c.method;
        EXPECT_EQ(t.y.UBound(), 3);
    }
}

TEST(InterpolateFromTable, TablesAndErrors)
{
    double result = 7;

    // Nothing tried (both 0 or below): the tables stay; one slot is then x0 = 0, a division by zero.
    Tables t;
    EXPECT_FALSE(InterpolateFromTable(0, 0, 2, result, t.y, t.x, 1));
    EXPECT_DOUBLE_EQ(result, 7);
    EXPECT_EQ(t.y.UBound(), 0);

    // An unknown method with two pairs: true, result unchanged, the pair still added.
    Tables u;
    ASSERT_TRUE(InterpolateFromTable(100, 1, 2, result, u.y, u.x, 6));
    result = 7;
    EXPECT_TRUE(InterpolateFromTable(200, 1.5, 2, result, u.y, u.x, 6));
    EXPECT_DOUBLE_EQ(result, 7);
    EXPECT_EQ(u.y.UBound(), 1);
    EXPECT_DOUBLE_EQ(u.x(1), 1.5);

    // Tables that are not dimensioned.
    rt::DoubleArray missingY, missingX;
    EXPECT_FALSE(InterpolateFromTable(100, 1, 2, result, missingY, missingX, 1));
    EXPECT_DOUBLE_EQ(result, 7);
}
