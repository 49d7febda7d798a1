// Handlers of the scenario window that act at once: frame score, option and check-box handlers, the
// individual-management run's option boxes.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

using tarv::test::ScenarioWindow;
using tarv::test::ScriptedUi;
namespace In = tarv::Input;
namespace Lbl = tarv::Label;

// Calls the window's handlers one at a time and checks the labels, boxes, flags and messages they
// leave in the state. Input goes in through SetInputText, SetText, SelectOption, SetCheck or
// ClickButton, while LeaveControl stands for the user moving on and triggers checks that wait for
// it. Two flags run through the tests: CalculationPending marks results as out of date, and
// IsLoading tells a handler that a file is being read and not a user typing. A window carries its
// flags from step to step, so the order within a test matters, and cases that must not affect each
// other get a window of their own.
QString FrameScore(ScenarioWindow &w) { return w.state.LabelCell(Lbl::FrameScore).text; }
QString ComputedWeight(ScenarioWindow &w) { return w.state.LabelCell(Lbl::ComputedFinalWeight).text; }

// Unit 1 takes inches and pounds, unit 0 centimetres and kilograms. The rows pair up: 48 in is
// 121.92 cm, and 1138.8 lb * 0.4536 gives 516.6 kg. Genders 0 and 1 give the same result here,
// gender 2 a higher score and a lower weight. A height or age that is empty, and a height that is
// negative or no number, or an age of 0, gives "N/A" in both labels.
TEST(FrameScore, FollowsHipHeightAgeGenderAndUnits)
{
    ScriptedUi ui;
    const struct {
        int unit, gender;
        const char *hip, *age, *score, *weight;
    } cases[] = {
        {1, 0, "48", "12", "4", "1138.8"},      {1, 2, "48", "12", "6", "971.0"},
        {1, 1, "48", "12", "4", "1138.8"},      {0, 0, "121.92", "12", "4", "516.6"},
        {0, 2, "121.92", "12", "6", "440.5"},   {0, 0, "121.92", "0", "N/A", "N/A"},
        {0, 0, "", "12", "N/A", "N/A"},         {0, 0, "-5", "12", "N/A", "N/A"},
        {0, 0, "abc", "12", "N/A", "N/A"},      {1, 0, "48", "", "N/A", "N/A"},
    };
    for (const auto &c : cases) {
        ScenarioWindow w;
        w.controller.UnitMouseDown(c.unit, true);   // relabel only: the typed values stay
        w.controller.SelectOption(QStringLiteral("Option13"), c.gender);
        // A height that no case uses goes in first, so that the last write is a real change of
        // text in each case, even for the empty one. The height comes last so that the final
        // result is computed with unit, gender and age in place.
        w.controller.SetInputText(In::HipHeight, QStringLiteral("100"));
        w.controller.SetInputText(In::AgeMonths, QString::fromLatin1(c.age));
        w.controller.SetInputText(In::HipHeight, QString::fromLatin1(c.hip));
        EXPECT_EQ(FrameScore(w), QString::fromLatin1(c.score)) << c.hip << " " << c.age << " gender " << c.gender;
        EXPECT_EQ(ComputedWeight(w), QString::fromLatin1(c.weight)) << c.hip << " " << c.age << " gender " << c.gender;
    }
}

TEST(FrameScore, GenderAndUnitSwitchRecomputeIt)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.controller.SetInputText(In::HipHeight, QStringLiteral("122"));
    EXPECT_EQ(FrameScore(w), QStringLiteral("5"));
    // Kept as a copy, because the unit switch below overwrites the label.
    const QString metricWeight = ComputedWeight(w);
    w.controller.SelectOption(QStringLiteral("Option13"), 2);
    EXPECT_EQ(FrameScore(w), QStringLiteral("6"));
    w.controller.SelectOption(QStringLiteral("Option13"), 0);
    // Unlike UnitMouseDown in the table above, this switch converts the typed value: 122 / 2.54 =
    // 48.03. That is still 121.996 cm, so the score stays at 5, although 48 in scores 4 in that
    // table.
    w.controller.SelectOption(QStringLiteral("Unit"), 1);
    EXPECT_EQ(w.Input(In::HipHeight), QStringLiteral("48.03"));
    EXPECT_EQ(FrameScore(w), QStringLiteral("5"));
    // Both weights are rounded to one decimal for display, so they can be compared within a
    // tolerance but not exactly.
    EXPECT_NEAR(ComputedWeight(w).toDouble() * 0.4536, metricWeight.toDouble(), 0.1);
}

TEST(FrameScore, CopyingTheWeightTakesTheShrinkIntoAccount)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.controller.SetInputText(In::HipHeight, QStringLiteral("121.92"));
    ASSERT_EQ(ComputedWeight(w), QStringLiteral("516.6"));
    // Written straight into the state to give the box a value that is clearly not the computed
    // one.
    w.Input(In::AdjustedFinalWeight) = QStringLiteral("500");
    w.controller.ClickButton(QStringLiteral("Command20"));
    EXPECT_EQ(w.Input(In::AdjustedFinalWeight), QStringLiteral("538.1"));   // 516.6 / 0.96
    // With Check5(4) ticked the computed weight is copied as it stands, without the division.
    w.controller.SetCheck(QStringLiteral("Check5(4)"), 1);
    w.controller.ClickButton(QStringLiteral("Command20"));
    EXPECT_EQ(w.Input(In::AdjustedFinalWeight), QStringLiteral("516.6"));

    // Nothing to copy: the box keeps its value.
    w.controller.SetInputText(In::AgeMonths, QStringLiteral("0"));
    ASSERT_EQ(ComputedWeight(w), QStringLiteral("N/A"));
    w.controller.ClickButton(QStringLiteral("Command20"));
    EXPECT_EQ(w.Input(In::AdjustedFinalWeight), QStringLiteral("516.6"));
    EXPECT_TRUE(ui.prompts.isEmpty());

    // A full-to-shrunk factor of 0 cannot be divided by: refused with a message.
    w.controller.SetInputText(In::AgeMonths, QStringLiteral("12"));
    // The box has to be unticked again, since a tick skips the division and the factor of 0 would
    // not matter.
    w.controller.SetCheck(QStringLiteral("Check5(4)"), 0);
    w.state.ModelSettings[tarv::SettingsItem::FullToShrunk] = 0;
    w.controller.ClickButton(QStringLiteral("Command20"));
    EXPECT_EQ(w.Input(In::AdjustedFinalWeight), QStringLiteral("516.6"));
    ASSERT_EQ(ui.messages().size(), 1);
    // The message has to name the tab where the factor can be corrected.
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("\"Settings\" tab")));
}

TEST(RunOptions, MarkTheResultsOutOfDateUnlessAFileIsRead)
{
    ScriptedUi ui;
    const struct {
        const char *control;
        // The texts must differ from what the boxes hold, because setting an unchanged text does
        // not mark the results.
        const char *text;
    } changes[] = {{"Text2", "50"}, {"Text3", "400"}, {"Text4", "95"}};
    for (bool loading : {false, true}) {
        for (const auto &c : changes) {
            // A fresh window for each box: CalculationPending stays set once raised, so a shared
            // window would hide a box that fails to raise it.
            ScenarioWindow w;
            w.state.IsLoading = loading;
            w.controller.SetText(QString::fromLatin1(c.control), QString::fromLatin1(c.text));
            EXPECT_EQ(w.state.CalculationPending, !loading) << c.control << " loading " << loading;
            // The text is stored in both cases; loading suppresses the mark alone.
            EXPECT_EQ(w.state.Control(QString::fromLatin1(c.control)).text, QString::fromLatin1(c.text));
        }
        ScenarioWindow w;
        w.state.IsLoading = loading;
        // Leaving Text1 marks the results even though its text was not changed here.
        w.controller.LeaveControl(QStringLiteral("Text1"));
        EXPECT_EQ(w.state.CalculationPending, !loading) << "Text1 loading " << loading;
    }
    // Setting the text a box already holds is no change.
    ScenarioWindow w;
    w.controller.SetText(QStringLiteral("Text3"), QStringLiteral("500"));
    EXPECT_FALSE(w.state.CalculationPending);
}

TEST(RunOptions, ToleranceIsCheckedWhenItsBoxIsLeft)
{
    ScriptedUi ui;
    ScenarioWindow w;
    const struct {
        const char *typed, *kept;
        bool warned;
    } cases[] = {{"", "0.01", false},     {"abc", "0.01", false}, {"0.005", "0.005", true},
                 {"0.01", "0.01", false}, {"0,02", "0,02", false}, {"-1", "-1", true}};
    for (const auto &c : cases) {
        // The prompts pile up over the cases, so each case counts just the ones it adds.
        const qsizetype before = ui.prompts.size();
        w.controller.SetText(QStringLiteral("Text1"), QString::fromLatin1(c.typed));
        w.controller.LeaveControl(QStringLiteral("Text1"));
        EXPECT_EQ(w.state.Control(QStringLiteral("Text1")).text, QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(ui.prompts.size() - before, c.warned ? 1 : 0) << c.typed;
    }
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Convergence error value lower than 0.01 kg/d is not recommended"));
    EXPECT_EQ(ui.prompts.last().icon, tarv::MsgIcon::Critical);
}

TEST(Options, EnableWhatBelongsToTheChoice)
{
    ScriptedUi ui;
    ScenarioWindow w;
    auto &s = w.state;
    w.controller.SelectOption(QStringLiteral("Option10"), 3);
    EXPECT_TRUE(s.Control(QStringLiteral("Check34")).enabled);
    w.controller.SelectOption(QStringLiteral("Option10"), 4);
    EXPECT_FALSE(s.Control(QStringLiteral("Check34")).enabled);
    // Option10 changes which boxes can be used but does not put the results out of date.
    EXPECT_FALSE(s.CalculationPending);

    // "Use mean BW model?" follows the sale-weight end point from the first click of any end point on.
    EXPECT_TRUE(s.Control(QStringLiteral("Check32")).enabled);
    // Check7(4) is the sale-weight end point. Clicking another box of the array is enough to make
    // the handler look at it, find it unticked and disable Check32.
    w.controller.SetCheck(QStringLiteral("Check7(0)"), 0);
    EXPECT_FALSE(s.Control(QStringLiteral("Check32")).enabled);
    w.controller.SetCheck(QStringLiteral("Check7(4)"), 1);
    EXPECT_TRUE(s.Control(QStringLiteral("Check32")).enabled);

    // "Show quick summary?" makes Calculate the default button and enables the summary length.
    EXPECT_TRUE(s.Control(QStringLiteral("Frame38")).enabled);
    w.controller.SetCheck(QStringLiteral("Check27"), 1);
    EXPECT_TRUE(s.CalculateIsDefault);
    w.controller.SetCheck(QStringLiteral("Check27"), 0);
    EXPECT_FALSE(s.CalculateIsDefault);
    EXPECT_FALSE(s.Control(QStringLiteral("Frame38")).enabled);
    w.controller.SelectOption(QStringLiteral("Option14"), 1);   // no summary text: no message
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST(Options, CarcassBasisSwitchesTheEconomicsCaptions)
{
    ScriptedUi ui;
    ScenarioWindow w;
    auto &s = w.state;
    // A copy of the text, to show later that changing the basis rewrites captions and leaves the
    // price as typed.
    const QString price = w.Input(In::SelectPrice);
    w.controller.SetCheck(QStringLiteral("Check6(0)"), 0);
    const struct {
        int label;
        const char *caption;
    } bodyWeight[] = {{30, "Select, $/kg or lb BW"},  {34, "Low Choice, $/kg or lb BW"}, {61, "YG, $/kg or lb BW"},
                      {58, "BW, $/kg or lb BW"},      {62, ", $/cwt BW"},                {63, ", $/cwt BW"},
                      {31, "Underweight, $/cwt BW"},  {32, "Overweight, $/cwt BW"},      {39, "Bkgnd lot, $/kg or lb BW"},
                      {24, "Purchase, $/kg or lb BW"}};
    for (const auto &c : bodyWeight)
        EXPECT_EQ(s.LabelCell(c.label).text, QString::fromLatin1(c.caption)) << c.label;
    EXPECT_EQ(s.Control(QStringLiteral("Check3")).text, QStringLiteral("Compute SBW discounts ?"));
    EXPECT_EQ(w.Input(In::SelectPrice), price);
    w.controller.SetCheck(QStringLiteral("Check6(0)"), 1);
    EXPECT_EQ(s.LabelCell(62).text, QStringLiteral(", $/cwt carcass"));
    EXPECT_EQ(s.LabelCell(30).text, QStringLiteral("Select, $/kg or lb carcass"));
    EXPECT_EQ(s.Control(QStringLiteral("Check3")).text, QStringLiteral("Compute carcass discounts ?"));
    // Label 39 reads the same on either basis: the background lot is priced on body weight even
    // when carcass is chosen.
    EXPECT_EQ(s.LabelCell(39).text, QStringLiteral("Bkgnd lot, $/kg or lb BW"));
    // The other boxes of the array change no caption.
    w.controller.SetCheck(QStringLiteral("Check6(3)"), 1);
    EXPECT_EQ(s.LabelCell(30).text, QStringLiteral("Select, $/kg or lb carcass"));
}

TEST(Implants, TheStrategyTableShowsOnTheFirstTickOfEachWindow)
{
    ScriptedUi ui;
    // Both windows below add to this one counter, so the expected values are running totals.
    int shown = 0;
    ScenarioWindow w;
    w.controller.showImplantTable = [&] { ++shown; };
    w.controller.SetCheck(QStringLiteral("Check5(0)"), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(w.state.HasImplants);
    w.controller.SetCheck(QStringLiteral("Check5(0)"), 0);
    EXPECT_FALSE(w.state.HasImplants);
    // The second tick sets the flag again but does not bring the table back in the same window.
    w.controller.SetCheck(QStringLiteral("Check5(0)"), 1);
    EXPECT_EQ(shown, 1);

    // A scenario read with implants ticks the box quietly; the user's first tick afterwards shows it.
    ScenarioWindow loaded;
    loaded.controller.showImplantTable = [&] { ++shown; };
    loaded.state.IsLoading = true;
    loaded.controller.SetCheck(QStringLiteral("Check5(0)"), 1);
    loaded.state.IsLoading = false;
    EXPECT_TRUE(loaded.state.HasImplants);
    EXPECT_EQ(shown, 1);
    // The tick during loading did not use up the one showing. The box is cleared first because it
    // is already ticked, and ticking it then raises the total from 1 to 2.
    loaded.controller.SetCheck(QStringLiteral("Check5(0)"), 0);
    loaded.controller.SetCheck(QStringLiteral("Check5(0)"), 1);
    EXPECT_EQ(shown, 2);

    // Holstein and ionophore only keep their flags; a greyed box counts as ticked.
    w.controller.SetCheck(QStringLiteral("Check5(1)"), 2);
    w.controller.SetCheck(QStringLiteral("Check5(2)"), 1);
    EXPECT_TRUE(w.state.IsHolstein && w.state.IsIonophore);
    EXPECT_EQ(shown, 2);
}

} // namespace
