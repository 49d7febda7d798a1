/*
 * Copies the scenario window's control state into the plain structs that the individual-management
 * run, its results step and its printout take, and links the run's requests back to the window.
 * The readers work on a const state and look controls up by name, so a control that is absent
 * reads as unticked or as empty text and is never created by the lookup. The callbacks made at the
 * end hold a reference to the controller and read the state at the moment they are called, so each
 * one sees the window as it stands then.
 */
#include "DatabaseTabInputs.h"

#include "DatabaseTab.h"
#include "EnvironmentLookup.h"
#include "GrowController.h"
#include "GrowControls.h"
#include "GrowState.h"
#include "RuntimeError.h"
#include "common/TARVModule.h"

namespace tarv {
namespace {

bool Ticked(const GrowState &s, const QString &name)
{
    // Uses find because the state is const and a lookup must not add a control. Only the value 1
    // counts as ticked; any other value reads as not ticked.
    const auto it = s.controls.find(name);
    return it != s.controls.end() && it->second.value == 1;
}
bool Ticked(const GrowState &s, const char *name) { return Ticked(s, QString::fromLatin1(name)); }

QString Text(const GrowState &s, const QString &name)
{
    const auto it = s.controls.find(name);
    return it == s.controls.end() ? QString() : it->second.text;
}
QString Text(const GrowState &s, const char *name) { return Text(s, QString::fromLatin1(name)); }
QString Box(const GrowState &s, int index) { return Text(s, GrowState::Member(QStringLiteral("InputCell"), index)); }

double Number(const GrowState &s, const QString &name) { return TextToDouble(Text(s, name)); }
double Number(const GrowState &s, const char *name) { return Number(s, QString::fromLatin1(name)); }

int Selected(const GrowState &s, const char *group) { return s.Selected(QString::fromLatin1(group)); }

QString Member(const char *name, int index) { return GrowState::Member(QString::fromLatin1(name), index); }

// "Sort by ?" boxes: "Animal", "Pen", "Owner", "Sex".
constexpr int SortByCount = 4;

} // namespace

QString DatabasePathOf(const GrowState &s) { return Box(s, Input::DatabasePath); }

AfsbwOptions AfsbwOptionsOf(const GrowState &s)
{
    AfsbwOptions o;
    // The chosen index is cast straight to the enum, so the values of AfsbwMethod must stay equal
    // to the indexes of the Option10 group.
    o.method = AfsbwMethod(Selected(s, "Option10"));
    // Unlike Ticked, this passes the control's raw value on and gives 0 for a control that is
    // absent.
    auto value = [&s](const char *name) {
        const auto it = s.controls.find(QString::fromLatin1(name));
        return it == s.controls.end() ? 0 : it->second.value;
    };
    o.orderedChain = value("Check29");
    o.ribFat = value("Check34");
    o.factor = Text(s, "Text8");
    return o;
}

RunOptions ReadRunOptions(const GrowState &s)
{
    RunOptions o;
    // Only index 0 selects the projection; every other answer, including one for no choice, gives
    // FeedRequirement.
    o.mode = Selected(s, "Option1") == 0 ? RunMode::GainProjection : RunMode::FeedRequirement;
    o.relativeDmi = Number(s, "Text4");
    o.forceRelativeDmi = Ticked(s, "Check23");
    o.useGrowthDays = Ticked(s, "Check22");
    o.fixedDmi = Ticked(s, "Check24");
    const int endPoint = Selected(s, "Option11");
    // The range is checked before the cast, so an index outside 0 to 4 becomes None and not an
    // enum value that does not exist.
    o.endPoint = endPoint >= 0 && endPoint <= 4 ? ProjectionEndPoint(endPoint) : ProjectionEndPoint::None;
    o.desiredYieldGrade = TextToDouble(Box(s, Input::DesiredYieldGrade));
    o.backgroundDays = TextToDouble(Box(s, Input::DesiredBackgroundDays));
    o.desiredLiveWeight = TextToDouble(Box(s, Input::DesiredLiveWeight));
    // Only index 1 means the converging method; any other index falls back to the mean body
    // weight.
    o.requirementMethod =
        Selected(s, "Option2") == 1 ? RequirementMethod::ConvergingAdg : RequirementMethod::MeanBodyWeight;
    o.convergenceTolerance = Number(s, "Text1");
    o.maxIterations = Number(s, "Text2");
    const int method = Selected(s, "Option3");
    // The option buttons count from 0 and the enum from 1, so button 2 gives
    // InterpolationMethod(3). An index outside 0 to 3 falls back to Linear.
    o.interpolation = method >= 0 && method <= 3 ? InterpolationMethod(method + 1) : InterpolationMethod::Linear;
    o.cubicSplineBodyWeights = Ticked(s, "Check19");

    o.autoResizeColumns = Ticked(s, Member("Check15", 0));
    o.autoCompactOnClosing = Ticked(s, Member("Check15", 1));
    o.deletePreviousProjections = Ticked(s, Member("Check15", 2));
    o.smallPrintFont = Ticked(s, Member("Check15", 3));
    o.showTimeElapsed = Ticked(s, Member("Check15", 4));
    o.sameMaturityDegree = Ticked(s, "Check18");
    o.maturityFrom = Number(s, "Text5");
    o.maturityTo = Number(s, "Text6");
    o.computeOutsideMaturityRange = Ticked(s, "Check20");
    o.equalWeightPercent = Number(s, "Text7");
    // Slot i belongs to box Check16(i), the same numbering that startInputs uses when it casts
    // ResultGrouping::Animal to a box index.
    for (int i = 0; i < SortByCount; ++i)
        o.sortBy[size_t(i)] = Ticked(s, Member("Check16", i));
    o.summary = Selected(s, "Option9") == 1 ? ResultSummary::Average : ResultSummary::Sum;

    o.afsbw = AfsbwOptionsOf(s);
    o.observedDofAsBackgroundDays = Ticked(s, "Check35");
    o.dietCostFromFeeds = Ticked(s, "Check2");
    o.completePeriodsOnly = Ticked(s, "Check8");
    o.feedEfficiencyOutputToInput = Ticked(s, "Check11");
    o.minimumSimulationDays = Number(s, "Text3");
    o.adjustEconomicsAfterAllocation = Ticked(s, "Check17");
    o.compositionOfGainForNEg = Ticked(s, "Check21");
    o.retainedProtein = Selected(s, "Option12") == 0 ? RetainedProteinMethod::FunctionOfReAndPig
                                                     : RetainedProteinMethod::ExponentialDecay;
    o.initialEbfFromEbw = Ticked(s, "Check30");
    o.feedFedPerPen = Ticked(s, "Check31");
    o.observedAdgIsShrunk = Ticked(s, "Check33");
    return o;
}

RunWindowInputs ReadRunWindowInputs(const GrowState &s)
{
    // The boxes are passed on as the typed text, without conversion. Some of them, such as the
    // desired yield grade and Text1, are also turned into numbers by ReadRunOptions, so both
    // structs of one run must be read from the same state.
    RunWindowInputs w;
    w.databasePath = DatabasePathOf(s);
    w.metricWindow = s.IsMetric;
    w.settings = s.ModelSettings;
    w.minCarcassWeight = Box(s, Input::CarcassWeightMin);
    w.maxCarcassWeight = Box(s, Input::CarcassWeightMax);
    w.carcassDiscounts = Ticked(s, "Check3");
    w.underweightDiscount = Box(s, Input::UnderweightDiscount);
    w.overweightDiscount = Box(s, Input::OverweightDiscount);
    w.yieldGradeDiscounts = Ticked(s, "Check4");
    w.lowerYgDiscount = Box(s, Input::LowerYgDiscount);
    w.greaterYgDiscount = Box(s, Input::GreaterYgDiscount);
    w.purchasePrice = Box(s, Input::PurchasePrice);
    w.lowChoicePrice = Box(s, Input::LowChoicePrice);
    w.desiredYieldGrade = Box(s, Input::DesiredYieldGrade);
    w.desiredLiveWeight = Box(s, Input::DesiredLiveWeight);
    w.backgroundDays = Box(s, Input::DesiredBackgroundDays);
    w.desiredDaysOnFeed = Box(s, Input::BackgroundLotDays);
    w.minDesiredYg = Box(s, Input::MinDesiredYieldGrade);
    w.maxDesiredYg = Box(s, Input::MaxDesiredYieldGrade);
    w.ageMonths = Box(s, Input::AgeMonths);
    w.ebfBiasAdjustment = Ticked(s, Member("Check6", 2));
    w.inProcessingCost = Box(s, Input::InProcessingCost);
    w.cattleInterest = Box(s, Input::CattleInterestRate);
    w.feedInterest = Box(s, Input::FeedInterestRate);
    w.yardage = Box(s, Input::Yardage);
    w.deathLoss = Box(s, Input::DeathLoss);
    w.deathLossDays = Box(s, Input::DeathLossDays);
    w.ebfConfidenceInterval = Ticked(s, Member("Check6", 1));
    w.confidenceLevel = Selected(s, "Option7");
    w.dressingEndPoint = Selected(s, "Option8");
    // The three percentages stand in the order of the Option8 indexes, so dressingEndPoint can
    // serve as the index of the one in use: 0 Select, 1 low Choice, 2 sale weight.
    w.dressingPercent = {Box(s, Input::SelectDressing), Box(s, Input::LowChoiceDressing),
                         Box(s, Input::SaleWeightDressing)};
    w.convergenceTolerance = Text(s, "Text1");
    w.maxIterations = Text(s, "Text2");
    w.interpolationMethod = Selected(s, "Option3");
    w.maturityFrom = Text(s, "Text5");
    w.maturityTo = Text(s, "Text6");
    w.equalWeightPercent = Text(s, "Text7");
    w.adjustDmiForEnvironment = Ticked(s, "Check10");
    w.adjustNEmForStress = Ticked(s, "Check9");
    w.acclimatization = Ticked(s, "Check25");
    return w;
}

ResultsStepInputs ResultsStepInputsOf(const GrowState &s)
{
    ResultsStepInputs in;
    in.databasePath = DatabasePathOf(s);
    in.feedInterestPercent = Box(s, Input::FeedInterestRate);
    in.options = ReadRunOptions(s);
    // Taken from the applied model settings, not from the settings grid, so a factor edited there
    // counts only after Command19_Click.
    in.poundsToKilograms = s.ModelSettings[size_t(SettingsItem::PoundsToKilograms)];
    return in;
}

IndividualResultsPrint IndividualResultsPrintOf(const GrowState &s)
{
    IndividualResultsPrint print;
    print.databasePath = DatabasePathOf(s);
    print.rows = s.DataResult.rows;
    print.smallFont = Ticked(s, Member("Check15", 3));
    return print;
}

IndividualRunWindow IndividualRunWindowOf(GrowController &c)
{
    // Every callback below captures the controller by reference, so the controller must outlive
    // the returned window object.
    IndividualRunWindow window;
    window.startInputs = [&c] {
        GrowState &s = c.s;
        bool grouped = false;
        for (int i = 0; i < SortByCount; ++i)
            grouped = grouped || Ticked(s, Member("Check16", i));
        // The tick must come before the options are read in the return statement, otherwise this
        // run would start with no grouping. SetCheck is used so that the box's handler runs as it
        // does for a click.
        if (!grouped)
            c.SetCheck(Member("Check16", int(ResultGrouping::Animal)), 1);
        return IndividualRunInputs{ReadRunOptions(s), ReadRunWindowInputs(s)};
    };
    window.checkEnvironment = [&c](rt::DoubleArray &monthlyEnvironment) {
        GrowState &s = c.s;
        // The path given here is a copy local to CheckEnvironmentOption, so a relocated file does
        // not change the box. The file only has to be found: the values themselves are taken from
        // the grid Fg2.
        const EnvironmentOption option = CheckEnvironmentOption(s, [&](QString &path) {
            if (!FileExistsOrLocate(path, true))
                return false;
            // The table as the window shows it, metric; a cell that is empty or no number makes it unusable.
            try {
                ReadAllEnvironmentInfo({s.Fg2, Ticked(s, Member("Option5", 0)), s.ModelSettings}, monthlyEnvironment);
            } catch (const rt::RuntimeError &) {
                return false;
            }
            return true;
        });
        switch (option) {
        case EnvironmentOption::Used: return RunEnvironment::Used;
        case EnvironmentOption::Refused: return RunEnvironment::Refused;
        case EnvironmentOption::NotUsed: break;
        }
        return RunEnvironment::NotUsed;
    };
    window.takeBackgroundDays = [&c](const QString &backgroundDays) {
        // Both calls go through the controller and not directly to the state, so the handlers of
        // the option and of the box run whenever the value really changes.
        c.SelectOption(QStringLiteral("Option11"), int(ProjectionEndPoint::BackgroundDays));
        c.SetInputText(Input::DesiredBackgroundDays, backgroundDays);
    };
    window.computeAfsbw = [&c](db::Connection &database) { Command21_Click(c.s, database); };
    window.updateDataResult = [&c] { UpdateDataResult(c.s, c.resultsDisplay); };
    // RefreshResults refuses to work while this flag is set. Later changes, for example in
    // Option1_Click or SetText, set it again.
    window.resultsCurrent = [&c] { c.s.CalculationPending = false; };
    return window;
}

} // namespace tarv
