// After the model call: yield-grade confidence limits, end-point days, unmet end points, dressing and
// the model's messages.

#include "GroupScenario.h"

#include <gtest/gtest.h>

using namespace tarv;
using namespace tarv::test;

namespace {

// 156 days: 5 days and 150 days.
void LongScenario(GroupScenario &g)
{
    g.Period(2, 150, 48, 2.9, 0.20);
    g.Box(38, QStringLiteral("60"));
}

// Shrunk body weight 300 kg, then 490 kg from day 20 (above Select at 0.9214 x 528 kg) and 530 kg from
// day 100 (above low Choice at 528 kg).
double Steps(int day, double) { return day >= 100 ? 530 : day >= 20 ? 490 : 300; }

} // namespace

TEST(GroupRunEndPoints, ConfidenceLowersTheYieldGradeLimits)
{
    const struct {
        int option;
        double ebfLimit, minYG, maxYG;
    } cases[] = {
        {0, 29.9396, 2.4060, 3.1048},
        {1, 28.1613, 2.1802, 2.8787},
        {2, 26.6156, 1.9839, 2.6821},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        LongScenario(g);
        g.Box(39, QStringLiteral("4"));
        g.Box(56, QStringLiteral("3.2"));
        g.Box(55, QStringLiteral("3.9"));
        g.controller.SelectOption(QStringLiteral("Option7"), c.option);
        // Empty-body fat rises by 0.1 % a day from 25 %: the first day at or above the limit shows it.
        g.model.fill = [](rt::DoubleArray &out, int days) {
            for (int d = 0; d <= days; ++d)
                out(31, d) = 25 + 0.1 * d;
        };
        g.Calculate();
        const ProjectionInputValues &in = g.Run().ProjectionInputs;
        EXPECT_NEAR(in.MinYG, c.minYG, 5e-5) << c.option;
        EXPECT_NEAR(in.MaxYG, c.maxYG, 5e-5) << c.option;
        EXPECT_EQ(in.DesiredYG, 4) << c.option;
        const int day = g.Run().EndPointDays[EndPoint::YieldGrade];
        EXPECT_GE(25 + 0.1 * day, c.ebfLimit) << c.option;
        EXPECT_LT(25 + 0.1 * (day - 1), c.ebfLimit) << c.option;

        // A second run reads the limits fresh from the boxes; without the correction they stay as typed
        // and the yield grade itself decides.
        g.Tick(QStringLiteral("Check6(1)"), false);
        g.Calculate();
        EXPECT_EQ(g.Run().ProjectionInputs.MinYG, 3.2);
        EXPECT_EQ(g.Run().ProjectionInputs.MaxYG, 3.9);
        EXPECT_EQ(g.Run().EndPointDays[EndPoint::YieldGrade], 0);   // the model's grade stays below 4
    }
}

TEST(GroupRunEndPoints, DaysOfTheEndPoints)
{
    const struct {
        double (*weight)(int, double);
        const char *desiredYG;
        int minus30, plus30;
        std::array<int, EndPoint::Count> days;
    } cases[] = {
        {Steps, "2.5", 1, 0, {0, 20, 100, 51, 60, 0, -10, 70, 0, 0}},
        {Steps, "2.5", 1, 1, {0, 20, 100, 51, 60, 0, -10, 70, 50, 130}},
        {Steps, "2.5", 0, 1, {0, 20, 100, 51, 60, 0, 0, 0, 50, 130}},
        // Above Select from the start: day 0 counts as not met, so day 1 is stored.
        {[](int, double) { return 500.0; }, "9", 1, 0, {0, 1, 0, 0, 60, 0, -29, 0, 0, 0}},
        // The sale weight must be exceeded: 531 kg from day 120.
        {[](int d, double) { return d >= 120 ? 531.0 : 530.0; }, "9", 0, 0, {0, 1, 1, 0, 60, 120, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        LongScenario(g);
        g.Box(58, QStringLiteral("530"));
        g.Box(39, QLatin1String(c.desiredYG));
        g.Tick(QStringLiteral("Check6(1)"), false);
        g.Tick(QStringLiteral("Check14(0)"), c.minus30 == 1);
        g.Tick(QStringLiteral("Check14(1)"), c.plus30 == 1);
        g.model.weight = c.weight;
        g.Calculate();
        EXPECT_EQ(g.Run().EndPointDays, c.days) << "case " << &c - cases;
    }
}

TEST(GroupRunEndPoints, UnmetEndPointsAskWhetherToGoOn)
{
    const QString question =
        QStringLiteral("The length of the growth periods was not enought to meet at least one of the requirements\n"
                       "for the end point projections: USDA Select, USDA low Choice, Background lot, Yield Grade, or "
                       "Live BW.\n\nWe do recommend you to increase the last growth period.\n\n"
                       "Do you want to continue anyway?");
    GroupScenario g;
    g.model.message = "Intake was limited on day 3";
    g.Calculate();
    const GridState grid = g.state.ResultGrid;
    const QString endPoints = g.state.Control(QStringLiteral("DTFText")).text;
    g.shownMessages.clear();

    // Select and the sale weight are chosen and never reached in 16 days.
    g.Tick(QStringLiteral("Check7(0)"));
    g.Tick(QStringLiteral("Check7(4)"));
    g.Box(58, QStringLiteral("900"));
    g.ui.answers << MsgResult::No;
    g.Calculate();
    ASSERT_EQ(g.ui.prompts.size(), 1);
    EXPECT_EQ(g.ui.prompts[0].text, question);
    EXPECT_EQ(g.ui.prompts[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(g.ui.prompts[0].icon, MsgIcon::Critical);
    // "No" leaves the window's results as they were; the model's messages still show.
    EXPECT_EQ(g.state.ResultGrid.cells, grid.cells);
    EXPECT_EQ(g.state.Control(QStringLiteral("DTFText")).text, endPoints);
    EXPECT_EQ(g.shownMessages, QStringList{QStringLiteral("Intake was limited on day 3\n")});

    g.ui.prompts.clear();
    g.ui.answers << MsgResult::Yes;
    g.Calculate();
    ASSERT_EQ(g.ui.prompts.size(), 2);
    // The text names the day used: the last day that carries the periods' inputs.
    EXPECT_EQ(g.ui.prompts[1].text,
              QStringLiteral("The following growth period(s) was(were) not enought to meet the requirement and "
                             "was(were) set to  15 days\n\nUSDA Select grade\nUser-input Live BW"));
    EXPECT_EQ(g.ui.prompts[1].icon, MsgIcon::Information);
    EXPECT_EQ(g.Run().EndPointDays[EndPoint::Select], 15);
    EXPECT_EQ(g.Run().EndPointDays[EndPoint::SaleWeight], 15);
    EXPECT_EQ(g.Run().EndPointDays[EndPoint::Choice], 0);   // not chosen
    EXPECT_EQ(g.state.ResultGrid.rows, 18);
    EXPECT_TRUE(g.state.Control(QStringLiteral("DTFText")).text.startsWith(QStringLiteral("Select    :15 (Mar/16/24)")));
    EXPECT_EQ(g.shownMessages.size(), 2);
}

TEST(GroupRunEndPoints, DressingShiftsEveryDayAlike)
{
    const struct {
        int basis;            // Option8
        const char *percent;  // its box
        bool shifted;
        int day;              // the end-point day the percentage applies to
    } cases[] = {
        {1, "63", true, 100},    // "Choice-" on low Choice
        {0, "62", true, 20},     // "Select" on Select
        {2, "60", false, 0},     // "Live BW" while the sale weight is not met
        {1, "0", false, 0},
    };
    for (const auto &c : cases) {
        GroupScenario g;
        LongScenario(g);
        g.Box(58, QStringLiteral("900"));
        g.model.weight = Steps;
        g.controller.SelectOption(QStringLiteral("Option8"), c.basis);
        const int box[] = {49, 50, 59};
        g.Box(box[c.basis], QLatin1String(c.percent));
        g.Calculate();
        const DailyResultArrays &r = g.Run().DailyResults;
        const std::string where = "case " + std::to_string(&c - cases);
        const double shift = c.shifted ? QString::fromLatin1(c.percent).toDouble() - (60 + 0.01 * c.day) : 0.0;
        if (c.shifted) {
            EXPECT_NEAR(r.DailyCWP(c.day), QString::fromLatin1(c.percent).toDouble(), 1e-12) << where;
        }
        for (int d : {0, 1, c.day, 155, 156}) {
            EXPECT_NEAR(r.DailyCWP(d), 60 + 0.01 * d + shift, 1e-12) << where << " day " << d;
            EXPECT_NEAR(r.DailyCW(d), r.DailyCWP(d) * r.DailySBW(d) / 100, 1e-9) << where << " day " << d;
        }
    }
}

TEST(GroupRunEndPoints, ModelMessagesShowAfterTheRun)
{
    GroupScenario g;
    g.Calculate();
    EXPECT_TRUE(g.shownMessages.isEmpty());
    g.model.message = "Temperature below -40 on day 2";
    g.Calculate();
    EXPECT_EQ(g.shownMessages, QStringList{QStringLiteral("Temperature below -40 on day 2\n")});
    // Without "Show quick summary?" the report page comes forward; with it the pages stay.
    EXPECT_EQ(g.state.SSTab2, 2);
    g.state.SSTab2 = 1;
    g.Tick(QStringLiteral("Check27"));
    g.Calculate();
    EXPECT_EQ(g.state.SSTab2, 1);
}
