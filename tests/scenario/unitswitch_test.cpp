// The metric/English switches of the scenario window: the animal inputs with their periods, and the
// monthly environment table.

#include "ScenarioWindow.h"
#include "ScriptedUi.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tarv::test::ScenarioWindow;
using tarv::test::ScriptedUi;
namespace In = tarv::Input;
namespace Col = tarv::PeriodColumn;

// The option group of the animal inputs: index 0 is metric, index 1 English.
const QString Unit = QStringLiteral("Unit");

// Weights and prices move in opposite directions. With 0.4536 kg to the pound, 300 kg becomes 300
// / 0.4536 = 661.38 lb, while $1.50 per kg becomes 1.50 * 0.4536 = $0.68 per lb. A box converted
// with the wrong direction would still look like a plausible number, so both kinds are checked.
TEST(UnitSwitch, ConvertsBoxesAndPeriodsThereAndBack)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.Input(In::InitialWeight) = QStringLiteral("300");
    // An empty box counts as zero and comes out of the switch as "0.00", not empty.
    w.Input(In::AdjustedFinalWeight).clear();
    w.Input(In::PurchasePrice) = QStringLiteral("1.50");
    w.Input(In::UnderweightDiscount) = QStringLiteral("22");
    w.controller.SetInputText(In::LowChoicePrice, QStringLiteral("2.65"));
    w.TypePeriod(1, {"30", "10", "5", "1.1", "2", "100", "2.8", "0.15"});
    // Only the days are given, to see what the switch makes of empty period cells: the energy cell
    // becomes "0".
    w.TypePeriod(2, {"40", "", "", "", "", "", "", ""});

    w.controller.SelectOption(Unit, 1);
    EXPECT_FALSE(w.state.IsMetric);
    const struct {
        int box;
        const char *english;
    } boxes[] = {
        {In::InitialWeight, "661.38"}, {In::AdjustedFinalWeight, "0.00"}, {In::CarcassWeightMin, "595.24"},
        {In::PurchasePrice, "0.68"},   {In::UnderweightDiscount, "9.98"}, {In::LowChoicePrice, "1.20"},
        {In::YieldGradePrice, "1.20"}, {In::SaleWeightMin, "992.06"},     {In::DesiredSaleWeight, "1168.43"},
    };
    for (const auto &b : boxes)
        EXPECT_EQ(w.Input(b.box), QString::fromLatin1(b.english)) << "box " << b.box;
    EXPECT_EQ(w.Cell(1, Col::ME), QStringLiteral("1.27"));
    EXPECT_EQ(w.Cell(1, Col::Cost), QStringLiteral("0.07"));
    // Days have no unit, so the text must come through unchanged.
    EXPECT_EQ(w.Cell(1, Col::Days), QStringLiteral("30"));
    EXPECT_EQ(w.Cell(2, Col::ME), QStringLiteral("0"));
    EXPECT_EQ(w.state.LabelCell(tarv::Label::InitialWeight).text, QStringLiteral("iBW, lb"));
    EXPECT_EQ(w.state.LabelCell(tarv::Label::CarcassWeightLimits).text, QStringLiteral("CW (Min - Max, lb)"));
    // This caption names both units and therefore reads the same in either setting.
    EXPECT_EQ(w.state.LabelCell(tarv::Label::SelectPrice).text, QStringLiteral("Select, $/kg or lb carcass"));

    // The way back has to recover the typed figures despite the two decimals shown: 1.20 / 0.4536
    // is 2.6455, which still rounds to 2.65.
    w.controller.SelectOption(Unit, 0);
    EXPECT_TRUE(w.state.IsMetric);
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("300.00"));
    EXPECT_EQ(w.Input(In::PurchasePrice), QStringLiteral("1.50"));
    EXPECT_EQ(w.Input(In::LowChoicePrice), QStringLiteral("2.65"));
    EXPECT_EQ(w.Input(In::YieldGradePrice), QStringLiteral("2.65"));
    EXPECT_EQ(w.Cell(1, Col::Cost), QStringLiteral("0.15"));
    // Period cells drop trailing zeros, unlike the boxes, which keep two decimals: "2.8" here but
    // "300.00" above.
    EXPECT_EQ(w.Cell(1, Col::ME), QStringLiteral("2.8"));
    EXPECT_EQ(w.state.LabelCell(tarv::Label::HipHeight).text, QStringLiteral("HH, cm"));
    EXPECT_EQ(w.state.FG1.Cell(0, Col::ME), QStringLiteral("ME, Mcal/kg"));
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// A right press changes the unit, its flag and the captions but leaves the numbers, for figures
// that were typed in the other unit. The second argument of UnitMouseDown tells a right press
// (true) from a left one (false).
TEST(UnitSwitch, ARightPressOnlyRelabelsAndOnlyOnce)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.Input(In::InitialWeight) = QStringLiteral("300");
    w.TypePeriod(1, {"", "", "", "", "", "", "2.8", "0.15"});
    w.controller.UnitMouseDown(1, true);
    EXPECT_FALSE(w.state.IsMetric);
    EXPECT_EQ(w.state.Selected(Unit), 1);
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("300"));
    EXPECT_EQ(w.state.LabelCell(tarv::Label::InitialWeight).text, QStringLiteral("iBW, lb"));
    EXPECT_EQ(w.Cell(1, Col::ME), QStringLiteral("2.8"));
    EXPECT_EQ(w.state.FG1.Cell(0, Col::Cost), QStringLiteral("$/Lb DM"));
    // The relabel flag must be down again once the press is handled; left up, it would make the
    // next ordinary switch skip the conversion.
    EXPECT_FALSE(w.state.IsRelabelOnly);

    // A later switch by the keyboard converts again: 300 lb is not relabelled as 300 kg.
    w.controller.SelectOption(Unit, 0);
    // 300 lb * 0.4536 = 136.08 kg. The energy content, being per unit of weight, is divided
    // instead: 2.8 / 0.4536 = 6.173.
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("136.08"));
    EXPECT_EQ(w.Cell(1, Col::ME), QStringLiteral("6.173"));
    // A left press on the selected option converts nothing; on the other it converts.
    w.controller.UnitMouseDown(0, false);
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("136.08"));
    w.controller.UnitMouseDown(1, false);
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("300.00"));
    EXPECT_TRUE(ui.prompts.isEmpty());   // no quick summary window is open
}

// A file being loaded brings numbers that are already in its own unit. Converting them when the
// file sets the option would spoil them, so with IsLoading up the switch changes only the unit
// flag and the captions.
TEST(UnitSwitch, WhileLoadingOnlyTheCaptionsChange)
{
    ScriptedUi ui;
    ScenarioWindow w;
    w.state.IsLoading = true;
    w.Input(In::InitialWeight) = QStringLiteral("661");
    // One period gives the grid two rows, the heading and the period itself, which the last check
    // counts.
    w.controller.SetInputText(In::PeriodCount, QStringLiteral("1"));
    // Slot 0 is a filler: periods are numbered from 1, like the grid rows under the heading.
    w.state.PeriodME = {0, 1.27};
    w.state.PeriodCost = {0, 0.07};
    w.controller.SelectOption(Unit, 1);
    w.state.IsLoading = false;
    EXPECT_FALSE(w.state.IsMetric);
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("661"));
    EXPECT_EQ(w.state.LabelCell(tarv::Label::ComputedFinalWeightUnit).text, QStringLiteral("AFSBW, lb"));
    // The grid was read before the switch; a loader fills it from the arrays afterwards.
    EXPECT_EQ(w.state.FG1.rows, 2);
}

// Without factors every conversion would give zero and wipe the inputs. The switch must therefore
// refuse before it touches anything, and put the option back so that selection, flag, captions and
// numbers still agree.
TEST(UnitSwitch, WithoutFactorsTheSwitchIsRefused)
{
    ScriptedUi ui;
    QTemporaryDir dir;
    // Neither path exists, so the window starts without settings and reports that once.
    ScenarioWindow w({dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("none either"))});
    ASSERT_EQ(ui.messages().size(), 1);   // the missing settings file
    w.Input(In::InitialWeight) = QStringLiteral("300");
    w.controller.SetGridCell(w.state.Fg2, 1, 1, QStringLiteral("20"));
    w.controller.SelectOption(Unit, 1);
    w.controller.SelectOption(QStringLiteral("Option5"), 1);
    // One message from the start and one for each refused switch. The count is asserted because
    // the next line indexes the list.
    ASSERT_EQ(ui.messages().size(), 3);
    EXPECT_TRUE(ui.messages()[1].contains(QStringLiteral("\"Settings\" tab"))) << ui.messages()[1].toStdString();
    EXPECT_EQ(w.state.Selected(Unit), 0);
    EXPECT_TRUE(w.state.IsMetric);
    EXPECT_EQ(w.Input(In::InitialWeight), QStringLiteral("300"));
    EXPECT_EQ(w.state.Selected(QStringLiteral("Option5")), 0);
    EXPECT_EQ(w.state.Fg2.Cell(1, 1), QStringLiteral("20"));
    EXPECT_EQ(w.state.Fg2.Cell(0, 1), QStringLiteral("Tc, oC"));
    // Relabelling needs no factor.
    w.controller.UnitMouseDown(1, true);
    EXPECT_FALSE(w.state.IsMetric);
    EXPECT_EQ(ui.messages().size(), 3);
}

TEST(EnvironmentUnits, ConvertsTheUnitColumnsAndLeavesEmptyCells)
{
    ScriptedUi ui;
    ScenarioWindow w;
    // A reference, so that the checks below see the grid the controller changes and not a copy.
    auto &g = w.state.Fg2;
    const QStringList jan = {"20", "", "65", "8", "10", "2.54", "1", "2"};
    for (int c = 1; c <= 8; ++c)
        w.controller.SetGridCell(g, 1, c, jan.at(c - 1));
    // Text that is no number stays as typed. Passed through the plain conversion it would turn
    // into a figure, and the entry would be lost.
    w.controller.SetGridCell(g, 2, 2, QStringLiteral("n/a"));
    w.controller.SelectOption(QStringLiteral("Option5"), 1);
    const QStringList english = {"68.0", "", "65", "8", "6.214", "1.0", "0.394", "2"};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(g.Cell(1, c), english.at(c - 1)) << "column " << c;
    EXPECT_EQ(g.Cell(2, 2), QStringLiteral("n/a"));
    // A row never filled in must stay empty; an empty temperature taken as 0 C would show up as 32
    // F.
    EXPECT_TRUE(g.Cell(3, 1).isEmpty());
    EXPECT_EQ(g.Cell(0, 1), QStringLiteral("Tc, oF"));
    EXPECT_EQ(g.Cell(0, 5), QStringLiteral("Wind, mph"));
    EXPECT_EQ(g.Cell(1, 0), QStringLiteral("Jan"));

    w.controller.SelectOption(QStringLiteral("Option5"), 0);
    // The original "20" returns as "20.0": the value survives the round trip, the way it was typed
    // does not.
    EXPECT_EQ(g.Cell(1, 1), QStringLiteral("20.0"));
    EXPECT_EQ(g.Cell(1, 5), QStringLiteral("10.0"));
    EXPECT_EQ(g.Cell(1, 6), QStringLiteral("2.54"));

    // An environment file being read sets the option: captions only.
    w.state.IsLoading = true;
    w.controller.SelectOption(QStringLiteral("Option5"), 1);
    w.state.IsLoading = false;
    EXPECT_EQ(g.Cell(0, 2), QStringLiteral("Tp, oF"));
    EXPECT_EQ(g.Cell(1, 1), QStringLiteral("20.0"));
    EXPECT_TRUE(w.state.IsMetric);   // the animal inputs are not concerned
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// Both windows are alive at once and are changed in turn, so any unit, flag or factor held in
// common would show up in the other one.
TEST(UnitSwitch, WindowsKeepTheirOwnUnitsFlagsAndSettings)
{
    ScriptedUi ui;
    ScenarioWindow a, b;
    a.controller.SelectOption(Unit, 1);
    a.controller.SelectOption(QStringLiteral("Option6"), 1);
    a.controller.SetCheck(QStringLiteral("Check5(0)"), 1);
    b.controller.SetCheck(QStringLiteral("Check5(2)"), 1);
    // This cell holds the pound factor. After the click on Command19 window a converts 100 lb to
    // 50, while b still uses 0.4536 and gets 45.36.
    a.controller.SetGridCell(a.state.Fg3, 11, 1, QStringLiteral("0.5"));
    a.controller.ClickButton(QStringLiteral("Command19"));
    EXPECT_FALSE(a.state.IsMetric);
    EXPECT_TRUE(b.state.IsMetric);
    EXPECT_TRUE(a.state.IsDairy && !a.state.IsBeef);
    EXPECT_TRUE(b.state.IsBeef && !b.state.IsDairy);
    EXPECT_TRUE(a.state.HasImplants && !a.state.IsIonophore);
    EXPECT_TRUE(b.state.IsIonophore && !b.state.HasImplants);
    EXPECT_EQ(a.controller.UnitConv(QStringLiteral("100"), 0), 50.0);
    EXPECT_DOUBLE_EQ(b.controller.UnitConv(QStringLiteral("100"), 0), 45.36);
}

} // namespace
