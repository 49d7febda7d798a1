// The result grid: headings, day rows, metric and English display, column widths, the end-point text
// and the fixed columns.

#include "GroupScenario.h"

#include "VbDate.h"
#include "VbText.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// A two-day run whose day 0 carries the values the display rules are checked on.
ProjectionRunState TwoDays()
{
    ProjectionRunState run;
    run.SimulationDays = 2;
    run.DailyInputs.Dim(2);
    run.DailyResults.Dim(2);
    DailyInputArrays &in = run.DailyInputs;
    DailyResultArrays &out = run.DailyResults;
    in.DailyME(0) = 2.80;
    in.DailyTc(0) = 20;
    in.DailyTp(0) = -5;
    in.DailyWind(0) = 36;
    in.DailyMud(0) = 2.54;
    in.DailyHairCoat(0) = 3;
    in.DailyDietCost(0) = 0.20;
    out.DailySBW(0) = 300;
    out.DailyCETI(0) = 20;
    out.DailyLCT(0) = -10;
    out.DailyEI(0) = 5;
    out.DailyCWP(0) = 62.5;
    out.DailyYG(0) = -0.001;
    run.EndPointDays[EndPoint::Select] = 120;
    return run;
}

struct Filled {
    GridState grid;
    QString endPoints;
    ProjectionRunState run = TwoDays();
};

Filled Fill(bool metric, const QString &firstDate = QStringLiteral("Mar/01/2024"),
            const TextWidthTwips &textWidth = [](const QString &t) { return 100 * int(t.size()); },
            const std::function<void(ProjectionRunState &)> &change = {})
{
    GrowState window = DesignState();
    window.ModelSettings = StandardSettings;
    window.IsMetric = metric;
    window.InputCell(0).text = firstDate;
    Filled f;
    if (change)
        change(f.run);
    SetResultGridLabels(f.grid, metric);
    f.grid.Resize(f.run.SimulationDays + 2, ResultGridColumns);
    f.endPoints = SetResults(ScenarioSheetOf(window), f.run, f.grid, textWidth);
    return f;
}

} // namespace

TEST(ResultGrid, ColumnsInMetricAndEnglish)
{
    const Filled metric = Fill(true), english = Fill(false);
    const struct {
        int col;
        const char *metricHeading, *englishHeading;
        const char *metricDay0, *englishDay0;
    } cases[] = {
        {0, "DOF", "DOF", "0", "0"},
        {1, "Date", "Date", "Mar/01/24", "Mar/01/24"},
        {2, "ME, Mcal/kg", "ME, Mcal/lb", "2.80", "1.27"},
        {5, "SBW, kg", "SBW, lb", "300.00", "661.38"},
        {10, "CWP, %", "CWP, %", "62.50", "62.50"},
        {14, "Tc, oC", "Tc, oF", "20.00", "68.00"},
        {15, "Tp, oC", "Tp, oF", "-5.00", "23.00"},
        {17, "Wind, kph ", "Wind, mph ", "36.00", "22.37"},
        {19, "Mud, cm", "Mud, in", "2.54", "1.00"},
        {23, "Hair Adj.", "Hair Adj.", "3.00", "3.00"},
        {28, "WS, m/s", "WS, m/s", "10.00", "10.00"},
        {29, "CETI, oC", "CETI, oF", "20.00", "68.00"},
        {30, "EI, oC/Mcal/m2/d", "EI, oC/Mcal/m2/d", "5.00", "5.00"},
        {37, "LCT, oC", "LCT, oF", "-10.00", "14.00"},
        {40, "NEm Adj.", "NEm Adj.", "0.00", "0.00"},
        {41, "Cost, $/kg DM", "Cost, $/lb DM", "0.20", "0.09"},
        {46, "YG", "YG", "0.00", "0.00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(metric.grid.Cell(0, c.col), QLatin1String(c.metricHeading)) << c.col;
        EXPECT_EQ(english.grid.Cell(0, c.col), QLatin1String(c.englishHeading)) << c.col;
        EXPECT_EQ(metric.grid.Cell(1, c.col), QLatin1String(c.metricDay0)) << c.col;
        EXPECT_EQ(english.grid.Cell(1, c.col), QLatin1String(c.englishDay0)) << c.col;
    }
    // N + 2 rows; the last row is day N and its date.
    ASSERT_EQ(metric.grid.rows, 4);
    EXPECT_EQ(metric.grid.Cell(3, 0), QStringLiteral("2"));
    EXPECT_EQ(metric.grid.Cell(3, 1), QStringLiteral("Mar/03/24"));
    EXPECT_EQ(metric.grid.Cell(3, 5), QStringLiteral("0.00"));
    for (int c = 0; c < ResultGridColumns; ++c)
        EXPECT_EQ(metric.grid.colAlign[size_t(c)], 1) << c;   // centred
}

TEST(ResultGrid, WidthsFitTheHeadingAndTheDays)
{
    Filled f = Fill(true);
    EXPECT_EQ(f.grid.colWidth[0], 400);    // "DOFA" is wider than "0A" to "2A"
    EXPECT_EQ(f.grid.colWidth[1], 1000);   // "Mar/01/24A" is wider than "DateA"
    EXPECT_EQ(f.grid.colWidth[5], 800);    // "SBW, kgA"
    EXPECT_EQ(f.grid.colWidth[15], 700);   // "Tp, oCA" and "-5.00A"
}

TEST(ResultGrid, DateColumnFitsItsWidestDate)
{
    // Month names differ in width: here a "D" is half a letter wider than the others. A run from the end
    // of November shows December dates after its first day.
    const Filled f = Fill(true, QStringLiteral("Nov/30/2024"), [](const QString &t) {
        return 100 * int(t.size()) + 50 * int(t.count(QLatin1Char('D')));
    });
    ASSERT_EQ(f.grid.Cell(1, 1), QStringLiteral("Nov/30/24"));
    ASSERT_EQ(f.grid.Cell(3, 1), QStringLiteral("Dec/02/24"));
    EXPECT_EQ(f.grid.colWidth[1], 1050);   // "Dec/01/24A", not the first day's "Nov/30/24A"
    EXPECT_EQ(f.grid.colWidth[5], 800);    // "SBW, kgA", wider than every day's weight
}

TEST(ResultGrid, EveryColumnFitsItsWidestDayInBothUnits)
{
    // Later days with longer values than the first; a font whose "1" is narrow and "4" wide.
    const auto later = [](ProjectionRunState &run) {
        run.DailyResults.DailySBW(2) = 454;          // 1000.88 lb
        run.DailyResults.DailyFAT(1) = 45.4;         // 100.09 lb
        run.DailyResults.DailyEI(2) = -12.5;         // a minus sign
        run.DailyInputs.DailyTc(1) = -40;            // -40.00 oC and oF
        run.DailyResults.DailyYG(2) = 4.44;
        run.DailyResults.DailyYG(0) = 1.11;
    };
    const auto textWidth = [](const QString &t) {
        int width = 0;
        for (const QChar c : t)
            width += c == QLatin1Char('1') ? 60 : c == QLatin1Char('4') ? 140 : 100;
        return width;
    };
    for (const bool metric : {true, false}) {
        const Filled f = Fill(metric, QStringLiteral("Mar/01/2024"), textWidth, later);
        for (int c = 1; c < ResultGridColumns; ++c)
            for (int r = 0; r < f.grid.rows; ++r)
                EXPECT_LE(textWidth(f.grid.Cell(r, c) + QLatin1Char('A')), f.grid.colWidth[size_t(c)])
                    << (metric ? "metric" : "English") << " row " << r << ": " << f.grid.Cell(r, c).toStdString();
        EXPECT_EQ(f.grid.Cell(3, 5), metric ? QStringLiteral("454.00") : QStringLiteral("1000.88"));
        EXPECT_EQ(f.grid.Cell(3, 46), QStringLiteral("4.44"));
        // "4.44A", not the first day's narrower "1.11A".
        EXPECT_EQ(f.grid.colWidth[46], 3 * 140 + 2 * 100);
    }
}

TEST(ResultGrid, DayColumnFitsItsLongestDay)
{
    // From day 10,000 the day takes five digits: "10000A" and up are wider than the heading "DOFA".
    const Filled f = Fill(true, QStringLiteral("Mar/01/2024"), [](const QString &t) { return 100 * int(t.size()); },
                          [](ProjectionRunState &run) {
                              run.SimulationDays = 10005;
                              run.DailyInputs.Dim(10005);
                              run.DailyResults.Dim(10005);
                          });
    ASSERT_EQ(f.grid.Cell(10006, 0), QStringLiteral("10005"));
    EXPECT_EQ(f.grid.colWidth[0], 600);
}

TEST(ResultGrid, EndPointText)
{
    Filled f = Fill(true);
    EXPECT_EQ(f.endPoints, QStringLiteral("Select    :120 (Jun/29/24)\nChoice    :0 (Mar/01/24)\n"
                                          "YG        :0 (Mar/01/24)\nBkgnd lot :0 (Mar/01/24)\n"
                                          "Sale SBW  :0 (Mar/01/24)"));
    EXPECT_EQ(f.run.FirstSimulationDate, rt::DateSerial(2024, 3, 1));

    // Without a date in the box, days count from today.
    const Filled today = Fill(true, QStringLiteral("not a date"));
    EXPECT_EQ(today.grid.Cell(1, 1), QString::fromStdString(rt::FormatDate(rt::Today(), "mmm/dd/yy")));
    EXPECT_TRUE(today.endPoints.startsWith(QStringLiteral("Select    :120 (") +
                                           QString::fromStdString(rt::FormatDate(rt::Today() + 120, "mmm/dd/yy"))));
}

TEST(ResultGrid, NewWindowShowsTheHeadingsAlone)
{
    GroupScenario g;
    EXPECT_EQ(g.state.ResultGrid.rows, 1);
    EXPECT_EQ(g.state.ResultGrid.cols, 47);
    EXPECT_EQ(g.state.ResultGrid.Cell(0, 0), QStringLiteral("DOF"));
    EXPECT_EQ(g.state.ResultGrid.Cell(0, 46), QStringLiteral("YG"));
    EXPECT_EQ(g.state.ResultGrid.fixedCols, 1);
    EXPECT_TRUE(g.state.Control(QStringLiteral("DTFText")).text.isEmpty());
}

TEST(ResultGrid, RunFillsTheGridWhichKeepsItsUnitsAndFixedColumns)
{
    GroupScenario g;
    g.Tick(QStringLiteral("Check1"));
    EXPECT_EQ(g.state.ResultGrid.fixedCols, 2);   // before any run too
    g.Calculate();
    const GridState &grid = g.state.ResultGrid;
    ASSERT_EQ(grid.rows, 18);
    EXPECT_EQ(grid.fixedCols, 2);
    EXPECT_EQ(grid.Cell(1, 0), QStringLiteral("0"));
    EXPECT_EQ(grid.Cell(17, 0), QStringLiteral("16"));
    EXPECT_EQ(grid.Cell(17, 1), QStringLiteral("Mar/17/24"));
    EXPECT_EQ(grid.Cell(1, 5), QStringLiteral("288.00"));
    EXPECT_EQ(grid.Cell(17, 2), QStringLiteral("2.90"));   // the last day carries period 2
    EXPECT_EQ(g.state.Control(QStringLiteral("DTFText")).text.count(QLatin1Char('\n')), 4);

    // A unit switch leaves the grid as the run wrote it.
    const auto cells = grid.cells;
    g.controller.SelectOption(QStringLiteral("Unit"), 1);
    EXPECT_EQ(g.state.ResultGrid.cells, cells);
    g.Tick(QStringLiteral("Check1"), false);
    EXPECT_EQ(g.state.ResultGrid.fixedCols, 1);
    EXPECT_EQ(g.state.ResultGrid.cells, cells);
}

TEST(ResultGrid, CellsAreFormattedAsTheFormatPictureDoes)
{
    std::vector<double> values = {0,      -0.0,    0.005,   0.004999, -0.005, 0.0049, 2.675,  1.005,   -1.005,
                                  0.125,  -0.125,  99.995,  -99.995,  1e-9,   -1e-9,  0.0001, 123456789.125,
                                  9.99e14, -9.99e14, 1e15,  1e300,    4.35,   -4.35,  1.0 / 3, 2.0 / 3};
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = double(state >> 11) / double(1ULL << 53);
        const double scale[] = {0.01, 1, 100, 1e4, 1e7};
        values.push_back((unit - 0.3) * scale[i % 5]);
        values.push_back(std::round(unit * 1e6) / 1e3 + 0.005);   // halves at the second decimal
    }
    for (double v : values)
        ASSERT_EQ(FormatTwoDecimals(v), QString::fromStdString(rt::Format(v, "0.00"))) << v;
}
