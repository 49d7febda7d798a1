#include "CumulativeResults.h"

#include "RuntimeError.h"
#include "TARVModule.h"
#include "VbText.h"

#include <charconv>
#include <cmath>

namespace tarv {

namespace {

void DimCleared(rt::DoubleArray &array, int n)
{
    array.Dim(0, n);
}

// A discount in $ on basis weight `basis` for a value outside [minimum, maximum]; the test above the
// maximum comes second and wins when both hold.
bool Discount(double value, double minimum, double maximum, double below, double above, double basis,
              double &discount)
{
    bool applies = false;
    if (value < minimum) {
        discount = basis * below / 100.0;
        applies = true;
    }
    if (value > maximum) {
        discount = basis * above / 100.0;
        applies = true;
    }
    return applies;
}

} // namespace

double DecimalValue(float value)
{
    if (!std::isfinite(value))
        return value;
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = value;
    std::from_chars(buffer, written.ptr, decimal);
    return decimal;
}

QString DeathLossText(const CumulativeResults &results, int day, int width, int decimals)
{
    if (results.deathLossNotAvailable(day))
        return FormatFixedNumber(QStringLiteral("n/a"), width, decimals);
    return FormatFixedNumber(results.deathLoss(day), width, decimals);
}

int BreakEvenDay(const rt::DoubleArray &netReturn, int n)
{
    for (int k = 1; k <= n; ++k) {
        const double before = netReturn(k - 1);
        const double now = netReturn(k);
        if ((before < 0 && now > 0) || (before > 0 && now < 0))
            return k;
    }
    return 0;
}

void ComputeCumulativeResults(int n, const CumulativeDailyInputs &daily, const EconomicInputs &e,
                              CumulativeResults &r)
{
    if (n < 0)
        rt::Raise(rt::ErrInvalidCall, "ComputeCumulativeResults");

    for (rt::DoubleArray *array :
         {&r.cumulativeDmi, &r.cumulativeDmiAllHeads, &r.cumulativeFeedCost, &r.cumulativeFeedCostAllHeads,
          &r.gain, &r.feedConversion, &r.carcassFeedConversion, &r.adg, &r.carcassAdg, &r.deadHeadFeedCost,
          &r.deadHeadYardage, &r.deadHeadFeedInterest, &r.yardage, &r.cattleInterest, &r.feedInterest,
          &r.deathLoss, &r.carcassWeightDiscount, &r.yieldGradeDiscount, &r.totalCost, &r.grossSales,
          &r.netReturn})
        DimCleared(*array, n);
    r.deathLossNotAvailable.Dim(0, n);
    r.purchaseCost = 0;
    r.breakEvenDay = 0;
    r.headsSold = 0;

    const auto &D = daily.dmi;
    const auto &U = daily.dietCost;
    const auto &H = daily.heads;
    const auto &W = daily.shrunkWeight;
    const auto &P = daily.carcassPercent;
    const auto &CW = daily.carcassWeight;
    const auto &YG = daily.yieldGrade;

    // Day 0.
    r.cumulativeDmi(0) = D(0);
    r.cumulativeDmiAllHeads(0) = H(0) * D(0);
    r.cumulativeFeedCost(0) = D(0) * U(0);
    r.cumulativeFeedCostAllHeads(0) = D(0) * U(0) * H(0);

    // Intake, feed cost, gains and conversions.
    for (int i = 1; i <= n; ++i) {
        r.cumulativeDmi(i) = D(i) + r.cumulativeDmi(i - 1);
        r.cumulativeDmiAllHeads(i) = H(i) * D(i) + r.cumulativeDmiAllHeads(i - 1);
        r.cumulativeFeedCost(i) = U(i) * D(i) + r.cumulativeFeedCost(i - 1);
        r.cumulativeFeedCostAllHeads(i) = U(i) * D(i) * H(i) + r.cumulativeFeedCostAllHeads(i - 1);
        r.gain(i) = W(i) - W(0);
        r.adg(i) = r.gain(i) / i;
        r.feedConversion(i) = r.gain(i) > 0 ? r.cumulativeDmi(i) / r.gain(i) : 0.0;
        const double carcassGain = CW(i) - CW(0);
        r.carcassAdg(i) = carcassGain / i;
        r.carcassFeedConversion(i) = carcassGain > 0 ? r.cumulativeDmi(i) / carcassGain : 0.0;
    }

    // Heads sold. With no heads at the end there is nobody to spread the dead heads over.
    // The percentage is taken as the decimal number it was entered as, so that an exact half head
    // (0.1 % of 500) is rounded to even and not pushed either way by the 32-bit float.
    const int finalHeads = H(n);
    const double survivors = (100.0 - DecimalValue(e.deathLossPercent)) * finalHeads / 100.0;
    // The survivors rounded, halves to even, as a 16-bit integer.
    int sold = rt::CInt(survivors);
    if (sold <= 0)
        sold = 1;
    r.headsSold = sold;
    const bool noHeadsToSell = finalHeads <= 0;

    const double feedRate = static_cast<double>(e.feedInterestRate) / 100.0;
    const double cattleRate = static_cast<double>(e.cattleInterestRate);
    const double chargedDays = e.deathLossDays;

    for (int j = 1; j <= n; ++j) {
        const double cumulativeFeedCost = r.cumulativeFeedCost(j);
        r.deadHeadFeedCost(j) = chargedDays * cumulativeFeedCost / j;
        r.deadHeadYardage(j) = chargedDays * e.yardage;
        r.deadHeadFeedInterest(j) = j * cumulativeFeedCost * feedRate / 730.0 * chargedDays / j;
        r.purchaseCost = W(0) * e.purchasePrice;
        r.yardage(j) = j * e.yardage;
        r.cattleInterest(j) = j * (cattleRate * r.purchaseCost) / 365.0 / 100.0;
        r.feedInterest(j) = j * cumulativeFeedCost * feedRate / 730.0;

        const int deadHeads = H(j) - sold;
        if (noHeadsToSell || deadHeads < 0) {
            r.deathLoss(j) = 0;
            r.deathLossNotAvailable(j) = true;
        } else {
            const double deadHeadCost = r.deadHeadFeedCost(j) + r.purchaseCost + r.deadHeadYardage(j) +
                                        r.deadHeadFeedInterest(j) + e.trucking + e.processing + e.veterinary +
                                        e.other + r.cattleInterest(j);
            r.deathLoss(j) = deadHeadCost * deadHeads / sold;
        }

        const double basis = e.carcassBasis ? W(j) * P(j) / 100.0 : W(j);
        if (e.carcassWeightDiscount) {
            double discount = 0;
            if (Discount(CW(j), e.minCarcassWeight, e.maxCarcassWeight, e.underweightDiscount,
                         e.overweightDiscount, basis, discount))
                r.carcassWeightDiscount(j) = discount;
        }
        if (e.yieldGradeDiscount) {
            double discount = 0;
            if (Discount(YG(j), e.minYieldGrade, e.maxYieldGrade, e.belowYieldGradeDiscount,
                         e.aboveYieldGradeDiscount, basis, discount))
                r.yieldGradeDiscount(j) = discount;
        }

        r.totalCost(j) = rt::Finite(cumulativeFeedCost + r.purchaseCost + e.trucking + e.processing +
                                    e.veterinary + e.other + r.yardage(j) + r.cattleInterest(j) +
                                    r.feedInterest(j) + e.saleCost + r.deathLoss(j));

        double saleValue;
        if (e.carcassBasis)
            saleValue = e.saleCarcassWeight > 0 ? e.saleCarcassWeight * e.salePrice
                                                : W(j) * e.salePrice * (P(j) / 100.0);
        else
            saleValue = W(j) * e.salePrice;

        r.grossSales(j) = rt::Finite(saleValue - r.carcassWeightDiscount(j) - r.yieldGradeDiscount(j));
        r.netReturn(j) = rt::Finite(r.grossSales(j) - r.totalCost(j));
    }

    r.breakEvenDay = BreakEvenDay(r.netReturn, n);
}

} // namespace tarv
