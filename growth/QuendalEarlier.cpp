// The earlier model: one day loop in both modes (the dynamic one shared with QuendalModel), a simple
// mean-body-weight mode computed after the loop, no initial empty-body fat, and messages that replace MSG.

#include "QuendalEquations.h"
#include "QuendalModel.h"

namespace growth::quendal {

namespace {

constexpr const char *EarlierDaysMessage = "Number of simulations days is negative or zero";
constexpr const char *EarlierKgMessage = "Could not converge kG. Tyr another kG adjustment method.";

} // namespace

void RunEarlierModel(rt::DoubleArray &InVar, rt::DoubleArray &DataInArray, rt::BoolArray &blnSettings,
                     rt::DoubleArray &OutVar, rt::DoubleArray &DataOutArray, rt::DoubleArray &BWMatrix,
                     std::string &MSG)
{
    using namespace eq;
    Inputs inputs;
    // 13 is the last InVar index read. A day count that rounds below 1, such as 0.5 to 0 (halves
    // to even), ends the run with both output arrays untouched.
    if (!ReadArguments(InVar, DataInArray, blnSettings, DataOutArray, BWMatrix, inputs, 13)) {
        MSG = EarlierDaysMessage;
        return;
    }
    const int D = inputs.days;
    const bool meanWeight = inputs.settings[SetMeanWeight];
    Results results(D);
    StartComposition(inputs, results);   // InVar(14) is not read: the initial fat is always estimated

    DayLoopOptions options;
    options.steadyGain = meanWeight;
    // Assigns rather than appends, so any text already in MSG is lost when this fires.
    options.kgMessage = [](std::string &msg) { msg = EarlierKgMessage; };
    const DayLoopTotals t = RunDayLoop(inputs, results, MSG, options);
    DressingShift(inputs, results);

    auto &o = results.out;
    double adg = (o[SBW][D] - o[SBW][0]) / D;
    // The negated test catches NaN as well as a weight loss; both count as zero gain.
    if (!(adg >= 0.0))
        adg = 0.0;
    const double meanSbw = (o[SBW][D] + o[SBW][0]) / 2.0;
    const double meanDietCost = t.dietCost / D;
    results.outVar[1] = adg;
    results.outVar[2] = meanSbw;
    results.outVar[3] = meanDietCost;

    if (!meanWeight) {
        results.outVar[4] = t.dmi / D;
        results.outVar[5] = t.dmi;
        results.outVar[6] = t.feedCost;
        // Checked before writing, so an infinite or NaN result raises the overflow error with the
        // caller's arrays still unchanged.
        CheckFinite(results);
        WriteResults(results, OutVar, DataOutArray, 6);
        return;
    }

    const double meanNEm = t.nem / D, meanME = t.me / D;
    double neg = t.neg / D;
    const double eqebw = rt::Div(inputs.srw * meanSbw, inputs.fsbw()) * 0.891;
    const double re = adg > 0.0 ? 0.0635 * rt::Pow(eqebw, 0.75) * rt::Pow(0.956 * adg, 1.097) : 0.0;
    if (inputs.settings[SetKgAdjustment]) {
        const double ewg = 0.956 * adg;
        double kg = inputs.kf();   // nothing to adjust without a gain or its energy
        if (ewg > 0.0 && re > 0.0)
            kg = gain::KG(inputs.kf(), inputs.kp(), gain::Composition(re, ewg, inputs.settings[SetProteinGain]).repRe);
        // The adjusted kG times mean ME replaces the averaged daily NEg, so dmig below depends on
        // it.
        neg = kg * meanME;
    }
    const double dmig = rt::Div(re, neg);
    // Uses the day 1 InAct value for the whole period, with no body-condition or cold-stress term.
    const double ffm = rt::Div(rt::Pow(meanSbw, 0.75) * inputs.a1 * inputs.in[InAct][1], meanNEm);
    results.outVar[4] = ffm + dmig;
    results.outVar[5] = D * results.outVar[4];
    results.outVar[6] = meanDietCost * results.outVar[5];
    results.outVar[7] = ffm;

    // Rebuilds the composition series day by day from the day 0 fat, replacing any daily values.
    // With zero gain, fat stays level whatever FIG holds.
    for (int d = 1; d <= D; ++d) {
        if (adg > 0.0)
            o[FIG][d] = 0.123212 * rt::Div(re, 0.956 * adg) - 0.154129;
        o[FAT][d] = o[FAT][d - 1] + 0.956 * adg * o[FIG][d];
        // The weight here is the straight line, not the stored SBW: 300 kg at 1.5 kg/d gives 315
        // on day 10.
        o[EBF][d] = gain::EBF(o[FAT][d], inputs.sbw0 + d * adg);
        o[YG][d] = gain::YG(o[EBF][d]);
    }
    CheckFinite(results);
    WriteResults(results, OutVar, DataOutArray, 7);
}

} // namespace growth::quendal
