/*
 * Estimates Y at chosen X values from known points typed into a grid of text cells. Load and Apply
 * size the grids and number their rows. Estimate takes the points from the first grid and the X
 * values from the second, has EstimateAt compute each value with the program's numeric routines,
 * and fills the second grid's last column. Results are written only after all input has been read
 * and all estimates have succeeded.
 */
#include "InterpolationTool.h"

#include "common/TARVModule.h"

#include <QCursor>   // completes the pointer type that WindowSupport.h uses

#include "windows/WindowSupport.h"

#include "NumericMethods.h"
#include "RuntimeError.h"
#include "UiServices.h"
#include "VbText.h"

#include <string>

namespace tarv {

namespace {

// Row number, X and Y. The Cells class in the header reports its own count of 3, so the two have
// to change together.
constexpr int kColumns = 3;

// Rows that remain keep their text, and new rows are filled with empty cells because Cell()
// indexes without adding any. A current row past the new end moves to the last one: row 9 in a
// grid cut to 6 rows becomes row 5.
void SetRowCount(InterpolationGrid &grid, int rows)
{
    grid.cells.resize(rows);
    for (QStringList &row : grid.cells)
        while (row.size() < kColumns)
            row.append(QString());
    if (grid.row >= rows)
        grid.row = rows - 1;
}

// A cell's text as a number; empty text is 0. False when the text is not a number.
bool CellNumber(const QString &text, double &value)
{
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    if (!TextIsNumber(text))
        return false;
    value = TextToDouble(text);
    return true;
}

rt::DoubleArray PointArray(const QVector<double> &values)
{
    // The points at 0 to n - 1 and one further element, 0.
    rt::DoubleArray array(0, values.size());
    for (int i = 0; i < values.size(); ++i)
        array(i) = values[i];
    return array;
}

} // namespace

double EstimateAt(int method, const QVector<double> &xs, const QVector<double> &ys, double x)
{
    const rt::DoubleArray xa = PointArray(xs);
    const rt::DoubleArray ya = PointArray(ys);
    const int n = static_cast<int>(xs.size());
    rt::INumericMethods &numeric = rt::ProgramNumericMethods();
    std::string message;
    double result = 0;
    switch (method) {
    case ToolLagrange:
        numeric.LagrangeInterpolate(xa, ya, n, x, message, result);
        break;
    case ToolBarycentric:
        numeric.BarycentricInterpolate(xa, ya, n, x, message, result);
        break;
    case ToolNewton:
        numeric.NewtonInterpolate(xa, ya, n, x, 0, message, result);
        break;
    case ToolCubicSpline:
        result = numeric.CubicSplineInterpolate(xa, ya, n, x, 1e99, 1e99, message);
        break;
    case ToolLinearRegression: {
        rt::DoubleArray sigma(0, n);
        sigma.Fill(1e-30);
        double intercept = 0, slope = 0, sigmaIntercept = 0, sigmaSlope = 0, chiSquare = 0, fit = 0, r = 0;
        numeric.StraightLineFit(xa, ya, n, sigma, 0, intercept, slope, sigmaIntercept, sigmaSlope, chiSquare,
                                fit, r);
        // The fit yields a line and not a value, so the estimate is read off it: intercept 1 and
        // slope 2 give 7 at x = 3.
        result = intercept + slope * x;
        break;
    }
    default:
        rt::Raise(rt::ErrInvalidCall, "frmInterpolation");
    }
    return rt::Finite(result);
}

void InterpolationController::Load()
{
    for (InterpolationGrid &grid : s_.grids) {
        grid.cells.clear();
        // The heading row and five data rows, in step with the default row count text "5".
        SetRowCount(grid, 6);
        grid.Cell(0, 1) = QStringLiteral("X");
        grid.Cell(0, 2) = QStringLiteral("Y");
        grid.editor = CellEditorState{};
    }
    AssignRowNumbers();
}

void InterpolationController::AssignRowNumbers()
{
    // Both grids are renumbered and return to their first X cell, even when Apply has resized only
    // one of them.
    for (InterpolationGrid &grid : s_.grids) {
        for (int r = 1; r < grid.Rows(); ++r)
            grid.Cell(r, 0) = QStringLiteral(" ") + QString::number(r);
        grid.row = 1;
        grid.col = 1;
    }
}

void InterpolationController::Apply(int grid)
{
    const double v = rt::Val(s_.rowCounts[grid].toStdString());
    // Counts of 3 or less leave the grid as it is.
    if (v <= 3)
        return;
    int rows = 0;
    try {
        // One row more than the count, for the headings: a count of 10 gives 11 rows.
        rows = rt::CInt(v + 1);
    } catch (const rt::RuntimeError &) {
        return;   // a count beyond what a grid can hold is ignored like any other unusable count
    }
    SetRowCount(s_.grids[grid], rows);
    AssignRowNumbers();
}

void InterpolationController::Estimate()
{
    WaitCursor wait;
    for (CellEditor &editor : editors_)
        editor.Commit();
    const InterpolationGrid &points = s_.grids[0];
    QVector<double> xs, ys;
    for (int r = 1; r < points.Rows(); ++r) {
        // A row without an X is skipped whatever its Y holds, so gaps are allowed. A row with an X
        // but an empty Y does count, with Y = 0.
        if (points.Cell(r, 1).isEmpty())
            continue;
        double x = 0, y = 0;
        if (!CellNumber(points.Cell(r, 1), x) || !CellNumber(points.Cell(r, 2), y)) {
            Ui().Message(QStringLiteral("Row %1 of the known points is not a number. Computation abandoned.").arg(r),
                         MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        xs.append(x);
        ys.append(y);
    }
    // Only the rows taken count here, not the size of the grid.
    if (xs.size() < 3) {
        Ui().Message(QStringLiteral("At least 3 points are required. Computation abandoned."), MsgButtons::OK,
                     MsgIcon::Critical);
        return;
    }

    InterpolationGrid &targets = s_.grids[1];
    QVector<int> rows;
    QVector<double> targetXs;
    for (int r = 1; r < targets.Rows(); ++r) {
        if (targets.Cell(r, 1).isEmpty())
            continue;
        double x = 0;
        if (!CellNumber(targets.Cell(r, 1), x)) {
            Ui().Message(QStringLiteral("Row %1 of the X values to estimate is not a number. Computation abandoned.")
                             .arg(r),
                         MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        // The grid row is kept with each X because skipped rows shift the positions: X values in
        // rows 1 and 4 give rows {1, 4}, and the second estimate goes to row 4.
        rows.append(r);
        targetXs.append(x);
    }
    if (rows.isEmpty())
        return;

    // Gathered apart from the grid, so that an error at a later X leaves the whole result column
    // as it was.
    QStringList estimates;
    try {
        for (double x : targetXs) {
            // The formatted text is read back as a number, so the cell shows the formatted value
            // and not the full result.
            const QString fixed = FormatFixedNumber(EstimateAt(s_.method, xs, ys, x), 10, 2, 0);
            // A value too large for the column has no number to show.
            estimates.append(TextIsNumber(fixed) ? QString::fromStdString(rt::CStr(TextToDouble(fixed)))
                                                 : fixed.trimmed());
        }
    } catch (const rt::RuntimeError &error) {
        Ui().Message(QString::fromStdString(error.description()) + QStringLiteral(". Computation abandoned."),
                     MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    for (int i = 0; i < rows.size(); ++i)
        targets.Cell(rows[i], 2) = estimates[i];
}

} // namespace tarv
