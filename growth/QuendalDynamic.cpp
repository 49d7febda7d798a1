// The dynamic mode: the day-by-day simulation. On day d the day's state is evaluated at index d and
// the passage to the next day (intake, retained energy, gains, fat in gain) at index d + 1.

#include "NumericBinding.h"
#include "QuendalEquations.h"
#include "QuendalModel.h"
#include "RuntimeError.h"

#include <cmath>

namespace growth::quendal {

namespace {

constexpr int MaxKgPasses = 10;

} // namespace

DayLoopTotals RunDayLoop(const Inputs &inputs, Results &results, std::string &MSG, const DayLoopOptions &options)
{
    using namespace eq;
    const int D = inputs.days;
    const auto &in = inputs.in;
    auto &o = results.out;
    const bool energy = !options.steadyGain;
    const bool environment = inputs.settings[SetEnvironment];
    const bool coldStress = energy && inputs.settings[SetColdStress];
    const bool acclimatization = coldStress && inputs.settings[SetAcclimatization];
    const bool weighings = inputs.settings[SetWeighings];
    const bool adjustKg = energy && inputs.settings[SetKgAdjustment];
    const bool proteinGain = inputs.settings[SetProteinGain];
    const double fixedDmi = inputs.inVar[11];
    const double m10 = inputs.m10();
    const double fsbw = inputs.fsbw();

    // The kG adjustment changes this copy of NEg only.
    thread_local std::vector<double> negBuffer;
    negBuffer.resize(static_cast<std::size_t>(D) + 1);
    double *const neg = negBuffer.data();
    for (int d = 0; d <= D; ++d)
        neg[d] = in[InNEg][d];
    DayLoopTotals t;
    o[SBW][0] = inputs.sbw0;

    for (int d = 0; d <= D; ++d) {
        const bool next = d < D;
        const double sbw = o[SBW][d];
        o[EqSBW][d] = carcass::EqSBW(sbw, inputs.srw, fsbw);
        o[EqCW][d] = carcass::EqCW(o[EqSBW][d]);
        o[BFAF][d] = intake::BFAF(o[EqSBW][d]);

        if (environment) {
            const auto env = intake::EnvironmentAdjustment(in[InTc][d], in[InRH][d], in[InWind][d], in[InHRS][d],
                                                           in[InMud][d]);
            o[CETI][d] = env.ceti;
            o[DMIAFN][d] = env.dmiafn;
            o[DMIAF][d] = env.dmiaf;
            o[MudFactor][d] = env.mud;
        } else {
            o[DMIAF][d] = 1.0;
            o[MudFactor][d] = 1.0;
        }
        o[Comp][d] = maintenance::Comp(in[InBCS][d]);

        // The day's weight to the power 0.75 serves both the intake and the maintenance requirement.
        const bool predictDmi = next && fixedDmi == 0.0;
        const double sbw075 = predictDmi || energy ? std::pow(sbw, 0.75) : 0.0;
        if (next)
            o[DMI][d + 1] = predictDmi ? intake::DMI(sbw, sbw075, in[InNEm][d], o[BFAF][d], o[DMIAF][d],
                                                     o[MudFactor][d], inputs.multipliers(), in[InRDMI][d], inputs.age())
                                       : fixedDmi;

        // The day's own state does not change between kG passes: it is evaluated once, before the first.
        if (coldStress) {
            o[HairCoat][d] = maintenance::HairCoatAdjustment(in[InCoat][d]);
            o[HideAdj][d] = maintenance::HideAdjustment(in[InHide][d]);
            o[EI][d] = maintenance::EI(in[InWind][d], in[InDepth][d], o[HairCoat][d], o[HideAdj][d]);
            o[TI][d] = maintenance::TI(in[InBCS][d]);
        }
        const double a2 = acclimatization ? maintenance::A2(in[InTp][d]) : 0.0;
        if (energy) {
            o[SA][d] = maintenance::SA(sbw);
            o[NEmReq][d] = maintenance::NEmReq(sbw, sbw075, inputs.a1, in[InAct][d], o[Comp][d], a2);
        }
        // The equivalent weight's power of the gain equation, taken when a pass first needs it.
        double eqsbwPower = 0.0;
        bool haveEqsbwPower = false;

        // The kG adjustment runs only when asked for, and only on a day d < D whose NEg as entered is above
        // 0: any other day has nothing to adjust and takes one pass with the NEg it has.
        const bool adjustDay = adjustKg && next && in[InNEg][d] > 0.0;
        for (int passes = 0;;) {
            const bool firstPass = passes == 0;
            if (next && energy) {
                o[RE][d + 1] = maintenance::RE(o[DMI][d + 1], o[NEmReq][d], m10, in[InNEm][d], neg[d]);
                o[HE][d + 1] = maintenance::HE(o[DMI][d + 1], in[InME][d], o[RE][d + 1], o[SA][d]);
            }
            if (coldStress) {
                o[IN][d] = maintenance::IN(o[TI][d], o[EI][d]);
                o[LCT][d] = next ? maintenance::LCT(o[HE][d + 1], o[IN][d]) : o[LCT][d - 1];
                o[MEcs][d] = maintenance::MEcs(o[LCT][d], in[InTc][d], o[SA][d], o[IN][d]);
            } else {
                o[MEcs][d] = 0.0;
            }

            if (next && !energy) {
                o[SWG][d + 1] = inputs.inVar[7] > 0.0 ? inputs.inVar[7] : 0.0;
                o[SBW][d + 1] = sbw + o[SWG][d + 1];
            } else if (next) {
                o[NEmcs][d] = maintenance::NEmcs(o[NEmReq][d], in[InNEm][d], in[InME][d], o[MEcs][d]);
                o[FFM][d + 1] = gain::FFM(o[NEmcs][d], m10, in[InNEm][d]);
                o[FeedForGain][d + 1] = o[DMI][d + 1] - o[FFM][d + 1];
                o[REcs][d + 1] = neg[d] * o[FeedForGain][d + 1];

                if (weighings) {
                    // Through every day up to and including the last weighing, then hold. A day before the
                    // last weighing needs a curve through at least two weighings.
                    const double lastDay = Numeric().LargestAbscissa(inputs.weighDays);
                    if (d + 1 <= lastDay) {
                        const int n = static_cast<int>(inputs.weighDays.UBound() - inputs.weighDays.LBound() + 1);
                        if (n < 2 && d + 1 < lastDay)
                            rt::Raise(rt::ErrInvalidCall);
                        o[SBW][d + 1] = Numeric().CubicSplineInterpolate(inputs.weighDays, inputs.weighWeights, n,
                                                                          d + 1, 0.0, 0.0, MSG);
                        o[SWG][d + 1] = o[SBW][d + 1] - sbw;
                    } else {
                        o[SWG][d + 1] = 0.0;
                    }
                } else {
                    const double eqsbw = o[EqSBW][d], recs = o[REcs][d + 1];
                    if (gain::Gains(eqsbw, recs) && !haveEqsbwPower) {
                        eqsbwPower = std::pow(eqsbw, gain::EqSBWExponent);
                        haveEqsbwPower = true;
                    }
                    o[SWG][d + 1] = gain::SWG(eqsbw, eqsbwPower, recs);
                }
                o[SBW][d + 1] = sbw + o[SWG][d + 1];
            }

            if (firstPass) {
                o[CWP][d] = carcass::CWP(o[EqCW][d], o[EqSBW][d]);
                o[CW][d] = carcass::CW(sbw, o[CWP][d]);
            }

            if (next) {
                o[EWG][d + 1] = gain::EWG(o[SWG][d + 1]);
                if (o[EWG][d + 1] > 0.0)
                    o[FIG][d + 1] = gain::FIG(o[RE][d + 1], o[EWG][d + 1]);
            }
            if (firstPass) {
                if (d >= 1) {
                    double increment = o[EWG][d] * o[FIG][d];
                    if (inputs.settings[SetBias])
                        increment *= 0.85;
                    o[FAT][d] = o[FAT][d - 1] + increment;
                }
                o[EBF][d] = gain::EBF(o[FAT][d], sbw);
                o[YG][d] = gain::YG(o[EBF][d]);
            }

            if (!adjustDay)
                break;
            // NEg from the composition of gain. An adjusted NEg of 0 or below never settles: the day runs
            // all its passes and keeps the last one.
            const double previous = neg[d];
            const auto composition = gain::Composition(o[RE][d + 1], o[EWG][d + 1], proteinGain);
            neg[d] = gain::KG(inputs.kf(), inputs.kp(), composition.repRe) * in[InME][d];
            if (++passes > MaxKgPasses) {
                options.kgMessage(MSG);
                break;
            }
            if (0.05 * neg[d] > std::fabs(neg[d] - previous))
                break;
        }

        if (next)
            t.dmi += o[DMI][d + 1];
        if (d >= 1) {
            o[FeedCost][d] = in[InCost][d] * o[DMI][d];
            t.feedCost += o[FeedCost][d];
            t.dietCost += in[InCost][d];
            t.nem += in[InNEm][d];
            t.neg += neg[d];
            t.me += in[InME][d];
        }
    }
    return t;
}

void DressingShift(const Inputs &inputs, Results &results)
{
    auto &o = results.out;
    const int D = inputs.days;
    const double shiftDay = inputs.inVar[5], wanted = inputs.inVar[6];
    if (wanted > 0.0 && shiftDay > 0.0 && shiftDay <= D) {
        const int k = RoundHalfEven(shiftDay);
        const double s = wanted - o[CWP][k];
        for (int d = 0; d <= D; ++d) {
            o[CWP][d] += s;
            o[CW][d] = eq::carcass::CW(o[SBW][d], o[CWP][d]);
        }
    }
}

void RunDynamic(const Inputs &inputs, Results &results, std::string &MSG)
{
    DayLoopOptions options;
    options.kgMessage = [](std::string &msg) { AddMessage(msg, MsgKgNotConverged); };
    const DayLoopTotals t = RunDayLoop(inputs, results, MSG, options);
    DressingShift(inputs, results);

    const auto &o = results.out;
    const int D = inputs.days;
    double adg = (o[SBW][D] - o[SBW][0]) / D;
    if (adg < 0.0)
        adg = 0.0;
    results.outVar[1] = adg;
    results.outVar[2] = (o[SBW][D] + o[SBW][0]) / 2.0;
    results.outVar[3] = t.dietCost / D;
    results.outVar[4] = t.dmi / D;
    results.outVar[5] = t.dmi;
    results.outVar[6] = t.feedCost;
    rt::DoubleArray ffm(0, D);
    for (int d = 0; d <= D; ++d)
        ffm(d) = o[FFM][d];
    results.outVar[7] = Numeric().ArrayMean(ffm, 0, 0, 0);
}

} // namespace growth::quendal
