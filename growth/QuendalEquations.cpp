#include "QuendalEquations.h"

namespace growth::eq {

namespace intake {

double CETI(double tc, double rh, double wind, double hrs)
{
    const double ws = wind * 1000.0 / 3600.0;   // m/s
    return 27.88 - 0.456 * tc + 0.010754 * tc * tc - 0.4905 * rh + 0.00088 * rh * rh + 1.1507 * ws -
           0.126447 * ws * ws + 0.019876 * tc * rh - 0.046313 * tc * ws + 0.4167 * hrs;
}

double DMIAFN(double ceti) { return (119.62 - 0.9708 * ceti) / 100.0; }

double DMIAF(double tc, double dmiafn)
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

Environment EnvironmentAdjustment(double tc, double rh, double wind, double hrs, double mud)
{
    Environment e;
    e.ceti = CETI(tc, rh, wind, hrs);
    e.dmiafn = DMIAFN(e.ceti);
    e.dmiaf = DMIAF(tc, e.dmiafn);
    e.mud = MudFactor(mud);
    return e;
}

double DMI(double sbw, double nem, double bfaf, double dmiaf, double mudFactor, double multipliers, double rdmi,
           double age)
{
    const double q = AgeConstant(age);
    return rt::Pow(sbw, 0.75) * rt::Div(0.2435 * nem - 0.0466 * nem * nem - q, nem) * bfaf * dmiaf * mudFactor *
           multipliers * rdmi / 100.0;
}

} // namespace intake

namespace gain {

double InitialFat(double sbw, double givenEbfPercent, bool biasAdjustment)
{
    const double ebw = carcass::EBW(sbw);
    if (givenEbfPercent > 0.0)
        return ebw * givenEbfPercent / 100.0;
    double fat = 0.00054 * ebw * ebw + 0.037 * ebw - 0.61;
    if (biasAdjustment)
        fat *= 0.85;
    return fat;
}

GainComposition Composition(double re, double ewg, bool fromProtein)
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

double KG(double kf, double kp, double repRe) { return rt::Div(kp * kf, (kf - kp) * repRe + kp); }

} // namespace gain

} // namespace growth::eq
