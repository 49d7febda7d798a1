#pragma once
// The growth-model call of a pass: the call arrays packed from the pass's daily inputs and the animal's
// inputs, the model called, its warnings logged, and its results taken back into the daily results and
// the pass values.
//
// InVar, blnSettings and OutVar serve every pass of the run, so each pass writes every item it relies
// on (item 7 and item 11 of InVar are 0 where the mode does not use them) and OutVar is cleared before
// each call: a call that does nothing (fewer than one day) leaves zeros, not the previous pass's values.

#include "RunState.h"

#include "group_projection/GrowthModel.h"
#include "individual_db/RunOptions.h"

namespace tarv {

// Clears end points 1 to 5 and packs DataInArray, DataOutArray (day 0's weight), blnSettings and InVar
// items 0 to 14 for days 0 to N of the pass.
void PackModelCall(IndividualRunState &st, const RunWindowInputs &window, const RunOptions &options);
// Calls the model on the packed arrays with OutVar cleared and MSG empty; a message it returns goes to
// the run's log under the animal. A failed call raises its run-time error.
void CallGrowthModel(GrowthModel &model, IndividualRunState &st);
// The pass's predicted gain, intakes and maintenance intake from OutVar, and the twelve daily result
// columns the run uses, days 0 to N.
void TakeModelResults(IndividualRunState &st);

} // namespace tarv
