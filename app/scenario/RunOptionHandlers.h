#pragma once
// The click handlers of the database tab's run options (pages "Type", "Output" and "Options") that keep
// their dependent controls usable or not and warn about prerequisites.

#include <QString>

namespace tarv {

struct GrowState;
class GrowController;

// Whether a check box is one of the run options whose click this file handles.
bool IsRunOptionCheck(const QString &name);
// The click of such a check box, after its value changed: "Check16(0)" to "Check16(3)", "Check18",
// "Check19", "Check21", "Check24", "Check29", "Check35". None of them sets CalculationPending.
void RunOptionCheck_Click(GrowController &controller, const QString &name);

// The click of any "Sort by ?" box (Check16): "Animal" ticked clears and disables "Pen", "Owner" and
// "Sex" and disables "Show what ?" (Frame31); otherwise all four are enabled and keep their values.
void Check16_Click(GrowState &s);

// "Project to which end point?" (Option11), after the selection changed: "YG", "Bkgnd d" and "Live BW"
// (2 to 4) enable their own value box (InputCell 6, 7, 8) and leave the other two as they are; "Select"
// and "low Choice" disable all three. CalculationPending is not touched.
void EndPoint_Click(GrowState &s, int index);

} // namespace tarv
