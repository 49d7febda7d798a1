#include "AutoArray.h"

#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>
#include "support/ErrorOf.h"

using rt::test::ErrorOf;

using rt::AutoArray;
using rt::RuntimeError;


TEST(AutoArray, BoundsAreDeclaredAndChecked)
{
    AutoArray<double> a(1, 3);
    a(1) = 1.5;
    a(3) = 3.5;
    EXPECT_EQ(a.LBound(), 1);
    EXPECT_EQ(a.UBound(), 3);
    EXPECT_DOUBLE_EQ(a(1) + a(3), 5.0);
    EXPECT_EQ(ErrorOf([&] { a(0) = 1; }), 9);
    EXPECT_EQ(ErrorOf([&] { a(4) = 1; }), 9);
    EXPECT_EQ(ErrorOf([&] { a(1, 1) = 1; }), 9);    // wrong number of subscripts
    EXPECT_EQ(ErrorOf([&] { (void)a.UBound(2); }), 9);
}

TEST(AutoArray, TwoDimensionsAndMissingArray)
{
    AutoArray<double> m(0, 34, 0, 10);
    m(34, 10) = 7;
    m(0, 0) = 1;
    EXPECT_EQ(m.UBound(1), 34);
    EXPECT_EQ(m.UBound(2), 10);
    EXPECT_EQ(m(34, 10), 7);
    EXPECT_EQ(ErrorOf([&] { m(35, 0) = 1; }), 9);
    EXPECT_EQ(ErrorOf([&] { m(0, -1) = 1; }), 9);

    AutoArray<double> moved(std::move(m));
    EXPECT_EQ(moved(34, 10), 7);
    EXPECT_FALSE(m.IsDimensioned());   // NOLINT(bugprone-use-after-move): a moved-from array is missing
    EXPECT_EQ(ErrorOf([&] { (void)m(0, 0); }), 9);

    // A run of one column's first subscripts is one block, checked at both ends.
    AutoArray<double> days(0, 34, 2, 5);
    days(1, 3) = 1;
    days(34, 3) = 34;
    const double *run = days.Run(1, 34, 3);
    EXPECT_EQ(run[0], 1);
    EXPECT_EQ(run[33], 34);
    EXPECT_EQ(ErrorOf([&] { days.Run(1, 35, 3); }), 9);
    EXPECT_EQ(ErrorOf([&] { days.Run(-1, 34, 3); }), 9);
    EXPECT_EQ(ErrorOf([&] { days.Run(1, 34, 6); }), 9);
    EXPECT_EQ(ErrorOf([&] { days.Run(5, 4, 3); }), 9);

    // One first subscript across the second: Stride() apart, checked at both ends.
    days(7, 2) = 72;
    days(7, 5) = 75;
    const double *row = days.Row(7, 2, 5);
    EXPECT_EQ(row[0], 72);
    EXPECT_EQ(row[3 * days.Stride()], 75);
    EXPECT_EQ(ErrorOf([&] { days.Row(7, 2, 6); }), 9);
    EXPECT_EQ(ErrorOf([&] { days.Row(35, 2, 5); }), 9);
    EXPECT_EQ(ErrorOf([&] { days.Row(7, 5, 4); }), 9);

    // A one-dimensional run, checked at both ends; a two-dimensional array has none.
    AutoArray<double> daily(0, 9);
    daily(9) = 9;
    EXPECT_EQ(daily.Run(0, 9)[9], 9);
    EXPECT_EQ(ErrorOf([&] { daily.Run(0, 10); }), 9);
    EXPECT_EQ(ErrorOf([&] { daily.Run(-1, 9); }), 9);
    EXPECT_EQ(ErrorOf([&] { days.Run(0, 1); }), 9);

    AutoArray<bool> missing;
    EXPECT_FALSE(missing.IsDimensioned());
    EXPECT_EQ(ErrorOf([&] { missing.Run(0, 0, 0); }), 9);
    EXPECT_EQ(ErrorOf([&] { (void)missing(0); }), 9);
    EXPECT_EQ(ErrorOf([&] { (void)missing.UBound(); }), 9);
}

// An array beyond 2 GiB, or one whose element count overflows, is out of memory; the array keeps its
// bounds and contents.
TEST(AutoArray, TooLargeIsOutOfMemoryAndKeepsTheArray)
{
    AutoArray<double> a(1, 3);
    a(2) = 2.5;
    struct Case { const char *name; void (*dim)(AutoArray<double> &); };
    const Case cases[] = {
        {"2^31 doubles", [](AutoArray<double> &x) { x.Dim(0, 2147483647L); }},
        {"2^28 doubles, one past 2 GiB", [](AutoArray<double> &x) { x.Dim(0, 268435456L); }},
        {"rows times columns", [](AutoArray<double> &x) { x.Dim(0, 2147483647L, 0, 2147483647L); }},
        {"the widest bounds", [](AutoArray<double> &x) {
             x.Dim(std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
         }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ErrorOf([&] { c.dim(a); }), rt::ErrOutOfMemory) << c.name;
        EXPECT_EQ(a.UBound(), 3) << c.name;
        EXPECT_EQ(a(2), 2.5) << c.name;
    }
    EXPECT_EQ(RuntimeError(7).description(), "Out of memory");
}

TEST(RuntimeErrors, CheckedArithmetic)
{
    EXPECT_EQ(ErrorOf([] { rt::Div(1, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { rt::Div(-1, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { rt::Div(0, 0); }), 6);   // an invalid operation, reported as an overflow
    EXPECT_EQ(ErrorOf([] { rt::Pow(-8, 0.75); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Pow(0, -0.5); }), 11);
    EXPECT_EQ(ErrorOf([] { rt::Pow(1e300, 2); }), 6);
    // A power taken beforehand gets the same checks.
    EXPECT_EQ(ErrorOf([] { rt::CheckedPower(-8, 0.75, std::pow(-8, 0.75)); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::CheckedPower(0, -0.5, std::pow(0, -0.5)); }), 11);
    EXPECT_EQ(rt::CheckedPower(16, 0.75, std::pow(16, 0.75)), 8);
    EXPECT_EQ(ErrorOf([] { rt::Exp(1000); }), 6);
    EXPECT_EQ(ErrorOf([] { rt::Sqr(-1); }), 5);
    EXPECT_EQ(ErrorOf([] { rt::Log(0); }), 5);
    EXPECT_DOUBLE_EQ(rt::Pow(-2, 3), -8);
    RuntimeError e(9);
    EXPECT_EQ(e.description(), "Subscript out of range");
    EXPECT_EQ(rt::ErrorDescription(62), "Input past end of file");
}
