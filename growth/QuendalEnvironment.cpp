// Daily environment arrays for days 1 to TotalDays, from each feeding period's values or from the daily
// weather file (one record per day: date, Tp, Tc, RH, wind, hours of sunshine, mud).

#include "QuendalModel.h"
#include "RuntimeError.h"
#include "SeqFile.h"
#include "VbDate.h"
#include "VbText.h"

#include <optional>

namespace growth::quendal {

namespace {

constexpr const char *NoFileMessage = "The environmental datafile specified does not exist";
constexpr const char *NoDataMessage =
    "There is no data for the simulation period in the environmental datafile specified.";

enum UnitCode { LbToKg, KgToLb, CmToIn, InToCm, KmToMi, MiToKm, FahrenheitToCelsius, CelsiusToFahrenheit };

double ConvertUnit(double value, int code)
{
    switch (code) {
    case LbToKg: return value * 0.4536;
    case KgToLb: return value * 2.2046;
    case CmToIn: return value * 0.3937;
    case InToCm: return value * 2.54;
    case KmToMi: return value * 0.6214;
    case MiToKm: return value * 1.6093;
    case FahrenheitToCelsius: return (value - 32.0) * 5.0 / 9.0;
    case CelsiusToFahrenheit: return value * 9.0 / 5.0 + 32.0;
    default: return 0.0;
    }
}

// Converted to metric and rounded to one decimal; a value that does not stay a finite number (1E+308
// degrees Fahrenheit) is an overflow.
double Metric(double value, int code) { return rt::Round(rt::Finite(ConvertUnit(value, code)), 1); }

} // namespace

void EnvironmentalParameters(double &CurrentDate, bool &Metric_, bool &EnvMetric, std::string &pEnvFile,
                             int &TotalDays, rt::IntArray &pEnv, rt::IntArray &Period, rt::DoubleArray &Tc,
                             rt::DoubleArray &pTc, rt::DoubleArray &Wind, rt::DoubleArray &pWind,
                             rt::DoubleArray &Tp, rt::DoubleArray &pTp, rt::DoubleArray &Mud, rt::DoubleArray &pMud,
                             rt::DoubleArray &RHc, rt::DoubleArray &pRHc, rt::DoubleArray &HRS,
                             rt::DoubleArray &pHRS, std::string &MSG)
{
    // The whole file is read when it is opened and closed at once: nothing stays open on any path.
    // A named file that does not exist fails the call here (error 53), before any day is filled.
    std::optional<rt::SeqReader> file;
    if (!pEnvFile.empty())
        file.emplace(std::filesystem::path(pEnvFile));

    bool readDate = true;
    double a = 0.0;   // date of the record waiting to be used
    auto copyPreviousDay = [&](int i) {
        Tc(i) = Tc(i - 1);
        Tp(i) = Tp(i - 1);
        RHc(i) = RHc(i - 1);
        Wind(i) = Wind(i - 1);
        HRS(i) = HRS(i - 1);
        Mud(i) = Mud(i - 1);
    };

    for (int i = 1; i <= TotalDays; ++i) {
        const int p = Period(i);
        const int source = pEnv(p);
        if (source == 0 || source == 1) {
            // Converted first, so that a value that fails leaves the day as it was.
            const double tc = Metric_ ? pTc(p) : Metric(pTc(p), FahrenheitToCelsius);
            const double wind = Metric_ ? pWind(p) : Metric(pWind(p), MiToKm);
            const double tp = Metric_ ? pTp(p) : Metric(pTp(p), FahrenheitToCelsius);
            const double mud = Metric_ ? pMud(p) : Metric(pMud(p), InToCm);
            const double rh = pRHc(p), hrs = pHRS(p);
            Tc(i) = tc;
            Wind(i) = wind;
            Tp(i) = tp;
            Mud(i) = mud;
            RHc(i) = rh;
            HRS(i) = hrs;
        } else if (source == 2) {
            if (!file) {
                MSG = NoFileMessage;
                return;
            }
            if (readDate && !file->Eof())
                a = rt::CDate(file->InputString());
            // Records dated before the day needed are passed over.
            while (a < CurrentDate && !file->Eof()) {
                for (int k = 0; k < 6; ++k)
                    file->InputString();
                if (file->Eof())
                    break;
                a = rt::CDate(file->InputString());
            }

            if (a > CurrentDate) {
                readDate = false;
                if (i == 1) {
                    MSG = NoDataMessage;
                    return;
                }
                copyPreviousDay(i);
            } else if (a == CurrentDate && !file->Eof()) {
                readDate = true;
                double tp = file->InputNumber();
                double tc = file->InputNumber();
                const double rh = file->InputNumber();
                double wind = file->InputNumber();
                const double hrs = file->InputNumber();
                double mud = file->InputNumber();
                if (!EnvMetric) {
                    tc = Metric(tc, FahrenheitToCelsius);
                    wind = Metric(wind, MiToKm);
                    tp = Metric(tp, FahrenheitToCelsius);
                    mud = Metric(mud, InToCm);
                }
                Tp(i) = tp;
                Tc(i) = tc;
                RHc(i) = rh;
                Wind(i) = wind;
                HRS(i) = hrs;
                Mud(i) = mud;
            } else {
                // The file has ended: the last record's values hold for the remaining days.
                if (!file->Eof() || i == 1) {
                    MSG = NoDataMessage;
                    return;
                }
                copyPreviousDay(i);
            }
        }
        CurrentDate += 1.0;
    }
}

} // namespace growth::quendal
