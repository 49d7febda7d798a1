// The group run up to the model call: the daily inputs, InVar, blnSettings and DataInArray the model
// gets, the environment option and the checks that refuse a run.

#include "GroupScenario.h"

#include "VbDate.h"
#include "VbText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// The tests drive one scripted window through Calculate and compare what a recording model
// receives with values worked out here. Typed boxes and the period grid become per-day arrays and
// settings, which then go into the model call; the model's columns come back as daily results. A
// successful run leaves its state in Run(), and a refused one must add no model call. Each
// scenario is built afresh, so cases share no state apart from the files in a temporary folder.
// The two cubics here give the expected net energies for a diet's ME.
double NEm(double me) { return 1.37 * me - 0.138 * me * me + 0.0105 * me * me * me - 1.12; }
// For ME 2.6 the pair gives about 1.694 and 1.080. The curves are written out here so that the
// expected values do not come from the code under test.
double NEg(double me) { return 1.42 * me - 0.174 * me * me + 0.0122 * me * me * me - 1.65; }

// Monthly table: month m has Tc m, Tp m + 10, RH 50 + m, 8 h sunshine, wind 10 + m, mud m / 10, hair 1 cm,
// hair coat 2.
void FillMonthlyTable(GroupScenario &g)
{
    for (int m = 1; m <= 12; ++m) {
        // The values differ by month and mostly by column, so a wrong row or a swapped column
        // shows. March, for example, gives 3, 13, 53, 8, 13, 0.3, 1, 2. The array counts from 0
        // and the grid columns from 1, hence c - 1.
        const double values[] = {double(m), m + 10.0, 50.0 + m, 8, 10.0 + m, m / 10.0, 1, 2};
        for (int c = 1; c <= 8; ++c)
            g.state.Fg2.Cell(m, c) = QString::number(values[c - 1]);
    }
}

// Returns the full path of a small file in the folder. The QFile closes when the function returns,
// so the content is on disk before a run looks for it. The folder is deleted with its
// QTemporaryDir, which must therefore outlive every use of the path.
QString WriteFile(const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#TRUE#\r\n");
    return path;
}

} // namespace

TEST(GroupRunInputs, TwoMetricPeriodsBecomeSixteenDaysOfModelInputs)
{
    GroupScenario g;
    g.Calculate();
    EXPECT_TRUE(g.ui.prompts.isEmpty()) << g.ui.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(g.model.calls.size(), 1u);
    const auto &call = g.LastCall();
    const ProjectionRunState &run = g.Run();

    // The typed days are 5 and 10, but the first period gains a day in the run: 6 + 10 = 16. The
    // daily arrays then run from 0 to 16, which is 17 entries.
    EXPECT_EQ(run.SimulationDays, 16);
    EXPECT_EQ(run.DailyResults.DailySBW.UBound(), 16);
    // The first index is the column and the second the day. Both bounds happen to be 16 here, so
    // the bounds alone would not reveal swapped dimensions; the loop over columns and days below
    // does.
    EXPECT_EQ(call.DataInArray.UBound(1), 16);
    EXPECT_EQ(call.DataInArray.UBound(2), 16);
    EXPECT_EQ(call.DataOutArray.UBound(1), 34);
    EXPECT_EQ(g.state.PeriodDays[1], 5);   // the window's own count stays as typed
    // Element 0 is a filler, so that period numbers index the vector directly.
    EXPECT_EQ(run.PeriodDays, (std::vector<int>{0, 6, 10}));

    // Element 9 is the typed final weight of 550 after the 0.96 shrink, 528. Element 15 stays 0
    // because the mean weight mode is off; MeanBodyWeightOfTheMeanWeightMode covers the other
    // case.
    const double invar[16] = {16, 12, 1, 1, 1, 0, 0, 0, 478, 550 * 0.96, 1, 0, 0.6, 0.2, 0, 0};
    ASSERT_EQ(call.InVar.UBound(), 15);
    for (int i = 0; i <= 15; ++i)
        EXPECT_DOUBLE_EQ(call.InVar(i), invar[i]) << "InVar " << i;
    const bool settings[12] = {true, false, false, true, false, false, false, false, false, false, false, false};
    ASSERT_EQ(call.blnSettings.UBound(), 11);
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(call.blnSettings(i), settings[i]) << "blnSettings " << i;
    EXPECT_DOUBLE_EQ(call.initialSBW, 300 * 0.96);
    EXPECT_FALSE(call.weighingsGiven);
    EXPECT_TRUE(call.messageIn.empty());

    // Day 0 to 5 belong to period 1, days 6 to 15 to period 2; day 16 carries period 2's values.
    for (int d = 0; d <= 16; ++d) {
        const int period = d <= 5 ? 1 : 2;
        const double me = period == 1 ? 2.6 : 2.9;
        // Indexed by DataInArray column: 7 to 9 hold ME and the two net energies, 15 the diet
        // cost. Column 3 is the temperature Tc and stays 0, as no environment is in use.
        const double expected[17] = {0, 5, 0, 0, 0, 0, 0, me, NEm(me), NEg(me), 100, 0, 0, 2, 1.1,
                                     period == 1 ? 0.18 : 0.20, 0};
        EXPECT_EQ(run.DailyInputs.DailyPeriod(d), period) << "day " << d;
        EXPECT_EQ(run.DailyInputs.DailyAnimals(d), period == 1 ? 50 : 48) << "day " << d;
        for (int c = 0; c <= 16; ++c)
            EXPECT_NEAR(call.DataInArray(c, d), expected[c], 1e-12) << "column " << c << " day " << d;
        EXPECT_DOUBLE_EQ(run.DailyInputs.DailyME(d), me);
        EXPECT_DOUBLE_EQ(run.DailyInputs.DailyDietCost(d), expected[15]);
        // Results are the model's columns; the unit columns are not kept, NEm Adj. is 0.
        EXPECT_DOUBLE_EQ(run.DailyResults.DailyEqSBW(d), RecordingGrowthModel::Plain(2, d));
        // Comparing with Plain of a given column pins which model column feeds which result array,
        // so renumbering a column on one side breaks the test.
        EXPECT_DOUBLE_EQ(run.DailyResults.DailyEFG(d), RecordingGrowthModel::Plain(24, d));
        EXPECT_DOUBLE_EQ(run.DailyResults.DailyHideAdj(d), RecordingGrowthModel::Plain(34, d));
        EXPECT_EQ(run.DailyResults.DailyNEmAdj(d), 0.0);
    }
    EXPECT_DOUBLE_EQ(run.FirstSimulationDate, rt::CDate("Mar/01/2024"));

    // A second run reads the typed days again and expands them the same way.
    g.Calculate();
    // If the run stored its extra day back in the window, the second run would start from 6 typed
    // days and reach 7 + 10 = 17.
    EXPECT_EQ(g.Run().SimulationDays, 16);
    EXPECT_EQ(g.state.PeriodDays[1], 5);
}

TEST(GroupRunInputs, EnglishInputsReachTheModelInMetricUnits)
{
    GroupScenario g;
    // The unit is switched before the boxes are filled, so the numbers that follow are typed as
    // pounds and prices per pound.
    g.controller.SelectOption(QStringLiteral("Unit"), 1);
    ASSERT_FALSE(g.state.IsMetric);
    g.Box(1, QStringLiteral("660"));
    g.Box(2, QStringLiteral("1210"));
    g.Box(22, QStringLiteral("0.68"));
    g.Box(30, QStringLiteral("1.10"));
    g.Box(36, QStringLiteral("1.20"));
    g.Box(58, QStringLiteral("1170"));
    g.Period(1, 5, 50, 1.27, 0.09);
    g.Period(2, 10, 48, 1.27, 0.09);
    g.Calculate();
    ASSERT_EQ(g.model.calls.size(), 1u);
    const ProjectionRunState &run = g.Run();
    const ProjectionInputValues &in = run.ProjectionInputs;

    // Weights are multiplied by 0.4536 and prices divided by it. The initial and final weights are
    // also shrunk: 660 lb is 299.376 kg, then about 287.40 kg. The desired sale weight below is
    // converted without the shrink.
    EXPECT_DOUBLE_EQ(in.InitialSBW, 660 * 0.4536 * 0.96);
    EXPECT_DOUBLE_EQ(in.AFSBW, 1210 * 0.4536 * 0.96);
    EXPECT_DOUBLE_EQ(in.PurchasePrice, 0.68 / 0.4536);
    EXPECT_DOUBLE_EQ(run.SalePrices[EndPoint::Select], 1.10 / 0.4536);
    EXPECT_DOUBLE_EQ(run.SalePrices[EndPoint::ChoicePlus30], 1.20 / 0.4536);
    EXPECT_DOUBLE_EQ(in.DesiredSaleSBW, 1170 * 0.4536);
    // ME per lb enters per kg, rounded to 3 decimals; the cost to 2.
    const double me = 1.27 / 0.4536;
    for (int d : {0, 5, 16}) {
        EXPECT_DOUBLE_EQ(run.DailyInputs.DailyME(d), 2.800);
        EXPECT_DOUBLE_EQ(run.DailyInputs.DailyNEm(d), rt::Round(NEm(me), 3));
        EXPECT_DOUBLE_EQ(run.DailyInputs.DailyNEg(d), rt::Round(NEg(me), 3));
        // 0.09 / 0.4536 is 0.1984, which becomes 0.20 at two decimals.
        EXPECT_DOUBLE_EQ(run.DailyInputs.DailyDietCost(d), 0.20);
    }
    // The typed values stay as they are.
    EXPECT_DOUBLE_EQ(g.state.PeriodME[1], 1.27);
    EXPECT_EQ(g.state.FG1.Cell(1, 7), QStringLiteral("1.27"));
}

TEST(GroupRunInputs, MonthlyEnvironmentIsLookedUpByDate)
{
    GroupScenario g;
    QTemporaryDir dir;
    // The file has to exist for the run to be accepted, but the weather figures expected below are
    // those put into the grid by FillMonthlyTable.
    g.Box(21, WriteFile(dir, "Monthly.Dat"));
    FillMonthlyTable(g);
    // A start late in January makes the 16 days cross a month boundary, so a lookup by the start
    // month alone would fail from day 8 on.
    g.Box(0, QStringLiteral("Jan/25/2024"));
    g.Tick(QStringLiteral("Check10"));
    g.Calculate();
    ASSERT_EQ(g.model.calls.size(), 1u) << g.ui.messages().join(QLatin1Char('|')).toStdString();
    const DailyInputArrays &daily = g.Run().DailyInputs;
    // Days 0 and 1 both look up January 25; day 7 January 31, day 8 February 1; day 16 February 8.
    const struct {
        int day;
        int month;
    } days[] = {{0, 1}, {1, 1}, {7, 1}, {8, 2}, {16, 2}};
    for (const auto &c : days) {
        EXPECT_EQ(daily.DailyTc(c.day), c.month) << c.day;
        EXPECT_EQ(daily.DailyTp(c.day), c.month + 10) << c.day;
        EXPECT_EQ(daily.DailyRHC(c.day), 50 + c.month) << c.day;
        EXPECT_EQ(daily.DailyWind(c.day), 10 + c.month) << c.day;
        EXPECT_DOUBLE_EQ(daily.DailyMud(c.day), c.month / 10.0) << c.day;
        EXPECT_EQ(daily.DailyHairCoat(c.day), 2) << c.day;
        EXPECT_EQ(g.LastCall().DataInArray(3, c.day), c.month) << c.day;
    }
    EXPECT_EQ(g.state.InputCell(21).text, dir.filePath(QStringLiteral("Monthly.Dat")));
}

TEST(GroupRunInputs, EnvironmentGate)
{
    QTemporaryDir dir;
    const QString present = WriteFile(dir, "Monthly.Dat");
    const QString missing = dir.filePath(QStringLiteral("Gone.Dat"));
    const QString underConstruction =
        QStringLiteral("The Environment option you selected is under construction. Please select 'Use monthly "
                       "average across year for environment information'");
    const QString notUsed = QStringLiteral("Environmental model is not being used");
    const QString notCorrect = QStringLiteral("Environment information is not correct");
    const struct {
        int check9, check10, check12, check13;
        bool fileThere;
        // Decides whether an unused environment is reported: with 1 the user gets the notice, with
        // 0 the run goes on silently. Both kinds of run reach the model without weather.
        int check28;
        QString message;   // "" when the run goes on without one
        bool runs;
        bool environment;  // the model gets weather and its stress switches
    } cases[] = {
        {1, 0, 0, 0, true, 1, notUsed, true, false},        // cold stress without a source: off
        {0, 1, 0, 0, true, 0, QString(), true, false},
        {0, 0, 0, 1, true, 1, notUsed, true, false},        // a source without a stress adjustment
        {0, 1, 1, 0, true, 1, underConstruction, false, false},
        {0, 1, 0, 1, false, 1, notCorrect, false, false},
        {1, 1, 0, 1, true, 1, QString(), true, true},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        FillMonthlyTable(g);
        g.Box(21, c.fileThere ? present : missing);
        // The controls are written straight into the state, so each case has exactly the
        // combination in its row, whatever the scenario starts with.
        g.state.Control(QStringLiteral("Check9")).value = c.check9;
        g.state.Control(QStringLiteral("Check10")).value = c.check10;
        g.state.Control(QStringLiteral("Check12")).value = c.check12;
        g.state.Control(QStringLiteral("Check13")).value = c.check13;
        g.state.Control(QStringLiteral("Check25")).value = 1;
        g.state.Control(QStringLiteral("Check28")).value = c.check28;
        g.Calculate();
        // c is a reference into the array, so the pointer difference is the index of the case,
        // counted from 0.
        const std::string where = "case " + std::to_string(&c - cases);
        // The whole list is compared, so a second prompt fails the case as much as a missing one.
        EXPECT_EQ(g.ui.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << where;
        ASSERT_EQ(g.model.calls.size(), c.runs ? 1u : 0u) << where;
        if (!c.runs) {
            // The scenario is new and has no earlier run to keep, so a refusal leaves 0 days.
            // RefusedRunsLeaveTheWindowAsItWas expects 16 instead, because a good run came first.
            EXPECT_EQ(g.Run().SimulationDays, 0) << where;
            continue;
        }
        const auto &call = g.LastCall();
        // The stress switches need both their own check box and an environment in use. In the
        // first case Check9 is 1, yet setting 5 must be off because there is no source.
        EXPECT_EQ(call.blnSettings(4), c.environment && c.check10 == 1) << where;
        EXPECT_EQ(call.blnSettings(5), c.environment && c.check9 == 1) << where;
        EXPECT_EQ(call.blnSettings(10), c.environment) << where;
        EXPECT_EQ(call.DataInArray(3, 4), c.environment ? 3.0 : 0.0) << where;   // March
    }
}

TEST(GroupRunInputs, MeanBodyWeightOfTheMeanWeightMode)
{
    const struct {
        int check32;
        bool enabled;
        int saleWeightEndPoint;
        const char *daysOnFeed;
        bool metric;
        // The mean of the typed sale and initial weights in kg, without the shrink: (530 + 300) /
        // 2 = 415, or 915 lb * 0.4536 = 415.044. It is 0 unless the enabled box, the sale weight
        // end point and days on feed above 0 come together.
        double invar15;
    } cases[] = {
        {1, true, 1, "10", true, (530 + 300) / 2.0},
        {1, true, 1, "10", false, (1170 + 660) / 2.0 * 0.4536},
        {1, true, 0, "10", true, 0},
        {1, true, 1, "0", true, 0},
        {1, false, 1, "10", true, 0},   // a disabled box does not count
        {0, true, 1, "10", true, 0},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        if (!c.metric) {
            g.controller.SelectOption(QStringLiteral("Unit"), 1);
            g.Box(1, QStringLiteral("660"));
            g.Box(2, QStringLiteral("1210"));
        }
        g.Box(58, QLatin1String(c.metric ? "530" : "1170"));
        g.Box(38, QLatin1String(c.daysOnFeed));
        g.state.Control(QStringLiteral("Check32")).value = c.check32;
        g.state.Control(QStringLiteral("Check32")).enabled = c.enabled;
        g.state.Control(QStringLiteral("Check7(4)")).value = c.saleWeightEndPoint;
        // The answer is queued before the run, since the question comes up inside Calculate.
        g.ui.answers << MsgResult::Yes;   // the sale weight is not reached in 16 days: go on
        g.Calculate();
        const std::string where = "case " + std::to_string(&c - cases);
        ASSERT_EQ(g.model.calls.size(), 1u) << where;
        EXPECT_NEAR(g.LastCall().InVar(15), c.invar15, 1e-9) << where;
        // The switch follows the check box alone. With the end point off or the days at 0 it is
        // still on, although InVar(15) is 0.
        EXPECT_EQ(g.LastCall().blnSettings(6), c.check32 == 1 && c.enabled) << where;
    }
}

TEST(GroupRunInputs, RefusedRunsLeaveTheWindowAsItWas)
{
    const QString inputsMissing = QStringLiteral("The model requires:\n   (1) Initial weight,\n   (2) Final weight,\n"
                                            "   (3) at least one growth period");
    const struct {
        // Applied after a successful run, so each case makes one valid window unusable in one
        // respect.
        std::function<void(GroupScenario &)> change;
        QString message;   // its start
    } cases[] = {
        // The count box itself turns 0 into one period; the run still checks the text it finds.
        {[](GroupScenario &g) { g.state.InputCell(5).text = QStringLiteral("0"); }, inputsMissing},
        {[](GroupScenario &g) { g.Box(1, QString()); }, inputsMissing},
        {[](GroupScenario &g) { g.Box(2, QStringLiteral("abc")); }, inputsMissing},
        {[](GroupScenario &g) { g.state.ModelSettings[SettingsItem::FullToShrunk] = 0; },
         QStringLiteral("The model settings are not usable: every value in the Settings tab must be above 0.")},
        {[](GroupScenario &g) { g.state.ModelSettings[SettingsItem::PoundsToKilograms] = -1; },
         QStringLiteral("The model settings are not usable")},
        {[](GroupScenario &g) { g.state.InputCell(5).text = QStringLiteral("0.4"); },
         QStringLiteral("There is no growth period")},
        {[](GroupScenario &g) { g.Box(38, QStringLiteral("17")); },
         QStringLiteral("The number of days for 'Backgrouding lot' in the Economics tab exceeds the number of days "
                        "of the periods")},
        // Where the days fall short of the background lot, a period without days is named first.
        {[](GroupScenario &g) {
             // The run has 6 - 3 = 3 days against a background lot of 12, so both complaints apply
             // and the test fixes which one is shown.
             g.controller.SetGridCell(g.state.FG1, 2, PeriodColumn::Days, QStringLiteral("-3"));
             g.Box(38, QStringLiteral("12"));
         },
         QStringLiteral("The number of days of period 2 is not above 0.")},
        {[](GroupScenario &g) {
             g.controller.SetGridCell(g.state.FG1, 2, PeriodColumn::Days, QStringLiteral("0"));
             // One more than the 6 + 0 days of the run, the smallest whole number that also
             // triggers the background lot check.
             g.Box(38, QStringLiteral("7"));
         },
         QStringLiteral("The number of days of period 2 is not above 0.")},
        {[](GroupScenario &g) {
             // An environment adjustment has to be on, otherwise the missing file would not matter
             // to the run.
             g.Tick(QStringLiteral("Check9"));
             g.Box(21, QStringLiteral("/no/such/folder/Monthly.Dat"));
         },
         QStringLiteral("Environment information is not correct")},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        // This good run supplies the results that the refused run must not touch.
        g.Calculate();
        ASSERT_EQ(g.model.calls.size(), 1u);
        // A copy, not a reference, so later changes to the grid cannot alter the expected side.
        const GridState grid = g.state.ResultGrid;
        const QString endPoints = g.state.Control(QStringLiteral("DTFText")).text;
        const std::vector<double> sbw = {g.Run().DailyResults.DailySBW(0), g.Run().DailyResults.DailySBW(16)};
        const double afsbw = g.Run().ProjectionInputs.AFSBW;
        // Set after the good run, so a tab change made by the refused run would show in the check
        // below.
        g.state.SSTab2 = 0;
        c.change(g);
        // Drops whatever the first run asked, so the count of 1 refers to the refused run.
        g.ui.prompts.clear();
        g.Calculate();
        const std::string where = "case " + std::to_string(&c - cases);
        ASSERT_EQ(g.ui.prompts.size(), 1) << where;
        EXPECT_TRUE(g.ui.prompts[0].text.startsWith(c.message)) << where << ": " << g.ui.prompts[0].text.toStdString();
        EXPECT_EQ(g.ui.prompts[0].icon, MsgIcon::Critical) << where;
        // Still the one call of the first run: the refusal comes before the model is called.
        EXPECT_EQ(g.model.calls.size(), 1u) << where;
        EXPECT_EQ(g.state.ResultGrid.cells, grid.cells) << where;
        // The revision also catches a grid that was rewritten with the same cells.
        EXPECT_EQ(g.state.ResultGrid.revision, grid.revision) << where;
        EXPECT_EQ(g.state.Control(QStringLiteral("DTFText")).text, endPoints) << where;
        EXPECT_EQ(g.state.SSTab2, 0) << where;
        EXPECT_EQ(g.Run().SimulationDays, 16) << where;
        // Day 0 and day 16 are the two ends of the array, and exact equality is right because
        // nothing may be recalculated. Clearing or resizing the results before the checks have
        // passed would break this.
        EXPECT_EQ(g.Run().DailyResults.DailySBW(0), sbw[0]) << where;
        EXPECT_EQ(g.Run().DailyResults.DailySBW(16), sbw[1]) << where;
        EXPECT_EQ(g.Run().ProjectionInputs.AFSBW, afsbw) << where;
        EXPECT_EQ(g.state.PeriodDays[1], 5) << where;
    }
}
