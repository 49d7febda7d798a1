/*
 * Turns the daily series of a growth run and the scalar prices into costs, sales and net return by
 * day. ComputeCumulativeResults first dimensions the outputs, then makes one pass for running
 * totals and gains, derives the heads sold from the final head count, and makes a second pass for
 * the money, which reads the feed totals of the first. BreakEvenDay scans the finished net returns
 * last. An error raised midway leaves the caller's results partly filled.
 */
#include "CumulativeResults.h"

#include "RuntimeError.h"
#include "TARVModule.h"
#include "VbText.h"

#include <charconv>
#include <cmath>

namespace tarv {

namespace {

// The computation relies on the zeros left here: day 0 of the running totals and days without a
// discount are not written afterwards.
void DimCleared(rt::DoubleArray &array, int n)
{
    array.Dim(0, n);
}

// A discount in $ on basis weight `basis` for a value outside [minimum, maximum]; the test above the
// maximum comes second and wins when both hold.
bool Discount(double value, double minimum, double maximum, double below, double above, double basis,
              double &discount)
{
    // Example: 300 kg at 10 $ per 100 kg gives 300 * 10 / 100 = 30 $. Within the range, limits
    // included, `discount` keeps its old value.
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
    // Widening 0.1f directly gives about 0.1000000015; going through the text "0.1" gives the
    // double nearest to 0.1.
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
    // Both tests are strict, so a day at exactly 0 is on neither side. In the series computed
    // below, day 0 holds 0, hence the earliest break-even day is 2. Example: -3 on day 4 and 2 on
    // day 5 give 5.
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
    // Tested before the first Dim, so a negative n leaves the results as they were.
    if (n < 0)
        rt::Raise(rt::ErrInvalidCall, "ComputeCumulativeResults");

    // A new output array must join this list: the Run calls below need days 0 to n, and a reused
    // struct would otherwise keep figures of an earlier call.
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

    // Days 0 to n of the arrays read every day, each checked once; the others as they are read.
    const auto D = [p = daily.dmi.Run(0, n)](int i) { return p[i]; };
    const auto U = [p = daily.dietCost.Run(0, n)](int i) { return p[i]; };
    const auto H = [p = daily.heads.Run(0, n)](int i) { return p[i]; };
    const auto W = [p = daily.shrunkWeight.Run(0, n)](int i) { return p[i]; };
    // Read only on carcass basis, as the yield grade is only with its discount switched on; a
    // short array raises an error only then.
    const auto &P = daily.carcassPercent;
    const auto CW = [p = daily.carcassWeight.Run(0, n)](int i) { return p[i]; };
    const auto &YG = daily.yieldGrade;
    // A view without range checks: indices must stay within 0 to n. A const Days still hands out a
    // writable double, since only the pointer is const.
    struct Days {
        double *p;
        double &operator()(int i) const { return p[i]; }
    };
    const Days cumulativeDmi{r.cumulativeDmi.Run(0, n)};
    const Days cumulativeDmiAllHeads{r.cumulativeDmiAllHeads.Run(0, n)};
    const Days cumulativeFeedCost{r.cumulativeFeedCost.Run(0, n)};
    const Days cumulativeFeedCostAllHeads{r.cumulativeFeedCostAllHeads.Run(0, n)};
    const Days gain{r.gain.Run(0, n)};
    const Days feedConversion{r.feedConversion.Run(0, n)};
    const Days carcassFeedConversion{r.carcassFeedConversion.Run(0, n)};
    const Days adg{r.adg.Run(0, n)};
    const Days carcassAdg{r.carcassAdg.Run(0, n)};
    const Days deadHeadFeedCost{r.deadHeadFeedCost.Run(0, n)};
    const Days deadHeadYardage{r.deadHeadYardage.Run(0, n)};
    const Days deadHeadFeedInterest{r.deadHeadFeedInterest.Run(0, n)};
    const Days yardage{r.yardage.Run(0, n)};
    const Days cattleInterest{r.cattleInterest.Run(0, n)};
    const Days feedInterest{r.feedInterest.Run(0, n)};
    const Days deathLoss{r.deathLoss.Run(0, n)};
    const Days carcassWeightDiscount{r.carcassWeightDiscount.Run(0, n)};
    const Days yieldGradeDiscount{r.yieldGradeDiscount.Run(0, n)};
    const Days totalCost{r.totalCost.Run(0, n)};
    const Days grossSales{r.grossSales.Run(0, n)};
    const Days netReturn{r.netReturn.Run(0, n)};

    // Intake, feed cost, gains and conversions. The running totals count the days fed, 1 to n: day 0 is
    // the start, so its totals stay 0 even where the run gives day 0 an intake (the mean-body-weight
    // model lays its one intake over every day of the span, day 0 included).
    for (int i = 1; i <= n; ++i) {
        cumulativeDmi(i) = D(i) + cumulativeDmi(i - 1);
        cumulativeDmiAllHeads(i) = H(i) * D(i) + cumulativeDmiAllHeads(i - 1);
        cumulativeFeedCost(i) = U(i) * D(i) + cumulativeFeedCost(i - 1);
        cumulativeFeedCostAllHeads(i) = U(i) * D(i) * H(i) + cumulativeFeedCostAllHeads(i - 1);
        gain(i) = W(i) - W(0);
        adg(i) = gain(i) / i;
        // Without a gain the conversion is 0, which avoids dividing by zero. Example: 90 kg eaten
        // for 15 kg gained gives 6.
        feedConversion(i) = gain(i) > 0 ? cumulativeDmi(i) / gain(i) : 0.0;
        const double carcassGain = CW(i) - CW(0);
        carcassAdg(i) = carcassGain / i;
        carcassFeedConversion(i) = carcassGain > 0 ? cumulativeDmi(i) / carcassGain : 0.0;
    }

    // Heads sold. With no heads at the end there is nobody to spread the dead heads over.
    // The percentage is taken as the decimal number it was entered as, so that an exact half head
    // (0.1 % of 500) is rounded to even and not pushed either way by the 32-bit float.
    const int finalHeads = H(n);
    // Example: 500 heads at 0.1 % give 99.9 * 500 / 100 = 499.5, rounded to 500; the raw float
    // would land just under 499.5 and give 499.
    const double survivors = (100.0 - DecimalValue(e.deathLossPercent)) * finalHeads / 100.0;
    // The survivors rounded, halves to even, as a 16-bit integer.
    int sold = rt::CInt(survivors);
    // At least 1, because the death loss is divided by it; noHeadsToSell therefore tests the final
    // head count instead.
    if (sold <= 0)
        sold = 1;
    r.headsSold = sold;
    const bool noHeadsToSell = finalHeads <= 0;

    const double feedRate = static_cast<double>(e.feedInterestRate) / 100.0;
    // Still in percent, unlike feedRate; the cattle interest divides by 100 itself.
    const double cattleRate = static_cast<double>(e.cattleInterestRate);
    const double chargedDays = e.deathLossDays;

    for (int j = 1; j <= n; ++j) {
        const double feedCostSoFar = cumulativeFeedCost(j);
        // The mean daily feed cost up to day j times the charged days. Example: 300 $ over 100
        // days with 18 charged days gives 54 $.
        deadHeadFeedCost(j) = chargedDays * feedCostSoFar / j;
        deadHeadYardage(j) = chargedDays * e.yardage;
        deadHeadFeedInterest(j) = j * feedCostSoFar * feedRate / 730.0 * chargedDays / j;
        // The same value on each pass, but it must be set before the cattle interest and the death
        // loss read it.
        r.purchaseCost = W(0) * e.purchasePrice;
        yardage(j) = j * e.yardage;
        cattleInterest(j) = j * (cattleRate * r.purchaseCost) / 365.0 / 100.0;
        // The divisor is twice the 365 of the cattle interest, so an equal rate and amount bear
        // half the interest here.
        feedInterest(j) = j * feedCostSoFar * feedRate / 730.0;

        const int deadHeads = H(j) - sold;
        if (noHeadsToSell || deadHeads < 0) {
            deathLoss(j) = 0;
            r.deathLossNotAvailable(j) = true;
        } else {
            const double deadHeadCost = deadHeadFeedCost(j) + r.purchaseCost + deadHeadYardage(j) +
                                        deadHeadFeedInterest(j) + e.trucking + e.processing + e.veterinary +
                                        e.other + cattleInterest(j);
            // Spreads the cost of the dead heads over those sold. Example: 100 heads on the day,
            // 98 sold and 700 $ per dead head give 700 * 2 / 98 = 14.29 $.
            deathLoss(j) = deadHeadCost * deadHeads / sold;
        }

        const double basis = e.carcassBasis ? W(j) * P(j) / 100.0 : W(j);
        // The limits are tested on carcass weight even when the discount is charged on shrunk
        // weight.
        if (e.carcassWeightDiscount) {
            double discount = 0;
            if (Discount(CW(j), e.minCarcassWeight, e.maxCarcassWeight, e.underweightDiscount,
                         e.overweightDiscount, basis, discount))
                carcassWeightDiscount(j) = discount;
        }
        if (e.yieldGradeDiscount) {
            double discount = 0;
            if (Discount(YG(j), e.minYieldGrade, e.maxYieldGrade, e.belowYieldGradeDiscount,
                         e.aboveYieldGradeDiscount, basis, discount))
                yieldGradeDiscount(j) = discount;
        }

        totalCost(j) = rt::Finite(feedCostSoFar + r.purchaseCost + e.trucking + e.processing +
                                    e.veterinary + e.other + yardage(j) + cattleInterest(j) +
                                    feedInterest(j) + e.saleCost + deathLoss(j));

        double saleValue;
        // A sale carcass weight above 0 replaces the day's own weight, so the sale value before
        // discounts is then the same on each day.
        if (e.carcassBasis)
            saleValue = e.saleCarcassWeight > 0 ? e.saleCarcassWeight * e.salePrice
                                                : W(j) * e.salePrice * (P(j) / 100.0);
        else
            saleValue = W(j) * e.salePrice;

        grossSales(j) = rt::Finite(saleValue - carcassWeightDiscount(j) - yieldGradeDiscount(j));
        netReturn(j) = rt::Finite(grossSales(j) - totalCost(j));
    }

    // Needs the whole series, so it runs after the loop.
    r.breakEvenDay = BreakEvenDay(r.netReturn, n);
}

} // namespace tarv
