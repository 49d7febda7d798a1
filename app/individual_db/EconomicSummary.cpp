/*
 * Builds the daily economics of one animal as fixed-width text. A single list of columns drives
 * both the heading and the day rows: each entry holds a heading, a width, a number of decimals and
 * a function that formats its value for a given day. Adding, moving or resizing a column therefore
 * takes one change in that list, and the rows stay aligned with the heading.
 */
#include "EconomicSummary.h"

#include "common/TARVModule.h"

#include <functional>

namespace tarv {

namespace {

struct Column {
    const char *heading;
    int width;
    int decimals;
    // The value shown in the row of day d.
    std::function<QString(int d, int width, int decimals)> text;
};

QString Field(double value, int width, int decimals) { return FormatFixedNumber(value, width, decimals, AlignLeft); }

// The widths add up to 172, the value of EconomicSummaryLineWidth; a changed width needs that
// constant changed with it.
std::vector<Column> Columns(const rt::DoubleArray &dietCost, const rt::DoubleArray &dmi, const CumulativeResults &r)
{
    // The function keeps a reference to the array, not a copy, so the columns must not outlive the
    // arrays and results they were built from.
    auto daily = [](const rt::DoubleArray &a) {
        return [&a](int d, int w, int p) { return Field(a(d), w, p); };
    };
    // For figures that belong to the whole pass: the number is copied, and the same text appears
    // on every day's row.
    auto same = [](double v) { return [v](int, int w, int p) { return Field(v, w, p); }; };
    return {
        {"d", 4, 0, [](int d, int w, int p) { return Field(d, w, p); }},
        {"Feed$", 6, 2, daily(dietCost)},
        {"DMI", 6, 2, daily(dmi)},
        {"Ac.DMI", 9, 2, daily(r.cumulativeDmi)},
        {"Ac.Feed$", 9, 2, daily(r.cumulativeFeedCost)},
        {"FER", 6, 2, daily(r.feedConversion)},
        {"ADG", 6, 2, daily(r.adg)},
        {"ADCG", 6, 2, daily(r.carcassAdg)},
        {"Fd$Death", 9, 2, daily(r.deadHeadFeedCost)},
        {"Y$Death", 9, 2, daily(r.deadHeadYardage)},
        {"IntFd$Dth", 9, 2, daily(r.deadHeadFeedInterest)},
        {"Purchase$", 9, 2, same(r.purchaseCost)},
        {"Yd$", 7, 2, daily(r.yardage)},
        {"IntAn$", 9, 2, daily(r.cattleInterest)},
        {"IntFeed$", 9, 2, daily(r.feedInterest)},
        {"DthLoss$", 9, 2,
         [&r](int d, int w, int p) {
             // The text passes through the same width as a number, so the columns to its right
             // stay in place.
             return r.deathLossNotAvailable(d) ? FormatFixedNumber(QStringLiteral("n/a"), w, p, AlignLeft)
                                               : Field(r.deathLoss(d), w, p);
         }},
        {"Carcass$", 9, 2, daily(r.carcassWeightDiscount)},
        {"YG$", 9, 2, daily(r.yieldGradeDiscount)},
        {"Total$", 9, 2, daily(r.totalCost)},
        {"Sale", 9, 2, daily(r.grossSales)},
        {"NetRet", 9, 2, daily(r.netReturn)},
        // The break-even day is a whole day.
        {"BrkEn", 5, 0, same(r.breakEvenDay)},
    };
}

} // namespace

QString EconomicSummaryText(int dayCount, const rt::DoubleArray &dietCost, const rt::DoubleArray &dmi,
                            const CumulativeResults &results)
{
    const std::vector<Column> columns = Columns(dietCost, dmi, results);
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    // Two more characters a line for CR LF and one more line for the heading: 100 days reserve 174
    // * 101 = 17574 characters. A negative day count is taken as 0.
    text.reserve((EconomicSummaryLineWidth + 2) * (qsizetype(std::max(dayCount, 0)) + 1));
    for (const Column &c : columns)
        text += FormatFixedNumber(QString::fromLatin1(c.heading), c.width, c.decimals, AlignLeft);
    text += lineEnd;
    for (int d = 1; d <= dayCount; ++d) {
        for (const Column &c : columns)
            text += c.text(d, c.width, c.decimals);
        text += lineEnd;
    }
    return text;
}

QString EconomicSummaryCaption(const QString &animalId)
{
    return QStringLiteral("Economic Summary for Animal ID# ") + animalId;
}

} // namespace tarv
