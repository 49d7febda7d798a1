/*
 * Reads the monthly environment grid as metric numbers and spreads them over the days of a run. A
 * single day can be looked up straight from the grid, or the whole table is read once into an
 * array from which the daily series are then filled. Both readers share one conversion and collect
 * their values locally first, so a bad cell leaves the caller's data unchanged.
 */
#include "EnvironmentTable.h"

#include "RuntimeError.h"
#include "VbDate.h"
#include "common/TARVModule.h"

#include <cmath>

namespace tarv {

namespace {

// Grid columns of the monthly environment table and their English-to-metric codes (-1: no conversion).
constexpr int kColumns = 8;
// Slot 0 is a filler so that grid column numbers index the table directly.
constexpr int kEnglishCode[kColumns + 1] = {-1,
                                            UnitCode::FahrenheitToCelsius,
                                            UnitCode::FahrenheitToCelsius,
                                            -1,
                                            -1,
                                            UnitCode::MilesToKilometres,
                                            UnitCode::InchesToCentimetres,
                                            UnitCode::InchesToCentimetres,
                                            -1};

const QString kNotCorrect = QStringLiteral("Environment information is not correct");

int MonthOf(double date) { return rt::SplitDate(date).month; }

double Metric(const EnvironmentTable &t, double value, int column)
{
    return MetricEnvironmentValue(value, column, t.metric, t.settings);
}

} // namespace

double MetricEnvironmentValue(double value, int column, bool metric, const ModelSettingsArray &settings)
{
    // The column range is tested before the table is indexed. A column outside 1 to 8 is not an
    // error; its value comes back unchanged.
    const bool converted = !metric && column >= 1 && column <= kColumns && kEnglishCode[column] >= 0;
    return converted ? UnitConv(settings, value, kEnglishCode[column]) : value;
}

bool GetEnvironmentInfo(const EnvironmentTable &t, double date, EnvironmentDay &day, bool notUsed, QString &msg)
{
    if (notUsed) {
        day = EnvironmentDay{};
        return true;
    }
    const int month = MonthOf(date);
    // Row 0 and column 0 hold no values, so December needs at least 13 rows and every month needs
    // 9 columns. A smaller grid ends in the message instead of an exception from Cell.
    if (month < 1 || month > 12 || t.grid.rows <= month || t.grid.cols <= kColumns) {
        msg = kNotCorrect;
        return false;
    }
    double v[kColumns + 1] = {};
    for (int c = 1; c <= kColumns; ++c) {
        const QString &cell = t.grid.Cell(month, c);
        if (!TextIsNumber(cell)) {
            msg = kNotCorrect;
            return false;
        }
        v[c] = Metric(t, TextToDouble(cell), c);
        if (!std::isfinite(v[c])) {
            msg = kNotCorrect;
            return false;
        }
    }
    day = EnvironmentDay{v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    return true;
}

void ReadAllEnvironmentInfo(const EnvironmentTable &t, rt::AutoArray<double> &envInfo)
{
    // Every cell is checked before the array changes: both lookups take an empty cell as an error.
    double v[13][kColumns + 1] = {};
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= kColumns; ++c) {
            // A cell outside the grid counts as empty text, so a grid that is too small raises the
            // same error as an empty cell.
            const QString cell = m < t.grid.rows && c < t.grid.cols ? t.grid.Cell(m, c) : QString();
            if (!TextIsNumber(cell))
                rt::Raise(rt::ErrTypeMismatch, kNotCorrect.toStdString(), "ReadAllEnvironmentInfo");
            v[m][c] = Metric(t, TextToDouble(cell), c);
            if (!std::isfinite(v[m][c]))
                rt::Raise(rt::ErrOverflow, kNotCorrect.toStdString(), "ReadAllEnvironmentInfo");
        }
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= kColumns; ++c)
            envInfo(m, c) = v[m][c];
}

// Fills days + 1 entries: a start on 30 January with days = 3 takes row 1 for entries 0 and 1 and
// row 2 for entries 2 and 3. If an array access raises an error, the entries already written stay.
bool GetAllEnvironmentInfo(double startDate, int days, EnvironmentArrays a, const rt::AutoArray<double> &envInfo,
                           bool notUsed, QString &msg)
{
    try {
        // The order must follow the grid columns, because entry c receives column c + 1.
        rt::AutoArray<double> *out[kColumns] = {a.Tc, a.Tp, a.RH, a.HRS, a.Wind, a.Mud, a.Hair, a.HairCoat};
        double d = startDate;
        for (int i = 0; i <= days; ++i, d += 1) {
            const int month = MonthOf(d);
            for (int c = 0; c < kColumns; ++c)
                (*out[c])(i) = notUsed ? 0.0 : envInfo(month, c + 1);
        }
        return true;
    } catch (const rt::RuntimeError &e) {
        msg = QString::fromStdString(e.description());
        return false;
    }
}

} // namespace tarv
