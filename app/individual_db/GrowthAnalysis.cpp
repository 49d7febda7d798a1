/*
 * Holds two separate analyses of one animal. The first looks for the days on which the shrunk
 * weight reaches two degrees of maturity and derives intake, gain and efficiency from the days
 * between them. The second turns the animal's weighings into a table in kg of shrunk weight and
 * passes the spans and gains of its last three points to GrowthRateOfThreePoints, which solves for
 * the rate constant. Neither keeps state between calls.
 */
#include "GrowthAnalysis.h"

#include "RuntimeError.h"
#include "feeding/UnitConversion.h"

#include <QDateTime>

#include <cmath>
#include <vector>

namespace tarv {

namespace {

constexpr int ErrInvalidUseOfNull = 94;

double AbsoluteTolerance(const MaturityPoint &point, double fraction) { return fraction * point.target; }

bool WithinTolerance(double weight, const MaturityPoint &point, double fraction)
{
    // The tolerance is a share of the target: 1 % of 420 kg accepts weights between 415.8 and
    // 424.2 kg, both ends excluded. A target of 0 has a tolerance of 0 and is never met.
    return std::abs(weight - point.target) < AbsoluteTolerance(point, fraction);
}

void Take(MaturityPoint &point, int day, const rt::DoubleArray &shrunkBW, const rt::DoubleArray &carcassWeight)
{
    // Leaves point.found alone, so a day taken as a substitute can still be told from a day that
    // met the degree.
    point.day = day;
    point.shrunkWeight = shrunkBW(day);
    point.carcassWeight = carcassWeight(day);
}

// One weighing of the table: its day since the start and its shrunk weight in kg.
struct Weighing {
    double day = 0;
    double shrunkWeight = 0;
};

bool YesNoOf(const db::Record &row, const char *field, int position)
{
    // The raised error names the weighing by its place among the rows, counted from 1, so that the
    // user can find the record.
    const QVariant value = row.Value(QString::fromLatin1(field));
    if (value.isNull())
        rt::Raise(ErrInvalidUseOfNull,
                  QStringLiteral("Invalid use of Null: weighing %1 of the animal has no %2 value")
                      .arg(position)
                      .arg(QString::fromLatin1(field))
                      .toStdString(),
                  "GrowthCurveAnalysis");
    return value.toDouble() != 0;
}

QDate DateOf(const db::Record &row, int position)
{
    // The value may arrive as a date, a date with time, or text. Of a text the first ten
    // characters are read as an ISO date, which drops a time behind it. Unreadable text ends in
    // the same error as Null.
    const QVariant value = row.Value(QStringLiteral("PerDate"));
    QDate date;
    if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (!value.isNull())
        date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (!date.isValid())
        rt::Raise(ErrInvalidUseOfNull,
                  QStringLiteral("Invalid use of Null: weighing %1 of the animal has no date (PerDate)")
                      .arg(position)
                      .toStdString(),
                  "GrowthCurveAnalysis");
    return date;
}

// (1 - e^(-k t2)) / (e^(k t1) - 1): the ratio of the second weight difference to the first on the curve;
// it falls from +inf to 0 as k goes from -inf to +inf, and is t2 / t1 at k = 0.
double DifferenceRatio(double k, double t1, double t2)
{
    // The formula below would be 0 / 0 here, so its limit is returned instead.
    if (k == 0)
        return t2 / t1;
    // expm1 keeps its precision for a small k, where e^x - 1 computed directly would lose most of
    // its digits.
    return -std::expm1(-k * t2) / std::expm1(k * t1);
}

} // namespace

SameMaturityResult FeefEfficiencySameMaturityDegree(int lastDay, double matureWeight, const rt::DoubleArray &shrunkBW,
                                                    const rt::DoubleArray &carcassWeight,
                                                    const rt::DoubleArray &dailyDmi, const rt::DoubleArray &dailyFfm,
                                                    const SameMaturityOptions &options)
{
    SameMaturityResult r;
    const float percent = options.tolerancePercent;
    // The test is written so that a value that is not a number fails it as well and gets the
    // default of 1 %.
    r.toleranceFraction = percent > 0 && percent < 100 ? double(percent) / 100.0 : 0.01;
    r.final.target = options.finalDegree * matureWeight;
    r.initial.target = options.initialDegree * matureWeight;
    r.final.shrunkWeight = r.final.target;
    r.initial.shrunkWeight = r.initial.target;

    // One pass serves both degrees. A point that has been found is not looked at again, so the
    // first matching day stays even when later days match too.
    for (int day = 0; day <= lastDay; ++day) {
        const double weight = shrunkBW(day);
        for (MaturityPoint *point : {&r.initial, &r.final}) {
            if (!point->found && WithinTolerance(weight, *point, r.toleranceFraction)) {
                point->found = true;
                Take(*point, day, shrunkBW, carcassWeight);
            }
        }
    }
    if (!(r.initial.found && r.final.found) && !options.ignoreIfOutside)
        return r;
    // Reached with an unmet degree only under ignoreIfOutside. The last day and day 0 stand in,
    // and their real weights replace the targets set above.
    if (!r.final.found)
        Take(r.final, lastDay, shrunkBW, carcassWeight);
    if (!r.initial.found)
        Take(r.initial, 0, shrunkBW, carcassWeight);

    const int days = r.final.day - r.initial.day;
    if (days < 0)
        return r;   // the final degree came first: nothing lies between them
    // The final day itself is left out: from day 40 to day 100 the sums cover days 40 to 99, which
    // are the 60 days that the means are divided by.
    for (int day = r.initial.day; day < r.final.day; ++day) {
        r.dmiSum += dailyDmi(day);
        r.ffmSum += dailyFfm(day);
    }
    if (days > 0) {
        r.meanDmi = r.dmiSum / days;
        r.meanFfm = r.ffmSum / days;
        r.adg[0] = (r.final.shrunkWeight - r.initial.shrunkWeight) / days;
        r.adg[1] = (r.final.carcassWeight - r.initial.carcassWeight) / days;
        // With a gain of 1.5 kg and an intake of 10 kg a day, output to input gives 1.5 * 1000 /
        // 10 = 150 g per kg, and the other form 10 / 1.5 = 6.67 kg per kg. A divisor that is not
        // above 0 leaves the efficiency at 0.
        if (options.outputToInput) {
            if (r.meanDmi > 0)
                for (size_t i = 0; i < 2; ++i)
                    r.feedEfficiency[i] = r.adg[i] * 1000 / r.meanDmi;
        } else {
            for (size_t i = 0; i < 2; ++i)
                if (r.adg[i] > 0)
                    r.feedEfficiency[i] = r.meanDmi / r.adg[i];
        }
    }
    // Also runs when both points fall on the same day; the gain is then 0, and so is the Kleiber
    // ratio.
    const double meanWeight = (r.initial.shrunkWeight + r.final.shrunkWeight) / 2;
    r.kr = rt::Div(r.adg[0] * 1000, rt::Pow(meanWeight, 0.75));
    if (r.adg[0] != 0)
        r.feedForGainPerGain = (r.meanDmi - r.meanFfm) / r.adg[0];
    return r;
}

double GrowthRateOfThreePoints(double t1, double t2, double firstGain, double secondGain)
{
    if (t1 <= 0 || t2 <= 0 || firstGain == 0)
        return GrowthRateNotFitted;
    // The curve rises or falls throughout, so its two gains have the same sign. A ratio of 0 or
    // less, or one that is not finite, has no solution.
    const double ratio = secondGain / firstGain;
    if (!(ratio > 0) || !std::isfinite(ratio))
        return GrowthRateNotFitted;
    // With equal spans the ratio is e^(-k t), which solves directly: gains of 30 and 24 kg over 30
    // days each give -ln(0.8) / 30, about 0.0074 per day.
    if (t1 == t2)
        return -std::log(ratio) / t1;
    // The ratio falls with k: widen a bracket around the root, then halve it.
    double low = -1, high = 1;
    // Doubles the lower end until its ratio is no longer below the wanted one; past -1e6 the
    // search gives up.
    while (DifferenceRatio(low, t1, t2) < ratio) {
        low *= 2;
        if (low < -1e6)
            return GrowthRateNotFitted;
    }
    while (DifferenceRatio(high, t1, t2) > ratio) {
        high *= 2;
        if (high > 1e6)
            return GrowthRateNotFitted;
    }
    for (int i = 0; i < 200 && high - low > 0; ++i) {
        // The root stays between low and high throughout. When the middle equals one of the ends,
        // no further double lies between them and halving could not go on.
        const double middle = low + (high - low) / 2;
        if (middle == low || middle == high)
            break;
        if (DifferenceRatio(middle, t1, t2) > ratio)
            low = middle;
        else
            high = middle;
    }
    return low + (high - low) / 2;
}

GrowthCurveResult GrowthCurveAnalysis(double initialShrunkBW, const QDate &startDate, const db::Rows &periods,
                                      const std::array<double, 19> &modelSettings)
{
    std::vector<Weighing> weighings;
    for (size_t i = 0; i < periods.Count(); ++i) {
        const db::Record row = periods.At(i);
        // Counts rows without a weight as well, so the number in an error matches the row's place
        // in periods. Such rows are skipped before their other fields are read, and may lack them
        // without an error.
        const int position = int(i) + 1;
        const QVariant weight = row.Value(QStringLiteral("PerBW"));
        if (weight.isNull())
            continue;   // nothing was weighed
        const bool metric = YesNoOf(row, "Metric", position);
        const bool shrunk = YesNoOf(row, "IspBWShrunk", position);
        Weighing w;
        w.day = double(startDate.daysTo(DateOf(row, position)));
        w.shrunkWeight = metric ? weight.toDouble()
                                : UnitConv(modelSettings, weight.toDouble(), UnitCode::PoundsToKilograms);
        if (!shrunk)
            w.shrunkWeight *= modelSettings[SettingsItem::FullToShrunk];
        weighings.push_back(w);
    }

    GrowthCurveResult r;
    const long count = long(weighings.size());
    r.bwMatrix.Dim(0, 2, 0, count);
    // The table has its size but holds zeros, and the growth rate keeps its "too few weighings"
    // value.
    if (count < 2)
        return r;
    // The initial weight stands at day 1.
    r.bwMatrix(1, 0) = 1;
    r.bwMatrix(2, 0) = initialShrunkBW;
    for (long i = 1; i <= count; ++i) {
        r.bwMatrix(1, i) = weighings[size_t(i - 1)].day;
        r.bwMatrix(2, i) = weighings[size_t(i - 1)].shrunkWeight;
    }
    r.useBWMatrix = true;
    const long n = count;
    // With exactly two weighings the initial weight serves as the first of the three points:
    // weighings on days 60 and 120 give spans of 59 and 60 days, because that weight stands at day
    // 1.
    r.growthRate = GrowthRateOfThreePoints(r.bwMatrix(1, n - 1) - r.bwMatrix(1, n - 2), r.bwMatrix(1, n) - r.bwMatrix(1, n - 1),
                                           r.bwMatrix(2, n - 1) - r.bwMatrix(2, n - 2), r.bwMatrix(2, n) - r.bwMatrix(2, n - 1));
    return r;
}

} // namespace tarv
