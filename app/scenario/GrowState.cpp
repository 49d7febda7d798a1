/*
 * Keeps a window's controls in a sorted map and finds them by name, with a fallback object for
 * names that are not there. Option arrays have no object of their own: a group is the run of
 * neighbouring keys that begin with its name and an opening bracket, which is how a selection is
 * read and changed. The default tables hold the starting values, and DesignState() copies them
 * into a fresh state. That has to happen before any lookup, since lookups never create a control.
 */
#include "GrowState.h"

#include <QtGlobal>

#include <algorithm>

namespace tarv {

// Uses find() rather than operator[], so a misspelled name does not quietly become a new control.
// The reference points into the map and stays valid when other controls are added, because
// std::map does not move its entries.
ControlState &GrowState::Control(const QString &name)
{
    const auto it = controls.find(name);
    return it != controls.end() ? it->second : UnknownControl(name);
}

// Can share the fallback with the non-const overload because UnknownControl() is const and returns
// a reference to a mutable member.
const ControlState &GrowState::Control(const QString &name) const
{
    const auto it = controls.find(name);
    return it != controls.end() ? it->second : UnknownControl(name);
}

// Every failed lookup on one state gives out the same object. Two references obtained from two
// failed lookups are therefore one control, and the second lookup wipes what was written through
// the first.
ControlState &GrowState::UnknownControl(const QString &name) const
{
    const QByteArray message = "Internal error: the scenario window has no control \"" + name.toUtf8() + '"';
#ifndef NDEBUG
    // The name goes in through "%s", so a percent sign in it is printed and not read as a format.
    // qFatal ends the program, so the steps below run only when NDEBUG is defined.
    qFatal("%s", message.constData());
#endif
    // Only the presence of the variable counts: setting it to 0 or to nothing still makes an
    // unknown name fatal.
    if (qEnvironmentVariableIsSet("TARV_STRICT_CONTROLS"))
        qFatal("%s", message.constData());
    qCritical("%s", message.constData());
    // Reset on each call so that text or a value written after an earlier miss cannot be read back
    // as if it belonged to this name. The caller sees empty text, value 0, enabled and visible.
    unknown_ = ControlState{};
    return unknown_;
}

// Gives the bracket number of the first member whose value is exactly 1; a value of 2 does not
// count. Should several be 1, the first in string order wins, where member 10 comes before member
// 2.
int GrowState::Selected(const QString &group) const
{
    // The bracket belongs to the prefix: without it, "Option1" would also match "Option10(0)" to
    // "Option14(1)".
    const QString prefix = group + QLatin1Char('(');
    // Keys with a common prefix are adjacent in the sorted map, so the walk starts at the first
    // possible one and stops at the first that differs. For "Option1(1)" the prefix is 8
    // characters long, mid(8) leaves "1)", and chopped(1) leaves "1", giving 1.
    for (auto it = controls.lower_bound(prefix); it != controls.end() && it->first.startsWith(prefix); ++it)
        if (it->second.value == 1)
            return it->first.mid(prefix.size()).chopped(1).toInt();
    return -1;
}

// The index must be one the group has. The old selection is cleared before the new member is
// looked up, so a wrong index leaves the group with nothing selected.
bool GrowState::Select(const QString &group, int index)
{
    // The result tells a caller whether anything changed, so that it can skip follow-up work for a
    // repeated choice.
    if (Selected(group) == index)
        return false;
    const QString prefix = group + QLatin1Char('(');
    // Clears the whole run, the target included, so that exactly one member is 1 after the next
    // step even if several were before.
    for (auto it = controls.lower_bound(prefix); it != controls.end() && it->first.startsWith(prefix); ++it)
        it->second.value = 0;
    Control(group, index).value = 1;
    return true;
}

namespace {

// Starting state of one InputCell member. A box has no value column, so its value stays 0.
struct InputDefault {
    // Becomes the number in the key, as in "InputCell(22)". The numbers have gaps: there is no 11
    // or 12, for example, and asking for one of those ends in UnknownControl().
    int index;
    // Numbers are kept as text, so "1.50" and "2.00" show their trailing zeros.
    const char *text;
    // Independent of visible: box 49 starts shown but disabled, while 51 and 52 start enabled but
    // hidden.
    bool enabled;
    bool visible;
};

// The numbered input boxes as a new window shows them.
constexpr InputDefault InputDefaults[] = {
    {0, "", true, true},      {1, "", true, true},      {2, "", true, true},      {3, "270", true, true},
    {4, "380", true, true},   {5, "5", true, true},     {6, "", false, true},     {7, "", false, true},
    {8, "", false, true},     {9, "", true, true},      {10, "", true, true},     {13, "", true, true},
    {21, "", true, true},     {22, "1.50", true, true}, {23, "7", true, true},    {24, "30", true, true},
    {25, "9", true, true},    {26, "9", true, true},    {27, "0.40", true, true}, {28, "7", true, true},
    {29, "2", true, true},    {30, "2.42", true, true}, {31, "22", true, true},   {32, "33", true, true},
    {33, "18", true, true},   {34, "22", true, true},   {35, "0", true, true},    {36, "2.65", true, true},
    {37, "2.00", true, true}, {38, "100", true, true},  {39, "4", true, true},    {40, "", true, true},
    {48, "12", true, true},   {49, "62", false, true},  {50, "63", true, true},   {51, "450", true, false},
    {52, "550", true, false}, {55, "3.9", true, true},  {56, "3.2", true, true},  {57, "2.10", true, true},
    {58, "530", true, true},  {59, "60", false, true},  {60, "2.65", true, true},
};

// Labels have no enabled column and keep the enabled state that ControlState starts with.
struct LabelDefault {
    int index;
    const char *caption;
    bool visible;
};

// Row order has no effect, since each row is stored under its own key. A repeated index would
// overwrite the earlier row without any message.
constexpr LabelDefault LabelDefaults[] = {
    {0, "iBW, kg", true},
    {1, "AFBW, kg", true},
    {2, "ID", true},
    {3, "HH, cm", true},
    {4, "FS", true},
    {5, "Periods", true},
    {6, "KVEST Rations", true},
    {7, "Weather file name", true},
    {8, "", true},
    {9, "", true},
    {10, "Date", true},
    {11, "AFSBW, kg", true},
    {14, "CW (Min - Max, kg)", true},
    {15, "SBW (Min - Max, kg)", false},
    {17, "Expected death loss, %", true},
    {24, "Purchase, $/kg or lb BW", true},
    {25, "In processing cost, $/hd", true},
    {26, "Interest rate on cattle, %/year", true},
    {27, "Interest rate on feed, %/year", true},
    {28, "Daily yardage charge, $/hd/d", true},
    {29, "Sale cost, $/hd", true},
    {30, "Select, $/kg or lb carcass", true},
    {31, "Underweight, $/cwt carcass", true},
    {32, "Overweight, $/cwt carcass", true},
    {33, "In trucking cost, $/hd", true},
    {34, "Low Choice, $/kg or lb carcass", true},
    {35, "Days to estimate death loss", true},
    {36, "YG >", true},
    {37, "YG <", true},
    {39, "Bkgnd lot, $/kg or lb BW", true},
    {50, "Age, mo", true},
    {58, "BW, $/kg or lb carcass", true},
    {61, "YG, $/kg or lb carcass", true},
    {62, ", $/cwt carcass", true},
    {63, ", $/cwt carcass", true},
};

// In this table each option array has exactly one row with value 1. Keep it so when editing:
// Selected() returns -1 for a group with none and hides a second one.
struct ToggleDefault {
    const char *name;   // check box or option button
    // In Qt button text a doubled & shows as a single one, as in "EBF && HCW".
    const char *caption;
    int value;
    // The rows that start disabled all start at 0 too, so no option is in force that the user
    // cannot switch off.
    bool enabled;
};

// Check boxes and option buttons as a new window shows them.
constexpr ToggleDefault ToggleDefaults[] = {
    // Group Management, Inputs
    {"Unit(0)", "Metric", 1, true},
    {"Unit(1)", "English", 0, true},
    {"Option6(0)", "Beef", 1, true},
    {"Option6(1)", "Dairy", 0, true},
    {"Option13(0)", "Bull", 1, true},
    {"Option13(1)", "Steer", 0, true},
    {"Option13(2)", "Heifer", 0, true},
    {"Check5(0)", "Implants?", 0, true},
    {"Check5(1)", "Holstein breed?", 0, true},
    {"Check5(2)", "Ionophore?", 0, true},
    {"Check5(3)", "iBW Shrunk?", 0, true},
    {"Check5(4)", "AFBW Shrunk?", 0, true},
    {"Check27", "Show quick summary?", 0, true},
    {"Check32", "Use mean BW model?", 0, true},
    {"Option14(0)", "Short summary", 1, true},
    {"Option14(1)", "Long summary", 0, true},
    // Group Management, Simulation
    {"Check1", "Fix date column?", 0, true},
    // Economics
    {"Check6(0)", "Profits/costs are on carcass basis ?", 1, true},
    {"Check6(2)", "Use bias adjustment for initial EBF ?", 1, true},
    {"Check6(4)", "Summary for adjusted feed efficiency ?", 0, true},
    {"Check6(3)", "Summary for each growth period ?", 0, true},
    {"Check6(5)", "Summary for selected end points ?", 1, true},
    {"Check6(1)", "Use CI to predict EBF -> YG", 1, true},
    {"Option7(0)", "80%", 1, true},
    {"Option7(1)", "90%", 0, true},
    {"Option7(2)", "95%", 0, true},
    {"Check7(0)", "", 1, true},
    {"Check7(1)", "", 1, true},
    {"Check7(2)", "", 1, true},
    {"Check7(3)", "", 0, true},
    {"Check7(4)", "", 0, true},
    {"Option8(0)", "Select", 0, true},
    {"Option8(1)", "Choice-", 1, true},
    {"Option8(2)", "Live BW", 0, true},
    {"Check14(0)", "-30 d from predicted", 0, true},
    {"Check14(1)", "+30 d from predicted", 0, true},
    {"Check4", "Compute yield grade discounts ?", 1, true},
    {"Check3", "Compute carcass discounts ?", 1, true},
    {"Option4(0)", "Select", 0, true},
    {"Option4(1)", "Choice", 0, true},
    {"Option4(2)", "YG", 0, true},
    {"Option4(3)", "BkGnd lot", 0, true},
    {"Option4(4)", "Sale SBW", 0, true},
    {"Option4(5)", "None", 1, true},
    // Environment
    {"Check13", "Use monthly average across years for environment information ?", 1, true},
    {"Check12", "Use weather data for environment information ?", 0, false},
    {"Option5(0)", "Metric", 1, true},
    {"Option5(1)", "English", 0, true},
    {"Check9", "Adjust NEm to heat/cold Stress ?", 0, true},
    {"Check25", "Adjust for Tp (acclimatization, a2) ?", 0, false},
    {"Check10", "Adjust DMI  due to environment effect?", 0, true},
    {"Check28", "Alert if environmental model  is not used?", 1, true},
    // Individual Management, Type
    {"Option1(0)", "Gain projection", 0, true},
    {"Option1(1)", "Feed requirement (ADG is known)", 1, true},
    {"Check23", "Force it?", 0, true},
    {"Check22", "Use growth days?", 0, true},
    {"Check24", "Fixed DMI?", 0, true},
    {"Option11(0)", "Select", 0, true},
    {"Option11(1)", "low Choice", 1, true},
    {"Option11(2)", "YG", 0, true},
    {"Option11(3)", "Bkgnd d", 0, true},
    {"Option11(4)", "Live BW", 0, true},
    {"Option2(0)", "By mean body weight?", 1, true},
    {"Option2(1)", "By converging ADG using dynamic growth model?", 0, true},
    {"Check19", "Interpolate BW data using cubic spline method?", 0, true},
    {"Option3(0)", "Lagrange", 1, true},
    {"Option3(1)", "Barycentric", 0, true},
    {"Option3(2)", "Newton", 0, true},
    {"Option3(3)", "Cubic spline", 0, true},
    {"Option3(4)", "Linear", 0, true},
    // Individual Management, Output
    {"Check15(0)", "Auto resize columns to fit field size", 1, true},
    {"Check15(1)", "Auto compact database before closing", 1, true},
    {"Check15(2)", "Delete previous projection calculation", 1, true},
    {"Check15(3)", "Use small font to print the simulation results", 1, true},
    {"Check15(4)", "Show time elapsed in the calculation", 0, true},
    {"Check18", "ADG, DMI, and Feed Eff. to same maturity degree?", 0, true},
    {"Check20", "Ignore if not within the range and compute", 0, true},
    {"Check16(0)", "Animal", 1, true},
    {"Check16(1)", "Pen", 0, false},
    {"Check16(2)", "Owner", 0, false},
    {"Check16(3)", "Sex", 0, false},
    {"Option9(0)", "Sum", 1, true},
    {"Option9(1)", "Average", 0, true},
    // Individual Management, Options
    {"Check29", "AFSBW in this order: 1. user input, 2. carcass traits/YG, and 3. hip height", 0, true},
    {"Option10(0)", "Hip height", 0, true},
    {"Option10(1)", "Carcass traits", 1, true},
    {"Option10(2)", "User input", 0, true},
    {"Option10(3)", "EBF && HCW", 0, true},
    {"Option10(4)", "YG && HCW", 0, true},
    {"Check2", "Always compute diet cost from feed costs?", 1, true},
    {"Check8", "Simulate complete period only?", 1, true},
    {"Check11", "Feed efficiency as Output to Input ratio format?", 0, true},
    {"Check17", "Adjust economical analysis after allocation of feed?", 1, true},
    {"Check30", "Always compute initial EBF from EBW?", 0, true},
    {"Check31", "Always compute feed fed and cost for each pen?", 1, true},
    {"Check33", "Observed ADG is shrunk BW?", 0, true},
    {"Check34", "Compute EBF/CF from 9-11th rib fat", 0, false},
    {"Check35", "Use observed DOF as background days", 0, true},
    {"Check21", "Use composition of gain to compute diet [NEg]?", 0, true},
    {"Option12(0)", "REp = f(RE, PIG)", 0, true},
    {"Option12(1)", "REp = exp. decay eq.", 1, true},
    // Settings
    {"Check26", "Enable changes in the Settings values?", 0, true},
};

// Controls stored under their plain names, with no value column, so their value stays 0.
struct OtherDefault {
    // Used as the map key exactly as written, so it must match the name that handlers ask for,
    // capitals included.
    const char *name;
    const char *text;
    bool enabled;
    bool visible;
};

// Other text boxes, labels, frames and buttons whose text or state a handler reads or changes.
constexpr OtherDefault OtherDefaults[] = {
    {"Text1", "0.01", false, true},
    {"Text2", "100", false, true},
    {"Text3", "500", true, true},
    {"Text4", "100", true, true},
    {"Text5", "0.7", true, true},
    {"Text6", "0.9", true, true},
    {"Text7", "1.0", true, true},
    {"Text8", "1", true, true},
    {"Label2", "Error, kg/d", false, true},
    {"Label3", "Max iterations", false, true},
    {"Frame32", "", false, true},     // gain-projection settings
    {"Frame7", "Interpolation method", true, true},
    {"Frame27", "", false, true},     // daily weather file
    {"Frame31", "Show what ?", false, true},
    {"Frame35", "", false, true},     // the two REp options
    {"WeatherFileOpen", "", false, true},
    {"WeatherFileView", "", false, true},
    {"Command4", "Pen", false, true},
    {"Command9", "Owner", false, true},
    {"Command6", "Diet", false, true},
    {"Command15", "Feed", false, true},
    {"Command3", "Animal", false, true},
    {"Command8", "Period", false, true},
    {"Command5", "Calculate", false, true},
    {"Command10", "Results", false, true},
    {"Command7", "Imp/Exp", false, true},
    {"Frame5", "", true, true},       // feed-requirement settings
    {"Frame38", "", true, true},      // the summary's form
    {"KVESTList", "", true, true},
    {"EnvNew", "", true, true},
    {"EnvOpen", "", true, true},
    {"EnvSaveAs", "", true, true},
    {"Command14", "", true, true},
    {"Fg2", "", true, true},
    {"SSTab3", "", true, true},
    {"Compact", "", true, true},
    {"DataResult", "", true, true},   // the database tab's results view
    {"DTFText", "", true, true},
    {"ResultReport", "", true, true},
    // The database tab's buttons that the window enables and disables with its pages.
    {"Command21", "", true, true},
    {"Command2", "", true, true},
    {"Command16", "", true, true},
    {"Command17", "", true, true},
    {"Command22", "", true, true},
    {"Command23", "", true, true},
};

} // namespace

// Builds a separate state on every call. Whatever the tables do not cover keeps its member
// initializer: ModelSettings is all zeros and the period arrays are empty, for instance.
GrowState DesignState()
{
    GrowState s;
    for (const InputDefault &d : InputDefaults) {
        // AddControl() is needed here because Control() would report each name as unknown while
        // the map is still empty. Row 22 creates "InputCell(22)" with the text "1.50".
        ControlState &c = s.AddControl(GrowState::Member(QStringLiteral("InputCell"), d.index));
        c.text = QString::fromUtf8(d.text);
        c.enabled = d.enabled;
        c.visible = d.visible;
    }
    for (const LabelDefault &d : LabelDefaults) {
        ControlState &c = s.AddControl(GrowState::Member(QStringLiteral("LabelCell"), d.index));
        c.text = QString::fromUtf8(d.caption);
        c.visible = d.visible;
    }
    for (const ToggleDefault &d : ToggleDefaults) {
        // These names already carry their bracket number where they have one, so Member() is not
        // applied.
        ControlState &c = s.AddControl(QString::fromUtf8(d.name));
        c.text = QString::fromUtf8(d.caption);
        c.value = d.value;
        c.enabled = d.enabled;
    }
    // Some names here, such as "Fg2", "SSTab3" and "DataResult", are also members of GrowState.
    // The map entry and the member are separate, and changing one leaves the other as it was.
    for (const OtherDefault &d : OtherDefaults) {
        ControlState &c = s.AddControl(QString::fromUtf8(d.name));
        c.text = QString::fromUtf8(d.text);
        c.enabled = d.enabled;
        c.visible = d.visible;
    }
    // Set on the grid member itself, since Fg3 has no entry in the control map.
    s.Fg3.enabled = false;
    return s;
}

} // namespace tarv
