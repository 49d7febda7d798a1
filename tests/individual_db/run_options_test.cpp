// The run options of the database tab: their start states, the click handlers that keep dependent
// controls usable and warn, which changes mark the results out of date, and the options as one plain
// copy read by an operation.

#include "ScriptedUi.h"
#include "TestApplication.h"

#include "individual_db/RunOptions.h"
#include "scenario/DatabaseTabInputs.h"
#include "scenario/GrowController.h"
#include "scenario/RunOptionHandlers.h"
#include "common/ShellState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarv;
using namespace tarv::test;

namespace {

// Shared set-up for the tests below. Each test gets its own form state, loaded as a new window
// would be, and drives it through the controller, so the click handlers run and their effects can
// be read back from `state` and from the prompts collected in `ui`.
struct RunOptionsTest : ::testing::Test {
    ScriptedUi ui;
    GrowState state = DesignState();
    // Built from `state`, and members are initialised in declaration order, so `state` has to stay
    // declared above it. The controller keeps working on that same object: one test below assigns
    // a new design state to `state` and goes on using this controller.
    GrowController controller{state};

    void SetUp() override
    {
        // The shell values are not members of the fixture and may still hold what an earlier test
        // left, so they are emptied before the form loads.
        Shell().PendingFileName.clear();
        Shell().CommandLine.clear();
        controller.Form_Load();
        // Prompts and the out-of-date mark are reset only after Form_Load, so that whatever a test
        // finds there was caused by its own clicks and not by loading.
        ui.prompts.clear();
        state.CalculationPending = false;
    }
    // Returns a reference into `state`, so a change made by a handler shows at the next look-up.
    // The index is part of the name, as in "Option11(3)".
    ControlState &C(const char *name) { return state.Control(QString::fromLatin1(name)); }
    // Goes through the controller instead of writing the value directly, because the dependent
    // controls and notes under test come from the click handler. 1 ticks the box and 0 clears it.
    void Tick(const char *name, int value) { controller.SetCheck(QString::fromLatin1(name), value); }
    // Gives the index of the chosen button in the group: 3 when "Option11(3)" is selected.
    int EndPoint() const { return state.Selected(QStringLiteral("Option11")); }
};

TEST_F(RunOptionsTest, ANewWindowShowsTheOptionsInTheirStartStates)
{
    const struct {
        const char *name;
        // Compared with the control's `text`, which holds the caption of a button or check box but
        // the content of a text box, such as "500" for Text3. Frames without a caption have an
        // empty string here.
        const char *caption;
        int value;
        bool enabled;
    } options[] = {
        // Type
        {"Option1(0)", "Gain projection", 0, true},
        {"Option1(1)", "Feed requirement (ADG is known)", 1, true},
        {"Frame32", "", 0, false},
        {"Check23", "Force it?", 0, true},
        {"Check22", "Use growth days?", 0, true},
        {"Check24", "Fixed DMI?", 0, true},
        {"Option11(1)", "low Choice", 1, true},
        {"Option11(3)", "Bkgnd d", 0, true},
        {"InputCell(6)", "", 0, false},
        {"InputCell(7)", "", 0, false},
        {"InputCell(8)", "", 0, false},
        {"Frame5", "", 0, true},
        {"Option2(0)", "By mean body weight?", 1, true},
        {"Option2(1)", "By converging ADG using dynamic growth model?", 0, true},
        {"Text1", "0.01", 0, false},
        {"Text2", "100", 0, false},
        // The converging method's boxes are disabled, its interpolation choices are not.
        {"Check19", "Interpolate BW data using cubic spline method?", 0, true},
        {"Frame7", "Interpolation method", 0, true},
        {"Label2", "Error, kg/d", 0, false},
        {"Label3", "Max iterations", 0, false},
        {"Option3(0)", "Lagrange", 1, true},
        {"Option3(4)", "Linear", 0, true},
        {"Text4", "100", 0, true},
        // Output
        {"Check15(0)", "Auto resize columns to fit field size", 1, true},
        {"Check15(1)", "Auto compact database before closing", 1, true},
        {"Check15(2)", "Delete previous projection calculation", 1, true},
        {"Check15(3)", "Use small font to print the simulation results", 1, true},
        {"Check15(4)", "Show time elapsed in the calculation", 0, true},
        {"Check18", "ADG, DMI, and Feed Eff. to same maturity degree?", 0, true},
        {"Text5", "0.7", 0, true},   // usable before "same maturity degree" is ever clicked
        {"Text6", "0.9", 0, true},
        {"Check20", "Ignore if not within the range and compute", 0, true},
        {"Text7", "1.0", 0, true},
        {"Check16(0)", "Animal", 1, true},
        {"Check16(1)", "Pen", 0, false},
        {"Check16(2)", "Owner", 0, false},
        {"Check16(3)", "Sex", 0, false},
        {"Frame31", "Show what ?", 0, false},
        {"Option9(0)", "Sum", 1, true},
        // Options
        {"Option10(1)", "Carcass traits", 1, true},
        {"Option10(3)", "EBF && HCW", 0, true},
        {"Option10(4)", "YG && HCW", 0, true},
        {"Check29", "AFSBW in this order: 1. user input, 2. carcass traits/YG, and 3. hip height", 0, true},
        {"Text8", "1", 0, true},
        {"Check34", "Compute EBF/CF from 9-11th rib fat", 0, false},
        {"Check35", "Use observed DOF as background days", 0, true},
        {"Check2", "Always compute diet cost from feed costs?", 1, true},
        {"Check8", "Simulate complete period only?", 1, true},
        {"Check11", "Feed efficiency as Output to Input ratio format?", 0, true},
        {"Text3", "500", 0, true},
        {"Check17", "Adjust economical analysis after allocation of feed?", 1, true},
        {"Check21", "Use composition of gain to compute diet [NEg]?", 0, true},
        {"Frame35", "", 0, false},
        {"Option12(0)", "REp = f(RE, PIG)", 0, true},
        {"Option12(1)", "REp = exp. decay eq.", 1, true},
        {"Check30", "Always compute initial EBF from EBW?", 0, true},
        {"Check31", "Always compute feed fed and cost for each pen?", 1, true},
        {"Check33", "Observed ADG is shrunk BW?", 0, true},
    };
    // EXPECT rather than ASSERT, so one wrong control does not hide the others; the streamed name
    // tells which row failed.
    for (const auto &o : options) {
        const ControlState &c = C(o.name);
        EXPECT_EQ(c.text, QString::fromUtf8(o.caption)) << o.name;
        EXPECT_EQ(c.value, o.value) << o.name;
        EXPECT_EQ(c.enabled, o.enabled) << o.name;
    }
    EXPECT_EQ(state.SSTab4, 0);
    EXPECT_FALSE(state.CalculationPending);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

// While "Check16(0)" is ticked the other groupings and the "Show what ?" frame are unusable.
// Clearing it opens them, and ticking it again must take back both their usability and their
// values.
TEST_F(RunOptionsTest, SortByAnimalGovernsTheOtherGroupingsAndShowWhat)
{
    Tick("Check16(0)", 0);
    for (const char *name : {"Check16(1)", "Check16(2)", "Check16(3)", "Frame31"})
        EXPECT_TRUE(C(name).enabled) << name;
    Tick("Check16(2)", 1);
    Tick("Check16(3)", 1);
    EXPECT_EQ(C("Check16(2)").value, 1);   // ticking another grouping keeps the choices
    EXPECT_TRUE(C("Frame31").enabled);
    Tick("Check16(0)", 1);
    for (const char *name : {"Check16(1)", "Check16(2)", "Check16(3)"}) {
        // Disabling alone would not do: "Check16(2)" and "Check16(3)" were ticked above, and would
        // stay in force with no way for the user to clear them.
        EXPECT_EQ(C(name).value, 0) << name;
        EXPECT_FALSE(C(name).enabled) << name;
    }
    EXPECT_FALSE(C("Frame31").enabled);
}

TEST_F(RunOptionsTest, BoxesThatEnableTheirDependentControls)
{
    const struct {
        const char *box;
        std::vector<const char *> dependents;
        // False reverses the rule. For Check29, value 1 gives (true == false), so the dependents
        // must be disabled; value 0 gives (false == false), so they must be enabled.
        bool enabledWhenTicked;
    } rules[] = {
        {"Check18", {"Text5", "Text6", "Check20"}, true},
        {"Check21", {"Frame35"}, true},
        {"Check29", {"Option10(0)", "Option10(1)", "Option10(2)"}, false},
    };
    for (const auto &r : rules) {
        // The second tick is needed because some dependents, such as Text5, are already enabled at
        // the start. Only after the clearing has disabled them does a tick prove that it enables
        // them.
        for (int value : {1, 0, 1}) {
            Tick(r.box, value);
            for (const char *d : r.dependents)
                EXPECT_EQ(C(d).enabled, (value == 1) == r.enabledWhenTicked) << r.box << " " << value << " " << d;
        }
    }
    // The ordered chain leaves the selection and the last two methods alone.
    EXPECT_EQ(state.Selected(QStringLiteral("Option10")), 1);
    // Check29 is the last rule and its loop ends on 1, so these checks run with the box ticked.
    // The selection stays on "Option10(1)" even though that button is now disabled.
    EXPECT_TRUE(C("Option10(3)").enabled && C("Option10(4)").enabled);
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST_F(RunOptionsTest, NotesOnTickingByHandButNotWhileLoading)
{
    const struct {
        const char *box;
        const char *text;
        const char *title;
    } notes[] = {
        {"Check19",
         "For more accurate predictions, the Cubic Spline interpolation requires at least 4 measures of body weight, which "
         "will be used to interpolate BW and to compute daily gain by difference.",
         "Cubic Spline Interpolation"},
        {"Check24", "This option requires that Observed DMI be entered for each animal in the Period table", "Tarvane"},
    };
    for (const auto &n : notes) {
        // The same clicks are made by hand and under the loading flag; only the flag differs, so
        // it alone accounts for the missing notes.
        for (bool loading : {false, true}) {
            ui.prompts.clear();
            state.IsLoading = loading;
            Tick(n.box, 1);
            Tick(n.box, 0);
            Tick(n.box, 1);
            state.IsLoading = false;
            // Leaves the box cleared, so the next pass begins with a real change from 0 to 1. It
            // runs with the loading flag already off, which also shows that clearing by hand gives
            // no note.
            Tick(n.box, 0);
            if (loading) {
                EXPECT_TRUE(ui.prompts.isEmpty()) << n.box;
                continue;
            }
            // Two ticks by hand, two notes. ASSERT ends the test here on a wrong count, since the
            // loop below would check nothing if the list were empty.
            ASSERT_EQ(ui.prompts.size(), 2) << n.box;   // once per tick, nothing on clearing
            for (const Prompt &p : ui.prompts) {
                EXPECT_EQ(p.text, QString::fromLatin1(n.text));
                EXPECT_EQ(p.title, QString::fromLatin1(n.title));
                EXPECT_EQ(p.icon, MsgIcon::Information);
            }
        }
    }
    EXPECT_FALSE(state.CalculationPending);
}

TEST_F(RunOptionsTest, MeanBodyWeightClearsAndDisablesCubicSpline)
{
    // The start state has mean body weight selected with Check19 still enabled, so the disabling
    // comes from the click alone. The test therefore goes to the converging method first and then
    // back.
    controller.SelectOption(QStringLiteral("Option2"), 1);
    EXPECT_TRUE(C("Check19").enabled && C("Text1").enabled && C("Frame7").enabled);
    Tick("Check19", 1);
    controller.SelectOption(QStringLiteral("Option2"), 0);
    EXPECT_EQ(C("Check19").value, 0);
    EXPECT_FALSE(C("Check19").enabled);
    EXPECT_EQ(ui.prompts.size(), 1);   // the note of the tick only
}

// Ticking Check35 moves the end point to 3 and remembers the earlier one; clearing it restores
// that one, but only if 3 is still selected. For example, 4 becomes 3 on the tick and 4 again on
// clearing, with InputCell(8) enabled.
TEST_F(RunOptionsTest, ObservedDaysOnFeedAsBackgroundDaysSelectsBkgndAndGivesBackTheEndPoint)
{
    const struct {
        int before;              // end point selected before the tick
        bool loading;            // the tick comes from loading a scenario
        // The sentinel is -1 because 0 is itself an end point, "Select".
        int chosenWhileTicked;   // -1: none chosen in between
        int after;               // end point after the box is cleared
    } cases[] = {
        {1, false, -1, 1},   // low Choice back, and its boxes disabled
        {2, false, -1, 2},   // "YG" back
        {4, false, -1, 4},
        {1, false, 2, 2},    // another end point chosen meanwhile stays
        {2, true, -1, 1},    // not known after a load: low Choice
    };
    for (const auto &c : cases) {
        // The cases share one state, and choosing an end point does not disable the boxes of
        // others. Starting from 1 removes what the previous case left enabled.
        controller.SelectOption(QStringLiteral("Option11"), 1);   // no value box enabled
        controller.SelectOption(QStringLiteral("Option11"), c.before);
        // Covers the tick only; the clearing below is always by hand. With `before` 2 the end
        // point still moves to 3, but 2 is not remembered, so clearing falls back to 1 and
        // InputCell(6) ends disabled.
        state.IsLoading = c.loading;
        Tick("Check35", 1);
        state.IsLoading = false;
        EXPECT_EQ(EndPoint(), 3);
        EXPECT_TRUE(state.InputCell(7).enabled);
        if (c.chosenWhileTicked >= 0)
            controller.SelectOption(QStringLiteral("Option11"), c.chosenWhileTicked);
        Tick("Check35", 0);
        EXPECT_EQ(EndPoint(), c.after) << c.before;
        EXPECT_EQ(state.InputCell(6).enabled, c.after == 2);
        EXPECT_EQ(state.InputCell(8).enabled, c.after == 4);
    }
    EXPECT_FALSE(state.CalculationPending);
}

// End points 2, 3 and 4 each add their own box and leave the others as they are, while 0 and 1
// disable all three. In {4, 3, 2} boxes 8, 7 and 6 are enabled in turn and all stay usable; in {4,
// 2, 1} the last click takes back both.
TEST_F(RunOptionsTest, AnEndPointEnablesItsOwnValueBoxAndSelectOrLowChoiceDisableAll)
{
    const struct {
        std::vector<int> clicks;   // end points chosen in turn from "low Choice"
        bool yg, days, weight;     // InputCell 6, 7 and 8 enabled afterwards
    } cases[] = {
        {{3, 2}, true, true, false},      // "Bkgnd d" then "YG": the background days stay usable
        {{4, 3, 2}, true, true, true},
        {{2, 0}, false, false, false},    // "Select" disables all three
        {{4, 2, 1}, false, false, false}, // so does "low Choice"
        {{0, 4}, false, false, true},
    };
    for (const auto &c : cases) {
        controller.SelectOption(QStringLiteral("Option11"), 1);
        for (int endPoint : c.clicks)
            controller.SelectOption(QStringLiteral("Option11"), endPoint);
        EXPECT_EQ(state.InputCell(6).enabled, c.yg) << c.clicks.back();
        EXPECT_EQ(state.InputCell(7).enabled, c.days) << c.clicks.back();
        EXPECT_EQ(state.InputCell(8).enabled, c.weight) << c.clicks.back();
    }
    EXPECT_FALSE(state.CalculationPending);
}

TEST_F(RunOptionsTest, OnlyTheRunSettingsMarkTheResultsOutOfDate)
{
    const struct {
        const char *what;
        // Takes the fixture as a parameter so that the table entries can use its helpers; the loop
        // passes `*this`.
        std::function<void(RunOptionsTest &)> change;
        // Whether the change made by hand sets CalculationPending. Under the loading flag no
        // change may set it, whatever is given here.
        bool marks;
    } changes[] = {
        {"Gain projection", [](RunOptionsTest &f) { f.controller.SelectOption(QStringLiteral("Option1"), 0); }, true},
        {"converging ADG", [](RunOptionsTest &f) { f.controller.SelectOption(QStringLiteral("Option2"), 1); }, true},
        {"Sort by Pen", [](RunOptionsTest &f) { f.Tick("Check16(0)", 0); f.Tick("Check16(1)", 1); }, false},
        {"Show what", [](RunOptionsTest &f) { f.controller.SelectOption(QStringLiteral("Option9"), 1); }, false},
        {"Adjust economics", [](RunOptionsTest &f) { f.Tick("Check17", 0); }, false},
        {"maturity degree", [](RunOptionsTest &f) { f.Tick("Check18", 1); }, false},
        {"cubic spline", [](RunOptionsTest &f) { f.Tick("Check19", 1); }, false},
        {"composition of gain", [](RunOptionsTest &f) { f.Tick("Check21", 1); }, false},
        {"fixed DMI", [](RunOptionsTest &f) { f.Tick("Check24", 1); }, false},
        {"AFSBW chain", [](RunOptionsTest &f) { f.Tick("Check29", 1); }, false},
        {"observed DOF", [](RunOptionsTest &f) { f.Tick("Check35", 1); f.Tick("Check35", 0); }, false},
        {"end point", [](RunOptionsTest &f) { f.controller.SelectOption(QStringLiteral("Option11"), 4); }, false},
    };
    for (const auto &c : changes) {
        for (bool loading : {false, true}) {
            // Each change starts from a freshly loaded form, so ticks of earlier rows cannot
            // influence it. The mark is cleared after Form_Load and the loading flag set last,
            // just before the change.
            state = DesignState();
            controller.Form_Load();
            state.CalculationPending = false;
            state.IsLoading = loading;
            c.change(*this);
            state.IsLoading = false;
            EXPECT_EQ(state.CalculationPending, c.marks && !loading) << c.what << (loading ? " (loading)" : "");
        }
    }
}

TEST_F(RunOptionsTest, AnOperationReadsTheOptionsAsOnePlainCopy)
{
    const RunOptions defaults = ReadRunOptions(state);
    // A default-constructed RunOptions must agree with what is read from an untouched form.
    // Changing a start state of a control without the matching default in RunOptions, or the
    // reverse, fails here.
    const RunOptions fresh;
    EXPECT_EQ(defaults.mode, fresh.mode);
    EXPECT_EQ(defaults.endPoint, fresh.endPoint);
    EXPECT_EQ(defaults.requirementMethod, fresh.requirementMethod);
    EXPECT_EQ(defaults.interpolation, fresh.interpolation);
    EXPECT_EQ(defaults.sortBy, fresh.sortBy);
    EXPECT_EQ(defaults.retainedProtein, fresh.retainedProtein);
    // These numbers equal the start texts of the boxes: 0.01 in Text1, 500 in Text3 and 0.9 in
    // Text6.
    EXPECT_DOUBLE_EQ(defaults.convergenceTolerance, 0.01);
    EXPECT_DOUBLE_EQ(defaults.minimumSimulationDays, 500);
    EXPECT_DOUBLE_EQ(defaults.maturityTo, 0.9);
    EXPECT_EQ(defaults.afsbw.method, AfsbwMethod::CarcassTraits);
    EXPECT_TRUE(defaults.dietCostFromFeeds && defaults.completePeriodsOnly && defaults.adjustEconomicsAfterAllocation &&
                defaults.feedFedPerPen && defaults.autoCompactOnClosing);
    EXPECT_FALSE(defaults.observedAdgIsShrunk || defaults.fixedDmi || defaults.sameMaturityDegree);

    controller.SelectOption(QStringLiteral("Option1"), 0);
    controller.SelectOption(QStringLiteral("Option11"), 4);
    // Texts are written straight into the state, without a handler; they take effect when
    // ReadRunOptions parses them.
    state.InputCell(8).text = QStringLiteral("610");
    state.Control(QStringLiteral("Text4")).text = QStringLiteral("95.5");
    state.Control(QStringLiteral("Text3")).text = QStringLiteral("not a number");
    controller.SelectOption(QStringLiteral("Option3"), 3);
    // The order matters: "Check16(3)" is disabled while "Check16(0)" is ticked, and ticking the
    // latter would clear it again.
    Tick("Check16(0)", 0);
    Tick("Check16(3)", 1);
    controller.SelectOption(QStringLiteral("Option9"), 1);
    Tick("Check33", 1);
    const RunOptions o = ReadRunOptions(state);
    EXPECT_EQ(o.mode, RunMode::GainProjection);
    EXPECT_EQ(o.endPoint, ProjectionEndPoint::LiveWeight);
    EXPECT_DOUBLE_EQ(o.desiredLiveWeight, 610);
    EXPECT_DOUBLE_EQ(o.relativeDmi, 95.5);
    // Text that is not a number reads as 0; it does not fall back to the default of 500.
    EXPECT_DOUBLE_EQ(o.minimumSimulationDays, 0);
    // Comes from the Option3 choice and not from the cubic spline box Check19, which is unticked
    // here.
    EXPECT_EQ(o.interpolation, InterpolationMethod::CubicSpline);
    EXPECT_TRUE(o.Grouped(ResultGrouping::Sex) && !o.Grouped(ResultGrouping::Animal));
    EXPECT_EQ(o.summary, ResultSummary::Average);
    EXPECT_TRUE(o.observedAdgIsShrunk);
    // A copy: later clicks do not reach an operation already running.
    Tick("Check33", 0);
    EXPECT_TRUE(o.observedAdgIsShrunk);
}

} // namespace
