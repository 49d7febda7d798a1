// The summary report: end-point columns through the economics of their days, basic information, cost
// analysis, the sensitivity page, and "n/a" for figures that cannot be computed.

#include "ReportScenario.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarv;
using namespace tarv::test;

namespace {

// A two-day run worked out by hand: 100 head at 300 kg bought at 2.00 $/kg, sold live at 1.80 $/kg on
// day 2 at 303 kg; 2 % death loss charged 18 days, yardage, interest at 7.3 %, trucking, processing and
// sale cost. Day 0 carries an intake, as the mean-body-weight model gives it; the days fed are 1 and 2.
struct TwoDayRun {
    GrowState window = DesignState();
    ProjectionRunState run;
    std::vector<QuickSummaryLines> quickSummaries;

    TwoDayRun()
    {
        window.ModelSettings = StandardSettings;
        window.InputCell(0).text = QStringLiteral("Mar/01/2024");
        for (int k = 0; k < 5; ++k)
            window.Control(QStringLiteral("Check7"), k).value = k == 0 ? 1 : 0;
        for (const char *box : {"Check6(0)", "Check3", "Check4", "Check14(0)", "Check14(1)", "Check27"})
            window.Control(QString::fromLatin1(box)).value = 0;
        window.Select(QStringLiteral("Option4"), 5);

        run.SimulationDays = 2;
        run.DailyInputs.Dim(2);
        run.DailyResults.Dim(2);
        const double sbw[] = {300, 301.5, 303}, cwp[] = {60, 60, 61}, dmi[] = {8, 9, 10}, cost[] = {0.2, 0.2, 0.25},
                     cw[] = {180, 181, 182.5}, yg[] = {2, 2, 3};
        for (int d = 0; d <= 2; ++d) {
            run.DailyResults.DailySBW(d) = sbw[d];
            run.DailyResults.DailyCWP(d) = cwp[d];
            run.DailyResults.DailyDMI(d) = dmi[d];
            run.DailyResults.DailyCW(d) = cw[d];
            run.DailyResults.DailyYG(d) = yg[d];
            run.DailyInputs.DailyDietCost(d) = cost[d];
            run.DailyInputs.DailyAnimals(d) = 100;
        }
        run.FirstSimulationDate = rt::DateSerial(2024, 3, 1);
        run.EndPointDays[EndPoint::Select] = 2;
        run.SalePrices[EndPoint::Select] = 1.8;
        ProjectionInputValues &in = run.ProjectionInputs;
        in.InitialSBW = 300;
        in.PurchasePrice = 2.0;
        in.DeathLossPercent = 2;
        in.DeathLossDays = 18;
        in.YardageCharge = 0.3;
        in.FeedInterestRate = 7.3f;
        in.CattleInterestRate = 7.3f;
        in.InTruckingCost = 10;
        in.InProcessingCost = 15;
        in.SaleCost = 5;
        in.DesiredYG = 4;
        in.DesiredSaleSBW = 530;
    }

    QStringList Write()
    {
        QString text;
        const ScenarioSheet sheet = ScenarioSheetOf(window);
        ReportContext context{sheet, run, text};
        SummaryReportBeef(context, ReportTime, [this](const QuickSummaryLines &lines) { quickSummaries.push_back(lines); });
        return Lines(text);
    }
};

QString Row(const char *label, const QString &cells)
{
    return QString::fromLatin1(label).leftJustified(33) + cells;
}

// The cells of the row with this label (empty when there is no such row).
QString Cells(const QStringList &lines, const QString &label)
{
    for (const QString &line : lines)
        if (line.startsWith(label) && line.size() > 33 && line.left(33).trimmed() == label)
            return line.mid(33);
    return QString();
}

const QString Dash = QString(88, QLatin1Char('-'));
const QString Equals = QString(88, QLatin1Char('='));

} // namespace

TEST(SummaryReport, EndPointPageOfAHandWorkedRun)
{
    TwoDayRun f;
    // Each value is 9 characters and two blanks.
    auto R = [](const char *label, const char *value) { return Row(label, QString::fromLatin1(value) + QStringLiteral("  ")); };
    const QStringList expected =
        QStringList{QString(31, QLatin1Char(' ')) + QStringLiteral("-*-*- SUMMARY REPORT -*-*-") + QString(14, QLatin1Char(' ')) +
                        ReportTimeText,
                    QString(), Equals, QString(34, QLatin1Char(' ')) + QStringLiteral("Select     "), Dash,
                    QStringLiteral("***** BASIC INFORMATION *****"), QString()}
        << R("Purchase date", "Mar/01/24") << R("Expected sale date", "Mar/03/24")
        << R("Animals purchased", "   100.00") << R("Animals sold", "    98.00")
        << R("Initial weight, kg", "   300.00") << R("Sale weight, kg", "   303.00")
        << R("Purchase price, $/100 kg", "   200.00") << R("Sale price, $/100 kg SBW", "   180.00")
        << R("Sale price, $/100 kg carcass", "   295.08") << R("Adjusted carcass dressing, %", "    61.00")
        << R("Days on feed", "     2.00") << R("Average daily gain, kg/d", "     1.50")
        << R("Carcass ADG, kg/d", "     1.25") << R("Total DMI, kg", "    19.00") << R("Daily DMI, kg/d", "     9.50")
        << R("Overall feed conversion", "     6.33") << R("Carcass overall feed conversion", "     7.60")
        << QString() << QStringLiteral("***** COST ANALYSIS *****") << QString()
        << R("Animal purchase, $/hd", "   600.00") << R("Feed cost, $/hd", "     4.30")
        << R("In trucking cost, $/hd", "    10.00") << R("In processing cost, $/hd", "    15.00")
        << R("Yardage cost, $/hd", "     0.60") << R("Interest on animal, $/hd", "     0.24")
        << R("Interest on feed, $/hd", "     0.00") << R("Sales cost, $/hd", "     5.00")
        << R("Days to estimate death loss", "    18.00") << R("Death loss, $/hd", "    13.66") << Dash
        << R("Total costs, $/hd", "   648.80") << Dash << R("Carcass weight discount, $/hd", "     0.00")
        << R("Yield grade discount, $/hd", "     0.00") << R("Gross sales, $/hd", "   545.40") << Dash
        << R("Net return, $/hd", "  -103.40") << Dash << R("Feed cost/gain, $/kg", "     1.43")
        << R("Total cost/gain, $/kg", "    16.27") << R("Sale break even, $/100 kg", "   214.13")
        << R("Purchase break even, $/100 kg", "   165.53") << R("Annual margin for all costs, %", " -2908.55")
        << R("Annual turnover", "   182.50") << Equals;
    EXPECT_EQ(f.Write(), expected);
    EXPECT_TRUE(f.quickSummaries.empty());
}

TEST(SummaryReport, SalePricesOnLiveAndCarcassBasisAndEnglishUnits)
{
    TwoDayRun f;
    f.run.DailyResults.DailyCWP(2) = 62;
    f.run.SalePrices[EndPoint::Select] = 2.42;
    QStringList lines = f.Write();
    EXPECT_EQ(Cells(lines, QStringLiteral("Sale price, $/100 kg SBW")), QStringLiteral("   242.00  "));
    EXPECT_EQ(Cells(lines, QStringLiteral("Sale price, $/100 kg carcass")), QStringLiteral("   390.32  "));

    f.window.Control(QStringLiteral("Check6(0)")).value = 1;   // carcass basis
    lines = f.Write();
    EXPECT_EQ(Cells(lines, QStringLiteral("Sale price, $/100 kg SBW")), QStringLiteral("   150.04  "));
    EXPECT_EQ(Cells(lines, QStringLiteral("Sale price, $/100 kg carcass")), QStringLiteral("   242.00  "));

    // English: weights in pounds, prices per 100 lb, conversions and $/hd unchanged.
    f.window.Control(QStringLiteral("Check6(0)")).value = 0;
    f.window.IsMetric = false;
    lines = f.Write();
    const struct {
        const char *label;
        const char *cells;
    } english[] = {
        {"Initial weight, lb", "   661.38  "},         {"Sale weight, lb", "   667.99  "},
        {"Purchase price, $/100 lb", "    90.72  "},   {"Sale price, $/100 lb SBW", "   109.77  "},
        {"Average daily gain, lb/d", "     3.31  "},   {"Total DMI, lb", "    41.89  "},
        {"Daily DMI, lb/d", "    20.94  "},          {"Overall feed conversion", "     6.33  "},
        {"Feed cost/gain, $/lb", "     0.65  "},     {"Net return, $/hd", "    84.46  "},
    };
    for (const auto &row : english)
        EXPECT_EQ(Cells(lines, QString::fromLatin1(row.label)), QString::fromLatin1(row.cells)) << row.label;
}

TEST(SummaryReport, ColumnHeadersAndTheSensitivityPage)
{
    TwoDayRun f;
    f.window.Control(QStringLiteral("Check7(1)")).value = 1;
    f.run.EndPointDays[EndPoint::Choice] = 2;
    QStringList lines = f.Write();
    EXPECT_EQ(lines.value(3), QString(34, QLatin1Char(' ')) + QStringLiteral("Select     Choice-    "));
    EXPECT_FALSE(lines.contains(QStringLiteral("\f")));

    // Every header as wide as its column of values.
    for (int k = 2; k <= 4; ++k)
        f.window.Control(QStringLiteral("Check7"), k).value = 1;
    f.run.EndPointDays[EndPoint::YieldGrade] = 1;
    f.run.EndPointDays[EndPoint::BackgroundLot] = 2;
    f.run.EndPointDays[EndPoint::SaleWeight] = 2;
    lines = f.Write();
    EXPECT_EQ(lines.value(3), QString(34, QLatin1Char(' ')) +
                                  QStringLiteral("Select     Choice-    YG: 4.0    Days:   2  SBW: 530   "));
    EXPECT_EQ(Cells(lines, QStringLiteral("Days on feed")), QStringLiteral("     2.00       2.00       1.00       2.00       2.00  "));

    // "-30 d" and "+30 d" without Select and low Choice: no second page.
    f.window.Control(QStringLiteral("Check7(0)")).value = 0;
    f.window.Control(QStringLiteral("Check7(1)")).value = 0;
    f.window.Control(QStringLiteral("Check14(0)")).value = 1;
    f.window.Control(QStringLiteral("Check14(1)")).value = 1;
    lines = f.Write();
    EXPECT_FALSE(lines.contains(QStringLiteral("\f")));
    EXPECT_EQ(lines.back(), Equals);

    // Select with both: the sensitivity page after a form feed, its columns in order. Day 2 - 30 and
    // day 2 + 30 are not in the run, so every figure there is "n/a" and every line is written.
    f.window.Control(QStringLiteral("Check7(0)")).value = 1;
    f.run.EndPointDays[EndPoint::SelectMinus30] = -28;
    f.run.EndPointDays[EndPoint::SelectPlus30] = 32;
    lines = f.Write();
    const qsizetype page = lines.indexOf(QStringLiteral("\f"));
    ASSERT_GT(page, 0);
    const QStringList sensitivity = lines.mid(page);
    EXPECT_EQ(sensitivity.value(1), QString(31, QLatin1Char(' ')) + QStringLiteral("-*-*-   SENSITIVITY  -*-*-") +
                                        QString(14, QLatin1Char(' ')) + ReportTimeText);
    EXPECT_EQ(sensitivity.value(4), QString(34, QLatin1Char(' ')) + QStringLiteral("Se  -30d   Se  +30d   "));
    int rows = 0;
    for (const QString &line : sensitivity) {
        if (line.size() > 33 && !line.startsWith(QLatin1Char(' ')) && line.at(0) != QLatin1Char('-') &&
            line.at(0) != QLatin1Char('=')) {
            EXPECT_EQ(line.mid(33), QStringLiteral("      n/a        n/a  ")) << line.toStdString();
            ++rows;
        }
    }
    EXPECT_EQ(rows, 17 + 21);
    EXPECT_EQ(sensitivity.back(), Equals);
}

TEST(SummaryReport, FiguresThatCannotBeComputedShowNotAvailable)
{
    const struct {
        const char *what;
        std::function<void(TwoDayRun &)> change;
        std::vector<const char *> rows;
    } cases[] = {
        {"no gain", [](TwoDayRun &f) { f.run.DailyResults.DailySBW(2) = 300; },
         {"Feed cost/gain, $/kg", "Total cost/gain, $/kg"}},
        {"no initial weight", [](TwoDayRun &f) { f.run.ProjectionInputs.InitialSBW = 0; },
         {"Purchase break even, $/100 kg"}},
        {"no cost",
         [](TwoDayRun &f) {
             ProjectionInputValues &in = f.run.ProjectionInputs;
             in.PurchasePrice = in.YardageCharge = in.InTruckingCost = in.InProcessingCost = in.SaleCost = 0;
             for (int d = 0; d <= 2; ++d)
                 f.run.DailyInputs.DailyDietCost(d) = 0;
         },
         {"Annual margin for all costs, %"}},
        {"no dressing", [](TwoDayRun &f) { f.run.DailyResults.DailyCWP(2) = 0; }, {"Sale price, $/100 kg carcass"}},
        {"no animals on the day", [](TwoDayRun &f) { f.run.DailyInputs.DailyAnimals(2) = 0; }, {"Death loss, $/hd"}},
    };
    for (const auto &c : cases) {
        TwoDayRun f;
        c.change(f);
        const QStringList lines = f.Write();
        for (const char *row : c.rows)
            EXPECT_EQ(Cells(lines, QString::fromLatin1(row)), QStringLiteral("      n/a  ")) << c.what << ": " << row;
        EXPECT_EQ(Cells(lines, QStringLiteral("Annual turnover")), QStringLiteral("   182.50  ")) << c.what;
        EXPECT_EQ(lines.back(), Equals) << c.what;
    }
}

TEST(SummaryReport, ColumnsOutsideTheRunInAScriptedCalculation)
{
    // Shrunk weight 300 kg until day 19 and 500 kg from day 20: Select (above 486.5 kg) on day 20 of
    // 16 + 10 days; low Choice (528 kg) never, so the run goes on with its last day. Background lot on
    // day 10 with no gain yet.
    ReportScenario g;
    g.Tick(QStringLiteral("Check5(3)"));
    g.Period(2, 20, 48, 2.9, 0.20);
    g.model.weight = [](int day, double) { return day >= 20 ? 500.0 : 300.0; };
    for (const char *box : {"Check7(0)", "Check7(1)", "Check7(3)", "Check14(0)", "Check14(1)", "Check6(5)"})
        g.Tick(QString::fromLatin1(box));
    g.ui.answers << MsgResult::Yes;
    g.Calculate();
    ASSERT_EQ(g.Run().SimulationDays, 26);
    ASSERT_EQ(g.Run().EndPointDays[EndPoint::Select], 20);
    ASSERT_EQ(g.Run().EndPointDays[EndPoint::Choice], 25);

    const QStringList lines = g.ReportLines();
    ASSERT_FALSE(lines.isEmpty()) << g.ui.messages().join(QLatin1Char('\n')).toStdString();
    // End-point page: Select, Choice-, the background lot without gain.
    EXPECT_EQ(Cells(lines, QStringLiteral("Days on feed")), QStringLiteral("    20.00      25.00      10.00  "));
    EXPECT_EQ(Cells(lines, QStringLiteral("Feed cost/gain, $/kg")).right(11), QStringLiteral("      n/a  "));
    // Sensitivity page: Select -30 d (day -10), Choice -30 d and +30 d (not met), Select +30 d (day 50).
    const QStringList sensitivity = lines.mid(lines.indexOf(QStringLiteral("\f")));
    EXPECT_EQ(Cells(sensitivity, QStringLiteral("Days on feed")), QStringLiteral("      n/a  ").repeated(4));
    EXPECT_EQ(Cells(sensitivity, QStringLiteral("Net return, $/hd")), QStringLiteral("      n/a  ").repeated(4));
    EXPECT_EQ(sensitivity.back(), Equals);
}

namespace {

// The profit table's lines: from its title to its last row.
QStringList ProfitTable(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("***** PROFIT ANALYSIS")))
            return lines.mid(i, 5 + 20);
    return {};
}

// Net return of row i (1 to 20) and column j (1 to 7) of the table.
double NetReturn(const QStringList &table, int i, int j)
{
    return table.value(4 + i).mid(7 + (j - 1) * 9, 8).trimmed().toDouble();
}

} // namespace

TEST(SummaryReport, ProfitTableAroundTheBreakevenPrices)
{
    TwoDayRun f;
    f.window.ModelSettings[SettingsItem::ProfitPriceInterval] = 0.05;
    f.run.SalePrices[EndPoint::Select] = 2.42;
    f.run.ProjectionInputs.PurchasePrice = 1.50;
    f.window.Select(QStringLiteral("Option4"), 0);
    const QStringList lines = f.Write();

    // The table follows the end-point page's closing line after an empty line.
    const QStringList table = ProfitTable(lines);
    ASSERT_EQ(table.size(), 25);
    const qsizetype title = lines.indexOf(table.front());
    EXPECT_EQ(lines.mid(title - 2, 2), (QStringList{Equals, QString()}));
    EXPECT_EQ(table.mid(0, 5),
              (QStringList{QStringLiteral("***** PROFIT ANALYSIS ($/hd) FOR: Select USDA *****"), QString(69, QLatin1Char('=')),
                           QStringLiteral("Sale                --- Purchase Price ($/kg SBW) ---"),
                           QStringLiteral("Price    1.35     1.40     1.45     1.50     1.55     1.60     1.65   "),
                           QString(6, QLatin1Char(' ')) + QString(63, QLatin1Char('-'))}));
    EXPECT_TRUE(table[5].startsWith(QStringLiteral("1.97 | ")));
    EXPECT_TRUE(table[14].startsWith(QStringLiteral("2.42 | ")));
    EXPECT_TRUE(table[24].startsWith(QStringLiteral("2.92 | ")));
    EXPECT_EQ(table[24].size(), 7 + 7 * 9);

    // The run's own prices give the column's net return; a price step is 303 kg of sale and 300 kg of
    // purchase.
    const double net = Cells(lines, QStringLiteral("Net return, $/hd")).trimmed().toDouble();
    EXPECT_DOUBLE_EQ(NetReturn(table, 10, 4), net);
    EXPECT_NEAR(NetReturn(table, 11, 4) - NetReturn(table, 10, 4), 0.05 * 303, 0.011);
    EXPECT_NEAR(NetReturn(table, 10, 5) - NetReturn(table, 10, 4), -0.05 * 300, 0.011);
    EXPECT_NEAR(NetReturn(table, 20, 1) - NetReturn(table, 1, 7), 19 * 0.05 * 303 + 6 * 0.05 * 300, 0.011);
}

TEST(SummaryReport, ProfitTableOfAnEndPointThatIsNotShown)
{
    // The yield grade is the breakeven end point but has no column of its own: its economics are
    // computed all the same, and its price row gives the net return that its column would show.
    TwoDayRun f;
    f.window.ModelSettings[SettingsItem::ProfitPriceInterval] = 0.05;
    f.run.EndPointDays[EndPoint::YieldGrade] = 2;
    f.run.SalePrices[EndPoint::YieldGrade] = 2.0;
    f.window.Select(QStringLiteral("Option4"), 2);
    QStringList table = ProfitTable(f.Write());
    ASSERT_EQ(table.size(), 25);
    EXPECT_EQ(table.front(), QStringLiteral("***** PROFIT ANALYSIS ($/hd) FOR: YG = 4.0 *****"));

    f.window.Control(QStringLiteral("Check7(2)")).value = 1;
    const QStringList shown = f.Write();
    const QString cells = Cells(shown, QStringLiteral("Net return, $/hd"));
    EXPECT_DOUBLE_EQ(NetReturn(table, 10, 4), cells.mid(11, 9).trimmed().toDouble());
    EXPECT_EQ(ProfitTable(shown), table);

    // In English units the prices are per lb, the net returns still per head.
    f.window.IsMetric = false;
    table = ProfitTable(f.Write());
    EXPECT_EQ(table.value(2), QStringLiteral("Sale                --- Purchase Price ($/lb SBW) ---"));
    EXPECT_EQ(table.value(3), QStringLiteral("Price    0.84     0.86     0.88     0.91     0.93     0.95     0.98   "));
    EXPECT_TRUE(table.value(14).startsWith(QStringLiteral("0.91 | ")));
    EXPECT_DOUBLE_EQ(NetReturn(table, 10, 4), cells.mid(11, 9).trimmed().toDouble());

    // An end point without a day in the run has no net returns to show.
    f.run.EndPointDays[EndPoint::YieldGrade] = 0;
    table = ProfitTable(f.Write());
    ASSERT_EQ(table.size(), 25);
    EXPECT_EQ(table.value(14), QStringLiteral("0.91 | ") + QStringLiteral("     n/a ").repeated(7));
}

TEST(QuickSummary, HeaderAndLineOfTheTickedEndPoints)
{
    TwoDayRun f;
    f.window.Control(QStringLiteral("Check27")).value = 1;
    f.window.Control(QStringLiteral("Check7(1)")).value = 1;
    f.run.EndPointDays[EndPoint::Choice] = 1;
    f.window.InputCell(9).text = QStringLiteral("0012");
    f.window.InputCell(1).text = QStringLiteral("312.5");
    f.window.InputCell(48).text = QStringLiteral("12");
    f.window.InputCell(2).text = QStringLiteral("550");
    f.Write();
    ASSERT_EQ(f.quickSummaries.size(), 1u);
    // Short form, metric: 33 characters and 18 for each end point.
    EXPECT_EQ(f.quickSummaries[0].header,
              QStringLiteral("ID#---------- -iBW- -Age- -AFBW- ------Select----- ----Low Choice--- \n"
                             "               kg     mo    kg   -DOF- -DMI- -ADG- -DOF- -DMI- -ADG- \n"
                             "                                   d    kg/d  kg/d   d    kg/d  kg/d \n\n"));
    // The ID as typed; day 2 of Select (9.5 kg/d, 1.5 kg/d) and day 1 of low Choice (9 kg/d, 1.5 kg/d).
    EXPECT_EQ(f.quickSummaries[0].line,
              QStringLiteral("0012          312.5   12   550.0     2  9.50  1.50     1  9.00  1.50 \n"));

    // Long form, English: feed conversion, cost and return per head; intake and gain in pounds.
    f.quickSummaries.clear();
    f.window.Control(QStringLiteral("Check7(1)")).value = 0;
    f.window.Select(QStringLiteral("Option14"), 1);
    f.window.Select(QStringLiteral("Unit"), 1);
    f.window.InputCell(9).text = QStringLiteral("A very long animal ID");
    f.window.InputCell(1).text = QStringLiteral("1000");
    f.Write();
    ASSERT_EQ(f.quickSummaries.size(), 1u);
    EXPECT_EQ(f.quickSummaries[0].header,
              QStringLiteral("ID#---------- -iBW- -Age- -AFBW- -----------------Select---------------- \n"
                             "               lb     mo    lb   -DOF- -DMI- -ADG- -FC-- -Cost- -Return- \n"
                             "                                   d    lb/d  lb/d        $/hd     $/hd  \n\n"));
    EXPECT_EQ(f.quickSummaries[0].line,
              QStringLiteral("A very long a   n/a   12   550.0     2 20.94  3.31  6.33 648.80  -103.40 \n"));
}

TEST(ScenarioReports, RetryAfterAFailingReportWritesEachReportOnce)
{
    // 40000 head: the heads sold do not fit the economics, so the summary fails each time.
    ReportScenario g;
    g.Period(1, 5, 40000, 2.6, 0.18);
    g.Period(2, 10, 40000, 2.9, 0.20);
    for (const char *box : {"Check6(3)", "Check6(4)", "Check6(5)", "Check7(3)"})
        g.Tick(QString::fromLatin1(box));
    g.ui.answers << MsgResult::Retry << MsgResult::Ignore;
    g.Calculate();

    ASSERT_EQ(g.ui.messages().size(), 2);
    EXPECT_TRUE(g.ui.messages().at(1).contains(QStringLiteral("Description: Overflow")));
    const QString text = g.ReportText();
    EXPECT_EQ(text.count(QStringLiteral("-*-*- GROWTH REPORT -*-*-")), 1);
    EXPECT_EQ(text.count(QStringLiteral("-*-*- ADJUSTED FEED EFFICIENCY REPORT -*-*-")), 1);
    EXPECT_EQ(text.count(QStringLiteral("SUMMARY REPORT")), 0);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\f\n***** Summary report was not written: Overflow *****\n\n")));
}
