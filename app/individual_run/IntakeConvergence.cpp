/*
 * Turns a weighing's recorded weights and gain into metric observed values, then searches for the
 * relative intake at which the growth model reproduces the observed gain. The search settings are
 * parsed from window texts beforehand. The search itself knows the model only as a callback, so
 * every trial intake costs one full model call. No state is kept between calls; failures to read
 * an input are raised, while a search that fails is logged and returned as not converged.
 */
#include "IntakeConvergence.h"

#include "RowFields.h"

#include "RuntimeError.h"
#include "VbText.h"
#include "common/InterpolateFromTable.h"
#include "individual_db/RecordRoutines.h"

#include <cmath>

namespace tarv {

namespace {

constexpr int CubicSpline = int(InterpolationMethod::CubicSpline);

double Kilograms(double value, bool metric, const ModelSettingsArray &settings)
{
    return metric ? value : UnitConv(settings, value, 0);
}

} // namespace

ObservedValues ReadObservedValues(const WeighingRow &row, double initialSbw, int daysToWeighing, bool adgIsShrunk,
                                  const ModelSettingsArray &settings)
{
    ObservedValues v;
    if (row.bodyWeight && *row.bodyWeight > 0) {
        if (!row.bodyWeightShrunk)
            runfields::Fail(runfields::ErrInvalidUseOfNull,
                            QStringLiteral("Invalid use of Null: the weighing's body weight has no shrunk flag (IspBWShrunk)."));
        // Shrinks in the recorded unit and converts to kilograms afterwards; the carcass branch
        // converts first, and by the animal's unit flag instead of the period's.
        const double w = ConvertToShrunkBW(*row.bodyWeight, 0, *row.bodyWeightShrunk, false, settings);
        v.weighingSbw = Kilograms(w, row.periodMetric, settings);
    } else if (row.carcassWeight && *row.carcassWeight > 0) {
        v.weighingSbw = ConvertToShrunkBW(0, Kilograms(*row.carcassWeight, row.animalMetric, settings), false, true, settings);
    }
    if (row.carcassWeight && *row.carcassWeight > 0)
        v.carcassWeight = Kilograms(*row.carcassWeight, row.animalMetric, settings);
    if (row.observedAdg && *row.observedAdg > 0 && !(v.weighingSbw > 0)) {
        const double g = adgIsShrunk ? *row.observedAdg : *row.observedAdg * settings[13];
        v.adg = Kilograms(g, row.periodMetric, settings);
    } else if (v.weighingSbw > 0) {
        // Raised explicitly because a floating-point division by zero would yield infinity instead
        // of an error.
        if (daysToWeighing == 0)
            rt::Raise(rt::ErrDivisionByZero, runfields::RunSource);
        // For example, 400 kg after 100 days from 300 kg gives 1 kg/d. A weight loss gives a
        // negative gain, for which ConvergeIntake does not search.
        v.adg = (v.weighingSbw - initialSbw) / daysToWeighing;
    }
    return v;
}

ConvergenceSettings ReadConvergenceSettings(bool convergeWanted, const QString &tolerance, const QString &limit,
                                            int methodButton)
{
    ConvergenceSettings c;
    c.wanted = convergeWanted && !tolerance.isEmpty() && !limit.isEmpty();
    // Buttons 0 to 3 map to methods 1 to 4, so button 2 gives 3 (Newton); any other value means
    // linear.
    c.method = methodButton >= 0 && methodButton <= 3 ? methodButton + 1 : int(InterpolationMethod::Linear);
    if (c.wanted) {
        c.tolerance = runfields::BoxNumber(tolerance, "tolerance");
        c.iterationLimit = runfields::BoxNumber(limit, "iteration limit");
    }
    return c;
}

ConvergenceResult ConvergeIntake(const ConvergenceSettings &settings, double observedAdg, double firstRelativeDmi,
                                 double firstAdg, const std::function<double(double)> &model,
                                 const std::function<void(const QString &)> &log)
{
    ConvergenceResult r;
    r.relativeDmi = firstRelativeDmi;
    if (!settings.wanted || !(observedAdg > 0))
        return r;
    r.ran = true;
    rt::DoubleArray intakes, gains;
    auto restartTable = [&] {
        intakes.Dim(0, 0);
        gains.Dim(0, 0);
    };
    restartTable();
    int method = settings.method;
    int count = 0;
    // The first pair is the call already made, at the intake it was made with.
    double relativeDmi = firstRelativeDmi;
    double adg = firstAdg;
    // A first gain already within tolerance converges with no further model call.
    while (std::fabs(observedAdg - adg) > settings.tolerance) {
        const bool overLimit = settings.iterationLimit < count;
        const bool interpolated = InterpolateFromTable(relativeDmi, adg, observedAdg, relativeDmi, intakes, gains, method);
        if (overLimit || !interpolated) {
            if (method == CubicSpline) {
                log(QStringLiteral(". Could not converge DMI to a given ADG: convergence failed"));
                return r;
            }
            // The one fallback: the count and table start afresh, and the next call uses intake
            // 100 instead of an interpolated value. A second failure, or one that began with cubic
            // spline, ends the search.
            method = CubicSpline;
            count = 0;
            relativeDmi = 100;
            restartTable();
            log(QStringLiteral(". Could not converge DMI to a given ADG: switched to cubic spline automatically"));
        }
        ++count;
        adg = model(relativeDmi);
        // Recorded only after a call, so an estimate the model never ran is not reported.
        r.relativeDmi = relativeDmi;
        ++r.modelCalls;
    }
    r.converged = true;
    return r;
}

} // namespace tarv
