#pragma once
// Numerical methods used by the growth library and the program: the mean of a daily array, the largest
// abscissa of a table, interpolation through a table of points (Lagrange, barycentric, Newton, cubic
// spline), a least-squares straight line and the roots of a polynomial.
//
// Point tables are automation arrays; the n points are the first n elements counted from the array's
// lower bound. Every argument is passed by reference as the callers pass it. A failure (no points, more
// points than the array holds, a repeated abscissa, a polynomial that cannot be solved) raises an
// rt::RuntimeError; no operation gives inf or NaN. The message argument is left as it was passed.

#include "AutoArray.h"

#include <complex>
#include <string>

namespace rt {

using ComplexArray = AutoArray<std::complex<double>>;

class INumericMethods {
public:
    virtual ~INumericMethods() = default;

    // Arithmetic mean of every element of the array. The three further arguments are reserved (0).
    virtual double ArrayMean(const DoubleArray &values, int reserved1 = 0, int reserved2 = 0,
                             int reserved3 = 0) = 0;
    // The largest element of the array.
    virtual double LargestAbscissa(const DoubleArray &x) = 0;

    // Value at x0 of the cubic spline through the n points. Each end slope fixes the first derivative
    // at that end; 0, or a magnitude of 1E+30 or more, leaves that end free (natural spline). Points
    // need not be sorted. One point gives a constant, two a straight line. Beyond the table the end
    // pieces are extended.
    virtual double CubicSplineInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0,
                                          double slopeFirst, double slopeLast, std::string &message) = 0;

    // Value at x0 of the polynomial through the n points.
    virtual void LagrangeInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0,
                                     std::string &message, double &result) = 0;
    virtual void BarycentricInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0,
                                        std::string &message, double &result) = 0;
    // `reserved` is passed as 0.
    virtual void NewtonInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0,
                                   int reserved, std::string &message, double &result) = 0;

    // Least-squares line y = intercept + slope x through the n points. Mode 0 fits unweighted (sigma is
    // not used); any other mode weights each point by 1 / sigma^2. Also returns the standard errors of
    // intercept and slope, the residual sum of squares (chi-square when weighted), the goodness of fit
    // (1 when unweighted) and the correlation coefficient of x and y.
    virtual void StraightLineFit(const DoubleArray &x, const DoubleArray &y, int n, const DoubleArray &sigma,
                                 int mode, double &intercept, double &slope, double &sigmaIntercept,
                                 double &sigmaSlope, double &chiSquare, double &goodnessOfFit,
                                 double &correlation) = 0;

    // Roots of the polynomial of the given degree whose coefficients are in slots 1 to degree + 1 of
    // `coefficients` (slot 1 the constant term, slot k + 1 the term of power k; slot 0 is not read;
    // imaginary parts must be 0). The roots go to slots 1 to degree of `roots`. With `polish` each
    // root is refined by Newton steps on the polynomial. `result` receives the number of roots found.
    // Coefficients too large for the solver (the magnitudes of the others over the leading one summing
    // to more than an eighth of the largest double) raise error 6 before anything is solved, so that
    // every finite polynomial ends in bounded time.
    virtual void PolynomialRoots(const ComplexArray &coefficients, int degree, ComplexArray &roots, bool polish,
                                 double &result) = 0;
};

// The implementation over the GNU Scientific Library (its aborting error handler switched off).
class NumericMethods final : public INumericMethods {
public:
    NumericMethods();

    double ArrayMean(const DoubleArray &values, int reserved1 = 0, int reserved2 = 0, int reserved3 = 0) override;
    double LargestAbscissa(const DoubleArray &x) override;
    double CubicSplineInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0, double slopeFirst,
                                  double slopeLast, std::string &message) override;
    void LagrangeInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0, std::string &message,
                             double &result) override;
    void BarycentricInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0, std::string &message,
                                double &result) override;
    void NewtonInterpolate(const DoubleArray &x, const DoubleArray &y, int n, double x0, int reserved,
                           std::string &message, double &result) override;
    void StraightLineFit(const DoubleArray &x, const DoubleArray &y, int n, const DoubleArray &sigma, int mode,
                         double &intercept, double &slope, double &sigmaIntercept, double &sigmaSlope,
                         double &chiSquare, double &goodnessOfFit, double &correlation) override;
    void PolynomialRoots(const ComplexArray &coefficients, int degree, ComplexArray &roots, bool polish,
                         double &result) override;
};

// The program-wide instance, created on first use and kept for the process.
INumericMethods &ProgramNumericMethods();
// Installs another instance (tests); nullptr restores the real one. Returns the previous one.
INumericMethods *SetProgramNumericMethods(INumericMethods *methods);

} // namespace rt
