#pragma once
// The scenario window's environment option as a run finds it at its start.

#include "GrowState.h"
#include "feeding/EnvironmentTable.h"

#include <functional>

namespace tarv {

// The window's environment option as a run finds it at its start. Not asked for (no stress adjustment
// or no source ticked): shows "Environmental model is not being used" when the alert box is ticked.
// Asked for: only the monthly averages can be used, and their file must be found and the table usable
// (fileUsable, given the file's path); otherwise the critical message and Refused.
EnvironmentOption CheckEnvironmentOption(GrowState &s, const std::function<bool(QString &path)> &fileUsable);

} // namespace tarv
