/*
 * Computes means, interpolations, line fits and polynomial roots on automation arrays; GSL does
 * the least-squares fit, the goodness-of-fit integral and the root search, while the rest is
 * worked out here. The methods that take a point table first copy it through TakePoints into
 * zero-based vectors, so the array bounds matter only there. The object itself holds no data. What
 * is shared across the process is GSL's error handler, which the constructor turns off before any
 * method can call GSL, and the program-wide instance, chosen under a mutex at the end.
 */
#include "NumericMethods.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_fit.h>
#include <gsl/gsl_poly.h>
#include <gsl/gsl_sf_gamma.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

namespace rt {

namespace {

struct Points {
    std::vector<double> x;
    std::vector<double> y;
};

// The first n elements of both arrays, counted from each array's lower bound.
Points TakePoints(const DoubleArray &x, const DoubleArray &y, int n)
{
    // Every table method relies on this check: past it, p.y[0] and c[n - 1] exist without further
    // tests.
    if (n < 1)
        Raise(ErrInvalidCall);
    const long xl = x.LBound();
    const long yl = y.LBound();
    // The two arrays may start at different bounds. With x declared 0 to 4 and n = 5 the last
    // subscript is 0 + 5 - 1 = 4 and fits; n = 6 gives 5 and raises error 9.
    if (xl + n - 1 > x.UBound() || yl + n - 1 > y.UBound())
        Raise(ErrSubscript);
    Points p;
    p.x.reserve(n);
    p.y.reserve(n);
    for (int i = 0; i < n; ++i) {
        p.x.push_back(Finite(x(xl + i)));
        p.y.push_back(Finite(y(yl + i)));
    }
    return p;
}

// Since exactly 0 means a free end, a spline that is flat at its end cannot be asked for with a
// slope of 0.
bool IsFreeEnd(double slope)
{
    return slope == 0.0 || std::fabs(slope) >= 1e30;
}

// Horner's scheme from the highest power down, giving the value and the derivative in one pass.
// The derivative must be updated first because it needs p from before this coefficient. For 1 + z
// + z^2 at z = 3, p runs 1, 4, 13 and the derivative 0, 1, 7.
std::complex<double> Evaluate(const std::vector<double> &a, std::complex<double> z, std::complex<double> &derivative)
{
    std::complex<double> p = 0.0;
    derivative = 0.0;
    for (std::size_t k = a.size(); k-- > 0;) {
        derivative = derivative * z + p;
        p = p * z + a[k];
    }
    return p;
}

// The solver finds the roots as the eigenvalues of the companion matrix, whose first balancing step sums
// the magnitudes of the monic coefficients (each coefficient over the leading one). Where those sums
// overflow the balancing never settles, so a polynomial is solved only while the sum stays well inside
// the range of a double; anything larger is refused before the solver sees it.
constexpr double LargestMonicSum = std::numeric_limits<double>::max() / 8;

[[noreturn]] void RaiseTooLarge()
{
    Raise(ErrOverflow, "Overflow: the polynomial's coefficients are too large for its roots to be found", {});
}

// Guards the two pointers below, not the calls made through them. g_program owns the default
// instance; g_installed is only borrowed, so whoever installs an instance must keep it alive until
// it is replaced.
std::mutex g_programMutex;
std::unique_ptr<INumericMethods> g_program;
INumericMethods *g_installed = nullptr;

} // namespace

NumericMethods::NumericMethods()
{
    // The handler is one setting for the whole process, so it is switched once however many
    // instances are made.
    static std::once_flag once;
    // GSL's default handler aborts the process; failures are reported through return codes instead.
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

double NumericMethods::ArrayMean(const DoubleArray &values, int, int, int)
{
    const long lo = values.LBound();
    const long hi = values.UBound();
    // An array dimensioned with no elements, such as 1 to 0, has no mean; it is refused here
    // before the division by a count of 0.
    if (hi < lo)
        Raise(ErrDivisionByZero);
    double sum = 0.0;
    for (long i = lo; i <= hi; ++i)
        sum += values(i);
    return Finite(sum / static_cast<double>(hi - lo + 1));
}

double NumericMethods::LargestAbscissa(const DoubleArray &x)
{
    const long lo = x.LBound();
    const long hi = x.UBound();
    if (hi < lo)
        Raise(ErrInvalidCall);
    double largest = x(lo);
    for (long i = lo + 1; i <= hi; ++i)
        largest = std::max(largest, x(i));
    return largest;
}

double NumericMethods::CubicSplineInterpolate(const DoubleArray &xa, const DoubleArray &ya, int n, double x0,
                                              double slopeFirst, double slopeLast, std::string &)
{
    Points p = TakePoints(xa, ya, n);
    // Called for its check alone, and before the one-point return so that the check covers that
    // case too.
    Finite(x0);
    if (n == 1)
        return p.y[0];

    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices rather than the points, so x and y are rearranged by the same order. Equal
    // abscissas end up side by side, which lets the next loop find every repeat by comparing
    // neighbours; a repeat would make an interval width of 0 below.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return p.x[a] < p.x[b]; });
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = p.x[order[i]];
        y[i] = p.y[order[i]];
    }
    for (int i = 1; i < n; ++i)
        if (x[i] == x[i - 1])
            Raise(ErrDivisionByZero);

    // Second derivatives at the knots (tridiagonal system, natural or clamped ends).
    std::vector<double> y2(n), u(n);
    // The forward sweep stores each row as y2[i] = y2[i] * y2[i + 1] + u[i], to be resolved from
    // the far end later. A free end has second derivative 0; a clamped one couples to its
    // neighbour with factor -0.5.
    if (IsFreeEnd(slopeFirst)) {
        y2[0] = u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - slopeFirst);
    }
    // Until the back substitution y2 holds elimination factors, not second derivatives. For (0,0),
    // (1,1), (2,0) with free ends, sig = 0.5 and q = 2, so y2[1] = -0.25 and u[1] = (6 * -2 / 2) /
    // 2 = -3. The factors stay between -1 and 0, so q stays above 1 and cannot vanish.
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double q = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / q;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / q;
    }
    double qn = 0.0, un = 0.0;
    if (!IsFreeEnd(slopeLast)) {
        qn = 0.5;
        un = (3.0 / (x[n - 1] - x[n - 2])) * (slopeLast - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    // Must run downwards, as each knot needs the finished value of the next. In the example above
    // y2[2] = 0, so y2[1] = -0.25 * 0 - 3 = -3.
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];

    // The piece that holds x0; beyond the table the end piece is extended.
    const auto it = std::upper_bound(x.begin(), x.end(), x0);
    // The first knot beyond x0 is the right end of the piece. It is 0 when x0 lies before the
    // table and n when x0 is at or past the last knot; the clamp turns these into the first and
    // last piece.
    int hi = static_cast<int>(it - x.begin());
    hi = std::clamp(hi, 1, n - 1);
    const int lo = hi - 1;
    const double h = x[hi] - x[lo];
    const double a = (x[hi] - x0) / h;
    const double b = (x0 - x[lo]) / h;
    // The linear part plus a cubic correction that is 0 at both knots. In the example, x0 = 0.5
    // gives 0.5 + (-0.375 * -3) / 6 = 0.6875.
    return Finite(a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0);
}

void NumericMethods::LagrangeInterpolate(const DoubleArray &xa, const DoubleArray &ya, int n, double x0,
                                         std::string &, double &result)
{
    const Points p = TakePoints(xa, ya, n);
    double sum = 0.0;
    // Each term is y[j] times a product that is 1 at x[j] and 0 at the other abscissas, so the sum
    // passes through every point.
    for (int j = 0; j < n; ++j) {
        double term = p.y[j];
        for (int k = 0; k < n; ++k)
            if (k != j)
                term *= Div(x0 - p.x[k], p.x[j] - p.x[k]);
        sum += term;
    }
    result = Finite(sum);
}

void NumericMethods::BarycentricInterpolate(const DoubleArray &xa, const DoubleArray &ya, int n, double x0,
                                            std::string &, double &result)
{
    const Points p = TakePoints(xa, ya, n);
    std::vector<double> w(n, 1.0);
    // The weights depend on the abscissas alone. They are computed in full before x0 is looked at,
    // so a repeated abscissa is met even when x0 falls on a point.
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            if (k != j)
                w[j] = Div(w[j], p.x[j] - p.x[k]);
    double numerator = 0.0, denominator = 0.0;
    for (int j = 0; j < n; ++j) {
        // On a point the quotient below would divide by 0, so the ordinate is returned directly
        // and the partial sums are dropped.
        if (x0 == p.x[j]) {
            result = p.y[j];
            return;
        }
        const double t = w[j] / (x0 - p.x[j]);
        numerator += t * p.y[j];
        denominator += t;
    }
    result = Div(numerator, denominator);
}

void NumericMethods::NewtonInterpolate(const DoubleArray &xa, const DoubleArray &ya, int n, double x0, int,
                                       std::string &, double &result)
{
    const Points p = TakePoints(xa, ya, n);
    std::vector<double> c = p.y;   // divided differences, in place
    // i runs downwards so that c[i - 1] still holds the previous level when c[i] is overwritten.
    // For (0,1), (1,3), (2,7) the array goes 1, 3, 7, then 1, 2, 4, then 1, 2, 1.
    for (int level = 1; level < n; ++level)
        for (int i = n - 1; i >= level; --i)
            c[i] = Div(c[i] - c[i - 1], p.x[i] - p.x[i - level]);
    // Nested evaluation from the highest difference. With the coefficients 1, 2, 1 and x0 = 3 the
    // value runs 1, 1 * 2 + 2 = 4, 4 * 3 + 1 = 13.
    double value = c[n - 1];
    for (int i = n - 2; i >= 0; --i)
        value = value * (x0 - p.x[i]) + c[i];
    result = Finite(value);
}

void NumericMethods::StraightLineFit(const DoubleArray &xa, const DoubleArray &ya, int n, const DoubleArray &sigma,
                                     int mode, double &intercept, double &slope, double &sigmaIntercept,
                                     double &sigmaSlope, double &chiSquare, double &goodnessOfFit,
                                     double &correlation)
{
    const Points p = TakePoints(xa, ya, n);
    if (n < 2)
        Raise(ErrInvalidCall);
    const double meanX = std::accumulate(p.x.begin(), p.x.end(), 0.0) / n;
    const double meanY = std::accumulate(p.y.begin(), p.y.end(), 0.0) / n;
    // These sums are unweighted in every mode; they serve the test for a vertical line and the
    // correlation, not the fit itself.
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += (p.x[i] - meanX) * (p.x[i] - meanX);
        syy += (p.y[i] - meanY) * (p.y[i] - meanY);
        sxy += (p.x[i] - meanX) * (p.y[i] - meanY);
    }
    if (sxx == 0.0)
        Raise(ErrDivisionByZero);   // every x the same: no line

    double c0 = 0, c1 = 0, cov00 = 0, cov01 = 0, cov11 = 0, sum = 0;
    int status;
    if (mode == 0) {
        status = gsl_fit_linear(p.x.data(), 1, p.y.data(), 1, n, &c0, &c1, &cov00, &cov01, &cov11, &sum);
    } else {
        // sigma is first touched here, so with mode 0 it may be an array that was never
        // dimensioned.
        const long sl = sigma.LBound();
        if (sl + n - 1 > sigma.UBound())
            Raise(ErrSubscript);
        std::vector<double> w(n);
        for (int i = 0; i < n; ++i) {
            const double s = sigma(sl + i);
            w[i] = Finite(Div(1.0, s * s));
        }
        status = gsl_fit_wlinear(p.x.data(), 1, w.data(), 1, p.y.data(), 1, n, &c0, &c1, &cov00, &cov01, &cov11,
                                 &sum);
    }
    if (status != GSL_SUCCESS)
        Raise(ErrInvalidCall);
    intercept = Finite(c0);
    slope = Finite(c1);
    // With two points the residual variance has no degrees of freedom left.
    sigmaIntercept = std::isfinite(cov00) && cov00 >= 0 ? std::sqrt(cov00) : 0.0;
    sigmaSlope = std::isfinite(cov11) && cov11 >= 0 ? std::sqrt(cov11) : 0.0;
    chiSquare = Finite(sum);
    goodnessOfFit = 1.0;
    // The chance of a chi-square at least this large with n - 2 degrees of freedom. For n = 4 and
    // a sum of 2 it is Q(1, 1) = exp(-1), about 0.37. With two points there are no degrees of
    // freedom, and the value stays 1.
    if (mode != 0 && n > 2) {
        gsl_sf_result q;
        if (gsl_sf_gamma_inc_Q_e(0.5 * (n - 2), 0.5 * sum, &q) == GSL_SUCCESS && std::isfinite(q.val))
            goodnessOfFit = q.val;
    }
    // Equal ordinates would give 0 / 0, so the correlation is reported as 0.
    correlation = syy == 0.0 ? 0.0 : sxy / std::sqrt(sxx * syy);
}

void NumericMethods::PolynomialRoots(const ComplexArray &coefficients, int degree, ComplexArray &roots, bool polish,
                                     double &result)
{
    if (degree < 1)
        Raise(ErrInvalidCall);
    std::vector<double> a(degree + 1);
    for (int k = 0; k <= degree; ++k) {
        const std::complex<double> c = coefficients(k + 1);
        if (c.imag() != 0.0 || !std::isfinite(c.real()))
            Raise(ErrInvalidCall);
        a[k] = c.real();
    }
    // The degree must be the true one: the leading coefficient is a divisor both in the sum below
    // and in the solver.
    if (a[degree] == 0.0)
        Raise(ErrInvalidCall);
    (void)roots(degree);   // the roots array must hold slots 1 to degree
    double monicSum = 0.0;
    for (int k = 0; k < degree; ++k)
        monicSum += std::fabs(a[k] / a[degree]);
    if (!(monicSum <= LargestMonicSum))   // also inf and NaN
        RaiseTooLarge();

    std::vector<std::complex<double>> found(degree);
    if (degree == 1) {
        found[0] = -a[0] / a[1];
    } else {
        std::vector<double> z(2 * degree);
        std::unique_ptr<gsl_poly_complex_workspace, void (*)(gsl_poly_complex_workspace *)> work(
            gsl_poly_complex_workspace_alloc(degree + 1), gsl_poly_complex_workspace_free);
        if (!work)
            Raise(7);
        if (gsl_poly_complex_solve(a.data(), degree + 1, work.get(), z.data()) != GSL_SUCCESS)
            Raise(ErrInvalidCall);
        // The solver returns each root as two neighbouring doubles, real part then imaginary part.
        for (int k = 0; k < degree; ++k)
            found[k] = {z[2 * k], z[2 * k + 1]};
    }
    if (polish) {
        // At most eight Newton steps per root. A step is dropped, and the refinement ended, when
        // it leaves the finite range or does not lower the magnitude of the polynomial; a zero
        // derivative, as at a multiple root, also ends it.
        for (auto &z : found) {
            for (int step = 0; step < 8; ++step) {
                std::complex<double> d;
                const std::complex<double> v = Evaluate(a, z, d);
                if (v == 0.0 || d == 0.0)
                    break;
                const std::complex<double> next = z - v / d;
                std::complex<double> dn;
                if (!std::isfinite(next.real()) || !std::isfinite(next.imag()) ||
                    std::abs(Evaluate(a, next, dn)) >= std::abs(v))
                    break;
                z = next;
            }
        }
    }
    // Checked for all roots before the first is stored, so this failure leaves the caller's array
    // as it was.
    for (const auto &z : found)
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
            RaiseTooLarge();
    for (int k = 0; k < degree; ++k)
        roots(k + 1) = found[k];
    result = degree;
}

INumericMethods &ProgramNumericMethods()
{
    std::lock_guard lock(g_programMutex);
    // An installed instance takes precedence, and the default one is not even created while it is
    // in place.
    if (g_installed)
        return *g_installed;
    if (!g_program)
        g_program = std::make_unique<NumericMethods>();
    return *g_program;
}

// The result is nullptr when the default was in use, so passing it back later restores the earlier
// state in either case.
INumericMethods *SetProgramNumericMethods(INumericMethods *methods)
{
    std::lock_guard lock(g_programMutex);
    INumericMethods *previous = g_installed;
    g_installed = methods;
    return previous;
}

} // namespace rt
