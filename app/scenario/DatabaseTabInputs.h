#pragma once
// The one translation between the scenario window's state and what the database tab drives: the run
// options, the AFSBW options, the inputs of the individual-management run, of its results step and of the
// results printout are made here from the controls that hold them; the run's requests back to the window
// are applied here. Nothing below the window reads its controls.

#include "individual_db/AfsbwComputation.h"
#include "individual_db/ResultsPrintout.h"
#include "individual_db/RunOptions.h"
#include "individual_db/UpdateDataResult.h"
#include "individual_run/IndividualRun.h"

#include <QString>

namespace tarv {

struct GrowState;
class GrowController;

// The path of the database box as it stands now; empty when no database is chosen.
QString DatabasePathOf(const GrowState &s);

// The options as the window shows them now; numbers typed into boxes are read leniently (empty or
// invalid text counts as 0).
RunOptions ReadRunOptions(const GrowState &s);
AfsbwOptions AfsbwOptionsOf(const GrowState &s);

// The window's other boxes and ticks that the individual-management run reads, as they stand now.
RunWindowInputs ReadRunWindowInputs(const GrowState &s);

// What the results step reads from the window.
ResultsStepInputs ResultsStepInputsOf(const GrowState &s);

// What the results printout prints: the records the results grid shows, the database and the font choice.
IndividualResultsPrint IndividualResultsPrintOf(const GrowState &s);

// The individual-management run's link to the window of this controller: its inputs as the run starts
// (ticking "Animal" of "Sort by ?" first when no grouping box is ticked), the environment option, the
// observed days on feed written back as background days, "Compute", the results step with the window's
// display, and the results marked as current.
IndividualRunWindow IndividualRunWindowOf(GrowController &controller);

} // namespace tarv
