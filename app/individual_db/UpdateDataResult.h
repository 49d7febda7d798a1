#pragma once
// The results step of the individual-management run: sharing each pen's fed feed out to its animals,
// the economics after that allocation, the intake log and the binding of the results grid to a stored
// result query.

namespace tarv {

struct GrowState;

// Whether the results step does its work yet. While it does not, "Results" stays disabled.
inline constexpr bool ResultsStepIsBuilt = false;

// Runs the results step on the database of the window; failures are raised as rt::RuntimeError for the
// caller's calculation error box. Not built yet: it changes nothing and shows nothing.
void UpdateDataResult(GrowState &s);

} // namespace tarv
