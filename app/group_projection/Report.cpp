#include "Report.h"

#include "ReportText.h"

#include "VbText.h"

#include <algorithm>
#include <array>

namespace tarv {

using namespace reporttext;

namespace {

// End points 1 to 5 as the growth report names its sections.
const char *const SectionNames[] = {"", "Select", "Low Choice", "Yield grade", "Background lot", "Sale SBW"};

// The feed cost column holds the diet's mean price per unit of dry matter.
QString FeedCostUnit(bool metric) { return metric ? QStringLiteral("$/kg DM") : QStringLiteral("$/lb DM"); }

// Weights, gains, conversions and feed cost of one line of the growth or feed efficiency report.
struct GainFigures {
    Figure dmi;                           // kg/d
    Figure shrunkIn, shrunkOut, shrunkGain, shrunkConversion;
    Figure carcassIn, carcassOut, carcassGain, carcassConversion;
    Figure feedCost;                      // $/kg DM
};

// The number of growth periods the growth report walks: the typed count, at most the periods the run
// expanded, and cut before the first period without days.
int ReportedPeriods(const ScenarioSheet &scenario, const ProjectionRunState &run)
{
    int periods = rt::CLng((QStringLiteral("0") + scenario.periodCount.trimmed()).toStdString());
    periods = std::min(periods, int(run.PeriodDays.size()) - 1);
    for (int p = 1; p <= periods; ++p)
        if (run.PeriodDays[size_t(p)] <= 0)
            return p - 1;
    return std::max(periods, 0);
}

// One end point's table; the lines from `title` on stay with its first row.
void WriteGrowthSection(ReportContext &r, int endPoint, qsizetype title)
{
    const ScenarioSheet &w = r.scenario;
    const ProjectionRunState &run = r.run;
    const DailyResultArrays &out = run.DailyResults;
    const bool metric = w.metric;
    auto weight = [&](Figure kg) { return Weight(kg, metric, w.modelSettings); };

    const int E = run.EndPointDays[size_t(endPoint)];
    // A day that is not in the run (an unmet end point) leaves every figure of the section missing.
    const bool inRun = E >= 1 && E <= run.SimulationDays;
    auto sbw = [&](int day) { return Figure(out.DailySBW(day)); };
    auto cw = [&](int day) { return Figure(out.DailyCW(day)); };

    // The report's periods start on day 1; the period that holds day E is the last one.
    struct Row {
        int firstDay = 0, days = 0;
    };
    std::vector<Row> rows;
    int covered = 0;
    if (inRun) {
        const int periods = ReportedPeriods(w, run);
        for (int p = 1; p <= periods && covered < E; ++p) {
            const int days = std::min(run.PeriodDays[size_t(p)], E - covered);
            rows.push_back({covered + 1, days});
            covered += days;
        }
    }

    const qsizetype caption = r.Here();
    r.Report(QString::fromLatin1(SectionNames[endPoint]));
    r.Report(Rule('=', 88));
    r.Report(QStringLiteral("                          Shrunk Body Basis                 Carcass Basis"));
    r.Report(QStringLiteral("                  -------------------------------  -------------------------------  Feed"));
    r.Report(QStringLiteral("Per  Days   DMI   InWeight  OutWeight  Gain   FC   InWeight  OutWeight  Gain   FC   Cost"));
    r.Report((metric ? QStringLiteral("           (kg/d)   (kg)       (kg)   (kg/d) F/G     (kg)       (kg)   (kg/d)    ")
                     : QStringLiteral("           (lb/d)   (lb)       (lb)   (lb/d) F/G     (lb)       (lb)   (lb/d)    ")) +
             FeedCostUnit(metric));
    r.Report(Rule('-', 88));
    const qsizetype firstRow = r.Here();

    // From the shrunk in-weight to the feed cost, the same in period and total lines.
    auto weightColumns = [&](const GainFigures &g) {
        return Fixed(weight(g.shrunkIn), 7, 2) + Blanks(3) + Fixed(weight(g.shrunkOut), 7, 2) + Blanks(1) +
               Fixed(weight(g.shrunkGain), 6, 2) + Blanks(1) + Fixed(g.shrunkConversion, 5, 2) + Blanks(4) +
               Fixed(weight(g.carcassIn), 6, 2) + Blanks(4) + Fixed(weight(g.carcassOut), 6, 2) + Blanks(2) +
               Fixed(weight(g.carcassGain), 5, 2) + Blanks(1) + Fixed(g.carcassConversion, 5, 2) + Blanks(2) +
               Fixed(PerWeight(g.feedCost, metric, w.modelSettings), 4, 2);
    };

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const int last = row.firstDay + row.days - 1;
        // A period's out-weight is the in-weight of the next one; the last period ends on day E, and a
        // period before one without days ends on the day after its own last day.
        const int outDay = i + 1 < rows.size() ? rows[i + 1].firstDay : (covered == E ? E : last + 1);
        double dmi = 0, cost = 0;
        for (int k = row.firstDay; k <= last; ++k) {
            dmi += out.DailyDMI(k);
            cost += run.DailyInputs.DailyDietCost(k);
        }
        GainFigures g;
        g.dmi = dmi / row.days;
        g.shrunkIn = sbw(row.firstDay);
        g.shrunkOut = sbw(outDay);
        g.shrunkGain = Ratio(*g.shrunkOut - *g.shrunkIn, row.days);
        g.shrunkConversion = Ratio(g.dmi, g.shrunkGain);
        g.carcassIn = cw(row.firstDay);
        g.carcassOut = cw(outDay);
        g.carcassGain = Ratio(*g.carcassOut - *g.carcassIn, row.days);
        g.carcassConversion = Ratio(g.dmi, g.carcassGain);
        g.feedCost = cost / row.days;
        r.Report(Fixed(int(i) + 1, 3, 0) + Blanks(3) + Fixed(row.days, 3, 0) + Blanks(3) + Fixed(weight(g.dmi), 5, 2) +
                 Blanks(2) + weightColumns(g));
    }
    r.Report(Rule('-', 88));

    GainFigures total;
    if (inRun) {
        double dmi = 0, cost = 0;
        for (int k = 1; k <= E; ++k) {
            dmi += out.DailyDMI(k);
            cost += run.DailyInputs.DailyDietCost(k);
        }
        total.dmi = dmi / E;
        total.shrunkIn = sbw(1);
        total.shrunkOut = sbw(E);
        total.shrunkGain = Ratio(*total.shrunkOut - *total.shrunkIn, E);
        total.shrunkConversion = Ratio(dmi, *total.shrunkOut - *total.shrunkIn);
        total.carcassIn = cw(1);
        total.carcassOut = cw(E);
        total.carcassGain = Ratio(*total.carcassOut - *total.carcassIn, E);
        total.carcassConversion = Ratio(dmi, *total.carcassOut - *total.carcassIn);
        total.feedCost = cost / E;
    }
    r.Report(QStringLiteral("Total ") + Fixed(E, 3, 0) + Blanks(1) + Fixed(weight(total.dmi), 7, 2) + Blanks(2) +
             weightColumns(total));
    r.Table({title, caption, firstRow, firstRow, r.Here()});
    r.Report(QString());
}

// Maturity thresholds 1 to 6 as fractions of the adjusted final shrunk weight, and the labels of the
// bands that start at thresholds 2 to 6.
constexpr double MaturityFraction[] = {0, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5};
const char *const BandLabels[] = {"", "", "90-100%", "80-90%", "70-80%", "60-70%", "50-60%"};

} // namespace

void GrowthReportBeef(ReportContext &r, double now)
{
    // The report's title stays with the first table.
    qsizetype title = r.Here();
    r.Report(Blanks(31) + QStringLiteral("-*-*- GROWTH REPORT -*-*-") + Blanks(14) + TitleDate(now));
    for (int endPoint = EndPoint::Select; endPoint <= EndPoint::SaleWeight; ++endPoint)
        if (r.scenario.endPointShown[size_t(endPoint - 1)]) {
            WriteGrowthSection(r, endPoint, title);
            title = r.Here();
        }
    r.Report(QStringLiteral("\f"));
}

void FeedEfficiencyReportBeef(ReportContext &r, double now)
{
    const ScenarioSheet &w = r.scenario;
    const ProjectionRunState &run = r.run;
    const DailyResultArrays &out = run.DailyResults;
    const bool metric = w.metric;
    const double afsbw = run.ProjectionInputs.AFSBW;
    auto weight = [&](Figure kg) { return Weight(kg, metric, w.modelSettings); };

    // Days 0 to the latest of the five end points are examined.
    int E = 0;
    for (int endPoint = EndPoint::Select; endPoint <= EndPoint::SaleWeight; ++endPoint)
        E = std::max(E, run.EndPointDays[size_t(endPoint)]);
    E = std::min(E, run.SimulationDays);

    // The first day on which each threshold is met. Day 0 stands for "not met", so a threshold already met
    // on day 0 is taken on the first later day whose weight is at least that of day 0.
    std::array<int, 7> day{};
    std::array<double, 7> shrunk{}, carcass{};
    std::array<bool, 7> seen{};
    for (int k = 0; k <= E; ++k) {
        for (int j = 6; j >= 1; --j) {
            if (day[size_t(j)] != 0)
                continue;
            const double threshold = seen[size_t(j)] ? shrunk[size_t(j)] : MaturityFraction[j] * afsbw;
            if (out.DailySBW(k) >= threshold) {
                day[size_t(j)] = k;
                shrunk[size_t(j)] = out.DailySBW(k);
                carcass[size_t(j)] = out.DailyCW(k);
                seen[size_t(j)] = true;
            }
        }
    }

    const qsizetype title = r.Here();
    r.Report(Blanks(17) + QStringLiteral("-*-*- ADJUSTED FEED EFFICIENCY REPORT -*-*-") + Blanks(14) + TitleDate(now));
    r.Report(QString());
    const qsizetype headings = r.Here();
    r.Report(Rule('=', 91));
    r.Report(QStringLiteral("                             Shrunk Body Basis                 Carcass Basis"));
    r.Report(QStringLiteral("                     -------------------------------  -------------------------------      "));
    r.Report(QStringLiteral("Maturity Days  DMI   InWeight  OutWeight  Gain   FC   InWeight  OutWeight  Gain   FC   Cost"));
    r.Report((metric ? QStringLiteral("Degree       (kg/d)   (kg)       (kg)   (kg/d)  F/G    (kg)       (kg)   (kg/d)     ")
                     : QStringLiteral("Degree       (lb/d)   (lb)       (lb)   (lb/d)  F/G    (lb)       (lb)   (lb/d)     ")) +
             FeedCostUnit(metric));
    r.Report(Rule('-', 91));
    const qsizetype firstRow = r.Here();

    // Band m runs from the day threshold m is met up to the day threshold m - 1 is met; that day opens
    // the next band, so each day's intake and cost count in one band only.
    for (int m = 6; m >= 2; --m) {
        const int first = day[size_t(m)], end = day[size_t(m - 1)];
        if (first < 1 || first >= end)
            continue;
        const int n = end - first;
        double dmi = 0, cost = 0;
        for (int k = first; k < end; ++k) {
            dmi += out.DailyDMI(k);
            cost += run.DailyInputs.DailyDietCost(k);
        }
        GainFigures g;
        g.dmi = dmi / n;
        g.shrunkIn = shrunk[size_t(m)];
        g.shrunkOut = shrunk[size_t(m - 1)];
        g.shrunkGain = Ratio(*g.shrunkOut - *g.shrunkIn, n);
        g.shrunkConversion = Ratio(g.dmi, g.shrunkGain);
        g.carcassIn = carcass[size_t(m)];
        g.carcassOut = carcass[size_t(m - 1)];
        g.carcassGain = Ratio(*g.carcassOut - *g.carcassIn, n);
        g.carcassConversion = Ratio(g.dmi, g.carcassGain);
        g.feedCost = cost / n;
        r.Report(QString::fromLatin1(BandLabels[m]).rightJustified(7) + Blanks(2) + Fixed(n, 3, 0) + Blanks(2) +
                 Fixed(weight(g.dmi), 5, 2) + Blanks(2) + Fixed(weight(g.shrunkIn), 7, 2) + Blanks(3) +
                 Fixed(weight(g.shrunkOut), 7, 2) + Blanks(2) + Fixed(weight(g.shrunkGain), 6, 2) + Blanks(1) +
                 Fixed(g.shrunkConversion, 5, 2) + Blanks(3) + Fixed(weight(g.carcassIn), 6, 2) + Blanks(4) +
                 Fixed(weight(g.carcassOut), 6, 2) + Blanks(2) + Fixed(weight(g.carcassGain), 6, 2) + Blanks(1) +
                 Fixed(g.carcassConversion, 5, 2) + Blanks(2) +
                 Fixed(PerWeight(g.feedCost, metric, w.modelSettings), 4, 2));
    }
    r.Report(Rule('-', 91));

    QString predicted = metric ? QStringLiteral("Predicted kg at 50, 60, 70, 80, 90, 100% are:")
                               : QStringLiteral("Predicted lb at 50, 60, 70, 80, 90, 100% are:");
    for (int j = 6; j >= 1; --j)
        predicted += (j == 6 ? QString() : QStringLiteral(",")) + Fixed(weight(MaturityFraction[j] * afsbw), j >= 4 ? 6 : 7, 1);
    r.Report(predicted);
    r.Table({title, headings, firstRow, firstRow, r.Here()});
    r.Report(QString());
    r.Report(QStringLiteral("\f"));
}

std::vector<GroupReport> ScenarioReports(ReportClock clock, QuickSummaryWriter quickSummary)
{
    return {
        {GroupReportKind::Growth, QStringLiteral("Growth report"),
         [clock](ReportContext &r) { GrowthReportBeef(r, clock()); }},
        {GroupReportKind::FeedEfficiency, QStringLiteral("Adjusted feed efficiency report"),
         [clock](ReportContext &r) { FeedEfficiencyReportBeef(r, clock()); }},
        {GroupReportKind::Summary, QStringLiteral("Summary report"),
         [clock, quickSummary](ReportContext &r) { SummaryReportBeef(r, clock(), quickSummary); }},
    };
}

} // namespace tarv
