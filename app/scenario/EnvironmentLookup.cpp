#include "EnvironmentLookup.h"

#include "VbDate.h"
#include "common/TARVModule.h"

namespace tarv {

namespace {

// Grid columns of the monthly environment table and their English-to-metric codes (-1: no conversion).
constexpr int kColumns = 8;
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
    return t.metric || kEnglishCode[column] < 0 ? value : UnitConv(t.settings, value, kEnglishCode[column]);
}

} // namespace

bool GetEnvironmentInfo(const EnvironmentTable &t, double date, EnvironmentDay &day, bool notUsed, QString &msg)
{
    if (notUsed) {
        day = EnvironmentDay{};
        return true;
    }
    const int month = MonthOf(date);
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
    }
    day = EnvironmentDay{v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    return true;
}

void ReadAllEnvironmentInfo(const EnvironmentTable &t, rt::AutoArray<double> &envInfo)
{
    for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= kColumns; ++c) {
            const QString cell = m < t.grid.rows && c < t.grid.cols ? t.grid.Cell(m, c) : QString();
            envInfo(m, c) = Metric(t, TextToDouble(cell), c);
        }
}

bool GetAllEnvironmentInfo(double startDate, int days, EnvironmentArrays a, const rt::AutoArray<double> &envInfo,
                           bool notUsed, QString &msg)
{
    try {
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
