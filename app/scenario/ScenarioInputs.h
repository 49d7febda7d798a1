#pragma once
// The one translation from the scenario window's controls to what its runs take: which box holds what,
// in which unit, is known here and in the window's own handlers only.

#include "GrowState.h"

#include "feeding/GroupRunInputs.h"
#include "feeding/UnitConversion.h"

namespace tarv {

// The group run's inputs as the window shows them now, converted to kg and $/kg. A typed value that is
// no number (where the run needs one) is kept as the input's read error, in the order the run reads them.
GroupRunInputs GroupRunInputsOf(const GrowState &window);

} // namespace tarv
