/*
 * Reacts to a click on a run option by enabling, disabling, clearing or selecting the controls
 * that depend on it. RunOptionCheck_Click picks a handler by the control's name, and the handler
 * reads the tick back from GrowState, so the new value must be stored before the call. Handlers
 * that only change control state take GrowState; the one that moves a selection needs the
 * GrowController for SelectOption. IsRunOptionCheck and the dispatcher must agree on the names.
 */
#include "RunOptionHandlers.h"

#include "GrowController.h"
#include "GrowControls.h"
#include "GrowState.h"
#include "UiServices.h"
#include "individual_db/RunOptions.h"

namespace tarv {
namespace {

// Option11 members: the end points of gain projection.
constexpr int LowChoiceEndPoint = 1;
constexpr int BackgroundDaysEndPoint = 3;
// Check16 members: "Animal", then "Pen", "Owner", "Sex".
constexpr int SortByAnimal = 0;
constexpr int SortByCount = 4;
// Option10 members disabled by the ordered chain: "Hip height", "Carcass traits", "User input".
constexpr int FirstChainedMethods = 3;

// A control without an entry counts as not ticked, and so does a value other than 1.
bool Ticked(const GrowState &s, const QString &name)
{
    const auto it = s.controls.find(name);
    return it != s.controls.end() && it->second.value == 1;
}

QString Member(const char *name, int index) { return GrowState::Member(QString::fromLatin1(name), index); }

void SetEnabled(GrowState &s, std::initializer_list<const char *> names, bool enabled)
{
    for (const char *name : names)
        s.Control(QString::fromLatin1(name)).enabled = enabled;
}

void ApplyMaturityRule(GrowState &s)
{
    SetEnabled(s, {"Text5", "Text6", "Check20"}, Ticked(s, QStringLiteral("Check18")));
}

void Check19_Click(GrowState &s)
{
    // IsLoading keeps the message away while values are being set by a load instead of by a click.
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

void Check29_Click(GrowState &s)
{
    const bool chained = Ticked(s, QStringLiteral("Check29"));
    // Members 0, 1 and 2 follow the chain; those from 3 on keep their state, and the selection is
    // not moved.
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
        // With end point 2 selected, ticking stores 2 and selects 3, and clearing later selects 2
        // again. During a load, or when 3 is already selected, there is nothing useful to go back
        // to, so -1 is stored.
        s.EndPointBeforeObservedDof = s.IsLoading || selected == BackgroundDaysEndPoint ? -1 : selected;
        c.SelectOption(QStringLiteral("Option11"), BackgroundDaysEndPoint);
        return;
    }
    // Another end point has been selected since the tick, and that choice stands.
    if (selected != BackgroundDaysEndPoint)
        return;
    // The remembered end point is taken and reset before SelectOption, so it serves only one
    // return.
    const int previous = s.EndPointBeforeObservedDof;
    s.EndPointBeforeObservedDof = -1;
    c.SelectOption(QStringLiteral("Option11"), previous >= 0 ? previous : LowChoiceEndPoint);
}

} // namespace

void Check16_Click(GrowState &s)
{
    const bool byAnimal = Ticked(s, Member("Check16", SortByAnimal));
    s.Control(QStringLiteral("Frame31")).enabled = !byAnimal;
    // Covers boxes 1 to 3; SortByCount is the exclusive end.
    for (int i = SortByAnimal + 1; i < SortByCount; ++i) {
        ControlState &box = s.Control(QStringLiteral("Check16"), i);
        if (byAnimal)
            box.value = 0;
        box.enabled = !byAnimal;
    }
}

bool IsRunOptionCheck(const QString &name)
{
    static const QStringList names = {QStringLiteral("Check18"), QStringLiteral("Check19"), QStringLiteral("Check21"),
                                      QStringLiteral("Check24"), QStringLiteral("Check29"), QStringLiteral("Check35")};
    // The prefix accepts a Check16 member of any index. A name added here also needs a branch in
    // RunOptionCheck_Click, which ignores names it does not know.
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

void EndPoint_Click(GrowState &s, int index)
{
    const int valueBoxes[] = {Input::DesiredYieldGrade, Input::DesiredBackgroundDays, Input::DesiredLiveWeight};
    // Only "Select" and "low Choice" disable boxes; the other cases enable one box and never
    // disable its neighbours, and None changes nothing.
    switch (ProjectionEndPoint(index)) {
    case ProjectionEndPoint::Select:
    case ProjectionEndPoint::LowChoice:
        for (const int box : valueBoxes)
            s.InputCell(box).enabled = false;
        break;
    case ProjectionEndPoint::YieldGrade: s.InputCell(Input::DesiredYieldGrade).enabled = true; break;
    case ProjectionEndPoint::BackgroundDays: s.InputCell(Input::DesiredBackgroundDays).enabled = true; break;
    case ProjectionEndPoint::LiveWeight: s.InputCell(Input::DesiredLiveWeight).enabled = true; break;
    case ProjectionEndPoint::None: break;
    }
}

} // namespace tarv
