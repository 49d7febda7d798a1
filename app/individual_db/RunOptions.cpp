/*
 * Keeps the run option controls of the scenario state consistent with each other and reads them
 * out as a plain RunOptions. Controls are looked up by name, members of a control array by a name
 * made from the array's name and an index. The click handlers read the new value of a box from the
 * state, so it must be stored there before RunOptionCheck_Click is called. ReadRunOptions only
 * reads, while the start rules set dependent controls without a click.
 */
#include "RunOptions.h"

#include "UiServices.h"
#include "common/TARVModule.h"
#include "scenario/GrowController.h"
#include "scenario/GrowState.h"

namespace tarv {
namespace {

// Option11 members: the end points of gain projection.
constexpr int LowChoiceEndPoint = 1;
// Same number as ProjectionEndPoint::BackgroundDays, since ReadRunOptions casts the selected index
// to that type.
constexpr int BackgroundDaysEndPoint = 3;
// Check16 members: "Animal", then "Pen", "Owner", "Sex".
constexpr int SortByAnimal = 0;
// Must equal the size of RunOptions::sortBy, which is filled by a loop up to this count.
constexpr int SortByCount = 4;
// Option10 members disabled by the ordered chain: "Hip height", "Carcass traits", "User input".
constexpr int FirstChainedMethods = 3;

// A control that is not in the state counts as clear, and so does a value other than 1.
bool Ticked(const GrowState &s, const QString &name)
{
    const auto it = s.controls.find(name);
    return it != s.controls.end() && it->second.value == 1;
}

// A missing control gives 0, not the default that RunOptions declares for the field.
double Number(const GrowState &s, const QString &name)
{
    const auto it = s.controls.find(name);
    return it == s.controls.end() ? 0.0 : TextToDouble(it->second.text);
}

QString Member(const char *name, int index) { return GrowState::Member(QString::fromLatin1(name), index); }

void SetEnabled(GrowState &s, std::initializer_list<const char *> names, bool enabled)
{
    for (const char *name : names)
        s.Control(QString::fromLatin1(name)).enabled = enabled;
}

// Only the enabled state follows Check18; the texts and the tick of the dependent controls stay as
// they are.
void ApplyMaturityRule(GrowState &s)
{
    SetEnabled(s, {"Text5", "Text6", "Check20"}, Ticked(s, QStringLiteral("Check18")));
}

// Only informs: no option changes, and nothing is shown while IsLoading is set, even if the box is
// ticked.
void Check19_Click(GrowState &s)
{
    if (Ticked(s, QStringLiteral("Check19")) && !s.IsLoading)
        Ui().Message(QStringLiteral("For more accurate predictions, the Cubic Spline interpolation requires at least 4 "
                                    "measures of body weight, which will be used to interpolate BW and to compute daily "
                                    "gain by difference."),
                     MsgButtons::OK, MsgIcon::Information, QStringLiteral("Cubic Spline Interpolation"));
}

void Check24_Click(GrowState &s)
{
    if (Ticked(s, QStringLiteral("Check24")) && !s.IsLoading)
        Ui().Message(QStringLiteral("This option requires that Observed DMI be entered for each animal in the Period table"),
                     MsgButtons::OK, MsgIcon::Information);
}

// Ticking the box disables members 0 to 2 of Option10 and clearing it enables them again; which
// one is selected does not change.
void Check29_Click(GrowState &s)
{
    const bool chained = Ticked(s, QStringLiteral("Check29"));
    for (int i = 0; i < FirstChainedMethods; ++i)
        s.Control(QStringLiteral("Option10"), i).enabled = !chained;
}

// "Use observed DOF as background days": ticking it selects "Bkgnd d"; clearing it while "Bkgnd d" is
// selected goes back to the end point selected before ("low Choice" when that is not known), so that a
// gain projection always has an end point.
void Check35_Click(GrowController &c)
{
    GrowState &s = c.s;
    const int selected = s.Selected(QStringLiteral("Option11"));
    if (Ticked(s, QStringLiteral("Check35"))) {
        // The selection is remembered before SelectOption replaces it. With "YG" (2) selected,
        // ticking stores 2 and selects 3, and clearing returns to 2. If 3 is selected already, -1
        // is stored, as going back to 3 would leave the end point unchanged.
        s.EndPointBeforeObservedDof = s.IsLoading || selected == BackgroundDaysEndPoint ? -1 : selected;
        c.SelectOption(QStringLiteral("Option11"), BackgroundDaysEndPoint);
        return;
    }
    // The user has chosen another end point since ticking the box, and that choice stands.
    if (selected != BackgroundDaysEndPoint)
        return;
    const int previous = s.EndPointBeforeObservedDof;
    s.EndPointBeforeObservedDof = -1;
    // -1 also arrives here when no end point was selected at the time of ticking; it too falls
    // back to "low Choice".
    c.SelectOption(QStringLiteral("Option11"), previous >= 0 ? previous : LowChoiceEndPoint);
}

} // namespace

// Ticking "Animal" clears and locks the other three boxes, so sortBy never carries a pen, owner or
// sex grouping left over beside it. Clearing "Animal" unlocks them but does not bring back their
// earlier ticks.
void Check16_Click(GrowState &s)
{
    const bool byAnimal = Ticked(s, Member("Check16", SortByAnimal));
    s.Control(QStringLiteral("Frame31")).enabled = !byAnimal;
    for (int i = SortByAnimal + 1; i < SortByCount; ++i) {
        ControlState &box = s.Control(QStringLiteral("Check16"), i);
        if (byAnimal)
            box.value = 0;
        box.enabled = !byAnimal;
    }
}

// Every field shown here is overwritten, so the defaults in RunOptions do not stand in for missing
// controls: without Text4, relativeDmi becomes 0, not 100. The result is a copy that later changes
// to the controls do not reach.
RunOptions ReadRunOptions(const GrowState &s)
{
    RunOptions o;
    o.mode = s.Selected(QStringLiteral("Option1")) == 0 ? RunMode::GainProjection : RunMode::FeedRequirement;
    o.relativeDmi = Number(s, QStringLiteral("Text4"));
    o.forceRelativeDmi = Ticked(s, QStringLiteral("Check23"));
    o.useGrowthDays = Ticked(s, QStringLiteral("Check22"));
    o.fixedDmi = Ticked(s, QStringLiteral("Check24"));
    const int endPoint = s.Selected(QStringLiteral("Option11"));
    // The range is checked before the cast, so an index outside 0 to 4, such as -1, becomes None.
    o.endPoint = endPoint >= 0 && endPoint <= 4 ? ProjectionEndPoint(endPoint) : ProjectionEndPoint::None;
    // These three cells belong to end points 2, 3 and 4 (cell = end point + 4) and are read
    // whichever of them is selected.
    o.desiredYieldGrade = Number(s, Member("InputCell", 6));
    o.backgroundDays = Number(s, Member("InputCell", 7));
    o.desiredLiveWeight = Number(s, Member("InputCell", 8));
    o.requirementMethod = s.Selected(QStringLiteral("Option2")) == 1 ? RequirementMethod::ConvergingAdg
                                                                     : RequirementMethod::MeanBodyWeight;
    o.convergenceTolerance = Number(s, QStringLiteral("Text1"));
    o.maxIterations = Number(s, QStringLiteral("Text2"));
    const int method = s.Selected(QStringLiteral("Option3"));
    // The enum value is one above the option index, so index 2 becomes InterpolationMethod(3).
    o.interpolation = method >= 0 && method <= 3 ? InterpolationMethod(method + 1) : InterpolationMethod::Linear;
    o.cubicSplineBodyWeights = Ticked(s, QStringLiteral("Check19"));

    o.autoResizeColumns = Ticked(s, Member("Check15", 0));
    o.autoCompactOnClosing = Ticked(s, Member("Check15", 1));
    o.deletePreviousProjections = Ticked(s, Member("Check15", 2));
    o.smallPrintFont = Ticked(s, Member("Check15", 3));
    o.showTimeElapsed = Ticked(s, Member("Check15", 4));
    o.sameMaturityDegree = Ticked(s, QStringLiteral("Check18"));
    o.maturityFrom = Number(s, QStringLiteral("Text5"));
    o.maturityTo = Number(s, QStringLiteral("Text6"));
    o.computeOutsideMaturityRange = Ticked(s, QStringLiteral("Check20"));
    o.equalWeightPercent = Number(s, QStringLiteral("Text7"));
    // The index of a box is the value of its ResultGrouping, which lets Grouped index the array
    // directly.
    for (int i = 0; i < SortByCount; ++i)
        o.sortBy[size_t(i)] = Ticked(s, Member("Check16", i));
    // Anything but index 1 means Sum, including no selection.
    o.summary = s.Selected(QStringLiteral("Option9")) == 1 ? ResultSummary::Average : ResultSummary::Sum;

    o.afsbw = AfsbwOptionsOf(s);
    o.observedDofAsBackgroundDays = Ticked(s, QStringLiteral("Check35"));
    o.dietCostFromFeeds = Ticked(s, QStringLiteral("Check2"));
    o.completePeriodsOnly = Ticked(s, QStringLiteral("Check8"));
    o.feedEfficiencyOutputToInput = Ticked(s, QStringLiteral("Check11"));
    o.minimumSimulationDays = Number(s, QStringLiteral("Text3"));
    o.adjustEconomicsAfterAllocation = Ticked(s, QStringLiteral("Check17"));
    o.compositionOfGainForNEg = Ticked(s, QStringLiteral("Check21"));
    // Here only index 0 picks the first method; no selection gives ExponentialDecay.
    o.retainedProtein = s.Selected(QStringLiteral("Option12")) == 0 ? RetainedProteinMethod::FunctionOfReAndPig
                                                                    : RetainedProteinMethod::ExponentialDecay;
    o.initialEbfFromEbw = Ticked(s, QStringLiteral("Check30"));
    o.feedFedPerPen = Ticked(s, QStringLiteral("Check31"));
    o.observedAdgIsShrunk = Ticked(s, QStringLiteral("Check33"));
    return o;
}

// Must list the same names as the branches of RunOptionCheck_Click: a name missing here is
// reported as having no rule, and one without a branch there does nothing. The prefix covers the
// whole Check16 array.
bool IsRunOptionCheck(const QString &name)
{
    static const QStringList names = {QStringLiteral("Check18"), QStringLiteral("Check19"), QStringLiteral("Check21"),
                                      QStringLiteral("Check24"), QStringLiteral("Check29"), QStringLiteral("Check35")};
    return names.contains(name) || name.startsWith(QLatin1String("Check16("));
}

void RunOptionCheck_Click(GrowController &controller, const QString &name)
{
    GrowState &s = controller.s;
    if (name.startsWith(QLatin1String("Check16(")))
        Check16_Click(s);
    else if (name == QLatin1String("Check18"))
        ApplyMaturityRule(s);
    else if (name == QLatin1String("Check19"))
        Check19_Click(s);
    else if (name == QLatin1String("Check21"))
        s.Control(QStringLiteral("Frame35")).enabled = Ticked(s, QStringLiteral("Check21"));
    else if (name == QLatin1String("Check24"))
        Check24_Click(s);
    else if (name == QLatin1String("Check29"))
        Check29_Click(s);
    else if (name == QLatin1String("Check35"))
        Check35_Click(controller);
}

// Brings the dependent controls in line with the values already in the state, without going
// through the click handlers, so no message appears.
void ApplyStartRulesOfRunOptions(GrowState &s)
{
    ApplyMaturityRule(s);
    const bool converging = s.Selected(QStringLiteral("Option2")) == 1;
    SetEnabled(s, {"Label2", "Text1", "Label3", "Text2", "Frame7", "Check19"}, converging);
    // Check19 is disabled in this case, and a tick left in it would still reach
    // cubicSplineBodyWeights, because ReadRunOptions looks at the value and not at whether the box
    // is enabled.
    if (!converging)
        s.Control(QStringLiteral("Check19")).value = 0;
}

} // namespace tarv
