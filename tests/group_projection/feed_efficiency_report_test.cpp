// The adjusted feed efficiency report: bands between the days on which the shrunk weight reaches 50, 60,
// 70, 80, 90 and 100 % of the adjusted final shrunk weight.

#include "ReportScenario.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// A steer of 280 kg shrunk gaining 1 kg a day towards 500 kg over 201 days; intake d / 10 kg on day d.
// Select is met on day 181 (above 460.7 kg), low Choice never: the report examines days 0 to 181.
void Steer(ReportScenario &g, double initial = 280)
{
    g.Tick(QStringLiteral("Check5(3)"));   // weights typed shrunk
    g.Tick(QStringLiteral("Check5(4)"));
    g.Box(1, QString::number(initial));
    g.Box(2, QStringLiteral("500"));
    g.Period(1, 5, 50, 2.6, 0.18);
    g.Period(2, 195, 50, 2.9, 0.20);
    g.Tick(QStringLiteral("Check6(4)"));
    g.model.weight = [initial](int day, double) { return initial + day; };
    g.model.fill = [initial](rt::DoubleArray &out, int days) {
        for (int d = 0; d <= days; ++d) {
            out(11, d) = d / 10.0;
            out(26, d) = 60;
            out(27, d) = 0.6 * (initial + d);
            out(31, d) = 20;   // empty-body fat: the yield grade end point is never met
        }
    };
}

const QString Title = QString(17, QLatin1Char(' ')) + QStringLiteral("-*-*- ADJUSTED FEED EFFICIENCY REPORT -*-*-") +
                      QString(14, QLatin1Char(' ')) + ReportTimeText;

QStringList Heading(bool metric)
{
    return {Title,
            QString(),
            QString(91, QLatin1Char('=')),
            QStringLiteral("                             Shrunk Body Basis                 Carcass Basis"),
            QStringLiteral("                     -------------------------------  -------------------------------      "),
            QStringLiteral("Maturity Days  DMI   InWeight  OutWeight  Gain   FC   InWeight  OutWeight  Gain   FC   Cost"),
            metric ? QStringLiteral("Degree       (kg/d)   (kg)       (kg)   (kg/d)  F/G    (kg)       (kg)   (kg/d)     $/kg DM")
                   : QStringLiteral("Degree       (lb/d)   (lb)       (lb)   (lb/d)  F/G    (lb)       (lb)   (lb/d)     $/lb DM"),
            QString(91, QLatin1Char('-'))};
}

QStringList BandLines(const QStringList &report)
{
    QStringList bands;
    for (const QString &line : report)
        if (line.size() == 91 && line.at(6) == QLatin1Char('%'))
            bands << line;
    return bands;
}

} // namespace

TEST(FeedEfficiencyReport, BandsBetweenTheDaysOfEachMaturityDegree)
{
    ReportScenario g;
    Steer(g);
    g.Calculate();
    ASSERT_EQ(g.Run().EndPointDays[EndPoint::Select], 181);

    // 280 kg is 56 % of 500 kg: 50 % is met on day 0 and so taken on day 1; 60 % on day 20, 70 % on
    // day 70, 80 % on day 120, 90 % on day 170; 100 % not by day 181. A band's intake and cost are
    // those of its first day up to the day before the next band starts.
    QStringList expected = Heading(true);
    expected << QStringLiteral(" 50-60%   19   1.00   281.00    300.00    1.00  1.00   168.60    180.00    0.60  1.67  0.19")
             << QStringLiteral(" 60-70%   50   4.45   300.00    350.00    1.00  4.45   180.00    210.00    0.60  7.42  0.20")
             << QStringLiteral(" 70-80%   50   9.45   350.00    400.00    1.00  9.45   210.00    240.00    0.60 15.75  0.20")
             << QStringLiteral(" 80-90%   50  14.45   400.00    450.00    1.00 14.45   240.00    270.00    0.60 24.08  0.20")
             << QString(91, QLatin1Char('-'))
             << QStringLiteral("Predicted kg at 50, 60, 70, 80, 90, 100% are: 250.0, 300.0, 350.0,  400.0,  450.0,  500.0")
             << QString() << QStringLiteral("\f");
    EXPECT_EQ(g.ReportLines(), expected);

    GrowState english = g.state;
    english.IsMetric = false;
    QString text;
    const ScenarioSheet sheet = ScenarioSheetOf(english);
    ReportContext context{sheet, g.Run(), text};
    FeedEfficiencyReportBeef(context, ReportTime);
    const QStringList lines = Lines(text);
    EXPECT_EQ(lines.mid(0, 8), Heading(false));
    EXPECT_EQ(BandLines(lines),
              (QStringList{
                  QStringLiteral(" 50-60%   19   2.20   619.49    661.38    2.20  1.00   371.69    396.83    1.32  1.67  0.09"),
                  QStringLiteral(" 60-70%   50   9.81   661.38    771.60    2.20  4.45   396.83    462.96    1.32  7.42  0.09"),
                  QStringLiteral(" 70-80%   50  20.83   771.60    881.83    2.20  9.45   462.96    529.10    1.32 15.75  0.09"),
                  QStringLiteral(" 80-90%   50  31.86   881.83    992.06    2.20 14.45   529.10    595.24    1.32 24.08  0.09")}));
    EXPECT_EQ(lines.value(lines.size() - 3),
              QStringLiteral("Predicted lb at 50, 60, 70, 80, 90, 100% are: 551.1, 661.4, 771.6,  881.8,  992.1, 1102.3"));
}

TEST(FeedEfficiencyReport, BandsMetOnTheSameDayAreLeftOut)
{
    // 310 kg is above 60 %: 50 % and 60 % are both taken on day 1, so "60-70%" starts there.
    ReportScenario g;
    Steer(g, 310);
    g.Calculate();
    const QStringList bands = BandLines(g.ReportLines());
    ASSERT_FALSE(bands.isEmpty()) << g.ReportText().toStdString();
    EXPECT_TRUE(bands.front().startsWith(QStringLiteral(" 60-70%   39 "))) << bands.front().toStdString();
    EXPECT_TRUE(bands.front().contains(QStringLiteral("311.00    350.00")));
    for (const QString &band : bands)
        EXPECT_FALSE(band.startsWith(QStringLiteral(" 50-60%")));
}

TEST(FeedEfficiencyReport, BandWithoutGainShowsNotAvailable)
{
    // The carcass weight stands still: every band's carcass gain is 0 and its conversion "n/a".
    ReportScenario g;
    Steer(g);
    auto fill = g.model.fill;
    g.model.fill = [fill](rt::DoubleArray &out, int days) {
        fill(out, days);
        for (int d = 0; d <= days; ++d)
            out(27, d) = 180;
    };
    g.Calculate();
    const QStringList bands = BandLines(g.ReportLines());
    ASSERT_EQ(bands.size(), 4);
    EXPECT_EQ(bands.front(),
              QStringLiteral(" 50-60%   19   1.00   281.00    300.00    1.00  1.00   180.00    180.00    0.00   n/a  0.19"));
    EXPECT_TRUE(g.ReportText().endsWith(QStringLiteral("\n\f\n")));
}
