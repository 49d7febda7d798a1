/*
 * Adds one trial pair to the caller's two tables and interpolates them at the target to propose
 * the next input. The pair fills the last slot when that holds (0, 0), else a new one. An
 * rt::RuntimeError becomes false, though the tables may have grown by then.
 */
#include "InterpolateFromTable.h"

#include "NumericMethods.h"
#include "RuntimeError.h"

#include <string>

namespace tarv {

namespace {

// Enlarges a table to slots 0 to `upper`, keeping its contents.
void Enlarge(rt::DoubleArray &table, long upper)
{
    rt::DoubleArray larger(0, upper);
    for (long k = table.LBound(); k <= table.UBound() && k <= upper; ++k)
        larger(k) = table(k);
    table = std::move(larger);
}

} // namespace

bool InterpolateFromTable(double y0, double x0, double x, double &result, rt::DoubleArray &yTable,
                          rt::DoubleArray &xTable, int method)
{
    try {
        long u = yTable.UBound();
        double xp = 0;
        double yp = 0;

        // A pair with neither value above 0 is not stored.
        if (y0 > 0 || x0 > 0) {
            yp = yTable(u);
            xp = xTable(u);
            if (xp != 0 || yp != 0) {
                ++u;
                Enlarge(yTable, u);
                Enlarge(xTable, u);
            } else {
                xp = 0;
                yp = 0;
            }
            yTable(u) = y0;
            xTable(u) = x0;
        }

        // Example: input 10 gave output 2 and the target is 3, so the result is 10 + 10 * (3 - 2)
        // / 2 = 15.
        if (u == 0) {
            // One pair: proportional.
            result = x0 < x ? y0 + y0 * rt::Div(x - x0, x0) : y0 - y0 * rt::Div(x0 - x, x0);
            return true;
        }

        const int n = static_cast<int>(u + 1);
        std::string message;
        double value = 0;
        switch (method) {
        case static_cast<int>(InterpolationMethod::Lagrange):
            rt::ProgramNumericMethods().LagrangeInterpolate(xTable, yTable, n, x, message, value);
            break;
        case static_cast<int>(InterpolationMethod::Barycentric):
            rt::ProgramNumericMethods().BarycentricInterpolate(xTable, yTable, n, x, message, value);
            break;
        case static_cast<int>(InterpolationMethod::Newton):
            rt::ProgramNumericMethods().NewtonInterpolate(xTable, yTable, n, x, 0, message, value);
            break;
        case static_cast<int>(InterpolationMethod::CubicSpline):
            value = rt::ProgramNumericMethods().CubicSplineInterpolate(xTable, yTable, n, x, 0, 0, message);
            break;
        // Example: inputs 10 and 14 gave outputs 2 and 3; for target 4 the slope is 4 and the
        // result 10 - 4 * (2 - 4) = 18.
        case static_cast<int>(InterpolationMethod::Linear):
            // The line through the previous last pair and the new one.
            value = yp - rt::Div(yp - y0, xp - x0) * (xp - x);
            break;
        default:
            return true;
        }
        // Checked before the assignment, so a value that is not finite leaves `result` unchanged.
        result = rt::Finite(value);
        return true;
    } catch (const rt::RuntimeError &) {
        return false;
    }
}

} // namespace tarv
