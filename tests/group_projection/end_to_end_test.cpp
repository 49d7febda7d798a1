// A group run of a new window through the growth library itself: a steer of 350 kg finished at 580 kg on
// two diets in a monthly environment.

#include "GroupScenario.h"
#include "ReportScenario.h"

#include "VbText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// Tc, Tp, RH, sunshine, wind, mud, hair depth, hair coat of each month, metric.
const double Months[12][8] = {
    {-8, -10, 72, 9, 18, 4, 2.0, 3}, {-5, -8, 70, 10, 17, 4, 2.0, 3}, {2, -1, 65, 12, 16, 3, 1.5, 2},
    {9, 6, 60, 13, 15, 2, 1.0, 2},   {15, 12, 58, 14, 13, 1, 0.8, 1}, {21, 19, 55, 15, 12, 0, 0.5, 1},
    {25, 24, 55, 15, 10, 0, 0.5, 1}, {24, 24, 57, 14, 10, 0, 0.5, 1}, {19, 21, 60, 12, 12, 1, 0.7, 1},
    {11, 14, 63, 11, 14, 2, 1.0, 2}, {3, 6, 68, 9, 16, 3, 1.5, 2},    {-4, -2, 72, 8, 18, 4, 2.0, 3},
};

QString WriteMonthlyFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Monthly.Dat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#TRUE#\r\n");
    for (const auto &month : Months) {
        QStringList values;
        for (double v : month)
            values << QLatin1Char('"') + QString::number(v) + QLatin1Char('"');
        file.write(values.join(QLatin1Char(',')).toLatin1() + "\r\n");
    }
    return path;
}

} // namespace

TEST(GroupRunLibrary, SteerFinishedOnTwoDietsInAMonthlyEnvironment)
{
    GroupScenario g;
    QTemporaryDir dir;
    const QString environment = WriteMonthlyFile(dir);
    g.controller.SelectOption(QStringLiteral("Option13"), 1);   // steer
    g.Box(1, QStringLiteral("350"));
    g.Box(2, QStringLiteral("580"));
    g.Box(58, QStringLiteral("530"));
    g.Period(1, 30, 100, 2.6, 0.18);
    g.Period(2, 180, 100, 2.9, 0.20);
    g.Box(21, environment);
    // The table as the environment file holds it (the window's reader fills it when it has one).
    if (!g.controller.OpenEnvironmentFile(environment)) {
        for (int m = 1; m <= 12; ++m)
            for (int c = 1; c <= 8; ++c)
                g.state.Fg2.Cell(m, c) = QString::number(Months[m - 1][c - 1]);
    }
    g.ui.prompts.clear();
    EXPECT_EQ(g.state.Fg2.Cell(1, 1), QStringLiteral("-8"));
    g.Tick(QStringLiteral("Check10"));   // "Adjust DMI  due to environment effect?"

    RecordingGrowthModel library(ProcessGrowthModel());
    g.Calculate(&library);
    EXPECT_TRUE(g.ui.prompts.isEmpty()) << g.ui.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(library.calls.size(), 1u);
    const auto &call = library.calls.back();
    const ProjectionRunState &run = g.Run();
    const int last = run.SimulationDays;
    ASSERT_EQ(last, 211);
    EXPECT_TRUE(call.blnSettings(4));
    EXPECT_EQ(call.DataInArray(3, 0), Months[2][0]);      // March 1
    EXPECT_EQ(call.DataInArray(3, last), Months[8][0]);   // September 27

    // The grid shows every day; Select and low Choice fall within 100 to 200 days.
    EXPECT_EQ(g.state.ResultGrid.rows, last + 2);
    const int select = run.EndPointDays[EndPoint::Select], choice = run.EndPointDays[EndPoint::Choice];
    EXPECT_GE(select, 100);
    EXPECT_LE(select, 200);
    EXPECT_GT(choice, select);
    EXPECT_LE(choice, 200);

    // Day 0 and the last day are the model's own results; the carcass % is moved to 63 % at low Choice.
    const struct {
        const rt::DoubleArray &daily;
        int column;
    } columns[] = {
        {run.DailyResults.DailySBW, 1},  {run.DailyResults.DailyDMI, 11}, {run.DailyResults.DailyEFG, 24},
        {run.DailyResults.DailyLCT, 19}, {run.DailyResults.DailyEBF, 31}, {run.DailyResults.DailyYG, 32},
        {run.DailyResults.DailySWG, 25}, {run.DailyResults.DailyHideAdj, 34},
    };
    for (const auto &c : columns) {
        for (int d : {0, last}) {
            EXPECT_EQ(c.daily(d), call.DataOutArray(c.column, d)) << "column " << c.column << " day " << d;
            EXPECT_TRUE(std::isfinite(c.daily(d))) << "column " << c.column << " day " << d;
        }
    }
    EXPECT_GT(run.DailyResults.DailyDMI(last), 0);
    EXPECT_NEAR(run.DailyResults.DailyCWP(choice), 63, 1e-9);
    const double shift = 63 - call.DataOutArray(26, choice);
    EXPECT_NEAR(run.DailyResults.DailyCWP(last), call.DataOutArray(26, last) + shift, 1e-9);
    EXPECT_EQ(g.state.ResultGrid.Cell(1, 5), QString::fromStdString(rt::Format(call.DataOutArray(1, 0), "0.00")));
    EXPECT_EQ(g.state.ResultGrid.Cell(last + 1, 6),
              QString::fromStdString(rt::Format(call.DataOutArray(11, last), "0.00")));
}

// "Use mean BW model?": the model gives every day of the span one intake, day 0 included. The summary
// report counts the days fed, 1 to the end point's day: its total intake is that many days' intake, its
// daily intake the model's own, its feed cost that of the same days.
TEST(GroupRunLibrary, MeanWeightModelSummaryCountsEachDayFedOnce)
{
    ReportScenario g;
    g.Box(58, QStringLiteral("530"));
    g.Tick(QStringLiteral("Check7(4)"));   // the sale weight, which enables "Use mean BW model?"
    g.Tick(QStringLiteral("Check32"));
    g.Tick(QStringLiteral("Check6(5)"));   // the summary report
    g.ui.answers << MsgResult::Yes;        // the sale weight is not reached in 16 days: go on
    RecordingGrowthModel library(ProcessGrowthModel());
    g.Calculate(&library);
    ASSERT_EQ(library.calls.size(), 1u);
    ASSERT_TRUE(library.calls[0].blnSettings(6));
    const ProjectionRunState &run = g.Run();
    const int day = run.EndPointDays[EndPoint::SaleWeight];
    ASSERT_EQ(day, 15);
    const double dmi = run.DailyResults.DailyDMI(1);
    EXPECT_GT(dmi, 5);
    for (int d = 0; d <= day; ++d)
        ASSERT_EQ(run.DailyResults.DailyDMI(d), dmi) << "day " << d;
    double feedCost = 0;
    for (int d = 1; d <= day; ++d)
        feedCost += dmi * run.DailyInputs.DailyDietCost(d);
    const double gain = run.DailyResults.DailySBW(day) - run.DailyResults.DailySBW(0);

    auto cell = [&](const char *label) {
        for (const QString &line : g.ReportLines())
            if (line.left(33).trimmed() == QLatin1String(label))
                return line.mid(33).trimmed();
        return QString();
    };
    const auto fixed = [](double value) { return QString::number(value, 'f', 2); };
    EXPECT_EQ(cell("Days on feed"), QStringLiteral("15.00"));
    EXPECT_EQ(cell("Total DMI, kg"), fixed(day * dmi));
    EXPECT_EQ(cell("Daily DMI, kg/d"), fixed(dmi));
    EXPECT_EQ(cell("Overall feed conversion"), fixed(day * dmi / gain));
    EXPECT_EQ(cell("Feed cost, $/hd"), fixed(feedCost));
}
