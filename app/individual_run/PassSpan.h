#pragma once
// The opening of every model pass: how many days it simulates, the date of its day 0, the ionophore
// multipliers of its first diet, its daily arrays made anew, and the environment of each of its days.

#include "RunState.h"

#include "AutoArray.h"
#include "Database.h"

namespace tarv {

// Span, start date and multipliers of the pass of st.pass.mode over its diet rows (ascending by the
// diet's first day). observedDof: the animal's observed days on feed (gain projection); minimumSpan:
// "Minimum simulation days"; today: day 0 of a whole-span animal without a start date, which is logged.
// Fails with a run-time error naming the animal or diet for a pass without diet rows, a Null Days,
// Ionophore or start date (per-weighing passes), and a weighing before the start in the requirement
// pass.
void StartPass(const db::Rows &diets, double observedDof, double minimumSpan, double today,
               const ModelSettingsArray &settings, IndividualRunState &st);

// The environment members of the daily inputs for days 0 to N, from the monthly table (month 1 to 12 by
// column 1 to 8, metric) by each day's calendar month; all 0 when the environment is off. False with
// msg when the table cannot give a day.
bool FillPassEnvironment(IndividualRunState &st, const rt::DoubleArray &monthlyTable, bool environmentOff, QString &msg);

} // namespace tarv
