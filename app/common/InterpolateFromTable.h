#pragma once
// One step of an iterative search for the input that gives a wanted output: the pair (x0, y0) just
// tried is added to a table of all pairs tried so far, and the table is interpolated at the target x
// to propose the next trial input.

#include "AutoArray.h"

namespace tarv {

enum class InterpolationMethod : int {
    Lagrange = 1,
    Barycentric = 2,
    Newton = 3,
    CubicSpline = 4,
    Linear = 5,
};

// y0: the trial input just used; x0: the output it gave; x: the target output. The tables belong to
// the caller, who starts a search with both dimensioned to the single slot 0 holding 0 (a pair (0, 0)
// in the last slot is a free slot). With one pair the result is proportional (y0 x x / x0); with more,
// `method` 1 to 5 interpolates (5: the line through the last two pairs); another method leaves the
// result as it was. Returns false on any error (the result is then left as it was).
bool InterpolateFromTable(double y0, double x0, double x, double &result, rt::DoubleArray &yTable,
                          rt::DoubleArray &xTable, int method);

} // namespace tarv
