// The periods grid: its layout, the per-period arrays read from it, and the period count box.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

using tarv::test::ScenarioWindow;
using tarv::test::ScriptedUi;
namespace Col = tarv::PeriodColumn;

// Checks how the periods grid, its count box and the per-period arrays stay in step. Cells are
// filled as text, GetAnimalDietInfo reads them into the arrays, and leaving the grid does the
// same. Row 0 holds the headings, so period r is row r of the grid and element r of each array.
// TypeInputText imitates typing, which takes effect when the box is left or the periods are read,
// whereas SetInputText applies a count at once.
constexpr int Ionophore = tarv::SettingsItem::IonophoreNEmOn;

// The table holds NEm before the ionophore multiplier. For an ME of 2.8 the result is 1.864576 *
// 1.12 = 2.08832512 with the box ticked and 1.864576 * 0.9 = 1.6781184 without. NEg does not
// depend on the box and may be negative, as for 0.9. An ME that is zero, negative or empty gives 0
// for both.
TEST(PeriodsGrid, NetEnergiesFollowTheDietME)
{
    ScriptedUi ui;
    const struct {
        const char *me;
        double nemPerM, neg;
    } cases[] = {
        {"2.8", 1.864576, 1.2296544}, {"3.0", 2.0315, 1.3734}, {"0.9", 0.0088745, -0.5040462},
        {"0", 0, 0},                  {"-1", 0, 0},           {"", 0, 0},
    };
    for (int ionophore : {0, 1}) {
        ScenarioWindow w;
        // Two neighbouring settings with clearly different values, so that picking the wrong one
        // shows in the result.
        w.state.ModelSettings[Ionophore] = 1.12;   // ON
        w.state.ModelSettings[Ionophore + 1] = 0.9;   // OFF
        w.controller.SetCheck(QStringLiteral("Check5(2)"), ionophore);
        const double m = ionophore ? 1.12 : 0.9;
        // The count goes first, because a new window has five period rows and the table needs six.
        w.controller.SetInputText(tarv::Input::PeriodCount, QString::number(std::size(cases)));
        for (int i = 0; i < int(std::size(cases)); ++i)
            w.Cell(i + 1, Col::ME) = QString::fromLatin1(cases[i].me);
        w.controller.GetAnimalDietInfo();
        for (int i = 0; i < int(std::size(cases)); ++i) {
            // The cases count from 0 and the periods from 1, hence i + 1.
            EXPECT_NEAR(w.state.PeriodNEm[size_t(i + 1)], cases[i].nemPerM * m, 1e-9) << cases[i].me;
            EXPECT_NEAR(w.state.PeriodNEg[size_t(i + 1)], cases[i].neg, 1e-9) << cases[i].me;
        }
    }
}

// 1.27 Mcal/lb / 0.4536 = 2.7998236 Mcal/kg, so both windows describe the same diet. The array
// keeps 1.27 as typed, and the energies come back per pound, which is the metric result times
// 0.4536.
TEST(PeriodsGrid, EnglishMEIsConvertedForTheEquationsOnly)
{
    ScriptedUi ui;
    ScenarioWindow metric, english;
    metric.TypePeriod(1, {"10", "", "", "", "", "", "2.7998236", ""});
    metric.controller.GetAnimalDietInfo();
    // The unit is switched before typing, so that 1.27 is entered as a value per pound.
    english.controller.SelectOption(QStringLiteral("Unit"), 1);
    english.TypePeriod(1, {"10", "", "", "", "", "", "1.27", ""});
    english.controller.GetAnimalDietInfo();
    EXPECT_DOUBLE_EQ(english.state.PeriodME[1], 1.27);
    EXPECT_NEAR(english.state.PeriodNEm[1], metric.state.PeriodNEm[1] * 0.4536, 1e-6);
    EXPECT_NEAR(english.state.PeriodNEg[1], metric.state.PeriodNEg[1] * 0.4536, 1e-6);
    // Without this the comparison above would also hold if both results were 0.
    EXPECT_GT(english.state.PeriodNEg[1], 0.0);
}

TEST(PeriodsGrid, ReadsEveryColumnAndRoundsCountsHalfToEven)
{
    ScriptedUi ui;
    ScenarioWindow w;
    // The halves tell the rounding rules apart: 2.5 gives 2 and 10.5 gives 10, while 3.5 in the
    // next row gives 4. The other columns keep their fractions.
    w.TypePeriod(1, {"2.5", "10.5", "5.5", "1.2", "3", "95", "2.9", "0.15"});
    w.TypePeriod(2, {"3.5", "abc", "", "", "", "", "", ""});
    w.controller.GetAnimalDietInfo();
    const auto &s = w.state;
    EXPECT_EQ(s.PeriodDays[1], 2);
    EXPECT_EQ(s.PeriodAnimals[1], 10);
    EXPECT_EQ(s.PeriodDays[2], 4);
    EXPECT_EQ(s.PeriodAnimals[2], 0);
    EXPECT_DOUBLE_EQ(s.PeriodBCS[1], 5.5);
    EXPECT_DOUBLE_EQ(s.PeriodActivity[1], 1.2);
    EXPECT_DOUBLE_EQ(s.PeriodHideCode[1], 3);
    EXPECT_DOUBLE_EQ(s.PeriodRDMI[1], 95);
    EXPECT_DOUBLE_EQ(s.PeriodME[1], 2.9);
    EXPECT_DOUBLE_EQ(s.PeriodCost[1], 0.15);
    // The new window's defaults give way to the empty cells.
    EXPECT_EQ(s.PeriodBCS[2], 0);
    ASSERT_EQ(s.PeriodDays.size(), 6u);
}

TEST(PeriodsGrid, LayoutLabelsSizesAndLeavesNoPeriodSelected)
{
    ScriptedUi ui;
    ScenarioWindow w;
    // Ten units per character make the widths predictable. A column is as wide as its heading with
    // "AAA" added as a margin: "Days" has 4 + 3 = 7 characters and gets 70.
    w.controller.measureText = [](const QString &text) { return int(text.size()) * 10; };
    // The cursor starts on a period, so that the layout has to move it to the heading row and the
    // last column.
    w.state.FG1.row = 2;
    w.state.FG1.col = 3;
    w.controller.SetInputText(tarv::Input::PeriodCount, QStringLiteral("3"));
    const auto &g = w.state.FG1;
    ASSERT_EQ(g.rows, 4);
    EXPECT_EQ(g.Cell(1, 0), QStringLiteral(" 1"));
    EXPECT_EQ(g.Cell(3, 0), QStringLiteral(" 3"));
    EXPECT_EQ(g.row, 0);
    EXPECT_EQ(g.col, 8);
    EXPECT_EQ(g.colWidth[Col::Days], 70);   // "DaysAAA"
    EXPECT_EQ(g.colWidth[Col::ME], 140);    // "ME, Mcal/kgAAA"

    // Changing the unit rewrites just the headings that name one; RDMI stays the same.
    w.controller.SelectOption(QStringLiteral("Unit"), 1);
    EXPECT_EQ(g.Cell(0, Col::ME), QStringLiteral("ME, Mcal/Lb"));
    EXPECT_EQ(g.Cell(0, Col::Cost), QStringLiteral("$/Lb DM"));
    EXPECT_EQ(g.Cell(0, Col::RDMI), QStringLiteral("RDMI"));
}

TEST(PeriodsGrid, LeavingTheGridReadsItBack)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.TypePeriod(4, {"30", "12"});
    w.controller.LeaveControl(QStringLiteral("FG1"));
    EXPECT_EQ(w.state.PeriodDays[4], 30);
    EXPECT_EQ(w.state.PeriodAnimals[4], 12);

    // A count beyond 32 bits is refused with a message, not a crash.
    w.TypePeriod(4, {"3e10"});
    w.controller.LeaveControl(QStringLiteral("FG1"));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0], QStringLiteral("A day or animal count in the periods grid is too large."));
}

TEST(PeriodCount, TypingAppliesWhenTheBoxIsLeft)
{
    ScriptedUi ui;
    ScenarioWindow w;
    for (int r = 1; r <= 5; ++r)
        w.TypePeriod(r, {QString::number(10 * r), QString::number(r)});
    // The user deletes "5" and types "10".
    for (const char *typed : {"", "1", "10"})
        w.controller.TypeInputText(tarv::Input::PeriodCount, QString::fromLatin1(typed));
    // Still five periods: applying the empty text or the "1" on the way to "10" would have cut the
    // grid to a single row in the middle of typing.
    EXPECT_EQ(w.state.FG1.rows, 6);
    w.controller.LeaveControl(QStringLiteral("InputCell(5)"));
    ASSERT_EQ(w.state.FG1.rows, 11);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(w.Cell(r, Col::Days), QString::number(10 * r)) << r;
    EXPECT_TRUE(w.Cell(6, Col::Days).isEmpty());
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(PeriodCount, ReadingThePeriodsAppliesACountStillBeingTyped)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.controller.TypeInputText(tarv::Input::PeriodCount, QStringLiteral("8"));
    // PeriodCount gives the count in force, not the text in the box, until something applies it.
    EXPECT_EQ(w.controller.PeriodCount(), 5);
    w.controller.GetAnimalDietInfo();
    EXPECT_EQ(w.state.FG1.rows, 9);
    EXPECT_EQ(w.state.PeriodDays.size(), 9u);
    EXPECT_EQ(w.controller.PeriodCount(), 8);
}

// 15.5 is refused because it rounds to the even 16, and 1e12 does not fit a count at all. Each
// refusal restores the box to 5, keeps the grid and shows one message.
TEST(PeriodCount, RefusedCountBringsTheLastOneBack)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.TypePeriod(5, {"60"});
    for (const char *typed : {"16", "15.5", "1e12"}) {
        w.controller.TypeInputText(tarv::Input::PeriodCount, QString::fromLatin1(typed));
        w.controller.LeaveControl(QStringLiteral("InputCell(5)"));
        EXPECT_EQ(w.Input(tarv::Input::PeriodCount), QStringLiteral("5")) << typed;
        EXPECT_EQ(w.state.FG1.rows, 6) << typed;
    }
    ASSERT_EQ(ui.messages().size(), 3);
    EXPECT_EQ(ui.messages()[0],
              QStringLiteral("Feed collection cannot be resized for more than 15 periods. Operation cancelled."));
    // A count set by the program applies at once, refused or not.
    w.controller.SetInputText(tarv::Input::PeriodCount, QStringLiteral("17"));
    EXPECT_EQ(w.Input(tarv::Input::PeriodCount), QStringLiteral("5"));
    EXPECT_EQ(ui.messages().size(), 4);
    // 14.5 rounds to the even 14 and is accepted, which gives 15 rows with the heading.
    w.controller.SetInputText(tarv::Input::PeriodCount, QStringLiteral("14.5"));
    EXPECT_EQ(w.state.FG1.rows, 15);
    EXPECT_EQ(w.Cell(5, Col::Days), QStringLiteral("60"));
}

// Shrinking the grid must not lose what was typed. Counts that are empty, zero, negative or no
// number give one period, and 1.5 and 2.5 both round to 2. After the way back up to 5, the days
// and ME of each period are those entered at the start.
TEST(PeriodCount, DroppedPeriodsComeBackWhenTheCountGrows)
{
    ScriptedUi ui;
    ScenarioWindow w;
    // Each period gets its own days and ME, from 10 and 2.6 up to 50 and 3, so that a row restored
    // in the wrong place is noticed.
    for (int r = 1; r <= 5; ++r)
        w.TypePeriod(r, {QString::number(10 * r), "", "", "", "", "", QString::number(2.5 + r / 10.0)});
    const struct {
        const char *typed;
        int periods;
    } steps[] = {{"", 1}, {"0", 1}, {"-3", 1}, {"abc", 1}, {"2", 2}, {"1.5", 2}, {"2.5", 2}, {"4", 4}, {"5", 5}};
    for (const auto &step : steps) {
        w.controller.TypeInputText(tarv::Input::PeriodCount, QString::fromLatin1(step.typed));
        w.controller.LeaveControl(QStringLiteral("InputCell(5)"));
        EXPECT_EQ(w.state.FG1.rows, step.periods + 1) << step.typed;
        // The arrays follow the grid at its next reading.
        w.controller.GetAnimalDietInfo();
        EXPECT_EQ(w.state.PeriodDays.size(), size_t(step.periods + 1)) << step.typed;
    }
    EXPECT_EQ(w.Input(tarv::Input::PeriodCount), QStringLiteral("5"));
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(w.state.PeriodDays[size_t(r)], 10 * r) << r;
        EXPECT_DOUBLE_EQ(w.state.PeriodME[size_t(r)], 2.5 + r / 10.0) << r;
    }
}

} // namespace
