/*
 * Estimates starting body fat from shrunk weight: 300 kg gives 267.3 kg empty and about 47.9 kg
 * fat, or 40.7 bias-adjusted.
 */
#include "QuendalEquations.h"

namespace growth::eq {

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

} // namespace gain

} // namespace growth::eq
