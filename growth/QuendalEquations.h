#pragma once
// The equations of the Quendal model: equivalent weights and carcass, intake and its environmental
// adjustments, maintenance and cold stress, feed partition, gain and body composition.
// Weights kg, energies Mcal, temperatures degrees C, wind km/h, mud and hair depth cm.
// Divisions and fractional powers are checked: a zero divisor raises run-time error 11, a negative base
// under a fractional power error 5, an overflow error 6.

#include "RuntimeError.h"

#include <cmath>

namespace growth::eq {

// ---- Equivalent weights and carcass ---------------------------------------------------------------
namespace carcass {

inline double EqSBW(double sbw, double srw, double fsbw) { return rt::Div(sbw * srw, fsbw); }
inline double EqCW(double eqsbw) { return (0.891 * eqsbw - 32.39) / 1.316; }
// Carcass weight as a percentage of shrunk body weight.
inline double CWP(double eqcw, double eqsbw) { return rt::Div(eqcw * 100.0, eqsbw); }
inline double CW(double sbw, double cwp) { return sbw * cwp / 100.0; }
inline double EBW(double sbw) { return 0.891 * sbw; }

} // namespace carcass

// ---- Intake -------------------------------------------------------------------------------------------
namespace intake {

// Body-fat adjustment of intake.
inline double BFAF(double eqsbw)
{
    return eqsbw > 350.0 ? 0.7714 + 0.00196 * eqsbw - 0.00000371 * eqsbw * eqsbw : 1.0;
}

struct Environment {
    double ceti = 0.0;     // current effective temperature index
    double dmiafn = 0.0;   // heat intake factor
    double dmiaf = 1.0;    // temperature intake adjustment
    double mud = 1.0;      // mud intake adjustment
};

inline double CETI(double tc, double rh, double wind, double hrs)
{
    const double ws = wind * 1000.0 / 3600.0;   // m/s
    return 27.88 - 0.456 * tc + 0.010754 * tc * tc - 0.4905 * rh + 0.00088 * rh * rh + 1.1507 * ws -
           0.126447 * ws * ws + 0.019876 * tc * rh - 0.046313 * tc * ws + 0.4167 * hrs;
}
inline double DMIAFN(double ceti) { return (119.62 - 0.9708 * ceti) / 100.0; }
inline double DMIAF(double tc, double dmiafn)
{
    if (tc > 20.0) {
        double f = 1.0 + ((1.0 - dmiafn) * 0.75 + dmiafn) / 100.0;
        if (tc < 28.0)
            f += 0.05;
        return f;
    }
    if (tc > -20.0)
        return 1.0433 - 0.0044 * tc + 0.0001 * tc * tc;
    return 1.16;
}
inline double MudFactor(double mud) { return 1.0 - 0.01 * mud; }
// The environment's effect on intake for the day.
inline Environment EnvironmentAdjustment(double tc, double rh, double wind, double hrs, double mud)
{
    Environment e;
    e.ceti = CETI(tc, rh, wind, hrs);
    e.dmiafn = DMIAFN(e.ceti);
    e.dmiaf = DMIAF(tc, e.dmiafn);
    e.mud = MudFactor(mud);
    return e;
}

// Intake constant by age (months).
inline double AgeConstant(double age) { return age > 12.0 ? 0.0869 : 0.1128; }
// Predicted dry-matter intake, kg/d; multipliers m2 x m3 x m4 as one product; sbw075 is
// std::pow(sbw, 0.75), taken by the caller.
inline double DMI(double sbw, double sbw075, double nem, double bfaf, double dmiaf, double mudFactor,
                  double multipliers, double rdmi, double age)
{
    const double q = AgeConstant(age);
    // The weight's power is checked first: a negative weight on a day without NEm is error 5, not 11.
    const double size = rt::CheckedPower(sbw, 0.75, sbw075);
    return size * rt::Div(0.2435 * nem - 0.0466 * nem * nem - q, nem) * bfaf * dmiaf * mudFactor * multipliers *
           rdmi / 100.0;
}
inline double DMI(double sbw, double nem, double bfaf, double dmiaf, double mudFactor, double multipliers, double rdmi,
                  double age)
{
    return DMI(sbw, std::pow(sbw, 0.75), nem, bfaf, dmiaf, mudFactor, multipliers, rdmi, age);
}

} // namespace intake

// ---- Maintenance and environment ---------------------------------------------------------------------
namespace maintenance {

inline double Comp(double bcs) { return 0.8 + 0.05 * (bcs - 1.0); }
// Acclimatization term from the previous temperature.
inline double A2(double tp) { return (0.0116 * tp * tp + 88.426 - 0.785 * tp - 77.0) / 1000.0; }
inline double NEmReq(double sbw, double a1, double act, double comp, double a2)
{
    return rt::Pow(sbw, 0.75) * (a1 * act * comp + a2);
}
// The same with std::pow(sbw, 0.75) already taken.
inline double NEmReq(double sbw, double sbw075, double a1, double act, double comp, double a2)
{
    return rt::CheckedPower(sbw, 0.75, sbw075) * (a1 * act * comp + a2);
}
inline double SA(double sbw) { return 0.09 * rt::Pow(sbw, 0.67); }

inline double HairCoatAdjustment(double coat) { return coat <= 2.0 ? 1.0 - 0.2 * (coat - 1.0) : 0.8 - 0.3 * (coat - 2.0); }
inline double HideAdjustment(double hide) { return 0.8 + 0.2 * (hide - 1.0); }
inline double EI(double wind, double depth, double hairAdj, double hideAdj)
{
    return (7.36 - 0.296 * wind + 2.55 * depth) * hairAdj * hideAdj;
}
inline double TI(double bcs) { return 0.75 * bcs + 5.25; }

// Retained energy before cold stress.
inline double RE(double dmi, double nemReq, double m10, double nem, double neg)
{
    return (dmi - rt::Div(nemReq, m10 * nem)) * neg;
}
// Heat production, Mcal/m2/d.
inline double HE(double dmi, double me, double re, double sa) { return rt::Div(dmi * me - re, sa); }
// Total insulation.
inline double IN(double ti, double ei) { return ei >= 0.0 ? ti + ei : ti; }
// Lower critical temperature.
inline double LCT(double he, double in) { return 39.0 - 0.85 * he * in; }
// ME required for cold stress.
inline double MEcs(double lct, double tc, double sa, double in) { return lct > tc ? rt::Div((lct - tc) * sa, in) : 0.0; }
// Maintenance requirement with cold stress.
inline double NEmcs(double nemReq, double nem, double me, double mecs)
{
    return mecs > 0.0 ? nemReq + rt::Div(nem, me) * mecs : nemReq;
}

} // namespace maintenance

// ---- Gain and composition ---------------------------------------------------------------------------
namespace gain {

// Feed for maintenance, kg/d.
inline double FFM(double nemcs, double m10, double nem) { return rt::Div(nemcs, m10 * nem); }
// Shrunk weight gain from the retained energy after cold stress: a gain only when both are above 0.
inline constexpr double EqSBWExponent = -0.6837;
inline bool Gains(double eqsbw, double recs) { return recs > 0.0 && eqsbw > 0.0; }
// With eqsbwPower = std::pow(eqsbw, EqSBWExponent) already taken (it is not read when there is no gain).
inline double SWG(double eqsbw, double eqsbwPower, double recs)
{
    if (!Gains(eqsbw, recs))
        return 0.0;
    const double size = 13.91 * rt::CheckedPower(eqsbw, EqSBWExponent, eqsbwPower);
    return size * rt::Pow(recs, 0.9116);
}
inline double SWG(double eqsbw, double recs)
{
    return Gains(eqsbw, recs) ? SWG(eqsbw, std::pow(eqsbw, EqSBWExponent), recs) : 0.0;
}
inline double EWG(double swg) { return 0.956 * swg; }
// Fat in gain, kg fat per kg empty-body gain (only for a positive gain).
inline double FIG(double re, double ewg) { return 0.123212 * rt::Div(re, ewg) - 0.154129; }
inline double EBF(double fat, double sbw) { return rt::Div(fat * 100.0, 0.891 * sbw); }
inline double YG(double ebf) { return 0.127 * ebf - 0.604; }
// Body fat at the start, kg: from the given empty-body fat % when above 0, else estimated.
double InitialFat(double sbw, double givenEbfPercent, bool biasAdjustment);

struct GainComposition {
    double pig = 0.0;     // protein in gain
    double repRe = 0.0;   // fraction of retained energy deposited as protein
};
// Protein content of gain (fromProtein: REp = f(RE, PIG)) or the exponential-decay equation.
inline GainComposition Composition(double re, double ewg, bool fromProtein)
{
    GainComposition c;
    if (fromProtein) {
        if (ewg > 0.0) {
            c.pig = 0.253908 - 0.0271067 * rt::Div(re, ewg);
            c.repRe = rt::Div(ewg * c.pig * 5.686, re);
        }
    } else {
        if (ewg != 0.0)
            c.repRe = 1.6939 * rt::Exp(-0.5573 * rt::Div(re, ewg)) + 0.0554;
        c.pig = re * c.repRe / 5.686;
    }
    return c;
}
inline double KG(double kf, double kp, double repRe) { return rt::Div(kp * kf, (kf - kp) * repRe + kp); }

} // namespace gain

} // namespace growth::eq
