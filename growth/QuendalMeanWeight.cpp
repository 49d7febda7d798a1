// The mean-body-weight mode: one steady state at a single weight with the period means of the daily
// inputs, laid out as straight-line daily series. Way 1 works from a given weight (InVar(15) above 0),
// way 2 from a known gain (InVar(7)).

#include "NumericBinding.h"
#include "QuendalEquations.h"
#include "QuendalModel.h"

#include <cmath>

namespace growth::quendal {

namespace {

using namespace eq;

double Mean(const Inputs &inputs, int column)
{
    rt::DoubleArray series(0, inputs.days);
    for (int d = 0; d <= inputs.days; ++d)
        series(d) = inputs.in[column][d];
    return Numeric().ArrayMean(series, 0, 0, 0);
}

// The period means of the daily inputs, each taken when first asked for and kept for the call.
class ColumnMeans {
public:
    explicit ColumnMeans(const Inputs &inputs) : inputs_(inputs) {}
    double operator()(int column)
    {
        if (!known_[column]) {
            value_[column] = Mean(inputs_, column);
            known_[column] = true;
        }
        return value_[column];
    }

private:
    const Inputs &inputs_;
    double value_[InColumns] = {};
    bool known_[InColumns] = {};
};

struct ColdStress {
    double mecs = 0.0;
    double nemReq = 0.0;
};

// The cold stress of the mean conditions at weight w for an intake dmi (equations 12 and 14 to 17).
ColdStress MeanColdStress(const Inputs &inputs, ColumnMeans &means, double w, double dmi, double nemReq,
                          double meanNEm, double meanNEg, double meanME)
{
    ColdStress c;
    c.nemReq = nemReq;
    const double hairAdj = maintenance::HairCoatAdjustment(means(InCoat));
    const double hideAdj = maintenance::HideAdjustment(means(InHide));
    const double ei = maintenance::EI(means(InWind), means(InDepth), hairAdj, hideAdj);
    const double ti = maintenance::TI(means(InBCS));
    const double sa = maintenance::SA(w);
    const double re = maintenance::RE(dmi, nemReq, inputs.m10(), meanNEm, meanNEg);
    const double he = maintenance::HE(dmi, meanME, re, sa);
    const double in = maintenance::IN(ti, ei);
    const double lct = maintenance::LCT(he, in);
    c.mecs = maintenance::MEcs(lct, means(InTc), sa, in);
    return c;
}

struct SteadyState {
    double w = 0.0;      // the weight the mode works at
    double adg = 0.0;
    double re = 0.0;     // retained energy of the gain
    double ffm = 0.0;    // feed for maintenance
    double dmig = 0.0;   // feed for gain
};

SteadyState FromGivenWeight(const Inputs &inputs, ColumnMeans &means)
{
    SteadyState s;
    s.w = inputs.inVar[15];
    const double eqsbw = carcass::EqSBW(s.w, inputs.srw, inputs.fsbw());
    const double bfaf = intake::BFAF(eqsbw);
    const double meanNEm = means(InNEm), meanNEg = means(InNEg), meanME = means(InME);

    intake::Environment env;
    if (inputs.settings[SetEnvironment])
        env = intake::EnvironmentAdjustment(means(InTc), means(InRH), means(InWind), means(InHRS), means(InMud));
    const double comp = maintenance::Comp(means(InBCS));
    const double dmi = intake::DMI(s.w, meanNEm, bfaf, env.dmiaf, env.mud, inputs.multipliers(),
                                   means(InRDMI), inputs.age());
    // No acclimatization term in this way.
    const double nemReq = maintenance::NEmReq(s.w, inputs.a1, means(InAct), comp, 0.0);

    double mecs = 0.0;
    if (inputs.settings[SetColdStress])
        mecs = MeanColdStress(inputs, means, s.w, dmi, nemReq, meanNEm, meanNEg, meanME).mecs;
    const double nemcs = maintenance::NEmcs(nemReq, meanNEm, meanME, mecs);
    s.ffm = rt::Div(nemcs, meanNEm);
    s.dmig = dmi - s.ffm;
    s.re = meanNEg * s.dmig;
    // An intake that does not cover maintenance gives no gain, as in the dynamic mode; a weight that
    // has no equivalent (EqSBW not above 0) still fails the call.
    const double size = rt::Pow(eqsbw, -0.6837);
    s.adg = s.re > 0.0 ? 13.91 * size * rt::Pow(s.re, 0.9116) : 0.0;
    return s;
}

SteadyState FromKnownGain(const Inputs &inputs, ColumnMeans &means, std::string &MSG)
{
    SteadyState s;
    const int D = inputs.days;
    s.adg = inputs.inVar[7];
    const double last = D * s.adg + inputs.sbw0;
    s.w = (last + inputs.sbw0) / 2.0;
    const double meanNEm = means(InNEm);
    double meanNEg = means(InNEg);
    const double meanME = means(InME);
    const double eqebw = rt::Div(inputs.srw * s.w, inputs.fsbw()) * 0.891;

    if (s.adg > 0.0) {
        s.re = 0.0635 * rt::Pow(eqebw, 0.75) * rt::Pow(0.956 * s.adg, 1.097);
    } else {
        s.re = 0.0;
        AddMessage(MSG, MsgNegativeAdg);
    }

    if (inputs.settings[SetKgAdjustment]) {
        const double ewg = 0.956 * s.adg;
        double kg = inputs.kf();   // nothing to adjust without a gain or its energy
        if (ewg > 0.0 && s.re > 0.0) {
            const auto composition = gain::Composition(s.re, ewg, inputs.settings[SetProteinGain]);
            kg = gain::KG(inputs.kf(), inputs.kp(), composition.repRe);
        }
        meanNEg = kg * meanME;
    }

    const double meanAct = means(InAct);
    const double comp = maintenance::Comp(means(InBCS));
    double nemReq = maintenance::NEmReq(s.w, inputs.a1, meanAct, comp, 0.0);
    double dmi = 0.0;
    s.dmig = rt::Div(s.re, meanNEg);
    s.ffm = rt::Div(nemReq, meanNEm);

    if (inputs.settings[SetColdStress]) {
        const double a2 = inputs.settings[SetAcclimatization] ? maintenance::A2(means(InTp)) : 0.0;
        for (int passes = 0;;) {
            if (0.05 * (s.ffm + s.dmig) >= std::fabs(s.ffm + s.dmig - dmi) || passes >= 5)
                break;
            if (s.ffm + s.dmig > 0.0)
                dmi = s.ffm + s.dmig;
            nemReq = maintenance::NEmReq(s.w, inputs.a1, meanAct, comp, a2);
            const auto cold = MeanColdStress(inputs, means, s.w, dmi, nemReq, meanNEm, meanNEg, meanME);
            const double nemcs = maintenance::NEmcs(nemReq, meanNEm, meanME, cold.mecs);
            s.dmig = rt::Div(s.re, meanNEg);
            s.ffm = rt::Div(nemcs, meanNEm);
            ++passes;
        }
    }
    return s;
}

} // namespace

void RunMeanWeight(const Inputs &inputs, Results &results, std::string &MSG)
{
    ColumnMeans means(inputs);
    const SteadyState s = inputs.inVar[15] > 0.0 ? FromGivenWeight(inputs, means) : FromKnownGain(inputs, means, MSG);
    const int D = inputs.days;
    auto &o = results.out;
    const double dmi = s.ffm + s.dmig;

    for (int d = 0; d <= D; ++d) {
        if (d < D) {
            o[FIG][d + 1] = s.adg > 0.0 ? 0.123212 * rt::Div(s.re, 0.956 * s.adg) - 0.154129 : 0.0;
            o[FAT][d + 1] = o[FAT][d] + 0.956 * s.adg * o[FIG][d + 1];
        }
        o[SBW][d] = d * s.adg + inputs.sbw0;
        o[EBF][d] = gain::EBF(o[FAT][d], o[SBW][d]);
        o[YG][d] = gain::YG(o[EBF][d]);
        o[DMI][d] = dmi;
        o[EqSBW][d] = carcass::EqSBW(o[SBW][d], inputs.srw, inputs.fsbw());
        o[EqCW][d] = carcass::EqCW(o[EqSBW][d]);
        o[CWP][d] = carcass::CWP(o[EqCW][d], o[EqSBW][d]);
        o[CW][d] = carcass::CW(o[SBW][d], o[CWP][d]);
    }

    results.outVar[1] = s.adg;
    results.outVar[2] = s.w;
    results.outVar[3] = means(InCost);
    results.outVar[4] = dmi;
    results.outVar[5] = D * dmi;
    results.outVar[6] = results.outVar[3] * results.outVar[5];
    results.outVar[7] = s.ffm;
}

} // namespace growth::quendal
