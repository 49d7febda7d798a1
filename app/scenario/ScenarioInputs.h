#pragma once
// The one translation from the scenario window's controls to what its runs take: which box holds what,
// in which unit, is known here and in the window's own handlers only.

#include "GrowState.h"

#include "feeding/GroupRunInputs.h"
#include "feeding/ScenarioSheet.h"
#include "feeding/UnitConversion.h"
#include "group_projection/GroupRun.h"

namespace tarv {

// The group run's inputs as the window shows them now, converted to kg and $/kg. A typed value that is
// no number (where the run needs one) is kept as the input's read error, in the order the run reads them.
GroupRunInputs GroupRunInputsOf(const GrowState &window);

// The scenario as its reports, printouts and the result grid read it: the boxes as typed, the choices,
// the periods and the monthly environment table, as the window shows them now.
ScenarioSheet ScenarioSheetOf(const GrowState &window);

class GrowController;
// A group run of this window: it commits the window's cell editors, reads the window through the two
// translations above, reads the diet rows and the environment option before each attempt, and writes a
// run that got through into the window's result grid, end-point text, report text and run state.
GroupRun WindowGroupRun(GrowController &window, GrowthModel &model);

} // namespace tarv
