// The growth report: one line per growth period as the run expanded the periods, up to each ticked end
// point, and the total line; English units; figures that cannot be computed.

#include "ReportScenario.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

const QString Title = QString(31, QLatin1Char(' ')) + QStringLiteral("-*-*- GROWTH REPORT -*-*-") +
                      QString(14, QLatin1Char(' ')) + ReportTimeText;

QStringList SectionHeading(const QString &name, bool metric)
{
    return {name,
            QString(88, QLatin1Char('=')),
            QStringLiteral("                          Shrunk Body Basis                 Carcass Basis"),
            QStringLiteral("                  -------------------------------  -------------------------------  Feed"),
            QStringLiteral("Per  Days   DMI   InWeight  OutWeight  Gain   FC   InWeight  OutWeight  Gain   FC   Cost"),
            metric ? QStringLiteral("           (kg/d)   (kg)       (kg)   (kg/d) F/G     (kg)       (kg)   (kg/d)    $/kg DM")
                   : QStringLiteral("           (lb/d)   (lb)       (lb)   (lb/d) F/G     (lb)       (lb)   (lb/d)    $/lb DM"),
            QString(88, QLatin1Char('-'))};
}

// Typed periods of 30 and 40 days (the run gives period 1 day 0 as well), ended at day 45 by the
// background lot.
void TwoPeriodsToDay45(ReportScenario &g)
{
    g.Period(1, 30, 50, 2.6, 0.18);
    g.Period(2, 40, 48, 2.9, 0.20);
    g.Box(38, QStringLiteral("45"));
    g.Tick(QStringLiteral("Check7(3)"));
    g.Tick(QStringLiteral("Check6(3)"));
}

QStringList GrowthReport(const GrowState &window, const ProjectionRunState &run)
{
    QString text;
    const ScenarioSheet sheet = ScenarioSheetOf(window);
    ReportContext context{sheet, run, text};
    GrowthReportBeef(context, ReportTime);
    return Lines(text);
}

const QString Period1 =
    QStringLiteral("  1    31   16.00   301.00    332.00   1.00 16.00    180.60    199.20   0.60 26.67  0.18");
const QString Total45 =
    QStringLiteral("Total  45   23.00   301.00    345.00   0.98 23.52    180.60    207.00   0.59 39.20  0.19");

} // namespace

TEST(GrowthReport, PeriodsCountTheDaysTheRunExpandedInBothUnits)
{
    ReportScenario g;
    TwoPeriodsToDay45(g);
    g.Calculate();
    ASSERT_EQ(g.Run().PeriodDays, (std::vector<int>{0, 31, 40}));

    // Period 1 is days 1 to 31, period 2 days 32 to 45 with the weights of days 32 and 45; the feed
    // cost is the diets' mean price per kg of dry matter.
    QStringList expected = QStringList{Title} + SectionHeading(QStringLiteral("Background lot"), true);
    expected << Period1
             << QStringLiteral("  2    14   38.50   332.00    345.00   0.93 41.46    199.20    207.00   0.56 69.10  0.20")
             << QString(88, QLatin1Char('-')) << Total45 << QString() << QStringLiteral("\f");
    EXPECT_EQ(g.ReportLines(), expected);

    // English units: intake, weights and gains in pounds, the price per lb of dry matter, the
    // conversions unchanged.
    GrowState english = g.state;
    english.IsMetric = false;
    expected = QStringList{Title} + SectionHeading(QStringLiteral("Background lot"), false);
    expected << QStringLiteral("  1    31   35.27   663.58    731.92   2.20 16.00    398.15    439.15   1.32 26.67  0.08")
             << QStringLiteral("  2    14   84.88   731.92    760.58   2.05 41.46    439.15    456.35   1.23 69.10  0.09")
             << QString(88, QLatin1Char('-'))
             << QStringLiteral("Total  45   50.71   663.58    760.58   2.16 23.52    398.15    456.35   1.29 39.20  0.08")
             << QString() << QStringLiteral("\f");
    EXPECT_EQ(GrowthReport(english, g.Run()), expected);
}

TEST(GrowthReport, SectionsFollowTheTickedEndPoints)
{
    ReportScenario g;
    TwoPeriodsToDay45(g);
    g.Tick(QStringLiteral("Check7(3)"), false);
    g.Calculate();
    EXPECT_EQ(g.ReportLines(), (QStringList{Title, QStringLiteral("\f")}));

    // Sale SBW reached on day 20 (above 319 kg), background lot on day 45: in end-point order.
    g.Box(58, QStringLiteral("319"));
    g.Tick(QStringLiteral("Check7(4)"));
    g.Tick(QStringLiteral("Check7(3)"));
    g.Calculate();
    const QStringList lines = g.ReportLines();
    const qsizetype background = lines.indexOf(QStringLiteral("Background lot"));
    const qsizetype sale = lines.indexOf(QStringLiteral("Sale SBW"));
    ASSERT_GT(background, 0);
    EXPECT_GT(sale, background);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Total  20   10.50   301.00    320.00   0.95 11.05    180.60    192.00   0.57 18.42  0.18")));
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("  1 ")) || line.startsWith(QStringLiteral("  2 ")) ||
            line.startsWith(QStringLiteral("Total"))) {
            EXPECT_EQ(line.size(), 88) << line.toStdString();
        }
    }
}

TEST(GrowthReport, FiguresThatCannotBeComputedShowNotAvailable)
{
    // An end point on the first day of period 2: that period has one day and no gain.
    ReportScenario g;
    TwoPeriodsToDay45(g);
    g.Box(38, QStringLiteral("32"));
    g.Calculate();
    QStringList lines = g.ReportLines();
    const qsizetype row = lines.indexOf(
        QStringLiteral("  2     1   32.00   332.00    332.00   0.00   n/a    199.20    199.20   0.00   n/a  0.20"));
    ASSERT_GT(row, 0) << g.ReportText().toStdString();
    EXPECT_EQ(lines.mid(row + 1), (QStringList{
        QString(88, QLatin1Char('-')),
        QStringLiteral("Total  32   16.50   301.00    332.00   0.97 17.03    180.60    199.20   0.58 28.39  0.18"),
        QString(), QStringLiteral("\f")}));

    // An end point without a day: no period lines, and a total line of "n/a" (a whole 0 is written blank).
    ProjectionRunState unmet = g.Run();
    unmet.EndPointDays[EndPoint::BackgroundLot] = 0;
    QStringList expected = QStringList{Title} + SectionHeading(QStringLiteral("Background lot"), true);
    expected << QString(88, QLatin1Char('-'))
             << QStringLiteral("Total         n/a      n/a       n/a    n/a   n/a       n/a       n/a    n/a   n/a   n/a")
             << QString() << QStringLiteral("\f");
    EXPECT_EQ(GrowthReport(g.state, unmet), expected);
}

TEST(GrowthReport, PeriodWithoutDaysEndsTheRowsButNotTheTotal)
{
    ReportScenario g;
    g.Box(5, QStringLiteral("3"));
    g.Period(1, 30, 50, 2.6, 0.18);
    g.Period(2, 0, 50, 2.6, 0.18);
    g.Period(3, 40, 48, 2.9, 0.20);
    g.Box(38, QStringLiteral("45"));
    g.Tick(QStringLiteral("Check7(3)"));
    g.Tick(QStringLiteral("Check6(3)"));
    g.Calculate();
    ASSERT_EQ(g.Run().PeriodDays, (std::vector<int>{0, 31, 0, 40}));

    // Period 1 keeps its own out-weight (day 32), not the weight of the end point's day.
    QStringList expected = QStringList{Title} + SectionHeading(QStringLiteral("Background lot"), true);
    expected << Period1 << QString(88, QLatin1Char('-')) << Total45 << QString() << QStringLiteral("\f");
    EXPECT_EQ(g.ReportLines(), expected);
}
