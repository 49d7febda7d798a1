/*
 * Evaluates the two net energy cubics and inverts them: MEFromNE moves the wanted value into the
 * constant term and passes the cubic to the shared root finder.
 */
#include "MEFromNE.h"

#include "NumericMethods.h"

#include <cmath>

namespace tarv {

double NEmFromME(double me)
{
    return 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12;
}

double NEgFromME(double me)
{
    return 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65;
}

double MEFromNE(double nem, double neg)
{
    // Slot 1 takes the constant and slot 4 the cubic term; slot 0 is not filled.
    rt::ComplexArray coefficients(0, 4);
    if (nem > 0) {
        coefficients(1) = -1.12 - nem;
        coefficients(2) = 1.37;
        coefficients(3) = -0.138;
        coefficients(4) = 0.0105;
    } else if (neg > 0) {
        coefficients(1) = -1.65 - neg;
        coefficients(2) = 1.42;
        coefficients(3) = -0.174;
        coefficients(4) = 0.0122;
    } else {
        return 0;
    }

    rt::ComplexArray roots(0, 3);
    double found = 0;
    rt::ProgramNumericMethods().PolynomialRoots(coefficients, 3, roots, true, found);

    // The first positive real root in the order of the root finder wins.
    for (long k = 1; k <= 3; ++k) {
        const std::complex<double> root = roots(k);
        // Real when the imaginary part rounds to 0 at 4 decimals (halves to even).
        const bool real = std::nearbyint(root.imag() * 1e4) == 0;
        if (root.real() > 0 && real)
            return root.real();
    }
    return 0;
}

} // namespace tarv
